/*
 * Captures the content of a window while scrolling it. scrollWindow() probes the window once and
 * picks a route: a scroll bar found by the probe comes first, then Firefox with a session, and
 * otherwise the capture fails as unsupported. Both routes settle the region, wrap the window in a
 * source and leave the scrolling to runAnchoredScroll(), passing on the caller's cancel flag and
 * callbacks.
 */
#include "platform/windows/AutomaticScrollCapture.h"

#include "capture/identity/WindowIdentity.h"
#include "document/ImageBudget.h"
#include "platform/windows/ScrollBarSource.h"
#include "platform/windows/ScrollRaster.h"
#include "platform/windows/probe/GeckoScrollSource.h"
#include "platform/windows/probe/ScrollLog.h"
#include "platform/windows/probe/ScrollProbe.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "scroll/AnchoredScrollLoop.h"
#include "scroll/ScrollStitchSession.h"

#include <QCoreApplication>

#include <algorithm>

namespace orvanthelix::windows {
namespace {

// Also the answer to a region that does not fit, so the message does not tell the two cases apart;
// the debug log does.
CaptureOutcome unsupported()
{
    CaptureOutcome failure;
    failure.status = int(OutcomeStatus::Failed);
    failure.reason = int(OutcomeReason::Unsupported);
    failure.message = QCoreApplication::translate("WindowsPlatform",
                                                  "Kein eindeutiger zugänglicher Scrollbereich verfügbar.");
    return failure;
}

// Firefox puts the page back at a rounded offset: up to two pixels per
// step of 96 dpi.
QString firefoxRestoreNote(int dpi)
{
    // The dpi is rounded up to whole steps of 96: 96 gives 2 pixels, 120 and 192 both give 4. The
    // maximum keeps it at 2 for a dpi of 0.
    const int pixels = std::max(2, 2 * int((dpi + 95) / 96));
    return QCoreApplication::translate("WindowsPlatform",
                                       "Firefox stellt die vorherige Scrollposition gerundet wieder her; eine "
                                       "Abweichung von bis zu %1 Bildpunkten ist möglich.")
        .arg(pixels);
}

CaptureOutcome captureFirefoxPage(ScrollProbe& probe, const QRect& physicalRect, std::atomic<bool>& cancel,
                                  const std::function<void(const QImage&, int)>& preview,
                                  const std::function<void(const QString&)>& status)
{
    GeckoScrollSource source(probe.handle, false, *probe.session);
    // An empty rectangle stands for the whole viewport; one that reaches outside it is refused,
    // not clipped.
    const QRect region = physicalRect.isEmpty() ? source.viewport() : physicalRect;
    if (source.viewport().isEmpty() || !source.viewport().contains(region)) {
        qCDebug(lcScroll) << "firefox region refused" << region << source.viewport();
        return unsupported();
    }
    // The lambda holds the source by reference, so the grabber must not be used after the source
    // is gone.
    source.setGrabFunction(RasterGrabber(probe.handle, region, [&source](int ms) { source.pause(ms); }));
    CaptureOutcome outcome = runAnchoredScroll(source, true, cancel, preview, status);
    if (outcome.status == int(OutcomeStatus::Completed)) {
        // The note follows a message the run has already set, on a line of its own.
        const QString note = firefoxRestoreNote(windowIdentity(windowIdText(probe.handle)).dpi);
        outcome.message = outcome.message.isEmpty() ? note : outcome.message + QLatin1Char('\n') + note;
    }
    return outcome;
}

CaptureOutcome captureScrollArea(ScrollProbe& probe, const QRect& physicalRect, std::atomic<bool>& cancel,
                                 const std::function<void(const QImage&, int)>& preview,
                                 const std::function<void(const QString&)>& status)
{
    const QRect region = physicalRect.isEmpty() ? probe.viewport : physicalRect;
    // The product is taken in 64 bits: 50000 x 50000 is 2500000000, more than a 32-bit int holds.
    if (!probe.viewport.contains(region) || region.width() < ScrollStitchSession::kMinFrameSide
        || region.height() < ScrollStitchSession::kMinFrameSide
        || qint64(region.width()) * region.height() > maxImagePixels) {
        qCDebug(lcScroll) << "region refused" << region << probe.viewport;
        return unsupported();
    }
    Source source(probe, region);
    return runAnchoredScroll(source, probe.browser, cancel, preview, status);
}

} // namespace

CaptureOutcome scrollWindow(const QString& windowId, const QRect& physicalRect, std::atomic<bool>& cancel,
                            const std::function<void(const QImage&, int)>& preview,
                            const std::function<void(const QString&)>& status)
{
    // The probe outlives the source each branch makes: the session is its.
    ScrollProbe probe = probeScrollWindow(windowId, false);
    qCDebug(lcScroll) << "scroll window" << windowId << "area" << !probe.scrollBar.isNull() << "firefox"
                      << probe.firefox << "region" << physicalRect;
    // Tested before Firefox, so a Firefox window with a scroll bar takes this route and gets no
    // restore note.
    if (!probe.scrollBar.isNull())
        return captureScrollArea(probe, physicalRect, cancel, preview, status);
    // captureFirefoxPage() dereferences the session without a test of its own, so it must be
    // checked here.
    if (probe.firefox && probe.session)
        return captureFirefoxPage(probe, physicalRect, cancel, preview, status);
    return unsupported();
}

} // namespace orvanthelix::windows
