/*
 * Registers two global hotkeys with the platform backend and turns their presses into signals that
 * carry an action id. One table describes the actions, and the key sequences are kept in the same
 * order, so an index means the same action in both. The constructor only loads the stored keys;
 * enable() or a confirmed configure() takes them, always as a pair through registerPair. Changes
 * of status go out through publish(), which lists bindings only while the pair is held.
 */
#include "platform/windows/WindowsShortcuts.h"

#include "app/SettingsKeys.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/HotkeyConversion.h"
#include "platform/windows/ShortcutKeysPrompt.h"

#include <QApplication>
#include <QPointer>
#include <QSettings>

namespace orvanthelix::windows {
namespace {

// The two actions, capture first, as the key sequences are kept.
struct ShortcutAction {
    int hotkeyId;
    const char* actionId;
    // Untranslated source text; it is looked up at each use, because the table exists before any
    // translator is installed.
    const char* label;
    QLatin1StringView settingsKey;
    const char* editName;
};
const ShortcutAction kActions[] = {
    {WindowsShortcuts::kCaptureHotkeyId, "capture", QT_TRANSLATE_NOOP("WindowsPlatform", "Neue Aufnahme"),
     settingKeys::captureShortcut, "captureShortcut"},
    {WindowsShortcuts::kEditorHotkeyId, "show-editor",
     QT_TRANSLATE_NOOP("WindowsPlatform", "Editor zeigen / Aufnahme abbrechen"), settingKeys::editorShortcut,
     "editorShortcut"},
};

QString label(const ShortcutAction& action)
{
    return QCoreApplication::translate("WindowsPlatform", action.label);
}

QString activeMessage()
{
    return QCoreApplication::translate("WindowsPlatform", "Globale Tastenkürzel sind aktiv.");
}

// 2 is the value enable() requires before it tries to take the keys.
int availabilityOf(const os::Backend& backend)
{
    return backend.isAvailable() ? 2 : 1;
}

} // namespace

WindowsShortcuts::WindowsShortcuts(QObject* parent)
    : GlobalShortcutService(parent)
    , m_backend(os::activeBackend())
    , m_hotkeys(m_backend.hotkeys())
    , m_prompt(std::make_unique<DialogShortcutKeysPrompt>())
{
    m_status.availability = availabilityOf(m_backend);
    const QSettings settings;
    // Adds one entry per action even when the stored text yields no keys, so the indexes keep
    // matching the table.
    for (const ShortcutAction& action : kActions)
        m_sequences.append(
            QKeySequence::fromString(readSetting(settings, action.settingsKey).toString(), QKeySequence::PortableText));
    m_hotkeys.setPressHandler({kCaptureHotkeyId, kEditorHotkeyId}, [this](int hotkeyId) { pressed(hotkeyId); });
}

WindowsShortcuts::~WindowsShortcuts()
{
    // The handler holds this object's address, so it is removed before the keys are released and
    // the members go.
    m_hotkeys.setPressHandler({kCaptureHotkeyId, kEditorHotkeyId}, nullptr);
    unregister();
}

GlobalShortcutStatus WindowsShortcuts::status() const
{
    return m_status;
}

// Updates the availability only; keys already held stay as they are.
void WindowsShortcuts::refresh()
{
    // A desktop connection that broke since is the one thing to learn anew.
    m_status.availability = availabilityOf(m_backend);
    publish();
}

// State 2 means active, 5 failed and 0 switched off. A missing backend and a refused key end in
// the same state and message.
void WindowsShortcuts::enable()
{
    if (m_status.availability == 2 && registerPair(m_sequences)) {
        m_status.state = 2;
        m_status.message = activeMessage();
    } else {
        m_status.state = 5;
        m_status.message = QCoreApplication::translate(
            "WindowsPlatform",
            "Ein Tastenkürzel ist ungültig oder bereits belegt. Es wurden keine fremden Kürzel geändert.");
    }
    publish();
}

void WindowsShortcuts::disable()
{
    unregister();
    m_status.state = 0;
    m_status.message.clear();
    publish();
}

void WindowsShortcuts::configure()
{
    QList<ShortcutKeyField> fields;
    for (qsizetype i = 0; i < m_sequences.size(); ++i)
        fields.append({QString::fromLatin1(kActions[i].editName), label(kActions[i]), m_sequences.at(i)});
    // A cancelled dialog returns no value, and neither keys, settings nor status change.
    const std::optional<QList<QKeySequence>> chosen = m_prompt->askForKeys(QApplication::activeWindow(), fields);
    if (!chosen)
        return;

    const QList<QKeySequence> previous = m_sequences;
    if (registerPair(*chosen)) {
        // Stored only after the new pair has been taken, so a refused choice never reaches the
        // settings. The chosen keys are active at once, even without an earlier enable().
        QSettings settings;
        for (qsizetype i = 0; i < m_sequences.size(); ++i)
            settings.setValue(kActions[i].settingsKey, m_sequences.at(i).toString(QKeySequence::PortableText));
        m_status.state = 2;
        m_status.message = activeMessage();
    } else {
        // The failed attempt has left no pair registered, so the previous one is taken again. The
        // message is the same either way; the state tells whether it worked.
        m_status.state = registerPair(previous) ? 2 : 5;
        m_status.message = QCoreApplication::translate(
            "WindowsPlatform",
            "Die neuen Kürzel sind nicht verfügbar. Die bisherigen Kürzel wurden nach Möglichkeit wiederhergestellt.");
    }
    publish();
}

void WindowsShortcuts::setKeysPrompt(std::unique_ptr<ShortcutKeysPrompt> prompt)
{
    m_prompt = std::move(prompt);
}

// Converts both sequences before taking either. On success m_sequences holds the new pair; on
// failure it keeps the old one, with m_registered false.
bool WindowsShortcuts::registerPair(const QList<QKeySequence>& sequences)
{
    QList<os::Hotkey> hotkeys;
    for (qsizetype i = 0; i < qsizetype(std::size(kActions)); ++i) {
        // value() gives an empty sequence where the list is too short, instead of reading past its
        // end.
        std::optional<os::Hotkey> hotkey = hotkeyForSequence(sequences.value(i));
        if (!hotkey) {
            // The previous pair is given up as well, so a failed call never leaves m_registered
            // set.
            unregister();
            return false;
        }
        hotkey->id = kActions[i].hotkeyId;
        hotkeys.append(*hotkey);
    }
    // Taking the ids again gives their old keys back in the same requests.
    m_registered = false;
    if (!m_hotkeys.grab(hotkeys))
        return false;
    m_registered = true;
    m_sequences = sequences;
    return true;
}

// Does nothing unless the pair is held, so callers need not check first.
void WindowsShortcuts::unregister()
{
    if (!m_registered)
        return;
    m_hotkeys.release({kCaptureHotkeyId, kEditorHotkeyId});
    m_registered = false;
}

void WindowsShortcuts::publish()
{
    // Rebuilt each time, so the list is empty after a release. The native text is for display; the
    // settings keep the portable form.
    m_status.bindings.clear();
    if (m_registered) {
        for (qsizetype i = 0; i < m_sequences.size(); ++i)
            m_status.bindings.append({QString::fromLatin1(kActions[i].actionId), label(kActions[i]),
                                      m_sequences.at(i).toString(QKeySequence::NativeText)});
    }
    Q_EMIT changed(m_status);
}

void WindowsShortcuts::pressed(int hotkeyId)
{
    // Ignores a press that arrives when the pair is no longer held.
    if (!m_registered)
        return;
    for (const ShortcutAction& action : kActions) {
        if (action.hotkeyId != hotkeyId)
            continue;
        // The backend delivers from the event loop, never inside its own
        // reading; a receiver may end the service on the first signal.
        const QString actionId = QString::fromLatin1(action.actionId);
        // Becomes null if a receiver of the first signal deletes this object; the second signal is
        // then left out, as no member may be touched any more.
        const QPointer<WindowsShortcuts> alive(this);
        Q_EMIT activated(actionId);
        if (alive)
            Q_EMIT activationRequested(actionId, QString());
        return;
    }
}

} // namespace orvanthelix::windows
