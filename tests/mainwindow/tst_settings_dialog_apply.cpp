// Storing the settings dialog's changes: the checks and the page each
// refusal selects, only changed keys written, the shared autostart entry
// switched (and put back when the store cannot be written), the blackbox
// values passed through, and the real autostart entry of the session.

#include "support/TestMain.h"

#include "SettingsDialogFixture.h"

#include "gaming/GamingPanel.h"
#include "platform/os/x11/XdgAutostart.h"
#include "platform/windows/WindowsAutostart.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Each test opens the dialog through a SettingsDialogFixture, edits controls by object name,
// applies, and compares the message, the selected row, the stored texts and the calls made to the
// autostart provider. Stored values and provider answers are set up before the dialog opens. The
// provider is scripted, except in the last two tests, which put a real XdgAutostart behind it. All
// tests share the settings store and one temporary configuration folder; init() and cleanup()
// reset them around each run, so no test depends on another's leftovers.
const char kSaved[] = "Einstellungen übernommen.";
// Begins with the whole text of kSaved, so only a comparison of the full text tells the two apart.
const char kSavedRestart[] = "Einstellungen übernommen. Sprache und Fensterdarstellung werden beim nächsten Start übernommen.";
const char kNoShortcut[] = "Bitte eine Taste oder Tastenkombination wählen.";
const char kBadFolder[] = "Bitte einen vorhandenen, vollständigen Pfad als Exportordner wählen.";
const char kNotStored[] = "Die Einstellungen konnten nicht gespeichert werden. Bitte Schreibrechte und Speicherplatz prüfen.";
const char kForeign[] = "Der vorhandene Orvanthelix-Autostarteintrag verweist auf einen anderen Programmstand.";

// The navigation row a test selects before applying, to see whether a
// refusal selected another.
constexpr int kStartRow = 2;

// One edit as a user would make it: a control's name and its new value.
QVariantList edit(const char* control, const QVariant& value)
{
    // Position 0 holds the control's name and position 1 the value; makeEdits() reads them by
    // these positions.
    return {QString::fromLatin1(control), value};
}

// Applies the edits in the given order and stops at the first one setControl() reports as failed.
// The caller's QVERIFY then ends the test instead of letting it go on with half of the edits.
bool makeEdits(const SettingsDialogFixture& fixture, const QVariantList& edits)
{
    for (const QVariant& each : edits) {
        const QVariantList pair = each.toList();
        if (!setControl(fixture, pair.at(0).toString(), pair.at(1)))
            return false;
    }
    return true;
}

// The folder of the INI file, replaced by a plain file: no write can succeed.
QString storeFolder()
{
    return QFileInfo(QSettings().fileName()).absolutePath();
}

// The folder has to go first, because a file cannot be created at a path a folder occupies. This
// also deletes whatever was stored before, so a test calls it once the dialog is open and edited.
bool breakStore()
{
    QDir(storeFolder()).removeRecursively();
    QFile blocker(storeFolder());
    return blocker.open(QIODevice::WriteOnly) && QFileInfo(storeFolder()).isFile();
}

// Undoes breakStore(): the blocking file is removed before the folder is created in its place. The
// store is empty afterwards. With a real folder at the path QFile::remove() fails and so does this
// function, which is why cleanup() checks for a plain file first.
bool repairStore()
{
    return QFile::remove(storeFolder()) && QDir().mkpath(storeFolder());
}

// Turns the recorded calls into the type of the autostartCalls columns, keeping their order:
// {true, false} means the entry was switched on and then off.
QVariantList calls(const QList<bool>& made)
{
    QVariantList list;
    for (const bool enable : made)
        list.append(enable);
    return list;
}

// An unreadable file and an empty one both give an empty array; the callers compare contents, so
// either shows up as a mismatch.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in order of declaration and pairs a function with the one of the
// same name plus "_data", which supplies its rows. init() and cleanup() run around every row, not
// just around every function.
class SettingsDialogApplyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void applyStoresOnlyWhatChanged_data();
    void applyStoresOnlyWhatChanged();
    void okClosesOnlyWhenApplySucceeds();
    void theRestartNoteLastsWhileTheLanguageDiffers();
    void aFailedStorePutsTheEntryBack_data();
    void aFailedStorePutsTheEntryBack();
    void blackboxValuesPassThrough();
    void startingTheBlackboxAppliesFirst();
    void theSessionEntryStartsThePanel();
    void aForeignEntryIsLeftAsItIs();

