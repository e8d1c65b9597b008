#include "platform/windows/WindowsGamingRecorder.h"

#include <QTimer>

namespace orvanthelix::windows {
namespace {

VideoRecordingOutcome refusal(int reason, const QString& message)
{
    VideoRecordingOutcome outcome;
    outcome.status = 2;
    outcome.reason = reason;
    outcome.message = message;
    return outcome;
}

} // namespace

WindowsGamingRecorder::WindowsGamingRecorder(QObject* parent)
    : GamingRecordingService(parent)
{
}

WindowsGamingRecorder::~WindowsGamingRecorder() = default;

VideoRecordingCapabilities WindowsGamingRecorder::capabilities() const
{
    VideoRecordingCapabilities capabilities;
    capabilities.description = tr("Gaming-Modus ist auf diesem System noch nicht verfügbar.");
    return capabilities;
}

VideoRecordingState WindowsGamingRecorder::state() const
{
    return VideoRecordingState::Idle;
}

QRect WindowsGamingRecorder::monitorGeometry() const
{
    return {};
}

QSize WindowsGamingRecorder::monitorPixelSize() const
{
    return {};
}

void WindowsGamingRecorder::refreshCapabilities()
{
    // The probe finds nothing new; its answer still comes as a signal.
    QTimer::singleShot(0, this, [this] { Q_EMIT capabilitiesChanged(capabilities()); });
}

void WindowsGamingRecorder::prepare(const GamingRecordingOptions&)
{
    // The source check fails first, since the recorder is not available.
    Q_EMIT completed(
        refusal(4, tr("Ein gewähltes Gaminggerät oder die Quelle ist nicht verfügbar. Bitte Auswahl prüfen.")));
}

void WindowsGamingRecorder::start()
{
    // Never Prepared, so there is nothing to start.
}

void WindowsGamingRecorder::saveClip(const QString& requestId, const QString&)
{
    if (requestId.isEmpty())
        return;
    Q_EMIT clipSaved(requestId, refusal(5, tr("Es ist noch keine Gaminghistorie verfügbar.")));
}

void WindowsGamingRecorder::stop()
{
    // Idle: no run to end.
}

void WindowsGamingRecorder::shutdown()
{
    // Idle, with no clip pending.
}

} // namespace orvanthelix::windows
