#include "platform/windows/WindowsCaptureService.h"

#include "platform/os/ActiveBackend.h"

#include <QTimer>

namespace orvanthelix::windows {
namespace {

QString notAvailableText()
{
    return WindowsCaptureService::tr("Diese Windows-Aufnahmeart ist noch nicht verfügbar.");
}

} // namespace

WindowsCaptureService::WindowsCaptureService(QObject* parent)
    : CaptureService(parent)
{
}

WindowsCaptureService::~WindowsCaptureService() = default;

CaptureCapabilities WindowsCaptureService::capabilities() const
{
    CaptureCapabilities capabilities;
    capabilities.backend = os::activeBackend().name();
    capabilities.platform = QStringLiteral("linux");
    capabilities.systemPicker = int(CaptureAvailability::Unavailable);
    capabilities.windowOrRegion = int(CaptureAvailability::Unavailable);
    capabilities.region = int(CaptureAvailability::Unavailable);
    capabilities.colorPicker = int(CaptureAvailability::Unavailable);
    capabilities.selectionTools = int(CaptureAvailability::Unavailable);
    capabilities.description = notAvailableText();
    return capabilities;
}

void WindowsCaptureService::refreshCapabilities()
{
    Q_EMIT capabilitiesChanged(capabilities());
}

void WindowsCaptureService::capture(const CaptureRequest& request)
{
    if (request.id.isEmpty() || m_usedIds.contains(request.id))
        return;
    m_usedIds.insert(request.id);
    QTimer::singleShot(0, this, [this, id = request.id] {
        CaptureOutcome outcome;
        outcome.status = int(OutcomeStatus::Failed);
        outcome.reason = int(OutcomeReason::Unsupported);
        outcome.message = notAvailableText();
        Q_EMIT completed(id, outcome);
    });
}

void WindowsCaptureService::cancel(const QString&)
{
    // Nothing runs that could be ended: every request is already being refused.
}

bool WindowsCaptureService::isRecordingVideo() const
{
    return false;
}

} // namespace orvanthelix::windows
