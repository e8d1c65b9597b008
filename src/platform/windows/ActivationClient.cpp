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

ActivationReply sendActivationCommand(const QString& dataDir, const QString& command, const QString& path)
{
    ActivationReply answer;
    const QString socketPath = activationSocketPath(dataDir);
    if (socketPath.isEmpty())
        return answer;
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::ReadWrite);
    if (!socket.waitForConnected(kConnectWaitMs))
        return answer;

    const QByteArray message = ActivationMessage{command, path}.toBytes();
    if (socket.write(message) != message.size())
        return answer;
    if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(kWriteWaitMs))
        return answer;

    // The reply may come in pieces: wait for all of it, and after a refusal
    // for its reason, which an older instance does not send (it closes the
    // connection, or leaves it to time out).
    QByteArray reply;
    const QDeadlineTimer deadline(kReplyWaitMs);
    const auto complete = [&reply] {
        if (reply.size() < kActivationReplySize)
            return false;
        if (!reply.startsWith(kActivationRefused))
            return true;
        return reply.indexOf('\n', kActivationReplySize) >= 0
            || reply.size() >= kActivationReplySize + kActivationRefusalLineLimit;
    };
    while (!complete()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        reply += socket.read(kActivationReplySize + kActivationRefusalLineLimit - reply.size());
    }
    if (reply.startsWith(kActivationAccepted))
        answer.refusal = ActivationRefusal::None;
    else if (reply.startsWith(kActivationRefused))
        answer.refusal = activationRefusalFromLine(reply.mid(kActivationReplySize));
    return answer;
}

ActivationReply sendActivationPanelRequest(const QString& dataDir, int timeoutMs)
{
    const qint64 start = os::steadyClockMs();
    ActivationReply answer;
    do {
        answer = sendActivationCommand(dataDir, QStringLiteral("panel"), QString());
        // Only a silent instance may still be starting; a refusal stands.
        if (answer.refusal != ActivationRefusal::Unanswered)
            return answer;
        QThread::msleep(kRetryPauseMs);
    } while (os::steadyClockMs() - start < timeoutMs);
    return answer;
}

} // namespace orvanthelix::windows
