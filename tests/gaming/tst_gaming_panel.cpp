/*
 * Tests GamingPanel in its two forms: the embedded blackbox page, which collects edits in
 * pendingValues, and the gaming dialog, which writes to QSettings itself. A test first prepares
 * stored settings, recorder capabilities or leftover clips through GamingControllerFixture, then
 * builds the panel on the fixture's controller, because the panel's first state is checked right
 * after construction. Widgets are found by object name and driven as a user would; the outcome is
 * read from the widgets, from QSettings and from the options the fixture's recorder collected in
 * preparedWith. Where a run has to progress, the test itself plays the recorder and the
 * environment by answering or emitting their signals.
 */
#include "support/TestMain.h"

#include "GamingControllerFixture.h"

#include "gaming/BlackboxOptions.h"
#include "gaming/GamingPanel.h"
#include "gaming/ReplaySession.h"
#include "gaming/SoundFilePrompt.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Answers the sound choice with the given paths, one per question.
class ScriptedSoundPrompt final : public SoundFilePrompt {
public:
    // Inside the initializer the name in the parentheses is the parameter, not the member, so the
    // list is moved from the caller's argument.
    explicit ScriptedSoundPrompt(QStringList answers)
        : answers(std::move(answers))
    {
    }
    // Once the list is used up this returns a null string, the same as a cancelled dialog, so a
    // surplus question cannot block the test run.
    QString chooseSoundFile(QWidget*, const QString& caption, const QString& filter) override
    {
        // Caption and filter are joined with a bar so that one comparison checks both.
        captions.append(caption + QLatin1Char('|') + filter);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QStringList answers;
    QStringList captions;
};

// Returns null after a warning if the name or the type does not match. Many callers use the result
// unchecked, so the warning is what names the missing widget before a crash.
template<typename T>
T* child(const QWidget& panel, const QString& name)
{
    T* found = panel.findChild<T*>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

// The keys come back with their group, as in "gaming/fps", so an empty list means that no group
// has stored anything.
QStringList storedKeys()
{
    return QSettings().allKeys();
}

// Writes a sine tone of the given length in seconds. The program ffmpeg must be on the search
// path; it picks the format from the file extension, and -y lets it replace an existing file
// without asking.
bool makeSound(const QString& path, const char* duration)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=d=") + QLatin1StringView(duration), path});
    // The wait also fails if the program could not be started or takes longer than 30 seconds; the
    // exit code is read only after a normal wait.
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

} // namespace

// A slot with a _data() partner runs once for each row of that table, and QFETCH reads the columns
// by name. A column and its QFETCH must therefore agree in both name and type.
class GamingPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void storedChoicesOutsideTheOffersFallBack_data();
    void storedChoicesOutsideTheOffersFallBack();
    void sourcesFollowWhatTheRecorderOffers_data();
    void sourcesFollowWhatTheRecorderOffers();
    void deviceChoicesStayVisible_data();
    void deviceChoicesStayVisible();

    void theBlackboxPageKeepsItsEditsPending();
    void theGamingDialogWritesEachChange();
    void startNeedsAKeyAndTheSettingsHook_data();
    void startNeedsAKeyAndTheSettingsHook();
    void theMinutesNameTheirUnit();
    void aRunningBlackboxLocksItsPageButNotTheGamingDialog();
    void aRefusedSoundKeepsTheOldChoice();
    void retryIsOfferedWhileClipsWait();
    void theEmbeddedPageLeavesEscapeToItsDialog();
    void objectNamesCarryTheModePrefix_data();
    void objectNamesCarryTheModePrefix();
};

void GamingPanelTest::init()
{
    // Qt Test calls init() before each test function and again before each data row, so no row
    // sees settings left by an earlier one. Several tests rely on this when they expect
    // storedKeys() to be empty.
    QSettings().clear();
}