private:
    // Lives as long as the test object, so all tests use the same folder, and it is deleted with
    // the object.
    QTemporaryDir m_config;
};

void SettingsDialogApplyTest::init()
{
    // Empties the store so that comparisons with storedTexts() see only what the running test
    // wrote.
    clearSettings();
    QVERIFY(m_config.isValid());
    // Sends the real autostart entry into the temporary folder instead of the configuration of the
    // user running the tests. It has to be set before an entry path is worked out. qputenv() takes
    // bytes, hence the encoding of the path.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void SettingsDialogApplyTest::cleanup()
{
    // A failed check returns from the test function at once, possibly between breakStore() and
    // repairStore(). The store is repaired here in that case, or the following tests could not
    // write either.
    if (QFileInfo(storeFolder()).isFile())
        QVERIFY(repairStore());
    // An entry left by one test would otherwise be found by the next dialog that uses the real
    // provider.
    QDir(m_config.path() + QStringLiteral("/autostart")).removeRecursively();
}

// The first three columns describe the state before the dialog opens, then come the edits and the
// provider's answer, and the rest is the expected result. Values are streamed into a row by
// position, so a new column has to be added at the same place in every row.
void SettingsDialogApplyTest::applyStoresOnlyWhatChanged_data()
{
    QTest::addColumn<bool>("blackbox");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantList>("edits");
    QTest::addColumn<QString>("refusal"); // the provider's answer to any change; empty: done
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    // The navigation row expected after applying: kStartRow when nothing was refused, otherwise
    // the page with the refused setting, which is 0 for autostart, 4 for the export folder and 6
    // for the blackbox shortcut.
    QTest::addColumn<int>("row");
    QTest::addColumn<StoredTexts>("store");
    // An empty list means the provider must not have been asked at all.
    QTest::addColumn<QVariantList>("autostartCalls");

    const QString theme = QStringLiteral("preferences/theme");
    const QString folder = QStringLiteral("preferences/exportDirectory");
    const QString panel = QStringLiteral("capturePanel/enabled");
    const QString blackbox = QStringLiteral("blackbox/autostart");
    const QString requested = QStringLiteral("autostart/panelRequested");
    // An absolute path to a folder that exists, so it passes the export folder check.
    const QString existing = QDir::tempPath();
    const QVariantList dark = edit("settingsTheme", "dark");

    QTest::newRow("only the theme") << false << false << QVariantMap{} << QVariantList{dark} << QString() << true
                                    << kSaved << kStartRow << StoredTexts{{theme, "dark"}} << QVariantList{};
    QTest::newRow("the language") << false << false << QVariantMap{} << QVariantList{edit("settingsLanguage", "en")}
                                  << QString() << true << kSavedRestart << kStartRow
                                  << StoredTexts{{QStringLiteral("preferences/language"), "en"}} << QVariantList{};
    // Three values are stored as the text of what was entered, but the delay is not: 5 is entered
    // and "2" is expected, under a key that has no "preferences/" prefix.
    QTest::newRow("numbers and a device")
        << false << false << QVariantMap{}
        << QVariantList{edit("settingsBaseStrokeWidth", 12), edit("settingsArchiveStripLimit", 40),
               edit("settingsAudioOutputDevice", QByteArray("headset")), edit("settingsCaptureDelay", 5)}
        << QString() << true << kSaved << kStartRow
        << StoredTexts{{QStringLiteral("preferences/baseStrokeWidth"), "12"},
               {QStringLiteral("preferences/archiveStripLimit"), "40"},
               {QStringLiteral("preferences/audioOutputDevice"), "headset"},
               {QStringLiteral("captureDelayIndex"), "2"}}
        << QVariantList{};
    // The shortcut was empty before the dialog opened and only the theme is edited. Applying is
    // refused all the same, and the theme is not written.
    QTest::newRow("an empty blackbox shortcut")
        << true << false << QVariantMap{{QStringLiteral("blackbox/shortcut"), ""}} << QVariantList{dark} << QString()
        << false << kNoShortcut << 6 << StoredTexts{{QStringLiteral("blackbox/shortcut"), ""}} << QVariantList{};
    // The valid theme edit shows that a refusal stores nothing, not even the changes that would
    // pass on their own.
    QTest::newRow("a relative export folder")
        << false << false << QVariantMap{} << QVariantList{dark, edit("settingsExportDirectory", "exports")}
        << QString() << false << kBadFolder << 4 << StoredTexts{} << QVariantList{};
    QTest::newRow("a missing export folder")
        << false << false << QVariantMap{} << QVariantList{edit("settingsExportDirectory", "/no/such/folder")}
        << QString() << false << kBadFolder << 4 << StoredTexts{} << QVariantList{};
    // The test program's own path is absolute and exists, so only the check for a folder can
    // refuse it.
    QTest::newRow("a file as export folder")
        << false << false << QVariantMap{}
        << QVariantList{edit("settingsExportDirectory", QCoreApplication::applicationFilePath())} << QString()
        << false << kBadFolder << 4 << StoredTexts{} << QVariantList{};
    // The folder is checked only when it was changed. Otherwise a folder that has since
    // disappeared would block every other setting.
    QTest::newRow("an unchanged stale export folder")
        << false << false << QVariantMap{{folder, "/gone/folder"}} << QVariantList{dark} << QString() << true
        << kSaved << kStartRow << StoredTexts{{folder, "/gone/folder"}, {theme, "dark"}} << QVariantList{};
    // Empty is a valid choice and skips the folder check. The key stays in the store with an empty
    // text, replacing the old folder.
    QTest::newRow("an empty export folder")
        << false << false << QVariantMap{{folder, existing}} << QVariantList{edit("settingsExportDirectory", "")}
        << QString() << true << kSaved << kStartRow << StoredTexts{{folder, ""}} << QVariantList{};
    // Surrounding blanks and tabs are removed before the check and before storing, so the plain
    // path is what ends up in the store.
    QTest::newRow("blanks around a folder")
        << false << false << QVariantMap{}
        << QVariantList{edit("settingsExportDirectory", QStringLiteral("  %1 \t").arg(existing))} << QString() << true
        << kSaved << kStartRow << StoredTexts{{folder, existing}} << QVariantList{};
    // The provider was asked once and refused, and the theme is missing from the store: a refused
    // entry keeps the other changes from being written too.
    QTest::newRow("a refusing provider")
        << false << false << QVariantMap{} << QVariantList{dark, edit("settingsAutostartEnabled", true)}
        << QString::fromUtf8(kForeign) << false << kForeign << 0 << StoredTexts{} << QVariantList{true};
    // The entry is the wish's only record.
    QTest::newRow("panel autostart on") << false << false << QVariantMap{}
                                        << QVariantList{edit("settingsAutostartEnabled", true)} << QString() << true
                                        << kSaved << kStartRow << StoredTexts{} << QVariantList{true};
    // The entry exists when the dialog opens, so clearing the box is a change and leads to one
    // call with false.
    QTest::newRow("panel autostart off") << false << true << QVariantMap{}
                                         << QVariantList{edit("settingsAutostartEnabled", false)} << QString() << true
                                         << kSaved << kStartRow << StoredTexts{} << QVariantList{false};
    // The blackbox needs the entry although the panel's autostart is off, so the provider is
    // called with true. The stored false for the panel turns to "true", and panelRequested records
    // "false", so that the entry is not later taken for the panel's own wish.
    QTest::newRow("blackbox autostart with the panel autostart off")
        << true << false << QVariantMap{{panel, false}} << QVariantList{edit("settingsBlackboxAutostart", true)}
        << QString() << true << kSaved << kStartRow
        << StoredTexts{{panel, "true"}, {blackbox, "true"}, {requested, "false"}} << QVariantList{true};
    // Both wishes share one entry, so switching on both leads to a single call.
    QTest::newRow("both autostarts at once")
        << true << false << QVariantMap{}
        << QVariantList{edit("settingsAutostartEnabled", true), edit("settingsBlackboxAutostart", true)} << QString()
        << true << kSaved << kStartRow << StoredTexts{{blackbox, "true"}, {requested, "true"}} << QVariantList{true};
    // One of the two wishes remains, so the entry has to stay and the provider is not called. Only
    // panelRequested changes, from true to "false".
    QTest::newRow("panel autostart off, the blackbox's stays")
        << true << true << QVariantMap{{blackbox, true}, {requested, true}}
        << QVariantList{edit("settingsAutostartEnabled", false)} << QString() << true << kSaved << kStartRow
        << StoredTexts{{blackbox, "true"}, {requested, "false"}} << QVariantList{};
    // The reverse case: the panel still wants the entry, so only the blackbox key changes.
    QTest::newRow("blackbox autostart off, the panel's stays")
        << true << true << QVariantMap{{blackbox, true}, {requested, true}}
        << QVariantList{edit("settingsBlackboxAutostart", false)} << QString() << true << kSaved << kStartRow
        << StoredTexts{{blackbox, "false"}, {requested, "true"}} << QVariantList{};
    // The blackbox is available here but neither autostart box was touched, so panelRequested must
    // not appear in the store.
    QTest::newRow("the wish is remembered only when it changes")
        << true << false << QVariantMap{} << QVariantList{dark} << QString() << true << kSaved << kStartRow
        << StoredTexts{{theme, "dark"}} << QVariantList{};
}

void SettingsDialogApplyTest::applyStoresOnlyWhatChanged()
{
    QFETCH(bool, blackbox);
    QFETCH(bool, entry);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantList, edits);
    QFETCH(QString, refusal);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(int, row);
    QFETCH(StoredTexts, store);
    QFETCH(QVariantList, autostartCalls);

    // Has to come before the dialog opens, since these values are its starting point for telling
    // what changed.
    storeValues(stored);
    SettingsDialogFixture fixture(blackbox);
    // The entry's state is likewise set before opening, so that the autostart box starts out
    // matching it.
    fixture.autostart->current.enabled = entry;
    if (!refusal.isEmpty()) {
        // Ignores the requested state, so switching on and off are refused alike. The text is
        // captured by value.
        fixture.autostart->answer = [refusal](bool, QString* error) {
            *error = refusal;
            return false;
        };
    }
    SettingsDialog& dialog = fixture.open();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(makeEdits(fixture, edits));
    QVERIFY(fixture.applyButton()->isEnabled());
    // Selected after the edits and just before the click. Row 2 differs from the rows 0, 4 and 6
    // that refusals select, so a jump cannot be missed.
    fixture.child<QListWidget>("settingsNavigation")->setCurrentRow(kStartRow);
    QSignalSpy applied(&dialog, &SettingsDialog::applied);

    fixture.applyButton()->click();

    QCOMPARE(fixture.message(), message);
    QCOMPARE(fixture.currentRow(), row);
    QCOMPARE(storedTexts(), store);
    QCOMPARE(calls(fixture.autostart->calls), autostartCalls);
    QCOMPARE(applied.count(), ok ? 1 : 0);
    // Stored, the dialog has nothing left to apply; refused, it keeps every change.
    QCOMPARE(fixture.applyButton()->isEnabled(), !ok);
    if (message == QLatin1StringView(kBadFolder))
        QCOMPARE(QApplication::focusWidget(), fixture.child<QWidget>("settingsExportDirectory"));
    // Applying once more gives the same answer. After a success nothing is left to store, so it
    // returns true without a second signal and the count stays at 1; after a refusal it is refused
    // again and the count stays at 0.
    QCOMPARE(dialog.apply(), ok);
    QCOMPARE(applied.count(), ok ? 1 : 0);
}

