// The global hotkeys on the scripted desktop: the key conversion, taking
// and giving back both keys with their lock variants, presses delivered
// from the event loop, and changing the keys through the key dialog.

#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "app/SettingsKeys.h"
#include "platform/os/HotkeyVariants.h"
#include "platform/os/UnavailableBackend.h"
#include "platform/windows/HotkeyConversion.h"
#include "app/OneCombinationKeyEdit.h"
#include "platform/windows/ShortcutKeysPrompt.h"
#include "platform/windows/WindowsShortcuts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

using namespace orvanthelix;
using os::FakeCall;
using os::FakeHotkeyGrab;
using os::FakeKeyCombination;
using windows::WindowsShortcuts;

namespace {

// The expected texts are compared word for word, so rewording a message or label in the service
// breaks these tests. Several hold umlauts, hence the QString::fromUtf8() around each use.
const char kActive[] = "Globale Tastenkürzel sind aktiv.";
const char kRefused[] = "Ein Tastenkürzel ist ungültig oder bereits belegt. Es wurden keine fremden Kürzel geändert.";
const char kNewKeysRefused[] =
    "Die neuen Kürzel sind nicht verfügbar. Die bisherigen Kürzel wurden nach Möglichkeit wiederhergestellt.";
const char kCaptureLabel[] = "Neue Aufnahme";
const char kEditorLabel[] = "Editor zeigen / Aufnahme abbrechen";

constexpr quint16 kControlShift = os::Control | os::Shift;
// Letters are grabbed by their lower-case keysym even when Shift is among the modifiers, so
// Ctrl+Shift+E is 'e' with kControlShift.
constexpr quint32 kKeyE = 'e';

// Answers the key dialog as told and remembers what it was asked.
class ScriptedKeysPrompt final : public windows::ShortcutKeysPrompt {
public:
    std::optional<QList<QKeySequence>> askForKeys(QWidget*, const QList<windows::ShortcutKeyField>& fields) override
    {
        asked.append(fields);
        return answer;
    }

    // Stays empty unless a test fills it, and an empty answer means the dialog was cancelled.
    std::optional<QList<QKeySequence>> answer;
    // Gets one entry per call, so its size tells how often the dialog was opened.
    QList<QList<windows::ShortcutKeyField>> asked;
};

// The combinations a hotkey takes: one per lock variant.
QList<FakeHotkeyGrab> grabsOf(int id, quint32 keysym, quint16 modifiers)
{
    QList<FakeHotkeyGrab> grabs;
    // Yields plain, Caps Lock, Num Lock and both, in that order. QList comparison depends on
    // order, so this sequence has to match the one in which the grabs are made. The quint16 casts
    // are needed because | promotes to int and the braced list must have a single element type.
    for (const quint16 locks : {quint16(0), os::kCapsLockModifier, os::kFakeNumLock,
                                quint16(os::kCapsLockModifier | os::kFakeNumLock)})
        grabs.append(FakeHotkeyGrab{id, {keysym, quint16(modifiers | locks)}});
    return grabs;
}

QList<FakeHotkeyGrab> defaultGrabs()
{
    // Two keys with four lock variants each make eight grabs, the capture key's before the editor
    // key's.
    return grabsOf(WindowsShortcuts::kCaptureHotkeyId, os::keysym::kPrint, kControlShift)
           + grabsOf(WindowsShortcuts::kEditorHotkeyId, kKeyE, kControlShift);
}

QString nativeText(const char* portable)
{
    // The status carries keys in the platform's display spelling, so expected values are produced
    // by the same conversion instead of being written out.
    return QKeySequence(QString::fromLatin1(portable)).toString(QKeySequence::NativeText);
}

GlobalShortcutStatus lastStatus(const QSignalSpy& changed)
{
    // Needs at least one recorded signal, since last() must not be called on an empty spy.
    return changed.last().at(0).value<GlobalShortcutStatus>();
}

} // namespace

class WindowsShortcutsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keySequencesConvert_data();
    void keySequencesConvert();
    void enableTakesBothKeysWithTheirLockVariants();
    void aTakenKeyFailsThePair();
    void storedKeysAreTheOnesTaken();
    void unavailableDesktopRefusesToEnable();
    void pressesArriveFromTheEventLoop();
    void configureTakesAndStoresUsableKeys();
    void configureRestoresTheOldKeys_data();
    void configureRestoresTheOldKeys();
    void cancelledConfigurePublishesNothing();
    void theDialogAsksForOneCombinationPerKey();

