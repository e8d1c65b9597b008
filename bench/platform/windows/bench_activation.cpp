// One single-instance request through WindowsDesktop::sendCommand to a
// WindowsDesktop listening on another thread, against the bare exchange it
// is built on: a QLocalSocket sending the same line to a QLocalServer on
// another thread that answers "OK\n".

#include "support/BenchmarkRatios.h"

#include "platform/windows/ActivationServer.h"
#include "platform/windows/WindowsDesktop.h"
#include "services/ActivationMessage.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

using namespace orvanthelix;

namespace {

const QString kListenerDir = QStringLiteral("/bench/orvanthelix/listener-%1").arg(QCoreApplication::applicationPid());
const QString kBareDir = QStringLiteral("/bench/orvanthelix/bare-%1").arg(QCoreApplication::applicationPid());

// Runs setUp on a thread with an event loop; whatever setUp builds lives
// until the thread ends.
class ServingThread final : public QThread {
public:
    explicit ServingThread(std::function<std::shared_ptr<void>()> setUp)
        : m_setUp(std::move(setUp))
    {
        start();
        m_ready.acquire();
    }
    ~ServingThread() override
    {
        quit();
        wait();
    }

protected:
    void run() override
    {
        const std::shared_ptr<void> served = m_setUp();
        m_ready.release();
        if (served)
            exec();
    }

private:
    std::function<std::shared_ptr<void>()> m_setUp;
    QSemaphore m_ready;
};

std::shared_ptr<void> listeningDesktop()
{
    auto desktop = std::make_shared<windows::WindowsDesktop>();
    return desktop->listen(kListenerDir) ? desktop : nullptr;
}

// Answers every line with "OK\n", and nothing else.
std::shared_ptr<void> bareServer()
{
    auto server = std::make_shared<QLocalServer>();
    const QString path = windows::activationSocketPath(kBareDir);
    QLocalServer::removeServer(path);
    if (!server->listen(path))
        return nullptr;
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [raw = server.get()] {
        while (QLocalSocket* socket = raw->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, received = QByteArray()]() mutable {
                received += socket->readAll();
                if (received.endsWith('\n'))
                    socket->write(kActivationAccepted, kActivationReplySize);
            });
        }
    });
    return server;
}

void BM_SendCommand(benchmark::State& state)
{
    const ServingThread listener(listeningDesktop);
    windows::WindowsDesktop sender;
    for (auto _ : state) {
        if (!sender.sendCommand(kListenerDir, QStringLiteral("editor"), QString()))
            state.SkipWithError("request refused");
    }
}
BENCHMARK(BM_SendCommand)->Unit(benchmark::kMicrosecond);

void BM_BareExchange(benchmark::State& state)
{
    const ServingThread server(bareServer);
    const QString path = windows::activationSocketPath(kBareDir);
    const QByteArray request = ActivationMessage{QStringLiteral("editor"), QString()}.toBytes();
    for (auto _ : state) {
        QLocalSocket socket;
        socket.connectToServer(path);
        QByteArray reply;
        if (socket.waitForConnected(500) && socket.write(request) == request.size() && socket.waitForBytesWritten(500)) {
            while (reply.size() < kActivationReplySize && socket.waitForReadyRead(1000))
                reply += socket.readAll();
        }
        if (reply != kActivationAccepted)
            state.SkipWithError("no reply");
    }
}
BENCHMARK(BM_BareExchange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // A private runtime folder when the session has none, as the program's
    // own would be; Qt would otherwise warn on every lookup of the socket.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    return bench::runWithRatios(argc, argv,
                                {{"sendCommand / bare local-socket exchange (goal <= 1.3)", "BM_SendCommand",
                                  "BM_BareExchange"}});
}