// Rates or heights that are not offered fall back to the blackbox default: 25 fps becomes 20 and
// 480 lines become 720. Offered values, such as 60 and 1080, pass unchanged.
void GamingPanelTest::storedChoicesOutsideTheOffersFallBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::addRow("25 fps") << "fps" << QVariant(25) << 20;
    QTest::addRow("60 fps") << "fps" << QVariant(60) << 60;
    // Some settings formats hand numbers back as text, so "24" has to count as the number 24,
    // while text that is no number falls back to 20.
    QTest::addRow("fps as text") << "fps" << QVariant(QStringLiteral("24")) << 24;
    QTest::addRow("fps no number") << "fps" << QVariant(QStringLiteral("schnell")) << 20;
    QTest::addRow("height 480") << "maxVideoHeight" << QVariant(480) << 720;
    QTest::addRow("height 1080") << "maxVideoHeight" << QVariant(1080) << 1080;
    // Zero is a real choice here, the original size, and must not be mistaken for a missing value
    // and replaced by 720.
    QTest::addRow("original size") << "maxVideoHeight" << QVariant(0) << 0;
}

void GamingPanelTest::storedChoicesOutsideTheOffersFallBack()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QSettings().setValue(QStringLiteral("blackbox/") + key, stored);
    GamingControllerFixture f;
    const GamingRecordingOptions options = blackboxRecordingOptions(f.recorder.caps);
    // The options for a recording and the choice shown on the page are checked against the same
    // number, so the two ways of reading a setting cannot drift apart.
    QCOMPARE(key == QLatin1StringView("fps") ? options.fps : options.maxVideoHeight, expected);

    GamingPanel page(f.controller.get(), nullptr, nullptr, true);
    auto* combo = child<QComboBox>(page, key == QLatin1StringView("fps") ? QStringLiteral("blackboxFrameRate")
                                                                         : QStringLiteral("blackboxResolution"));
    QVERIFY(combo);
    QCOMPARE(combo->currentData().toInt(), expected);
    // The page holds the corrected value, not the stored one: with 25 in the settings,
    // pendingValues already says 20 although the user has touched nothing.
    QCOMPARE(page.pendingValues.value(QStringLiteral("blackbox/") + key), QVariant(expected));
}

// A default gives way silently when the recorder cannot deliver it, but an explicit choice stays
// on and is reported. That is why the first two rows differ only in the stored value, yet one
// expects off without a hint and the other on with a hint.
void GamingPanelTest::sourcesFollowWhatTheRecorderOffers_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QVariant>("stored"); // invalid: never stored
    QTest::addColumn<bool>("capable");
    QTest::addColumn<bool>("withDevice");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("hint");
    const QString noDevice = QStringLiteral(
        "Systemton: Das gewählte Gerät ist nicht verfügbar. Bitte ein Gerät wählen oder die Quelle abwählen.");
    QTest::addRow("cursor on by default, not offered") << "cursor" << QVariant() << false << false << false << "";
    QTest::addRow("cursor chosen, not offered")
        << "cursor" << QVariant(true) << false << false << true << "Mauszeiger ist nicht verfügbar. Bitte abwählen.";
    QTest::addRow("cursor on by default, offered") << "cursor" << QVariant() << true << false << true << "";
    QTest::addRow("system sound never stored") << "systemAudio" << QVariant() << true << true << false << "";
    QTest::addRow("system sound chosen, no device") << "systemAudio" << QVariant(true) << true << false << true
                                                    << noDevice;
    QTest::addRow("system sound chosen as text") << "systemAudio" << QVariant(QStringLiteral("true")) << true
                                                 << true << true << "";
    QTest::addRow("system sound switched off") << "systemAudio" << QVariant(false) << true << true << false << "";
}

