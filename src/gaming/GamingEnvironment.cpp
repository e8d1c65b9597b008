/*
 * Fallbacks for subclasses that do not override them: armHotkey reports failure, poll does
 * nothing, confirmActiveGame agrees.
 */
#include "gaming/GamingEnvironment.h"

namespace orvanthelix {

GamingEnvironment::GamingEnvironment(QObject* parent)
    : QObject(parent)
{
    // Lets the window signals pass through queued connections.
    qRegisterMetaType<GamingWindow>("orvanthelix::GamingWindow");
}

GamingEnvironment::~GamingEnvironment() = default;

void GamingEnvironment::armHotkey(const QString&)
{
    Q_EMIT failed(tr("Blackbox-Fensteraufnahme ist nicht verfügbar."));
}

void GamingEnvironment::poll(bool) {}

bool GamingEnvironment::confirmActiveGame()
{
    return true;
}

} // namespace orvanthelix
