#include "platform/windows/WindowsShortcuts.h"

#include <QCoreApplication>

namespace orvanthelix::windows {

WindowsShortcuts::WindowsShortcuts(QObject* parent)
    : GlobalShortcutService(parent)
{
    m_status.availability = 1;
}

WindowsShortcuts::~WindowsShortcuts() = default;

GlobalShortcutStatus WindowsShortcuts::status() const
{
    return m_status;
}

void WindowsShortcuts::refresh()
{
    publish();
}

void WindowsShortcuts::enable()
{
    m_status.state = 5;
    m_status.message = QCoreApplication::translate(
        "WindowsPlatform", "Ein Tastenkürzel ist ungültig oder bereits belegt. Es wurden keine fremden Kürzel geändert.");
    publish();
}

void WindowsShortcuts::disable()
{
    m_status.state = 0;
    m_status.message.clear();
    publish();
}

void WindowsShortcuts::configure()
{
    // No key can be registered, so there are no keys to change; the shortcut
    // menu keeps its change action disabled while the service is not active.
}

void WindowsShortcuts::publish()
{
    Q_EMIT changed(m_status);
}

} // namespace orvanthelix::windows