// Presses OK twice: first with a relative folder, which must leave the dialog open with nothing
// stored, then with the folder cleared, which must close it as accepted.
void SettingsDialogApplyTest::okClosesOnlyWhenApplySucceeds()
{
    SettingsDialogFixture fixture;
    SettingsDialog& dialog = fixture.open();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QSignalSpy applied(&dialog, &SettingsDialog::applied);
    QPushButton* ok = fixture.child<QDialogButtonBox>("settingsButtons")->button(QDialogButtonBox::Ok);

    QVERIFY(setControl(fixture, QStringLiteral("settingsTheme"), "dark"));
    QVERIFY(setControl(fixture, QStringLiteral("settingsExportDirectory"), "relative/folder"));
    ok->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(fixture.currentRow(), 4);
    QCOMPARE(fixture.message(), QString::fromUtf8(kBadFolder));
    QCOMPARE(storedTexts(), StoredTexts{});

    // The field is back to its value at opening and no longer counts as a change, so the store
    // ends up with the theme alone and no folder key.
    QVERIFY(setControl(fixture, QStringLiteral("settingsExportDirectory"), ""));
    ok->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(applied.count(), 1);
    QCOMPARE(storedTexts(), (StoredTexts{{QStringLiteral("preferences/theme"), "dark"}}));
}

