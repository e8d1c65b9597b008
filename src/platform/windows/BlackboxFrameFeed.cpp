#include "platform/windows/BlackboxFrameFeed.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/LocalPeer.h"
#include "platform/windows/InputDesktop.h"
#include "platform/windows/WindowCaptureSession.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

namespace orvanthelix::windows {

BlackboxFrameFeed::BlackboxFrameFeed(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
    , m_pump(new QTimer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_pump->setObjectName(QStringLiteral("blackboxFramePump"));
    m_pump->setTimerType(Qt::PreciseTimer);
    connect(m_server, &QLocalServer::newConnection, this, &BlackboxFrameFeed::acceptConnection);
    connect(m_pump, &QTimer::timeout, this, &BlackboxFrameFeed::pumpFrame);
}

BlackboxFrameFeed::~BlackboxFrameFeed()
{
    close();
}

QString BlackboxFrameFeed::open(const QSize& outputSize, int fps, bool cursor, std::function<qint64()> allowedPeer)
{
    close();
    // The runtime folder is the user's own (0700), and its path is short
    // enough for a socket address where a cache path might not be.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || fps < 1 || !allowedPeer || !m_canvas.reset(outputSize))
        return {};
    const QString path
        = folder + QStringLiteral("/Orvanthelix-Blackbox-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!m_server->listen(path)) {
        m_canvas.clear();
        return {};
    }
    m_allowedPeer = std::move(allowedPeer);
    m_fps = fps;
    m_cursor = cursor;
    return m_server->fullServerName();
}

void BlackboxFrameFeed::close()
{
    m_pump->stop();
    resetWindowCaptureSession(m_capture);
    m_currentWindow = WindowIdentity();
    m_canvas.clear();
    m_lastFrame = QImage();
    m_server->close();
    m_allowedPeer = nullptr;
    if (QLocalSocket* socket = m_socket.data()) {
        m_socket.clear();
        socket->abort();
        socket->deleteLater();
    }
}

bool BlackboxFrameFeed::isListening() const
{
    return m_server->isListening();
}

void BlackboxFrameFeed::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const qint64 peer = os::localPeerProcessId(socket->socketDescriptor());
        if (!m_socket.isNull() || !m_allowedPeer || peer == 0 || peer != m_allowedPeer()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_socket = socket;
        // Nobody else may connect from now on.
        m_server->close();
        // Whole milliseconds: 60 frames a second tick every 16 ms.
        m_pump->start(1000 / m_fps);
        pumpFrame();
    }
}

WindowIdentity BlackboxFrameFeed::recordableForegroundWindow() const
{
    if (!isDefaultInputDesktop())
        return {};
    const WindowIdentity window = windowIdentity(foregroundWindowId());
    if (window.handle == 0 || window.pid == quint32(QCoreApplication::applicationPid()))
        return {};
    const std::optional<os::WindowAttributes> attributes
        = os::activeBackend().windows().windowAttributes(window.handle);
    if (!attributes || attributes->toolWindow || attributes->shellWindow)
        return {};
    return window;
}

void BlackboxFrameFeed::follow(const WindowIdentity& window)
{
    // A window that moved or changed size gets a capture of its own.
    resetWindowCaptureSession(m_capture);
    m_lastFrame = QImage();
    m_currentWindow = window;
    if (window.handle != 0)
        startWindowCapture(m_capture, window, window.frame, m_cursor); // a failed start shows in the next grab
}

void BlackboxFrameFeed::grabNewestFrame()
{
    const WindowFrameResult result = grabWindowFrame(m_capture);
    if (result.status == 0 || result.status == 3) {
        m_lastFrame = QImage();
    } else if (result.status == 2 && result.image.cacheKey() != m_lastFrame.cacheKey()) {
        m_lastFrame = result.image;
        grabWindowFrame(m_capture); // issues the copy the next tick collects
    }
}

void BlackboxFrameFeed::pumpFrame()
{
    if (m_socket.isNull() || m_canvas.image().isNull())
        return;
    // ffmpeg has not taken the last frame yet: this tick is lost, never queued.
    if (m_socket->bytesToWrite() > 0)
        return;
    const WindowIdentity window = recordableForegroundWindow();
    if (window != m_currentWindow)
        follow(window);
    if (m_currentWindow.handle != 0)
        grabNewestFrame();
    m_canvas.compose(m_lastFrame);
    // The window in front changed during this tick: its picture is not shown.
    if (m_canvas.showsPicture() && os::activeBackend().windows().foregroundWindow() != m_currentWindow.handle)
        m_canvas.compose(QImage());

    const QImage& frame = m_canvas.image();
    const qint64 bytes = frame.sizeInBytes();
    if (m_socket->state() != QLocalSocket::ConnectedState
        || m_socket->write(reinterpret_cast<const char*>(frame.constBits()), bytes) != bytes) {
        close();
        Q_EMIT writeFailed();
    }
}

} // namespace orvanthelix::windows
