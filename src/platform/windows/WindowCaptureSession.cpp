/*
 * Runs the isolated capture of one window as a small state machine driven by polling. Starting
 * checks the window's identity, opens a stream and works out which part of its content to cut out.
 * Each grab then either asks the stream for a copy of its newest frame or tries to read the copy
 * asked for earlier, and copyPending tells which of the two is due. An error stays in the session
 * until it is reset or started anew.
 */
#include "platform/windows/WindowCaptureSession.h"

#include "capture/identity/CaptureLimits.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QObject>

namespace orvanthelix::windows {
namespace {

// How long a capture may go without its first frame, and a copy without
// arriving.
constexpr qint64 kFrameTimeoutMs = 5000;

// The session is kept, not reset, so that later grabs can report its message.
int failStart(WindowCaptureSession* session)
{
    session->error = QObject::tr("Die isolierte Fensteraufnahme konnte nicht gestartet werden.");
    return 3;
}

// Ends the stream at once; the stored error makes every later grab return before it would need the
// stream.
WindowFrameResult failGrab(WindowCaptureSession* session)
{
    session->error = QObject::tr("Das isolierte Fensterbild ist nicht mehr stabil verfügbar.");
    session->copyPending = false;
    session->stream.reset();
    return {3, QImage(), session->error};
}

qint64 elapsedMs(const WindowCaptureSession* session)
{
    return session->clock->monotonicMs() - session->timerStartMs;
}

} // namespace

bool windowCaptureSupported()
{
    return os::activeBackend().windowFrames().isSupported();
}

int startWindowCapture(WindowCaptureSession*& session, const WindowIdentity& window, const QRect& area,
                       bool captureCursor)
{
    // The old session ends before a new stream is opened, and from here on a failure has a fresh
    // session to hold its message.
    resetWindowCaptureSession(session);
    session = new WindowCaptureSession;
    session->identity = window;
    session->area = area;
    os::Backend& backend = os::activeBackend();
    session->clock = &backend.clock();

    // The identity is read again and compared as a whole, so a window that has moved, closed or
    // changed since the caller identified it is refused.
    if (window.handle == 0 || window.pid == 0 || window.tid == 0 || window.dpi == 0 || area.isEmpty()
        || windowIdentity(windowIdText(window.handle)) != window)
        return failStart(session);

    os::WindowFrames& frames = backend.windowFrames();
    if (!frames.isSupported()) {
        resetWindowCaptureSession(session);
        return 0;
    }

    const std::optional<QRect> windowRect = frames.windowRect(window.handle);
    if (!windowRect)
        return failStart(session);
    session->stream = frames.openStream(window.handle, captureCursor);
    if (!session->stream)
        return failStart(session);
    session->contentSize = session->stream->contentSize();

    // The content lies where the window's frame or its whole window
    // rectangle does, whichever has its size; both having it but lying
    // apart leaves no answer.
    QRect origin;
    // A frame of 800 x 600 within a window rectangle of 816 x 639 is the origin if the content
    // measures 800 x 600, and the rectangle is if it measures 816 x 639.
    if (window.frame.size() == session->contentSize)
        origin = window.frame;
    if (windowRect->size() == session->contentSize) {
        if (!origin.isNull() && origin != *windowRect)
            return failStart(session);
        origin = *windowRect;
    }
    // The origin is still empty here when neither size matched. The pixel count is taken in 64
    // bits so that it cannot overflow before the comparison.
    if (origin.isEmpty() || !origin.contains(area)
        || qint64(session->contentSize.width()) * session->contentSize.height() > kMaxCapturePixels)
        return failStart(session);
    // An area at (150, 130) in content that starts at (100, 100) is cropped from (50, 30).
    session->cropRect = QRect(area.topLeft() - origin.topLeft(), area.size());

    session->timerStartMs = session->clock->monotonicMs();
    return 1;
}

int startWindowFrameCapture(WindowCaptureSession*& session, const WindowIdentity& window)
{
    return startWindowCapture(session, window, window.frame, false);
}

WindowFrameResult grabWindowFrame(WindowCaptureSession*& session)
{
    if (!session)
        return {};
    if (!session->error.isEmpty())
        return {3, QImage(), session->error};
    // Checked at every poll, even with a copy under way, so no picture is delivered for a window
    // that has changed meanwhile.
    if (!session->stream || windowIdentity(windowIdText(session->identity.handle)) != session->identity)
        return failGrab(session);

    // An issued copy is read to its end before another frame is taken, so at most one is
    // outstanding.
    if (session->copyPending) {
        QImage image;
        switch (session->stream->readCopy(&image)) {
        case os::WindowFrameStream::Read::Pending:
            if (elapsedMs(session) > kFrameTimeoutMs)
                return failGrab(session);
            return {1, QImage(), QString()};
        case os::WindowFrameStream::Read::Failed:
            return failGrab(session);
        case os::WindowFrameStream::Read::Ready:
            break;
        }
        if (image.size() != session->area.size())
            return failGrab(session);
        // The image is measured in physical pixels, like area, so its logical size has to be the
        // same.
        image.setDevicePixelRatio(1.0);
        session->copyPending = false;
        session->lastFrame = image;
        return {2, image, QString()};
    }

    switch (session->stream->takeNewestFrame(session->cropRect)) {
    case os::WindowFrameStream::Take::NoNewFrame:
        // The timeout below holds only until the first picture; a window that draws nothing new
        // afterwards can go on indefinitely.
        if (!session->lastFrame.isNull())
            return {2, session->lastFrame, QString()};
        if (elapsedMs(session) >= kFrameTimeoutMs)
            return failGrab(session);
        return {1, QImage(), QString()};
    case os::WindowFrameStream::Take::Failed:
        return failGrab(session);
    case os::WindowFrameStream::Take::Issued:
        break;
    }
    session->copyPending = true;
    // The copy gets a full timeout of its own, however long the frame took to come.
    session->timerStartMs = session->clock->monotonicMs();
    return {1, QImage(), QString()};
}

void resetWindowCaptureSession(WindowCaptureSession*& session)
{
    WindowCaptureSession* ending = session;
    session = nullptr;
    delete ending;
}

} // namespace orvanthelix::windows