// The note depends on the language the dialog opened with, not on the one stored last. "en" brings
// it up, an unrelated theme change keeps it, and going back to "de" removes it.
void SettingsDialogApplyTest::theRestartNoteLastsWhileTheLanguageDiffers()
{
    const WindowDecorationOption option{QStringLiteral("window/nativeFrame"), QStringLiteral("Systemrahmen"), QString()};
    SettingsDialogFixture fixture;
    SettingsDialog& dialog = fixture.open(option);
    // Joins edit and apply; if the control cannot be set, nothing is applied and the result is
    // false.
    const auto applyWith = [&](const char* control, const QVariant& value) {
        return setControl(fixture, QString::fromLatin1(control), value) && dialog.apply();
    };
    QVERIFY(applyWith("settingsLanguage", "en"));
    QCOMPARE(fixture.message(), QString::fromUtf8(kSavedRestart));
    // Still another language than at opening.
    QVERIFY(applyWith("settingsTheme", "dark"));
    QCOMPARE(fixture.message(), QString::fromUtf8(kSavedRestart));
    QVERIFY(applyWith("settingsLanguage", "de"));
    QCOMPARE(fixture.message(), QString::fromUtf8(kSaved));
    // The language matches again, so the note now comes from the window frame alone.
    QVERIFY(applyWith("settingsNativeFrame", false));
    QCOMPARE(fixture.message(), QString::fromUtf8(kSavedRestart));
    // Going back to "de" overwrote the stored "en" but did not remove the key.
    QCOMPARE(storedTexts(), (StoredTexts{{QStringLiteral("preferences/language"), "de"},
                                {QStringLiteral("preferences/theme"), "dark"}, {option.settingsKey, "false"}}));
}