void GamingPanelTest::sourcesFollowWhatTheRecorderOffers()
{
    QFETCH(QString, source);
    QFETCH(QVariant, stored);
    QFETCH(bool, capable);
    QFETCH(bool, withDevice);
    QFETCH(bool, on);
    QFETCH(QString, hint);
    // Leaving the key out is not the same as storing false: for the cursor a missing key means on,
    // provided the recorder offers it.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("blackbox/") + source, stored);
    GamingControllerFixture f;
    VideoRecordingCapabilities& caps = f.recorder.caps;
    // In the system sound rows the cursor is always offered, so it cannot add a hint of its own.
    // In the cursor rows system sound stays off because it is never stored.
    caps.cursor = source == QLatin1StringView("cursor") ? capable : true;
    caps.systemAudio = capable;
    caps.defaultSystemAudio = withDevice;

    const GamingRecordingOptions options = blackboxRecordingOptions(caps);
    QCOMPARE(source == QLatin1StringView("cursor") ? options.cursor : options.systemAudio, on);
    QCOMPARE(f.controller->sourceError(options), hint);

    GamingPanel page(f.controller.get(), nullptr, nullptr, true);
    // Builds the widget name from the settings key, for example "systemAudio" becomes
    // "blackboxSystemAudio".
    const QString name = QStringLiteral("blackbox") + source.at(0).toUpper() + source.mid(1);
    auto* check = child<QCheckBox>(page, name);
    QVERIFY(check);
    QCOMPARE(check->isChecked(), on);
    // A chosen source can always be unticked; one that cannot work cannot be ticked.
    QCOMPARE(check->isEnabled(), on || (capable && (withDevice || source == QLatin1StringView("cursor"))));
    auto* mediaHint = child<QLabel>(page, QStringLiteral("blackboxMediaHint"));
    QCOMPARE(mediaHint->text(), hint);
    QCOMPARE(mediaHint->isHidden(), hint.isEmpty());
    // A reported source also blocks the start button, so a run cannot begin with a source that
    // would be missing.
    QCOMPARE(child<QPushButton>(page, QStringLiteral("blackboxStart"))->isEnabled(), hint.isEmpty());

    // Unticking the reported source clears the report.
    if (!hint.isEmpty()) {
        check->click();
        QVERIFY(mediaHint->isHidden());
        QVERIFY(child<QPushButton>(page, QStringLiteral("blackboxStart"))->isEnabled());
    }
}

// A choice that cannot be met is kept as an extra last entry that explains the problem. With
// "mic-9" stored and only "mic-1" offered, the list grows to three entries and index 2 is the
// selected but disabled one.
void GamingPanelTest::deviceChoicesStayVisible_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hasDefault");
    QTest::addColumn<bool>("capable");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("selectable");
    QTest::addRow("the default") << "" << true << true << QStringList{"Systemstandard", "Headset"} << 0 << true;
    QTest::addRow("a listed device") << "mic-1" << true << true << QStringList{"Systemstandard", "Headset"} << 1
                                     << true;
    QTest::addRow("a device no longer offered")
        << "mic-9" << true << true << QStringList{"Systemstandard", "Headset", "Gewähltes Gerät nicht verfügbar"} << 2
        << false;
    QTest::addRow("no default offered") << "" << false << true
                                        << QStringList{"Headset", "Systemstandard nicht verfügbar"} << 1 << false;
    QTest::addRow("no microphone") << "" << false << false << QStringList{"Headset", "Kein Gerät verfügbar"} << 1
                                   << false;
}

void GamingPanelTest::deviceChoicesStayVisible()
{
    QFETCH(QString, stored);
    QFETCH(bool, hasDefault);
    QFETCH(bool, capable);
    QFETCH(QStringList, items);
    QFETCH(int, selected);
    QFETCH(bool, selectable);
    QSettings().setValue(QStringLiteral("gaming/microphoneDevice"), stored);
    GamingControllerFixture f;
    f.recorder.caps.microphone = capable;
    f.recorder.caps.defaultMicrophone = hasDefault;
    // The second microphone has no identifier. None of the expected lists contains its name, so
    // the panel has to leave it out.
    f.recorder.caps.microphones = {{QStringLiteral("mic-1"), QStringLiteral("Headset")}, {QString(), QStringLiteral("ohne Kennung")}};

    GamingPanel dialog(f.controller.get(), nullptr, nullptr, false);
    auto* combo = child<QComboBox>(dialog, QStringLiteral("gamingMicrophoneDevice"));
    QVERIFY(combo);
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    QCOMPARE(texts, items);
    QCOMPARE(combo->currentIndex(), selected);
    // The selected entry still carries the stored identifier, even when its text says that the
    // device is unavailable.
    QCOMPARE(combo->currentData().toString(), stored);
    // A combo box uses a QStandardItemModel unless given another model; it allows a single entry
    // to be disabled while the others stay selectable.
    const auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    QCOMPARE(model->item(selected)->isEnabled(), selectable);
    // The whole box is locked only when the recorder has no microphone support. If just the
    // default is missing it stays usable, so that a listed device can be picked.
    QCOMPARE(combo->isEnabled(), capable);
    QCOMPARE(combo->accessibleName(), QStringLiteral("Mikrofon – Gerät"));
    QCOMPARE(QSettings().value(QStringLiteral("gaming/microphoneDevice")).toString(), stored); // not rewritten
}

