// Capture service: the screen-video hand-off. A region on one monitor goes
// to the recording controls; the controls and the pausable recording are
// wired to each other, and the recording's one outcome ends the request.

#include "platform/windows/WindowsCaptureService.h"

#include "capture/SelectionGeometry.h"
#include "platform/windows/MonitorLayout.h"
#include "platform/windows/ScreenVideoOutput.h"

#include <QDir>
#include <QStandardPaths>

namespace orvanthelix::windows {

// Meant to run once, since a second run would double each connection. A take passes from
// prepareRequested through prepareVideo to prepared, countdownFinished, start and
// recordingStarted. Preparing takes the detour over the service because the output path is filled
// in there; cancelling does because it ends the request, not just the recording.
void WindowsCaptureService::connectVideoFlow()
{
    using Recording = SegmentedVideoRecording;
    using Panel = VideoCapturePanel;
    connect(&m_recording, &Recording::capabilitiesChanged, this,
            &WindowsCaptureService::recordingCapabilitiesChanged);
    connect(&m_videoPanel, &Panel::prepareRequested, this, &WindowsCaptureService::prepareVideo);
    connect(&m_recording, &Recording::prepared, &m_videoPanel, &Panel::onPrepared);
    connect(&m_videoPanel, &Panel::countdownFinished, &m_recording, &Recording::start);
    connect(&m_recording, &Recording::recordingStarted, &m_videoPanel, &Panel::onRecordingStarted);
    connect(&m_videoPanel, &Panel::pauseRequested, &m_recording, &Recording::pause);
    connect(&m_videoPanel, &Panel::resumeRequested, &m_recording, &Recording::resume);
    connect(&m_videoPanel, &Panel::restartRequested, &m_recording, &Recording::restart);
    connect(&m_recording, &Recording::paused, &m_videoPanel, &Panel::onPaused);
    connect(&m_recording, &Recording::restartPrepared, &m_videoPanel, &Panel::onRestartPrepared);
    connect(&m_videoPanel, &Panel::stopRequested, &m_recording, &Recording::stop);
    connect(&m_videoPanel, &Panel::discardRequested, &m_recording, &Recording::cancel);
    connect(&m_videoPanel, &Panel::cancelRequested, this, [this] { cancel(m_activeRequest.id); });
    connect(&m_videoPanel, &Panel::presentationFailed, this, &WindowsCaptureService::videoPresentationFailed);
    // Only Finishing is passed on here; being prepared, started or paused reaches the panel
    // through signals of their own.
    connect(&m_recording, &Recording::stateChanged, this, [this](VideoRecordingState state) {
        if (state == VideoRecordingState::Finishing)
            m_videoPanel.markFinalizing();
    });
    connect(&m_recording, &Recording::completed, this, &WindowsCaptureService::recordingCompleted);
}

void WindowsCaptureService::recordingCapabilitiesChanged(const VideoRecordingCapabilities& capabilities)
{
    // An open overlay switches its offer at once; a game capture never offers video.
    const bool game = m_activeRequest.gameCapture;
    // With a game capture active, even available capabilities arrive at the overlay as false with
    // an empty description, while the panel below still gets them unchanged.
    m_overlay.setVideoAvailability(capabilities.available && !game, game ? QString() : capabilities.description);
    m_videoPanel.setCapabilities(capabilities);
}

void WindowsCaptureService::videoRegionSelected(const QRectF& logicalRect)
{
    if (m_activeRequest.id.isEmpty() || m_activeRequest.gameCapture)
        return;
    // A monitor layout that changed since the snapshot leaves the rectangle empty, so it ends in
    // the same failure as a region with no physical rectangle.
    const QRect physical = monitorLayout() == m_snapshot.monitors
        ? logicalToPhysicalRect(logicalRect, m_snapshot.monitors)
        : QRect();
    if (physical.isEmpty()) {
        fail(OutcomeReason::Unsupported, tr("Für Video bitte einen Bereich innerhalb eines einzelnen Monitors wählen."));
        return;
    }
    // prepareVideo and recordingCompleted do nothing until this is set, and the scrolling flows
    // refuse to start while it is. The labels are cleared so that those of an earlier flow can't
    // end up on this video.
    m_videoFlowActive = true;
    m_flowApplication.clear();
    m_flowWebsite.clear();
    if (m_activeRequest.detectApplication || m_activeRequest.detectWebsite) {
        // A region that lies only partly on the first window it touches gives an empty id, and the
        // video then carries neither application nor website.
        const QString windowId = windowAtRect(logicalRect);
        if (!windowId.isEmpty()) {
            m_videoWindowId = windowId;
            if (m_activeRequest.detectWebsite)
                resolveWindow(windowId);
            if (m_activeRequest.detectApplication)
                m_flowApplication = m_snapshot.applications.value(windowId);
            // Empty while unknown; the accessibility answer fills it in.
            if (m_activeRequest.detectWebsite)
                m_flowWebsite = m_windowResolutions.value(windowId).website;
        }
    }
    m_videoPanel.setCapabilities(m_recording.capabilities());
    // The preview is cut in canvas pixels, while the size shown is in the monitor's own. With a
    // canvas of 2 pixels per logical unit, a 400 x 300 region on a monitor at 100 % has a physical
    // size of 400 x 300 but a preview of 800 x 600.
    const QRect pixels = pixelRectForLogicalRect(logicalRect, m_snapshot.logicalBounds, m_snapshot.image.size());
    m_videoPanel.showOptions(logicalRect, physical.size(), false, m_snapshot.image.copy(pixels));
}

void WindowsCaptureService::prepareVideo(VideoRecordingOptions options)
{
    if (!m_videoFlowActive)
        return;
    const QString folder =
        screenVideoFolder(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
                          QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // mkpath also succeeds when the folder already exists, so only a folder that can't be made
    // ends the request.
    if (!QDir().mkpath(folder)) {
        fail(OutcomeReason::FileError, tr("Der Videoordner konnte nicht angelegt werden."));
        return;
    }
    // Replaces whatever path the options came with.
    options.outputPath = QDir(folder).filePath(newScreenVideoFileName(QDateTime::currentDateTime()));
    m_recording.prepare(options);
}

void WindowsCaptureService::videoPresentationFailed(const QString& message)
{
    // Once something is recorded, a lost panel must not cost the user the take: the recording is
    // stopped, the message is dropped, and the request ends through recordingCompleted. While
    // finishing, that outcome is already on its way. In the other states there is nothing to save,
    // so the request fails at once.
    switch (m_recording.state()) {
    case VideoRecordingState::Recording:
    case VideoRecordingState::Paused:
        m_recording.stop(); // what was recorded so far is saved
        return;
    case VideoRecordingState::Finishing:
        return;
    default:
        fail(OutcomeReason::Failed, message);
    }
}

void WindowsCaptureService::cancelVideoFlow()
{
    // Nothing here finishes the request itself; what happens depends on whether there is a take
    // worth keeping. A running or paused one is stopped rather than cancelled.
    switch (m_recording.state()) {
    case VideoRecordingState::Recording:
    case VideoRecordingState::Paused:
        // A take being restarted is thrown away already.
        if (m_videoPanel.phase() == VideoCapturePanel::Restarting) {
            m_recording.cancel();
            return;
        }
        // The panel's stopRequested is wired to the recording's stop, so the state is read afresh
        // afterwards instead of reusing the value switched on.
        m_videoPanel.requestStop();
        // The controls stop only from their own Recording or Paused phase;
        // between phases the recording is stopped here, so it is still saved.
        if (m_recording.state() != VideoRecordingState::Finishing)
            m_recording.stop();
        return;
    case VideoRecordingState::Finishing:
        return; // its outcome ends the request
    case VideoRecordingState::Preparing:
    case VideoRecordingState::Prepared:
        // No frame has been kept yet, so there is nothing to save.
        m_recording.cancel();
        return;
    case VideoRecordingState::Idle:
        return;
    }
}

void WindowsCaptureService::recordingCompleted(const VideoRecordingOutcome& recorded)
{
    // An outcome that arrives when no video flow is active must not end some other request.
    if (!m_videoFlowActive)
        return;
    CaptureOutcome outcome;
    // Status and reason are taken over as they are, because failed and cancelled recordings come
    // through here as well as completed ones.
    outcome.status = recorded.status;
    outcome.reason = recorded.reason;
    outcome.message = recorded.message;
    outcome.videoPath = recorded.videoPath;
    // Read only now, not when the recording began, so a website that became known in the meantime
    // is included.
    outcome.application = m_flowApplication;
    outcome.website = m_flowWebsite;
    finish(outcome);
}

} // namespace orvanthelix::windows