private:
    ScriptedKeysPrompt* scriptPrompt();

    // Tests script the desktop through this handle and read back which combinations are held,
    // while the service reaches the same desktop through the active backend.
    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<WindowsShortcuts> m_shortcuts;
};

void WindowsShortcutsTest::init()
{
    // The order matters: settings are emptied and the desktop is installed before the service
    // exists, so each test begins with the default keys and no grabs left from the one before.
    QSettings().clear();
    m_desktop = test::installFakeDesktop();
    m_shortcuts = std::make_unique<WindowsShortcuts>();
}

void WindowsShortcutsTest::cleanup()
{
    // Ends the service before the next init() installs another desktop. Otherwise the old one
    // would live on until the assignment to m_shortcuts, when the new desktop is already in place.
    // Does nothing if the test has already reset it.
    m_shortcuts.reset();
}

ScriptedKeysPrompt* WindowsShortcutsTest::scriptPrompt()
{
    auto prompt = std::make_unique<ScriptedKeysPrompt>();
    // The pointer is taken before ownership moves to the service. It is valid only as long as the
    // service lives and keeps this prompt.
    ScriptedKeysPrompt* scripted = prompt.get();
    m_shortcuts->setKeysPrompt(std::move(prompt));
    return scripted;
}

void WindowsShortcutsTest::keySequencesConvert_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<int>("modifiers");

    QTest::addRow("Ctrl+Shift+Print") << "Ctrl+Shift+Print" << true << os::keysym::kPrint << int(kControlShift);
    // Function keysyms are consecutive, so F24 is kF1 + 23.
    QTest::addRow("Alt+F24") << "Alt+F24" << true << quint32(os::keysym::kF1 + 23) << int(os::Mod1);
    QTest::addRow("Meta+1") << "Meta+1" << true << quint32('1') << int(os::Mod4);
    QTest::addRow("letter, lower-case keysym") << "Ctrl+Alt+Z" << true << quint32('z') << int(os::Control | os::Mod1);
    // The keypad flag is dropped rather than refused: the result is a plain '5' with Control
    // alone.
    QTest::addRow("keypad flag ignored") << "Ctrl+Num+5" << true << quint32('5') << int(os::Control);
    // From here on the sequences are unusable. Their zeros only fill the columns and are not
    // compared.
    QTest::addRow("Shift alone") << "Shift+F5" << false << 0u << 0;
    QTest::addRow("no modifier") << "Print" << false << 0u << 0;
    QTest::addRow("Space is no hotkey key") << "Ctrl+Space" << false << 0u << 0;
    QTest::addRow("two chords") << "Ctrl+K, Ctrl+C" << false << 0u << 0;
    QTest::addRow("empty") << "" << false << 0u << 0;
    QTest::addRow("unparsable stored text") << "Ctrl+Frobnicate" << false << 0u << 0;
}

void WindowsShortcutsTest::keySequencesConvert()
{
    QFETCH(QString, stored);
    QFETCH(bool, usable);
    QFETCH(quint32, keysym);
    QFETCH(int, modifiers);

    // Portable text keeps the parsing of names such as Ctrl and Meta independent of the interface
    // language.
    const std::optional<os::Hotkey> hotkey =
        windows::hotkeyForSequence(QKeySequence::fromString(stored, QKeySequence::PortableText));
    // QCOMPARE returns from the test on a mismatch, so hotkey is known to hold a value when it is
    // dereferenced below.
    QCOMPARE(hotkey.has_value(), usable);
    if (usable) {
        QCOMPARE(hotkey->keysym, keysym);
        QCOMPARE(int(hotkey->modifiers), modifiers);
    }
}