void GamingPanelTest::theBlackboxPageKeepsItsEditsPending()
{
    GamingControllerFixture f;
    f.recorder.caps.microphone = true;
    f.recorder.caps.microphones = {{QStringLiteral("mic-1"), QStringLiteral("Headset")}};
    GamingPanel page(f.controller.get(), nullptr, nullptr, true);
    QSignalSpy changed(&page, &GamingPanel::preferencesChanged);
    // An untouched page on empty settings starts out with the full set of defaults, not with an
    // empty map.
    QCOMPARE(page.pendingValues, blackboxSettingDefaults());

    auto* fps = child<QComboBox>(page, QStringLiteral("blackboxFrameRate"));
    // Selecting the same entry twice must announce one change only, because the second call does
    // not alter the index.
    fps->setCurrentIndex(fps->findData(30));
    fps->setCurrentIndex(fps->findData(30));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(page.pendingValues.value(QStringLiteral("blackbox/fps")), QVariant(30));
    fps->setCurrentIndex(fps->findData(20)); // back to the loaded value is a change too
    QCOMPARE(changed.count(), 2);

    child<QSpinBox>(page, QStringLiteral("blackboxMinutes"))->setValue(12);
    child<QKeySequenceEdit>(page, QStringLiteral("blackboxShortcut"))->setKeySequence(QKeySequence(Qt::Key_F9));
    child<QCheckBox>(page, QStringLiteral("blackboxMicrophone"))->click();
    auto* microphone = child<QComboBox>(page, QStringLiteral("blackboxMicrophoneDevice"));
    microphone->setCurrentIndex(microphone->findData(QStringLiteral("mic-1")));
    // Two changes came from the frame rate; minutes, shortcut, microphone and its device add one
    // each, which makes six.
    QCOMPARE(changed.count(), 6);
    QCOMPARE(page.pendingValues.value(QStringLiteral("blackbox/minutes")), QVariant(12));
    // The shortcut is kept as text, not as a QKeySequence.
    QCOMPARE(page.pendingValues.value(QStringLiteral("blackbox/shortcut")), QVariant(QStringLiteral("F9")));
    QCOMPARE(page.pendingValues.value(QStringLiteral("blackbox/microphone")), QVariant(true));
    QCOMPARE(page.pendingValues.value(QStringLiteral("blackbox/microphoneDevice")), QVariant(QStringLiteral("mic-1")));
    // Resetting a sound that is already the built-in one changes nothing.
    child<QPushButton>(page, QStringLiteral("blackboxSoundStartedReset"))->click();
    QCOMPARE(changed.count(), 6);
    // Only five settings were edited, yet the map has 13 entries: whoever saves it gets the
    // complete set and not just the differences.
    QCOMPARE(page.pendingValues.size(), 13);
    QVERIFY(storedKeys().isEmpty());

    // Loading shows the values without announcing them; a missing key is its default.
    page.loadValues({{QStringLiteral("blackbox/fps"), 25}, {QStringLiteral("blackbox/minutes"), 3}});
    QCOMPARE(changed.count(), 6);
    // Loaded values pass the same check as stored ones: 25 is not offered, so both the box and
    // pendingValues show 20. The microphone ticked earlier is missing from the loaded map and goes
    // back to off.
    QCOMPARE(fps->currentData().toInt(), 20);
    QCOMPARE(child<QSpinBox>(page, QStringLiteral("blackboxMinutes"))->value(), 3);
    QCOMPARE(page.pendingValues.value(QStringLiteral("blackbox/fps")), QVariant(20));
    QCOMPARE(page.pendingValues.value(QStringLiteral("blackbox/microphone")), QVariant(false));
    QVERIFY(!child<QCheckBox>(page, QStringLiteral("blackboxMicrophone"))->isChecked());
    QVERIFY(storedKeys().isEmpty());
}

