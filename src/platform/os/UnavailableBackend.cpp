/*
 * Answers the backend interface with fixed values for a desktop that cannot be reached. The area
 * accessors hand out this same object, which implements those areas itself, and the area methods
 * return empty, null, false or Unavailable at once, without asking the system. The name and the
 * reason given at construction are returned unchanged, and the reason also goes into the text that
 * the accessibility openings report. The clock is the exception: it is a member object of its own.
 */
#include "platform/os/UnavailableBackend.h"

#include <QCoreApplication>

#include <utility>

namespace orvanthelix::os {

UnavailableBackend::UnavailableBackend(QString name, QString reason)
    : m_name(std::move(name))
    , m_reason(std::move(reason))
{
}

QString UnavailableBackend::name() const { return m_name; }
// A constant, not a state: an object of this class cannot become available later, so another
// backend object is needed once the desktop can be reached.
bool UnavailableBackend::isAvailable() const { return false; }
QString UnavailableBackend::unavailableReason() const { return m_reason; }

// The conversion to a private base is allowed only inside the class, so these accessors are the
// way to the areas. The references are valid as long as this backend lives.
Monitors& UnavailableBackend::monitors() { return *this; }
TopLevelWindows& UnavailableBackend::windows() { return *this; }
ScreenPixels& UnavailableBackend::pixels() { return *this; }
MouseCursor& UnavailableBackend::cursor() { return *this; }
Surfaces& UnavailableBackend::surfaces() { return *this; }
WindowFrames& UnavailableBackend::windowFrames() { return *this; }
Hotkeys& UnavailableBackend::hotkeys() { return *this; }
Autostart& UnavailableBackend::autostart() { return *this; }
Clock& UnavailableBackend::clock() { return m_clock; }
Accessibility& UnavailableBackend::accessibility() { return *this; }
InputWatch& UnavailableBackend::inputWatch() { return *this; }
Credentials& UnavailableBackend::credentials() { return *this; }

QList<Monitor> UnavailableBackend::connectedMonitors() const { return {}; }
QList<DisplayDevice> UnavailableBackend::displayDevices(const QString&) const { return {}; }
QString UnavailableBackend::display() const { return {}; }
QList<quint64> UnavailableBackend::topLevelWindows() const { return {}; }
std::optional<WindowAttributes> UnavailableBackend::windowAttributes(quint64) const { return std::nullopt; }
quint64 UnavailableBackend::foregroundWindow() const { return 0; }
QString UnavailableBackend::executableBaseName(quint32) const { return {}; }
// A default-constructed QImage is null, which is the failure value that ScreenPixels promises.
QImage UnavailableBackend::grabPhysicalRect(const QRect&) const { return {}; }
std::optional<QPoint> UnavailableBackend::cursorPosition() const { return std::nullopt; }
bool UnavailableBackend::moveCursor(const QPoint&) { return false; }
// No value rather than false, so that an unknown state is not mistaken for a hidden cursor.
std::optional<bool> UnavailableBackend::cursorShowing() const { return std::nullopt; }
bool UnavailableBackend::keepAbove(quint64) { return false; }
bool UnavailableBackend::bringToForeground(quint64) { return false; }
bool UnavailableBackend::excludeFromCapture(quint64) { return false; }
bool UnavailableBackend::isExcludedFromCapture(quint64) const { return false; }
bool UnavailableBackend::makeClickThrough(quint64) { return false; }
bool UnavailableBackend::setDarkDecoration(quint64, bool) { return false; }
// By the rule in Surfaces, false means that translucent window parts would show black.
bool UnavailableBackend::compositingManagerRuns() const { return false; }
bool UnavailableBackend::isSupported() const { return false; }
std::optional<QRect> UnavailableBackend::windowRect(quint64) const { return std::nullopt; }
std::unique_ptr<WindowFrameStream> UnavailableBackend::openStream(quint64, bool) { return nullptr; }

bool UnavailableBackend::grab(const QList<Hotkey>&) { return false; }
void UnavailableBackend::release(const QList<int>&) {}
// The handler is dropped on return and is never called, in line with grab(), which refuses all
// hotkeys.
void UnavailableBackend::setPressHandler(const QList<int>&, std::function<void(int)>) {}
AutostartEntryRead UnavailableBackend::readEntry() const { return {}; }
bool UnavailableBackend::writeEntry(const QByteArray&) { return false; }
bool UnavailableBackend::removeEntry() { return false; }

// Puts the reason in place of %1 after the translation lookup, so a translation has to keep that
// marker or the reason is lost from the text. The reason itself is inserted as it was given.
QString UnavailableBackend::accessibilityFailure() const
{
    return QCoreApplication::translate("orvanthelix::os::Accessibility",
        "Die Barrierefreiheit des Desktops ist nicht verfügbar: %1").arg(m_reason);
}

// A null session comes with the text that explains it, so a caller tests the pointer first and can
// then show the message.
AccessibilitySessionOpening UnavailableBackend::openSession(int) { return {nullptr, accessibilityFailure()}; }
AccessibleFocusWatchOpening UnavailableBackend::watchFocus(int) { return {nullptr, accessibilityFailure()}; }

std::unique_ptr<ButtonPressWatch> UnavailableBackend::watchButtonPresses(std::function<void(const ButtonPress&)>)
{
    return nullptr;
}

std::unique_ptr<KeyboardReader> UnavailableBackend::readKeyboard() { return nullptr; }

// The status is Unavailable and the other two fields stay empty; the status, not the empty fields,
// tells why there is no secret.
StoredSecret UnavailableBackend::readSecret(const QString&) { return {SecretAnswer::Unavailable, {}, {}}; }

// None of the arguments is kept or passed on, the secret included.
SecretAnswer UnavailableBackend::storeSecret(const QString&, const QString&, const QString&, const QByteArray&)
{
    return SecretAnswer::Unavailable;
}

SecretAnswer UnavailableBackend::removeSecret(const QString&) { return SecretAnswer::Unavailable; }

} // namespace orvanthelix::os