void WindowsShortcutsTest::enableTakesBothKeysWithTheirLockVariants()
{
    // In these tests state 0 goes with keys switched off, 2 with both keys held and 5 with a
    // refusal. Availability is 2 on the working desktop and 1 on the unavailable one.
    QCOMPARE(m_shortcuts->status().availability, 2);
    QCOMPARE(m_shortcuts->status().state, 0);
    QSignalSpy changed(m_shortcuts.get(), &GlobalShortcutService::changed);

    m_shortcuts->enable();
    QCOMPARE(changed.size(), 1);
    const GlobalShortcutStatus status = lastStatus(changed);
    QCOMPARE(status.availability, 2);
    QCOMPARE(status.state, 2);
    QCOMPARE(status.message, QString::fromUtf8(kActive));
    QCOMPARE(status.level, 0);
    QVERIFY(status.configurable);
    QCOMPARE(status.bindings.size(), 2);
    QCOMPARE(status.bindings.at(0).actionId, QStringLiteral("capture"));
    QCOMPARE(status.bindings.at(0).label, QString::fromUtf8(kCaptureLabel));
    QCOMPARE(status.bindings.at(0).shortcut, nativeText("Ctrl+Shift+Print"));
    QCOMPARE(status.bindings.at(1).actionId, QStringLiteral("show-editor"));
    QCOMPARE(status.bindings.at(1).label, QString::fromUtf8(kEditorLabel));
    QCOMPARE(status.bindings.at(1).shortcut, nativeText("Ctrl+Shift+E"));
    QCOMPARE(m_desktop->state().hotkeyGrabs, defaultGrabs());

    // Enabling again takes the same keys anew: they are held once.
    m_shortcuts->enable();
    QCOMPARE(lastStatus(changed).state, 2);
    // Still eight entries and not sixteen: the second enable() leaves no duplicates.
    QCOMPARE(m_desktop->state().hotkeyGrabs, defaultGrabs());

    // Destroying the service gives the keys back without a call to disable().
    m_shortcuts.reset();
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
}

void WindowsShortcutsTest::aTakenKeyFailsThePair()
{
    // Another program holds the editor key, if only with Num Lock on.
    m_desktop->update([](os::FakeDesktopState& state) {
        // Just one of the eight wanted combinations is occupied, which is enough to refuse both
        // keys.
        state.takenKeys = {{kKeyE, quint16(kControlShift | os::kFakeNumLock)}};
    });
    QSignalSpy changed(m_shortcuts.get(), &GlobalShortcutService::changed);

    m_shortcuts->enable();
    GlobalShortcutStatus status = lastStatus(changed);
    QCOMPARE(status.state, 5);
    QCOMPARE(status.message, QString::fromUtf8(kRefused));
    QVERIFY(status.bindings.isEmpty());
    // All or nothing: neither the Print key, free in all its variants, nor the three free variants
    // of E may stay grabbed.
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
    // The other program's grab must survive the failed attempt and its rollback.
    QCOMPARE(m_desktop->state().takenKeys.size(), 1);

    m_shortcuts->disable();
    // One signal from enable() and one from disable(). Switching off after a failure also clears
    // the error message.
    QCOMPARE(changed.size(), 2);
    status = lastStatus(changed);
    QCOMPARE(status.state, 0);
    QVERIFY(status.message.isEmpty());
    QVERIFY(status.bindings.isEmpty());

    // A key the keyboard lacks fails the same way.
    m_desktop->update([](os::FakeDesktopState& state) {
        state.takenKeys.clear();
        // This time the first key of the pair fails while the editor key is free.
        state.missingKeys = {os::keysym::kPrint};
    });
    m_shortcuts->enable();
    QCOMPARE(lastStatus(changed).state, 5);
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
}

void WindowsShortcutsTest::storedKeysAreTheOnesTaken()
{
    {
        QSettings settings;
        settings.setValue(settingKeys::captureShortcut, QStringLiteral("Alt+F5"));
        settings.setValue(settingKeys::editorShortcut, QStringLiteral("Meta+Shift+2"));
    }
    m_shortcuts = std::make_unique<WindowsShortcuts>();
    m_shortcuts->enable();
    QCOMPARE(m_shortcuts->status().state, 2);
    // F5 is kF1 + 4, Alt maps to Mod1 and Meta to Mod4. With Shift, the digit keeps its own keysym
    // '2' instead of the character that Shift would type.
    QCOMPARE(m_desktop->state().hotkeyGrabs,
             grabsOf(WindowsShortcuts::kCaptureHotkeyId, os::keysym::kF1 + 4, os::Mod1)
                 + grabsOf(WindowsShortcuts::kEditorHotkeyId, '2', os::Mod4 | os::Shift));

    // A stored text that does not parse takes nothing at all.
    m_shortcuts.reset();
    // Only the editor key is spoiled; the capture key is still the valid Alt+F5. The service does
    // not fall back to the default key but refuses the pair.
    QSettings().setValue(settingKeys::editorShortcut, QStringLiteral("Umschalt+?"));
    // The previous service still held its keys, so it had to be reset first. A plain assignment
    // would build the new service before destroying the old one.
    m_shortcuts = std::make_unique<WindowsShortcuts>();
    m_shortcuts->enable();
    QCOMPARE(m_shortcuts->status().state, 5);
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
}

