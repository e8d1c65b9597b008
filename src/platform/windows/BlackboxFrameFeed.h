#pragma once

#include "capture/identity/WindowIdentity.h"
#include "platform/windows/BlackboxCanvas.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace orvanthelix::windows {

struct WindowCaptureSession;

// The blackbox's only picture source: the window in front, captured on its
// own and letterboxed into a fixed canvas, written as raw frames into a
// private local socket from which the ring's ffmpeg reads. The socket lies
// in the user's runtime folder, open to the user alone; the one client
// accepted is the process the owner names (the ring), and then nobody else
// can connect. Where no window may be recorded (none, the program's own,
// the desktop, a tool window) the frames are black, so a change of window
// never stops the ring. The pump (the precise timer "blackboxFramePump")
// never queues: a tick whose last frame is still unwritten is skipped.
// GUI thread only.
class BlackboxFrameFeed final : public QObject {
    Q_OBJECT

public:
    explicit BlackboxFrameFeed(QObject* parent = nullptr);
    ~BlackboxFrameFeed() override;

    // Makes the canvas and listens; the socket's path, or empty on failure.
    // allowedPeer answers, when a client connects, the one process id that
    // may feed on it.
    QString open(const QSize& outputSize, int fps, bool cursor, std::function<qint64()> allowedPeer);
    // Stops the pump, ends the capture and the connection and stops listening.
    void close();

    bool isListening() const;
    bool isConnected() const { return !m_socket.isNull(); }
    // One tick: the window in front, its newest frame on the canvas, the
    // canvas into the socket.
    void pumpFrame();

    const QImage& canvas() const { return m_canvas.image(); }

Q_SIGNALS:
    // The socket took less than a whole frame; the feed is closed.
    void writeFailed();

private:
    void acceptConnection();
    WindowIdentity recordableForegroundWindow() const;
    void follow(const WindowIdentity& window);
    void grabNewestFrame();

    QLocalServer* m_server;
    QPointer<QLocalSocket> m_socket;
    QTimer* m_pump;
    std::function<qint64()> m_allowedPeer;
    WindowCaptureSession* m_capture = nullptr;
    WindowIdentity m_currentWindow;
    BlackboxCanvas m_canvas;
    QImage m_lastFrame;
    bool m_cursor = false;
    int m_fps = 30;
};

} // namespace orvanthelix::windows