void GamingPanelTest::theGamingDialogWritesEachChange()
{
    GamingControllerFixture f;
    GamingPanel dialog(f.controller.get(), nullptr, nullptr, false);
    // The dialog has its own defaults, 30 fps, original size and F8, where the blackbox page
    // starts with 20 fps and 720 lines.
    QCOMPARE(child<QComboBox>(dialog, QStringLiteral("gamingFrameRate"))->currentData().toInt(), 30);
    QCOMPARE(child<QComboBox>(dialog, QStringLiteral("gamingResolution"))->currentData().toInt(), 0);
    QCOMPARE(child<QKeySequenceEdit>(dialog, QStringLiteral("gamingShortcut"))->keySequence(), QKeySequence(Qt::Key_F8));
    // Building the dialog must not store its defaults; only a change or a start may write.
    QVERIFY(storedKeys().isEmpty());

    auto* resolution = child<QComboBox>(dialog, QStringLiteral("gamingResolution"));
    resolution->setCurrentIndex(resolution->findData(1080));
    QCOMPARE(QSettings().value(QStringLiteral("gaming/maxVideoHeight")).toInt(), 1080);
    child<QCheckBox>(dialog, QStringLiteral("gamingCursor"))->click();
    // The cursor is on by default, so a single click stores false.
    QCOMPARE(QSettings().value(QStringLiteral("gaming/cursor")), QVariant(false));
    // Minutes and key are kept when a run starts.
    child<QSpinBox>(dialog, QStringLiteral("gamingMinutes"))->setValue(7);
    // Unlike the resolution, the new minutes are not written on change. They appear in the
    // settings only after the click on the start button below.
    QVERIFY(!QSettings().contains(QStringLiteral("gaming/minutes")));
    child<QPushButton>(dialog, QStringLiteral("gamingStart"))->click();
    QCOMPARE(QSettings().value(QStringLiteral("gaming/minutes")).toInt(), 7);
    QCOMPARE(QSettings().value(QStringLiteral("gaming/shortcut")).toString(), QStringLiteral("F8"));
    // The two modes use separate groups, so a gaming run leaves the blackbox values alone.
    QVERIFY(!QSettings().contains(QStringLiteral("blackbox/minutes")));
    QCOMPARE(f.recorder.preparedWith.size(), 1);
    // The panel works in minutes and the recorder in seconds: 7 minutes arrive as 420.
    QCOMPARE(f.recorder.preparedWith.first().historySeconds, 7 * 60);
    QCOMPARE(f.recorder.preparedWith.first().maxVideoHeight, 1080);
    QVERIFY(!f.recorder.preparedWith.first().cursor);
    QVERIFY(!f.recorder.preparedWith.first().blackbox);
}

void GamingPanelTest::startNeedsAKeyAndTheSettingsHook_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("hook"); // -1 none, 0 refuses, 1 applies
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("hookCalls");
    // The hook would agree here but is not called, which fixes the order: the key is checked
    // first, then the hook is asked.
    QTest::addRow("no key") << "" << 1 << false << 0;
    QTest::addRow("the hook refuses") << "Shift+F8" << 0 << false << 1;
    QTest::addRow("the hook applies") << "Shift+F8" << 1 << true << 1;
    QTest::addRow("no hook") << "F10" << -1 << true << 0;
}

void GamingPanelTest::startNeedsAKeyAndTheSettingsHook()
{
    QFETCH(QString, keys);
    QFETCH(int, hook);
    QFETCH(bool, starts);
    QFETCH(int, hookCalls);
    GamingControllerFixture f;
    ReplaySession replay(f.controller.get());
    GamingPanel page(f.controller.get(), nullptr, &replay, true);
    int calls = 0;
    // With -1 beforeStart stays unset, and the start has to work without it.
    if (hook >= 0)
        page.beforeStart = [&] {
            ++calls;
            return hook == 1;
        };
    child<QKeySequenceEdit>(page, QStringLiteral("blackboxShortcut"))
        ->setKeySequence(QKeySequence::fromString(keys, QKeySequence::PortableText));
    auto* status = child<QLabel>(page, QStringLiteral("blackboxStatus"));
    QCOMPARE(status->text(), QStringLiteral("Blackbox aus"));

    child<QPushButton>(page, QStringLiteral("blackboxStart"))->click();
    QCOMPARE(calls, hookCalls);
    // A refused start must not reach the recorder at all, so the number of prepared recordings is
    // either none or one.
    QCOMPARE(f.recorder.preparedWith.size(), starts ? 1 : 0);
    if (keys.isEmpty())
        QCOMPARE(status->text(), QStringLiteral("Bitte eine Taste oder Tastenkombination wählen."));
    QCOMPARE(f.controller->isActive(), starts);
    if (starts)
        QVERIFY(f.recorder.preparedWith.first().blackbox);
    // The page stores nothing even when the run starts, whereas the gaming dialog saves its
    // minutes and key at that point.
    QVERIFY(storedKeys().isEmpty());
}