// The rows differ in whether the entry was switched before the store failed, and in whether the
// provider then lets it be switched back.
void SettingsDialogApplyTest::aFailedStorePutsTheEntryBack_data()
{
    QTest::addColumn<bool>("switchAutostart");
    QTest::addColumn<QString>("rollbackRefusal");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariantList>("autostartCalls");
    // Whether the entry is there after the failed apply; true only where its removal was refused.
    QTest::addColumn<bool>("entryAfter");
    QTest::newRow("entry untouched") << false << QString() << kNotStored << QVariantList{} << false;
    QTest::newRow("entry created and removed again")
        << true << QString() << kNotStored << QVariantList{true, false} << false;
    // The provider's reason is appended to the message, since the entry now stays although the
    // settings were not stored.
    QTest::newRow("entry created, removal refused")
        << true << QStringLiteral("Kein Zugriff.")
        << "Die Einstellungen konnten nicht gespeichert werden. Auch die Autostarteinstellung konnte nicht "
           "zurückgesetzt werden: Kein Zugriff."
        << QVariantList{true, false} << true;
}

// Applies twice with the same edits: once against a broken store, where everything must remain
// pending, and once after the repair, where everything must be written.
void SettingsDialogApplyTest::aFailedStorePutsTheEntryBack()
{
    QFETCH(bool, switchAutostart);
    QFETCH(QString, rollbackRefusal);
    QFETCH(QString, message);
    QFETCH(QVariantList, autostartCalls);
    QFETCH(bool, entryAfter);

    SettingsDialogFixture fixture;
    ScriptedAutostart& autostart = *fixture.autostart;
    // Behaves like a working provider that updates its own state, except that switching off fails
    // when a refusal text is given. Switching on succeeds in every row, so a refusal can only hit
    // the way back.
    autostart.answer = [&autostart, rollbackRefusal](bool enable, QString* error) {
        if (!enable && !rollbackRefusal.isEmpty()) {
            *error = rollbackRefusal;
            return false;
        }
        autostart.current.enabled = enable;
        return true;
    };
    SettingsDialog& dialog = fixture.open();
    QSignalSpy applied(&dialog, &SettingsDialog::applied);
    QVERIFY(setControl(fixture, QStringLiteral("settingsTheme"), "dark"));
    if (switchAutostart)
        QVERIFY(setControl(fixture, QStringLiteral("settingsAutostartEnabled"), true));
    // Only now, so that the dialog opened with a working store and the failure first occurs while
    // applying.
    QVERIFY(breakStore());

    QVERIFY(!dialog.apply());
    QCOMPARE(fixture.message(), message);
    QCOMPARE(calls(autostart.calls), autostartCalls);
    QCOMPARE(autostart.current.enabled, entryAfter);
    QCOMPARE(applied.count(), 0);
    QVERIFY(fixture.applyButton()->isEnabled());

    // Nothing counted as stored: once the store works, every change is written.
    QVERIFY(repairStore());
    // Drops the calls of the failed attempt, so that the final comparison counts only the retry.
    autostart.calls.clear();
    QVERIFY(dialog.apply());
    QCOMPARE(applied.count(), 1);
    QCOMPARE(storedTexts(), (StoredTexts{{QStringLiteral("preferences/theme"), "dark"}}));
    QCOMPARE(autostart.current.enabled, switchAutostart);
    // In the last row the entry still exists after the refused removal, yet the retry is expected
    // to ask for it again: one call with true, as in the row before.
    QCOMPARE(calls(autostart.calls), switchAutostart ? QVariantList{true} : QVariantList{});
}

