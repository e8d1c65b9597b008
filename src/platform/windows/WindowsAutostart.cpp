/*
 * Switches the start with the desktop session on and off through one autostart entry. Reading the
 * status and changing it both fetch the entry afresh, so nothing is cached between calls.
 * Ownership is decided by comparing the entry's Exec value with the very text this program would
 * write.
 */
#include "platform/windows/WindowsAutostart.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>

namespace orvanthelix::windows {
namespace {

QString foreignEntryMessage()
{
    return QCoreApplication::translate(
        "WindowsPlatform", "Der vorhandene Orvanthelix-Autostarteintrag verweist auf einen anderen Programmstand.");
}

// The match is exact: the same program at another path, or with other arguments, counts as
// foreign.
bool isOwnEntry(const QByteArray& entry)
{
    return desktopEntryValue(entry, QLatin1StringView("Exec")) == WindowsAutostart::expectedExec();
}

// The session skips an entry that says so (the desktop's own switch for
// autostart entries writes these keys).
bool isSwitchedOff(const QByteArray& entry)
{
    return desktopEntryValue(entry, QLatin1StringView("Hidden")) == QLatin1StringView("true")
        || desktopEntryValue(entry, QLatin1StringView("X-GNOME-Autostart-enabled")) == QLatin1StringView("false");
}

} // namespace

WindowsAutostart::WindowsAutostart(os::Autostart* entries)
    : m_entries(entries)
{
}

os::Autostart& WindowsAutostart::entries() const
{
    return m_entries ? *m_entries : os::activeBackend().autostart();
}

QString WindowsAutostart::expectedExec()
{
    return desktopExecArgument(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()))
           + QStringLiteral(" --panel");
}

QByteArray WindowsAutostart::entryText()
{
    // The path is protected twice: expectedExec() quotes it as a command argument, and
    // desktopEntryString() then escapes the result as a string value.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvanthelix\nExec=%1\n")
        .arg(desktopEntryString(expectedExec()))
        .toUtf8();
}

AutostartStatus WindowsAutostart::status() const
{
    const os::AutostartEntryRead read = entries().readEntry();
    if (!read.readable)
        return {false, false, QString()};
    // A missing entry is a normal state, simply not enabled, unlike the unreadable one above.
    if (!read.entry)
        return {false, true, QString()};
    // An own entry that is switched off counts as not enabled but brings no message; only a
    // foreign one does.
    const bool own = isOwnEntry(*read.entry);
    return {own && !isSwitchedOff(*read.entry), true, own ? QString() : foreignEntryMessage()};
}

bool WindowsAutostart::setEnabled(bool enable, QString* error)
{
    // The caller may pass null when it does not want the reason.
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString notSaved = QCoreApplication::translate(
        "WindowsPlatform", "Der benutzerbezogene Autostart konnte nicht gespeichert werden.");

    os::Autostart& area = entries();
    const os::AutostartEntryRead read = area.readEntry();
    // An entry that cannot be read may be another copy's: it stays.
    if (!read.readable)
        return fail(notSaved);
    // Holds for disabling too, so another copy's entry is neither overwritten nor removed.
    if (read.entry && !isOwnEntry(*read.entry))
        return fail(foreignEntryMessage());
    if (!enable && !read.entry)
        return true;
    // Enabling writes even if an own entry exists: that one may be switched off, and the entry
    // text carries neither of the keys that do so.
    if (!(enable ? area.writeEntry(entryText()) : area.removeEntry()))
        return fail(notSaved);
    return true;
}

} // namespace orvanthelix::windows