void GamingPanelTest::theMinutesNameTheirUnit()
{
    GamingControllerFixture f;
    GamingPanel page(f.controller.get(), nullptr, nullptr, true);
    auto* minutes = child<QSpinBox>(page, QStringLiteral("blackboxMinutes"));
    QCOMPARE(minutes->value(), 5);
    QCOMPARE(minutes->suffix(), QStringLiteral(" Minuten"));
    // One is the only value in the range that needs the singular, so the suffix has to follow each
    // change in both directions.
    minutes->setValue(1);
    QCOMPARE(minutes->suffix(), QStringLiteral(" Minute"));
    minutes->setValue(2);
    QCOMPARE(minutes->suffix(), QStringLiteral(" Minuten"));
    // The spin box limits the value to its maximum, so 45 ends up as 30.
    minutes->setValue(45);
    QCOMPARE(minutes->value(), 30);
}

// Both panels share one controller and one replay session, so each must tell its own run from that
// of the other mode.
void GamingPanelTest::aRunningBlackboxLocksItsPageButNotTheGamingDialog()
{
    GamingControllerFixture f;
    ReplaySession replay(f.controller.get());
    GamingPanel page(f.controller.get(), nullptr, &replay, true);
    GamingPanel dialog(f.controller.get(), nullptr, &replay, false);
    // The dialog must really be shown, because isHidden() is also true for a window that was never
    // opened and the last check would then prove nothing.
    dialog.show();

    child<QPushButton>(page, QStringLiteral("blackboxStart"))->click();
    // The test answers for the recorder and then reports the armed key for the environment, which
    // brings the run to its active state.
    f.recorder.answerPrepared();
    Q_EMIT f.environment.armed(QStringLiteral("Shift+F8"));
    QVERIFY(f.controller->isGameActive());
    QCOMPARE(child<QLabel>(page, QStringLiteral("blackboxStatus"))->text(), QStringLiteral("Blackbox aktiv"));
    for (const char* name : {"blackboxMinutes", "blackboxShortcut", "blackboxFrameRate", "blackboxResolution",
             "blackboxSystemAudio", "blackboxCursor", "blackboxStart"})
        QVERIFY2(!child<QWidget>(page, QLatin1StringView(name))->isEnabled(), name);
    QVERIFY(child<QPushButton>(page, QStringLiteral("blackboxStop"))->isEnabled());
    QVERIFY(child<QPushButton>(dialog, QStringLiteral("gamingStart"))->isEnabled());
    // The dialog may start a run of its own but may not stop the blackbox, which belongs to the
    // page.
    QVERIFY(!child<QPushButton>(dialog, QStringLiteral("gamingStop"))->isEnabled());

    // The gaming run waits for the blackbox to stop, then takes over.
    child<QPushButton>(dialog, QStringLiteral("gamingStart"))->click();
    QVERIFY(f.log.contains(QStringLiteral("recorder stop")));
    // The count is still one: the new recording must not be prepared before the old one has
    // reported its end through finish().
    QCOMPARE(f.recorder.preparedWith.size(), 1);
    f.recorder.finish(0);
    // The takeover may need the event loop, so the check is repeated until the second recording
    // has been prepared or the time runs out.
    QTRY_COMPARE(f.recorder.preparedWith.size(), 2);
    QVERIFY(!f.recorder.preparedWith.last().blackbox);
    // 30 is the gaming default and 20 the blackbox default, so this shows that the second run took
    // its options from the gaming side.
    QCOMPARE(f.recorder.preparedWith.last().fps, 30);
    QCOMPARE(child<QLabel>(page, QStringLiteral("blackboxStatus"))->text(), QStringLiteral("Gaming-Modus aktiv"));
    QVERIFY(!child<QPushButton>(page, QStringLiteral("blackboxStart"))->isEnabled());
    QVERIFY(child<QPushButton>(dialog, QStringLiteral("gamingStop"))->isEnabled());

    // Once the game is recorded the dialog steps aside.
    f.recorder.answerPrepared();
    Q_EMIT f.environment.armed(QStringLiteral("F8"));
    Q_EMIT f.environment.gameStarted(f.gameOnMonitor());
    QVERIFY(f.controller->isGameActive());
    QVERIFY(dialog.isHidden());
}