void WindowsShortcutsTest::unavailableDesktopRefusesToEnable()
{
    m_shortcuts.reset();
    const auto previous = os::replaceActiveBackend(
        std::make_unique<os::UnavailableBackend>(QStringLiteral("x11"), QStringLiteral("kein Display")));
    {
        // Built only after the backend was replaced, and gone before the call count is read, so
        // its whole life is covered by the check below.
        WindowsShortcuts shortcuts;
        QCOMPARE(shortcuts.status().availability, 1);
        shortcuts.enable();
        QCOMPARE(shortcuts.status().state, 5);
        QCOMPARE(shortcuts.status().message, QString::fromUtf8(kRefused));
        QVERIFY(shortcuts.status().bindings.isEmpty());
    }
    // Refusal happens without any attempt to grab on the fake desktop.
    QCOMPARE(m_desktop->callCount(FakeCall::GrabHotkeys), 0);
}

void WindowsShortcutsTest::pressesArriveFromTheEventLoop()
{
    // Both signals write to one list, so the order in which they arrive is checked as well.
    QStringList heard;
    connect(m_shortcuts.get(), &GlobalShortcutService::activated, this,
            [&](const QString& id) { heard.append(QStringLiteral("activated ") + id); });
    connect(m_shortcuts.get(), &GlobalShortcutService::activationRequested, this,
            [&](const QString& id, const QString& token) {
                heard.append(QStringLiteral("requested %1 [%2]").arg(id, token));
            });

    QVERIFY(!m_desktop->pressKey({kKeyE, kControlShift})); // not registered yet
    m_shortcuts->enable();

    // Caps Lock is on, so this press matches one of the lock variants and not the plain
    // combination.
    QVERIFY(m_desktop->pressKey({kKeyE, quint16(kControlShift | os::kCapsLockModifier)}));
    // Nothing may be delivered from inside pressKey(). Only QTRY_COMPARE, which runs the event
    // loop, lets the press through.
    QVERIFY(heard.isEmpty());
    QTRY_COMPARE(heard.size(), 2);
    QCOMPARE(heard, (QStringList{QStringLiteral("activated show-editor"), QStringLiteral("requested show-editor []")}));

    heard.clear();
    QVERIFY(m_desktop->pressKey({os::keysym::kPrint, quint16(kControlShift | os::kFakeNumLock)}));
    QTRY_COMPARE(heard.size(), 2);
    QCOMPARE(heard.first(), QStringLiteral("activated capture"));

    // A press still on its way when the keys are given back is dropped.
    heard.clear();
    QVERIFY(m_desktop->pressKey({kKeyE, kControlShift}));
    m_shortcuts->disable();
    // After disable() the combination no longer matches, unlike the press before it, which was
    // accepted and is still queued.
    QVERIFY(!m_desktop->pressKey({kKeyE, kControlShift}));
    // Runs the event loop long enough for a queued press to arrive. Without the wait the list
    // would be empty in any case and the check would prove nothing.
    QTest::qWait(20);
    QVERIFY(heard.isEmpty());
}