// The panel holds its values in pendingValues and the dialog stores them. The test follows two
// keys through an edit and a reset: minutes go 9, 12, 5, and fps goes 30, 30, 20.
void SettingsDialogApplyTest::blackboxValuesPassThrough()
{
    storeValues({{QStringLiteral("blackbox/minutes"), 9}, {QStringLiteral("blackbox/fps"), 30}});
    SettingsDialogFixture fixture(true);
    SettingsDialog& dialog = fixture.open();
    auto* panel = dialog.findChild<GamingPanel*>();
    QCOMPARE(panel->pendingValues.size(), qsizetype(13));

    // An edit of the panel is one of the dialog's changes.
    panel->pendingValues.insert(QStringLiteral("blackbox/minutes"), 12);
    Q_EMIT panel->preferencesChanged();
    QVERIFY(fixture.applyButton()->isEnabled());
    QVERIFY(dialog.apply());
    QCOMPARE(storedTexts(), (StoredTexts{{QStringLiteral("blackbox/minutes"), "12"}, {QStringLiteral("blackbox/fps"), "30"}}));

    // Reset to the defaults, the panel's keys are written with the dialog's.
    dialog.resetToDefaults();
    // The defaults show up in the panel's pending values first; the store is compared only after
    // the apply that follows.
    QCOMPARE(panel->pendingValues.value(QStringLiteral("blackbox/minutes")).toInt(), 5);
    QVERIFY(dialog.apply());
    // Just these two keys are in the store, though the panel holds 13 values: those that did not
    // change are not written.
    QCOMPARE(storedTexts(), (StoredTexts{{QStringLiteral("blackbox/minutes"), "5"}, {QStringLiteral("blackbox/fps"), "20"}}));
}

// The dialog gives the panel a beforeStart function whose result says whether the start may go
// ahead. It is tried with nothing to store, with a refused folder and with a valid change.
void SettingsDialogApplyTest::startingTheBlackboxAppliesFirst()
{
    SettingsDialogFixture fixture(true);
    SettingsDialog& dialog = fixture.open();
    auto* panel = dialog.findChild<GamingPanel*>();
    QVERIFY(panel->beforeStart);
    QSignalSpy applied(&dialog, &SettingsDialog::applied);

    // Having nothing to store counts as success, but applied is not emitted for it.
    QVERIFY(panel->beforeStart()); // nothing to store
    QCOMPARE(applied.count(), 0);

    QVERIFY(setControl(fixture, QStringLiteral("settingsExportDirectory"), "relative"));
    QVERIFY(!panel->beforeStart());
    QCOMPARE(fixture.message(), QString::fromUtf8(kBadFolder));

    QVERIFY(setControl(fixture, QStringLiteral("settingsExportDirectory"), ""));
    QVERIFY(setControl(fixture, QStringLiteral("settingsTheme"), "dark"));
    QVERIFY(panel->beforeStart());
    QCOMPARE(applied.count(), 1);
    QCOMPARE(storedTexts(), (StoredTexts{{QStringLiteral("preferences/theme"), "dark"}}));
}