void GamingPanelTest::aRefusedSoundKeepsTheOldChoice()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString good = folder.filePath(QStringLiteral("ding.wav"));
    const QString tooLong = folder.filePath(QStringLiteral("fanfare.wav"));
    // The two files lie on either side of the five second limit: 0.5 seconds is accepted, 6
    // seconds is refused.
    QVERIFY(makeSound(good, "0.5"));
    QVERIFY(makeSound(tooLong, "6"));

    GamingControllerFixture f;
    GamingPanel dialog(f.controller.get(), nullptr, nullptr, false);
    // One answer for each of the three clicks below: a valid file, a file that is too long, and a
    // cancelled choice.
    auto prompt = std::make_unique<ScriptedSoundPrompt>(QStringList{good, tooLong, QString()});
    // The dialog takes ownership of the prompt, so this plain pointer is kept for reading the
    // captions and is valid only as long as the dialog keeps the prompt.
    ScriptedSoundPrompt* answers = prompt.get();
    dialog.setSoundFilePrompt(std::move(prompt));
    auto* button = child<QPushButton>(dialog, QStringLiteral("gamingSoundCompleted"));
    auto* error = child<QLabel>(dialog, QStringLiteral("gamingError"));
    QCOMPARE(button->text(), QStringLiteral("Standardansage"));

    button->click();
    QCOMPARE(answers->captions.first(),
        QStringLiteral("Speicherton auswählen|Audiodateien (*.mp3 *.wav *.MP3 *.WAV)"));
    QCOMPARE(QSettings().value(QStringLiteral("gaming/soundCompleted")).toString(), good);
    QCOMPARE(button->text(), QStringLiteral("ding.wav"));
    QCOMPARE(button->toolTip(), good);
    QVERIFY(error->isHidden());

    // A refused file shows the error but leaves both the stored path and the button text as they
    // were.
    button->click();
    QCOMPARE(error->text(),
        QStringLiteral("Bitte eine lesbare MP3- oder WAV-Datei mit höchstens 5 Sekunden und 2 MiB wählen."));
    QVERIFY(!error->isHidden());
    QCOMPARE(QSettings().value(QStringLiteral("gaming/soundCompleted")).toString(), good);
    QCOMPARE(button->text(), QStringLiteral("ding.wav"));

    button->click(); // cancelled
    QCOMPARE(QSettings().value(QStringLiteral("gaming/soundCompleted")).toString(), good);
    QVERIFY(!QSettings().contains(QStringLiteral("gaming/soundStarted")));

    child<QPushButton>(dialog, QStringLiteral("gamingSoundCompletedReset"))->click();
    // After the reset the stored path reads as empty and the button names the built-in
    // announcement again.
    QCOMPARE(QSettings().value(QStringLiteral("gaming/soundCompleted")).toString(), QString());
    QCOMPARE(button->text(), QStringLiteral("Standardansage"));
}

