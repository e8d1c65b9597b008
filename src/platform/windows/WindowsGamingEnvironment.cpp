#include "platform/windows/WindowsGamingEnvironment.h"

namespace orvanthelix::windows {

WindowsGamingEnvironment::WindowsGamingEnvironment(QObject* parent)
    : GamingEnvironment(parent)
{
}

WindowsGamingEnvironment::~WindowsGamingEnvironment() = default;

bool WindowsGamingEnvironment::isSupported() const
{
    return false;
}

QString WindowsGamingEnvironment::description() const
{
    return tr("Gaming-Modus ist auf diesem System noch nicht verfügbar.");
}

void WindowsGamingEnvironment::arm(const QString&)
{
    refuseSaveKey();
}

void WindowsGamingEnvironment::armHotkey(const QString&)
{
    refuseSaveKey();
}

void WindowsGamingEnvironment::disarm()
{
    // Never armed: no key and no watch to release.
}

void WindowsGamingEnvironment::poll(bool)
{
    // No game is followed, so a capture over one cannot interrupt it.
}

bool WindowsGamingEnvironment::confirmActiveGame()
{
    return false; // never armed for a game
}

// An unsupported environment refuses every save key.
void WindowsGamingEnvironment::refuseSaveKey()
{
    Q_EMIT failed(tr("Die Speichertaste ist ungültig, reserviert oder bereits belegt. Vorhandene Kürzel bleiben erhalten."));
}

} // namespace orvanthelix::windows