void WindowsShortcutsTest::configureTakesAndStoresUsableKeys()
{
    ScriptedKeysPrompt* prompt = scriptPrompt();
    // Answers are matched to the fields by position: capture key first, editor key second.
    prompt->answer = QList<QKeySequence>{QKeySequence(QStringLiteral("Alt+F24")), QKeySequence(QStringLiteral("Meta+1"))};
    QSignalSpy changed(m_shortcuts.get(), &GlobalShortcutService::changed);

    // From off: accepting the dialog switches the keys on.
    m_shortcuts->configure();
    QCOMPARE(prompt->asked.size(), 1);
    const QList<windows::ShortcutKeyField> fields = prompt->asked.first();
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(0).name, QStringLiteral("captureShortcut"));
    QCOMPARE(fields.at(0).label, QString::fromUtf8(kCaptureLabel));
    // The dialog is prefilled with the current keys, here the defaults, although the shortcuts are
    // off.
    QCOMPARE(fields.at(0).keys, QKeySequence(QStringLiteral("Ctrl+Shift+Print")));
    QCOMPARE(fields.at(1).name, QStringLiteral("editorShortcut"));
    QCOMPARE(fields.at(1).label, QString::fromUtf8(kEditorLabel));
    QCOMPARE(fields.at(1).keys, QKeySequence(QStringLiteral("Ctrl+Shift+E")));

    // Taking the new keys and switching on are published together as a single change.
    QCOMPARE(changed.size(), 1);
    const GlobalShortcutStatus status = lastStatus(changed);
    QCOMPARE(status.state, 2);
    QCOMPARE(status.message, QString::fromUtf8(kActive));
    QCOMPARE(status.bindings.at(0).shortcut, nativeText("Alt+F24"));
    QCOMPARE(status.bindings.at(1).shortcut, nativeText("Meta+1"));
    QCOMPARE(m_desktop->state().hotkeyGrabs,
             grabsOf(WindowsShortcuts::kCaptureHotkeyId, os::keysym::kF1 + 23, os::Mod1)
                 + grabsOf(WindowsShortcuts::kEditorHotkeyId, '1', os::Mod4));
    const QSettings settings;
    QCOMPARE(settings.value(settingKeys::captureShortcut).toString(), QStringLiteral("Alt+F24"));
    QCOMPARE(settings.value(settingKeys::editorShortcut).toString(), QStringLiteral("Meta+1"));
}

void WindowsShortcutsTest::configureRestoresTheOldKeys_data()
{
    QTest::addColumn<QString>("newCapture");
    QTest::addColumn<bool>("oldKeysTakenMeanwhile");
    QTest::addColumn<int>("state");

    QTest::addRow("invalid new key") << "Shift+F5" << false << 2;
    // Free by its form, but the test marks Ctrl+Alt+K as taken before configuring.
    QTest::addRow("new key held by another program") << "Ctrl+Alt+K" << false << 2;
    // Equals the editor key that the scripted answer always contains, so the two actions would
    // collide.
    QTest::addRow("one key for both actions") << "Ctrl+Shift+E" << false << 2;
    // The new key is invalid and Ctrl+Shift+E can no longer be retaken, so the service ends with
    // no keys at all.
    QTest::addRow("old keys lost meanwhile") << "Shift+F5" << true << 5;
}

void WindowsShortcutsTest::configureRestoresTheOldKeys()
{
    QFETCH(QString, newCapture);
    QFETCH(bool, oldKeysTakenMeanwhile);
    QFETCH(int, state);

    m_shortcuts->enable();
    m_desktop->update([&](os::FakeDesktopState& state) {
        // Set after enable(), so the service already holds its keys and the entries matter only
        // for later grabs. Inside the lambda, state is the desktop's and hides the expected value
        // of the row.
        state.takenKeys = {{'k', os::Control | os::Mod1}};
        if (oldKeysTakenMeanwhile)
            state.takenKeys.append({kKeyE, kControlShift});
    });
    ScriptedKeysPrompt* prompt = scriptPrompt();
    prompt->answer = QList<QKeySequence>{QKeySequence(newCapture), QKeySequence(QStringLiteral("Ctrl+Shift+E"))};
    QSignalSpy changed(m_shortcuts.get(), &GlobalShortcutService::changed);

    m_shortcuts->configure();
    QCOMPARE(changed.size(), 1);
    const GlobalShortcutStatus status = lastStatus(changed);
    QCOMPARE(status.state, state);
    QCOMPARE(status.message, QString::fromUtf8(kNewKeysRefused));
    // Either both old keys are back with all variants or nothing is held; the message is the same
    // in both cases.
    QCOMPARE(m_desktop->state().hotkeyGrabs, state == 2 ? defaultGrabs() : QList<FakeHotkeyGrab>());
    QCOMPARE(status.bindings.size(), state == 2 ? 2 : 0);
    const QSettings settings;
    // The old keys were defaults that had never been stored, and a refused change must not write
    // either setting.
    QVERIFY(!settings.contains(settingKeys::captureShortcut));
    QVERIFY(!settings.contains(settingKeys::editorShortcut));
}