void GamingPanelTest::retryIsOfferedWhileClipsWait()
{
    GamingControllerFixture f;
    QVERIFY(QDir().mkpath(f.clipDirectory()));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    PendingClip clip;
    // The clip path is derived from the same identifier that serves as its key in the ledger, so
    // file and entry belong together.
    clip.path = clipPathFor(f.clipDirectory(), id);
    QFile file(clip.path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("left by a crash") > 0);
    file.close();
    QVERIFY(writeClipLedger(f.clipDirectory(), {{id, clip}}));
    // The fixture made its first controller before the clip existed. A new one has to be made
    // after the ledger is written, and the dialog below must get the pointer to this one.
    f.makeController(); // as after a restart

    GamingPanel dialog(f.controller.get(), nullptr, nullptr, false);
    auto* retry = child<QPushButton>(dialog, QStringLiteral("gamingRetryArchive"));
    // The dialog is never shown, so isVisible() would be false for each child. isVisibleTo() asks
    // whether the button would appear if the dialog did.
    QVERIFY(retry->isVisibleTo(&dialog));
    retry->click();
    // Checked straight after the click, before the event loop can run, so the attempt is still
    // under way.
    QVERIFY(f.controller->isBusyForQuit());
    QVERIFY(!retry->isVisibleTo(&dialog)); // not while it runs
    QTRY_VERIFY(!f.controller->isBusyForQuit());
    // The test does not depend on whether the few bytes in the file can be archived; the button
    // only has to agree with the controller about what is left.
    QCOMPARE(retry->isVisibleTo(&dialog), f.controller->hasPendingClips());
}

void GamingPanelTest::theEmbeddedPageLeavesEscapeToItsDialog()
{
    GamingControllerFixture f;
    QDialog settings;
    // The settings dialog is the parent and deletes the page, so there is no delete here.
    auto* page = new GamingPanel(f.controller.get(), &settings, nullptr, true);
    (new QVBoxLayout(&settings))->addWidget(page);
    QSignalSpy rejected(&settings, &QDialog::rejected);
    settings.show();
    auto* minutes = child<QSpinBox>(*page, QStringLiteral("blackboxMinutes"));
    // In a dialog, Return in an input field can trigger a default button, which here could start a
    // recording by accident.
    QTest::keyClick(minutes, Qt::Key_Return);
    QVERIFY(f.recorder.preparedWith.isEmpty()); // Return started nothing
    // The key press has to travel from the spin box through the page up to the QDialog, which
    // rejects itself. If the page kept it, the signal would not arrive and only the page might
    // close.
    QTest::keyClick(minutes, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    QVERIFY(page->isVisibleTo(&settings));
}

void GamingPanelTest::objectNamesCarryTheModePrefix_data()
{
    QTest::addColumn<bool>("embedded");
    QTest::addRow("blackbox page") << true;
    QTest::addRow("gaming dialog") << false;
}

void GamingPanelTest::objectNamesCarryTheModePrefix()
{
    QFETCH(bool, embedded);
    GamingControllerFixture f;
    QWidget settingsPage;
    // The embedded form gets a parent and must become a plain child widget, while the other form
    // has none and must be a window of its own.
    GamingPanel panel(f.controller.get(), embedded ? &settingsPage : nullptr, nullptr, embedded);
    const QString prefix = embedded ? QStringLiteral("blackbox") : QStringLiteral("gaming");
    QCOMPARE(panel.objectName(), prefix + QStringLiteral("Panel"));
    QCOMPARE(panel.windowTitle(), embedded ? QStringLiteral("Blackbox") : QStringLiteral("Gaming-Modus"));
    QCOMPARE(panel.isWindow(), !embedded);
    // These names are how the tests find the widgets, and both modes must provide the full list.
    // On failure the missing suffix is printed.
    for (const char* suffix : {"Minutes", "Shortcut", "FrameRate", "Resolution", "SystemAudio", "SystemAudioDevice",
             "Microphone", "MicrophoneDevice", "Webcam", "WebcamDevice", "Cursor", "MediaHint", "Status", "Error",
             "Start", "Stop", "RetryArchive"})
        QVERIFY2(panel.findChild<QWidget*>(prefix + QLatin1StringView(suffix)), suffix);
    // The search covers nested children too. Names starting with "qt_" are given by Qt to inner
    // parts such as the line edit of a spin box, so they are exempt from the prefix rule.
    for (const QObject* object : panel.findChildren<QObject*>()) {
        const QString name = object->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1StringView("qt_")))
            QVERIFY2(name.startsWith(prefix), qPrintable(name));
    }
    // Nothing waits to be archived.
    QVERIFY(!panel.findChild<QPushButton*>(prefix + QStringLiteral("RetryArchive"))->isVisibleTo(&panel));
}

// The test class with its Q_OBJECT macro is declared in this source file, so the generated moc
// code has to be included after it.
ORVANTHELIX_TEST_MAIN(GamingPanelTest)
#include "tst_gaming_panel.moc"
