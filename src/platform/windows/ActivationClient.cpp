#include "platform/windows/ActivationClient.h"

#include "platform/os/Clock.h"
#include "platform/windows/ActivationServer.h"
#include "services/ActivationMessage.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace orvanthelix::windows {
namespace {

constexpr int kConnectWaitMs = 500;
constexpr int kWriteWaitMs = 500;
constexpr int kReplyWaitMs = 1000;
constexpr int kRetryPauseMs = 40;

} // namespace

bool sendActivationCommand(const QString& dataDir, const QString& command, const QString& path)
{
    const QString socketPath = activationSocketPath(dataDir);
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::ReadWrite);
    if (!socket.waitForConnected(kConnectWaitMs))
        return false;

    const QByteArray message = ActivationMessage{command, path}.toBytes();
    if (socket.write(message) != message.size())
        return false;
    if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(kWriteWaitMs))
        return false;

    // The reply may come in pieces: wait for all of it.
    QByteArray reply;
    const QDeadlineTimer deadline(kReplyWaitMs);
    while (reply.size() < kActivationReplySize) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        reply += socket.read(kActivationReplySize - reply.size());
    }
    return reply == kActivationAccepted;
}

bool sendActivationPanelRequest(const QString& dataDir, int timeoutMs)
{
    const qint64 start = os::steadyClockMs();
    do {
        if (sendActivationCommand(dataDir, QStringLiteral("panel"), QString()))
            return true;
        QThread::msleep(kRetryPauseMs);
    } while (os::steadyClockMs() - start < timeoutMs);
    return false;
}

} // namespace orvanthelix::windows
