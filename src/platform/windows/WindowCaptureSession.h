#pragma once

#include "capture/identity/WindowIdentity.h"
#include "platform/os/WindowFrames.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

namespace orvanthelix::os {
class Clock;
}

namespace orvanthelix::windows {

// One isolated capture of one window, polled by the thread that started it;
// it must end before the desktop backend is replaced.
struct WindowCaptureSession {
    WindowIdentity identity; // the window as the caller identified it
    QRect area;              // physical screen pixels
    qint64 timerStartMs = 0; // the start, then each issued copy
    QImage lastFrame;        // the last image delivered with status 2
    QString error;           // once set, every grab reports it
    os::Clock* clock = nullptr;
    std::unique_ptr<os::WindowFrameStream> stream;
    bool copyPending = false;
    QSize contentSize;
    QRect cropRect; // area relative to the content's top-left
};

// What one poll gave: status 0 (no session), 1 (no image yet, keep polling),
// 2 (image holds the area) or 3 (failed, error holds the message).
struct WindowFrameResult {
    int status = 0;
    QImage image;
    QString error;
};

// Whether single windows can be captured in isolation on this desktop.
bool windowCaptureSupported();

// Starts the isolated capture of window cropped to area (physical screen
// pixels), with or without the mouse cursor, replacing whatever session
// held. 0: the system cannot capture single windows (session null
// afterwards); 1: started; 3: failed, the session holds the message.
int startWindowCapture(WindowCaptureSession*& session, const WindowIdentity& window, const QRect& area,
                       bool captureCursor);

// The same over the window's whole frame, without the cursor.
int startWindowFrameCapture(WindowCaptureSession*& session, const WindowIdentity& window);

// Advances the capture by one step without blocking: the first poll that
// finds a new frame issues its copy (1), a later one delivers it (2); polls
// that find nothing newer deliver the previous picture again.
WindowFrameResult grabWindowFrame(WindowCaptureSession*& session);

// Sets session to null, then ends the session it held.
void resetWindowCaptureSession(WindowCaptureSession*& session);

} // namespace orvanthelix::windows
