#include "gaming/GamingController.h"

#include "gaming/GamingEnvironment.h"
#include "gaming/GamingRecordingService.h"

namespace orvanthelix {

GamingController::GamingController(GamingRecordingService* recorder, GamingEnvironment* environment,
    CaptureArchive*, const QString& clipDirectory, QObject* parent)
    : QObject(parent)
    , m_recorder(recorder)
    , m_environment(environment)
    , m_clipDirectory(clipDirectory)
{
}

GamingController::~GamingController() = default;

VideoRecordingCapabilities GamingController::capabilities() const
{
    return m_recorder ? m_recorder->capabilities() : VideoRecordingCapabilities();
}

QString GamingController::sourceError(const GamingRecordingOptions&) const
{
    return statusText();
}

QString GamingController::statusText() const
{
    if (m_environment)
        return m_environment->description();
    return tr("Gaming-Modus ist auf diesem System noch nicht verfügbar.");
}

void GamingController::refresh()
{
    if (isActive())
        return;
    if (m_recorder)
        m_recorder->refreshCapabilities();
    Q_EMIT statusChanged(statusText());
}

void GamingController::setScreenshotActive(bool active)
{
    if (m_environment)
        m_environment->poll(active);
}

} // namespace orvanthelix