void SettingsDialogApplyTest::theSessionEntryStartsThePanel()
{
    // Declared before the fixture and therefore destroyed after it: the provider below holds a
    // pointer to it.
    os::x11::XdgAutostart area;
    SettingsDialogFixture fixture;
    // Replaces the scripted provider, which has to happen before open().
    fixture.provider = std::make_shared<windows::WindowsAutostart>(&area);
    fixture.open();
    QVERIFY(fixture.box("settingsAutostartEnabled")->isEnabled());
    QVERIFY(setControl(fixture, QStringLiteral("settingsAutostartEnabled"), true));
    QVERIFY(fixture.dialog->apply());

    const QString path = m_config.path() + QStringLiteral("/autostart/orvanthelix.desktop");
    QCOMPARE(os::x11::XdgAutostart::entryPath(), path);
    // Collects every Exec line instead of stopping at the first, to prove there is exactly one.
    // The size check also has to precede first(), which needs a non-empty list; a missing file
    // ends the test there.
    QList<QByteArray> exec;
    for (const QByteArray& line : readFile(path).split('\n')) {
        if (line.startsWith("Exec="))
            exec.append(line);
    }
    QCOMPARE(exec.size(), qsizetype(1));
    QVERIFY2(exec.first().endsWith(" --panel"), exec.first().constData());
    QCOMPARE(storedTexts(), StoredTexts{});

    // Opened again, the dialog finds its own entry; switched off, it goes.
    fixture.open();
    QVERIFY(fixture.box("settingsAutostartEnabled")->isChecked());
    QVERIFY(setControl(fixture, QStringLiteral("settingsAutostartEnabled"), false));
    QVERIFY(fixture.dialog->apply());
    QVERIFY(!QFile::exists(path));
}

// An entry with the same file name but another program's path must not count as this program's
// autostart, and must not be overwritten when the user switches autostart on.
void SettingsDialogApplyTest::aForeignEntryIsLeftAsItIs()
{
    const QString path = m_config.path() + QStringLiteral("/autostart/orvanthelix.desktop");
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nName=Orvanthelix\nExec=/opt/other/orvanthelix --panel\n";
    // The autostart folder does not exist yet, and opening a file does not create missing folders.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        // The inner block closes the file, so its contents are on disk before the dialog looks for
        // an entry.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(foreign), qint64(foreign.size()));
    }
    os::x11::XdgAutostart area;
    SettingsDialogFixture fixture;
    fixture.provider = std::make_shared<windows::WindowsAutostart>(&area);
    fixture.open();
    QCheckBox* box = fixture.box("settingsAutostartEnabled");
    // The foreign entry reads as switched off, and the status label explains why before anything
    // is applied.
    QVERIFY(!box->isChecked());
    QCOMPARE(fixture.child<QLabel>("settingsAutostartStatus")->text(), QString::fromUtf8(kForeign));

    fixture.child<QListWidget>("settingsNavigation")->setCurrentRow(kStartRow);
    QVERIFY(setControl(fixture, QStringLiteral("settingsAutostartEnabled"), true));
    QVERIFY(!fixture.dialog->apply());
    QCOMPARE(fixture.message(), QString::fromUtf8(kForeign));
    QCOMPARE(fixture.currentRow(), 0);
    // The refused wish stays in the box and can be applied again; neither the file nor the store
    // has changed.
    QVERIFY(box->isChecked());
    QVERIFY(fixture.applyButton()->isEnabled());
    QCOMPARE(readFile(path), foreign);
    QCOMPARE(storedTexts(), StoredTexts{});
}

// The class uses Q_OBJECT inside a .cpp file, so its generated moc code has to be included below,
// after the definition.
ORVANTHELIX_TEST_MAIN(SettingsDialogApplyTest)
#include "tst_settings_dialog_apply.moc"