void WindowsShortcutsTest::cancelledConfigurePublishesNothing()
{
    m_shortcuts->enable();
    ScriptedKeysPrompt* prompt = scriptPrompt();
    QSignalSpy changed(m_shortcuts.get(), &GlobalShortcutService::changed);

    m_shortcuts->configure();
    QCOMPARE(prompt->asked.size(), 1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_desktop->state().hotkeyGrabs, defaultGrabs());
    // The one grab call comes from enable() and covers both keys. With no release counted, the
    // keys stayed held while the dialog was open.
    QCOMPARE(m_desktop->callCount(FakeCall::GrabHotkeys), 1);
    QCOMPARE(m_desktop->callCount(FakeCall::ReleaseHotkeys), 0);
}

void WindowsShortcutsTest::theDialogAsksForOneCombinationPerKey()
{
    const QList<windows::ShortcutKeyField> fields{
        {QStringLiteral("captureShortcut"), QString::fromUtf8(kCaptureLabel), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+Meta+Print"))},
        {QStringLiteral("editorShortcut"), QString::fromUtf8(kEditorLabel), QKeySequence(QStringLiteral("Ctrl+Shift+E"))}};
    int shown = 0;
    // askForKeys() blocks while the dialog is open, so the checks are queued beforehand and run
    // inside the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Counted only once the dialog was found, so the check after askForKeys() proves that this
        // block really ran.
        ++shown;
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Globale Tastenkürzel"));
        const QList<OneCombinationKeyEdit*> edits = dialog->findChildren<OneCombinationKeyEdit*>();
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits.at(0)->parentWidget()->objectName(), QStringLiteral("captureShortcutRow"));
        QCOMPARE(edits.at(1)->parentWidget()->objectName(), QStringLiteral("editorShortcutRow"));
        QCOMPARE(edits.at(1)->keySequence(), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
        // Each field shows the longest key whole.
        for (OneCombinationKeyEdit* edit : edits) {
            auto* field = edit->findChild<QLineEdit*>();
            const int longest = field->fontMetrics().horizontalAdvance(
                QKeySequence(QStringLiteral("Ctrl+Alt+Shift+Meta+Print")).toString(QKeySequence::NativeText));
            // The text margins take room away from the key text, so they are subtracted before
            // comparing with the longest text's width.
            QVERIFY2(field->width() - field->textMargins().left() - field->textMargins().right() > longest,
                qPrintable(QString::number(field->width())));
        }

        // A second combination replaces the first instead of following it.
        edits.at(0)->setFocus();
        QTest::keyClick(edits.at(0), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(edits.at(0)->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+K")));
        // A plain QKeySequenceEdit would append this and give "Ctrl+Alt+K, Meta+F7", a two-chord
        // sequence that hotkeyForSequence() refuses.
        QTest::keyClick(edits.at(0), Qt::Key_F7, Qt::MetaModifier);
        QCOMPARE(edits.at(0)->keySequence(), QKeySequence(QStringLiteral("Meta+F7")));

        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    windows::DialogShortcutKeysPrompt prompt;
    const std::optional<QList<QKeySequence>> chosen = prompt.askForKeys(nullptr, fields);
    QCOMPARE(shown, 1);
    QVERIFY(chosen);
    QCOMPARE(*chosen, (QList<QKeySequence>{QKeySequence(QStringLiteral("Meta+F7")),
                                           QKeySequence(QStringLiteral("Ctrl+Shift+E"))}));

    // Escape in a key field closes the dialog and records nothing.
    QTimer::singleShot(0, this, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // The edit itself carries the field's name, and its parent row the same name with "Row"
        // added.
        auto* edit = dialog->findChild<OneCombinationKeyEdit*>(QStringLiteral("captureShortcut"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        // Escape is not recorded as a key. The field also shows the passed-in key again, not the
        // Meta+F7 accepted in the first round.
        QCOMPARE(edit->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+Meta+Print")));
        QVERIFY(!dialog->isVisible());
    });
    QVERIFY(!prompt.askForKeys(nullptr, fields));
}

// The test class has Q_OBJECT in a .cpp file, so the .moc include that follows is needed to
// compile in its meta-object code.
ORVANTHELIX_TEST_MAIN(WindowsShortcutsTest)
#include "tst_windows_shortcuts.moc"
