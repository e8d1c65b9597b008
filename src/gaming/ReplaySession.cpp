#include "gaming/ReplaySession.h"

#include "gaming/GamingController.h"

namespace orvanthelix {

ReplaySession::ReplaySession(GamingController* controller, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
{
}

ReplaySession::~ReplaySession() = default;

void ReplaySession::startFromSettings()
{
    // The controller of this build is never available: there is no run to
    // start and none to park; its status tells the user why.
}

void ReplaySession::stop(bool)
{
    // No run is ever active here, so there is nothing to stop or unpark.
}

void ReplaySession::stopForQuit()
{
    m_stopping = true;
}

} // namespace orvanthelix
