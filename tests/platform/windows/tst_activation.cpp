// The single-instance channel: its name, the listening side against raw
// sockets, and the sending side against bare servers and real listeners on
// other threads and in another process.

#include "support/TestMain.h"

#include "foundation/LocalPath.h"
#include "platform/os/Clock.h"
#include "platform/windows/ActivationServer.h"
#include "platform/windows/WindowsDesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvanthelix;

namespace {

// Serves twice: init() sets it as the listener's connection limit, and the panel test uses it as
// its timeout. Both tests also take it as the least time that must pass, so raising it slows them.
constexpr int kShortLimitMs = 300;

QByteArray message(const QString& command, const QString& path)
{
    // The bytes end with a line feed, which closes a request. The listener rows count on this when
    // they cut off the last byte to get a request that never ends.
    return ActivationMessage{command, path}.toBytes();
}

// The path that makes an "editor" request exactly size bytes long, line feed included.
QString paddedRequestPath(int size)
{
    // The path takes up what an empty "editor" request leaves free. The letter a needs no JSON
    // escaping, so each one adds exactly one byte. If the empty request takes 31 bytes, a size of
    // 65,536 gives a path of 65,505 letters.
    return QString(size - int(message(QStringLiteral("editor"), QString()).size()), QLatin1Char('a'));
}

QByteArray paddedRequest(int size)
{
    return message(QStringLiteral("editor"), paddedRequestPath(size));
}

// A plain server on a thread of its own: takes one connection, reads one
// line and answers with the given pieces, 50 ms apart.
class BareServer final : public QThread {
public:
    BareServer(QString path, QList<QByteArray> reply)
        : m_path(std::move(path))
        , m_reply(std::move(reply))
    {
        // Clears a socket file that is still in the way, since listen() fails while the name is
        // taken.
        QLocalServer::removeServer(m_path);
    }
    // A QThread must not be destroyed while it runs. Each wait in run() has a time limit, so this
    // returns even when no client ever came.
    ~BareServer() override { wait(); }

    bool startListening()
    {
        start();
        // The semaphore is released after m_ok is written, so m_ok may be read here once it is
        // acquired. If the thread does not get that far in 5 seconds, m_ok is not read at all.
        return m_listening.tryAcquire(1, 5000) && m_ok;
    }
    QByteArray received()
    {
        // Waits for run() to end, after which m_received no longer changes and can be read from
        // the test's thread. Call it once the client is done, or it blocks until the waits in
        // run() expire.
        wait();
        return m_received;
    }

protected:
    void run() override
    {
        // Created here so that the server belongs to this thread. There is no event loop, so the
        // blocking waitFor calls drive it.
        QLocalServer server;
        m_ok = server.listen(m_path);
        // Released after a failed listen() too, so that startListening() reports the failure at
        // once and does not sit out its 5 seconds.
        m_listening.release();
        if (!m_ok || !server.waitForNewConnection(5000))
            return;
        // The socket is a child of the server and goes with it when run() returns, which closes
        // the connection.
        QLocalSocket* socket = server.nextPendingConnection();
        // A request may arrive in several reads, so this collects until the line feed, or until
        // the client has been silent for 2 seconds.
        while (!m_received.endsWith('\n') && socket->waitForReadyRead(2000))
            m_received += socket->readAll();
        for (qsizetype i = 0; i < m_reply.size(); ++i) {
            // The pause keeps the pieces apart, so that the client has to put a reply together
            // from several reads, such as "OK" and then "\n".
            if (i > 0)
                QThread::msleep(50);
            socket->write(m_reply.at(i));
            socket->waitForBytesWritten(1000);
        }
        // Leaves the connection open until the client closes it, for 3 seconds at most. A client
        // that gets an unfinished reply, or none, must therefore give up by itself and cannot rely
        // on the server hanging up.
        if (socket->state() == QLocalSocket::ConnectedState)
            socket->waitForDisconnected(3000);
    }

private:
    QString m_path;
    QList<QByteArray> m_reply;
    QByteArray m_received;
    // Hands m_ok over from run() to startListening().
    QSemaphore m_listening;
    bool m_ok = false;
};

// A WindowsDesktop that starts listening on a thread of its own after a delay.
class ListenerThread final : public QThread {
public:
    ListenerThread(QString dataDir, int delayMs)
        : m_dataDir(std::move(dataDir))
        , m_delayMs(delayMs)
    {
    }
    ~ListenerThread() override
    {
        // Ends the event loop that run() enters after a successful listen(). The desktop is then
        // destroyed on its own thread before wait() returns.
        quit();
        wait();
    }

protected:
    void run() override
    {
        // Until this delay is over nothing listens on the channel, so a sender that starts earlier
        // finds nobody.
        QThread::msleep(m_delayMs);
        // Built on this thread, so that the event loop below serves its connections while the
        // test's thread is blocked in a send.
        windows::WindowsDesktop desktop;
        if (desktop.listen(m_dataDir))
            exec();
    }

private:
    QString m_dataDir;
    int m_delayMs;
};

} // namespace

// Tests both ends of the channel through m_desktop, which is the listener in some tests and the
// sender in others. Sending blocks until the answer is known, so its other end must run on another
// thread or in another process. Tests of the listening side use plain QLocalSocket clients
// instead, which can share the test's thread because the QTRY macros keep its event loop turning.
class ActivationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void spellingsOfOneDirectoryMeet_data();
    void spellingsOfOneDirectoryMeet();
    void socketIsOwnerOnlyInAPrivateFolder();

    void listener_data();
    void listener();
    void secondOpenWhileTheFirstIsHandledIsRefused();
    void refusalsNameTheirReason_data();
    void refusalsNameTheirReason();
    void keepsListeningWhenDescriptorsRunOut();

    void sender_data();
    void sender();
    void panelRequestReachesALateListener();
    void panelRequestGivesUpAtItsTimeout();
    void panelRequestStopsAtTheFirstRefusal();
    void listenSucceedsAfterAListenerWasKilled();

private:
    // No test creates this folder. It only determines the channel's name, and both ends have to
    // use the same value to meet.
    QString m_dataDir;
    QString m_file;
    std::unique_ptr<windows::WindowsDesktop> m_desktop;
};

void ActivationTest::initTestCase()
{
    // Written once for all tests. Its folder also takes the pipe, the links and the oddly named
    // copy that the refusal test adds.
    m_file = test::writeTemporaryFile(QStringLiteral("files/shot.png"), "png");
    QVERIFY(!m_file.isEmpty());
}

void ActivationTest::init()
{
    // Each test its own channel, so that no test meets another's socket.
    static int count = 0;
    // Qt Test calls init() before each data row as well, so rows of one test do not share a
    // channel either.
    m_dataDir = QStringLiteral("/data/instance-%1").arg(++count);
    m_desktop = std::make_unique<windows::WindowsDesktop>();
    // Keeps the row whose request never ends short: its connection is dropped after 300 ms.
    m_desktop->setActivationConnectionLimit(kShortLimitMs);
}

void ActivationTest::cleanup()
{
    // Destroying the desktop closes its channel and drops the signal connections whose lambdas
    // refer to local variables of the finished test.
    m_desktop.reset();
}

void ActivationTest::spellingsOfOneDirectoryMeet_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<bool>("meets");
    QTest::newRow("trailing separator") << QStringLiteral("/home/u/a/b/") << true;
    QTest::newRow("doubled separator") << QStringLiteral("/home/u/a//b") << true;
    QTest::newRow("dot segment") << QStringLiteral("/home/u/a/./b") << true;
    QTest::newRow("dot-dot segment") << QStringLiteral("/home/u/a/c/../b") << true;
    // Letter case counts in paths here, so these are two directories and must not share an
    // instance.
    QTest::newRow("other letter case") << QStringLiteral("/home/u/a/B") << false;
    QTest::newRow("other directory") << QStringLiteral("/home/u/a/b2") << false;
}

void ActivationTest::spellingsOfOneDirectoryMeet()
{
    QFETCH(QString, spelling);
    QFETCH(bool, meets);
    const QString name = windows::activationServerName(QStringLiteral("/home/u/a/b"));
    // Comparing the equality with the expected value lets one line check both the spellings that
    // must meet and those that must not.
    QCOMPARE(windows::activationServerName(spelling) == name, meets);

    // The name has a fixed length however long the data directory is, which keeps the socket path
    // short enough for the system's limit.
    static const QRegularExpression form(QStringLiteral("^orvanthelix-[0-9a-f]{32}$"));
    QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
}

void ActivationTest::socketIsOwnerOnlyInAPrivateFolder()
{
    // A stale file in the socket's place is removed first.
    const QString path = windows::activationSocketPath(m_dataDir);
    // An ordinary file at the socket's path is enough to make a plain bind fail, as a socket left
    // by a killed instance would.
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    QVERIFY(m_desktop->listen(m_dataDir));
    const QFileInfo socket(path);
    QVERIFY(socket.exists());
    QCOMPARE(socket.absolutePath(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(socket.permissions() & others, QFileDevice::Permissions());
    // The folder is checked as well as the socket: it must give group and others nothing, while
    // its owner needs the execute bit to reach what is inside.
    QCOMPARE(QFileInfo(socket.absolutePath()).permissions() & others, QFileDevice::Permissions());
    QVERIFY(QFileInfo(socket.absolutePath()).permissions().testFlag(QFileDevice::ExeOwner));
    // Linux allows 108 bytes for a local socket's path, terminator included. The check in bytes
    // leaves some room below that.
    QVERIFY(path.toLocal8Bit().size() < 100);
}

void ActivationTest::listener_data()
{
    // Passed on as an int, because the enum is local to this function. The test reads 0 as "set no
    // predicate", 1 as one that allows and 2 as one that refuses.
    enum Predicate { None, Yes, No };
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<int>("predicate");
    QTest::addColumn<QByteArray>("reply"); // empty: aborted without one
    QTest::addColumn<QString>("command");  // the signal that follows; empty: none
    QTest::addColumn<QString>("path");

    const QString file = m_file;
    const QString open = QStringLiteral("open");
    const QByteArray ok = kActivationAccepted;
    const QByteArray no = kActivationRefused;
    const QByteArray request = message(open, file);

    QTest::newRow("open an existing file") << QByteArrayList{request} << int(Yes) << ok << open << file;
    // Cuts after bytes 5 and 15, inside the JSON text, so the listener has to wait for the line
    // feed before it parses.
    QTest::newRow("written in three pieces")
        << QByteArrayList{request.left(5), request.mid(5, 10), request.mid(15)} << int(Yes) << ok << open << file;
    // The predicate and the file checks concern "open". Here no predicate is set and the path
    // names no file the test made, yet the request is accepted and its path arrives unchanged.
    QTest::newRow("capture passes its path on")
        << QByteArrayList{message(QStringLiteral("capture"), QStringLiteral("/a b"))} << int(None) << ok
        << QStringLiteral("capture") << QStringLiteral("/a b");
    QTest::newRow("panel") << QByteArrayList{message(QStringLiteral("panel"), QString())} << int(None) << ok
                           << QStringLiteral("panel") << QString();
    // This row and the next fix the limit from both sides: it includes the line feed, and one byte
    // more ends the connection without any reply.
    QTest::newRow("65,536 bytes are parsed") << QByteArrayList{paddedRequest(kActivationMessageLimit)} << int(None)
                                             << ok << QStringLiteral("editor")
                                             << paddedRequestPath(kActivationMessageLimit);
    QTest::newRow("65,537 bytes are aborted") << QByteArrayList{paddedRequest(kActivationMessageLimit + 1)}
                                              << int(None) << QByteArray() << QString() << QString();
    // The request is complete except for its line feed, so the listener keeps waiting until the
    // 300 ms connection limit closes the connection.
    QTest::newRow("no line feed: aborted at the limit")
        << QByteArrayList{request.chopped(1)} << int(Yes) << QByteArray() << QString() << QString();
    QTest::newRow("Open") << QByteArrayList{message(QStringLiteral("Open"), file)} << int(Yes) << no << QString()
                          << QString();
    QTest::newRow("CAPTURE") << QByteArrayList{message(QStringLiteral("CAPTURE"), QString())} << int(Yes) << no
                             << QString() << QString();
    QTest::newRow("relative path") << QByteArrayList{message(open, QStringLiteral("shot.png"))} << int(Yes) << no
                                   << QString() << QString();
    QTest::newRow("directory") << QByteArrayList{message(open, QFileInfo(file).absolutePath())} << int(Yes) << no
                               << QString() << QString();
    // Without a predicate "open" is refused, although the same request is accepted in the first
    // row.
    QTest::newRow("no predicate") << QByteArrayList{request} << int(None) << no << QString() << QString();
    QTest::newRow("predicate refuses") << QByteArrayList{request} << int(No) << no << QString() << QString();
    QTest::newRow("not JSON") << QByteArrayList{QByteArray("open ") + file.toUtf8() + '\n'} << int(Yes) << no
                              << QString() << QString();
    QTest::newRow("command not a string") << QByteArrayList{QByteArray("{\"command\":1,\"path\":\"\"}\n")}
                                          << int(Yes) << no << QString() << QString();
}

void ActivationTest::listener()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(int, predicate);
    QFETCH(QByteArray, reply);
    QFETCH(QString, command);
    QFETCH(QString, path);

    if (predicate != 0)
        m_desktop->setActivationAllowed([predicate] { return predicate == 1; });
    QVERIFY(m_desktop->listen(m_dataDir));

    QLocalSocket client;
    bool repliedFirst = false;
    // Runs while the signal is being delivered, on the thread that also serves the listener. A
    // reply not yet written by then cannot come during this wait, so the flag is true only if the
    // reply went out before the signal.
    connect(m_desktop.get(), &DesktopIntegration::activationRequested, this, [&] {
        repliedFirst = client.bytesAvailable() >= kActivationReplySize || client.waitForReadyRead(1000);
    });
    // Set up after the connection above. Slots run in the order they were connected, so
    // repliedFirst is settled once the spy has counted the signal.
    QSignalSpy requested(m_desktop.get(), &DesktopIntegration::activationRequested);

    const qint64 start = os::steadyClockMs();
    client.connectToServer(windows::activationSocketPath(m_dataDir));
    QVERIFY(client.waitForConnected(1000));
    for (const QByteArray& piece : pieces) {
        client.write(piece);
        client.flush();
        // Lets the listener read this piece before the next one is written, as otherwise they
        // could arrive as one.
        QTest::qWait(20);
    }
    QTRY_VERIFY(client.bytesAvailable() >= kActivationReplySize || client.state() == QLocalSocket::UnconnectedState);

    if (reply.isEmpty()) {
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(client.readAll(), QByteArray());
        // Only the request without a line feed has to run into the time limit. The oversized one
        // ends with its line feed and may be dropped sooner.
        if (!pieces.last().endsWith('\n'))
            QVERIFY(os::steadyClockMs() - start >= kShortLimitMs);
    } else {
        // Reads just the fixed first part, "OK\n" or "NO\n". A refusal may be followed by its
        // reason, which refusalsNameTheirReason checks.
        QCOMPARE(client.read(kActivationReplySize), reply);
    }

    if (command.isEmpty()) {
        // Gives a signal that should not come a chance to arrive before the count is checked. The
        // wait at the end does the same for a second signal.
        QTest::qWait(20);
        QCOMPARE(requested.size(), 0);
        return;
    }
    QTRY_COMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).toString(), command);
    QCOMPARE(requested.at(0).at(1).toString(), path);
    QVERIFY(repliedFirst);
    QTest::qWait(20);
    QCOMPARE(requested.size(), 1);
}

void ActivationTest::secondOpenWhileTheFirstIsHandledIsRefused()
{
    m_desktop->setActivationAllowed([] { return true; });
    QVERIFY(m_desktop->listen(m_dataDir));
    const QString socketPath = windows::activationSocketPath(m_dataDir);

    auto send = [&](QLocalSocket& socket) {
        socket.connectToServer(socketPath);
        socket.waitForConnected(1000);
        socket.write(message(QStringLiteral("open"), m_file));
        socket.flush();
    };

    // The receiver of the first request runs a modal loop, as a question
    // about unsaved changes would; a second "open" arrives meanwhile.
    QByteArray secondReply;
    int handled = 0;
    connect(m_desktop.get(), &DesktopIntegration::activationRequested, this, [&] {
        // The counter goes up for each delivered request, but only the first one runs the loop
        // below. The later "open" is merely counted, which is how handled reaches 2.
        if (handled++ > 0)
            return;
        QLocalSocket second;
        send(second);
        // Spins the event loop inside the signal's delivery, so the instance serves the second
        // client while the first request is still being handled. The connection closes after the
        // answer, so the whole reply is there to read.
        if (QTest::qWaitFor([&] { return second.state() == QLocalSocket::UnconnectedState; }, 5000))
            secondReply = second.readAll();
    });

    QLocalSocket first;
    send(first);
    // The nested loop ends before control returns here, so secondReply is already filled when this
    // check passes.
    QTRY_COMPARE(handled, 1);
    QCOMPARE(first.readAll(), QByteArray(kActivationAccepted));
    QCOMPARE(secondReply, QByteArray("NO\nbusy\n"));

    // Once delivered, the next "open" is accepted again.
    QLocalSocket third;
    send(third);
    QTRY_COMPARE(handled, 2);
    QCOMPARE(third.readAll(), QByteArray(kActivationAccepted));
}

void ActivationTest::refusalsNameTheirReason_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QByteArray>("reply"); // all the instance writes before it closes

    const QString folder = QFileInfo(m_file).absolutePath();
    QTest::newRow("missing file") << folder + QStringLiteral("/gone.png") << true << QByteArray("NO\nmissing\n");
    // The file shot.png stands where a folder would have to be. The system reports this
    // differently from a missing name, but the reason given is the same.
    QTest::newRow("missing folder on the way")
        << folder + QStringLiteral("/shot.png/inner.png") << true << QByteArray("NO\nmissing\n");
    QTest::newRow("folder") << folder << true << QByteArray("NO\nfolder\n");
    // Opening a pipe for reading can block until a writer appears, so the instance has to learn
    // the file's type without such an open. The test itself creates the pipe and the links of the
    // loop.
    QTest::newRow("named pipe") << folder + QStringLiteral("/pipe.png") << true << QByteArray("NO\nnot-regular-file\n");
    QTest::newRow("device") << QStringLiteral("/dev/zero") << true << QByteArray("NO\nnot-regular-file\n");
    QTest::newRow("link loop") << folder + QStringLiteral("/loop-a.png") << true << QByteArray("NO\nlink-loop\n");
    QTest::newRow("empty argument") << QString() << true << QByteArray("NO\nempty-path\n");
    QTest::newRow("relative") << QStringLiteral("shot.png") << true << QByteArray("NO\nrelative-path\n");
    QTest::newRow("instance busy") << m_file << false << QByteArray("NO\nbusy\n");
    // The ending "/bytes" is a marker that the test replaces with the real path, because the name
    // contains a byte that ordinary text cannot hold.
    QTest::newRow("name that is not UTF-8") << folder + QStringLiteral("/bytes") << true << QByteArray("OK\n");
}

void ActivationTest::refusalsNameTheirReason()
{
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    QFETCH(QByteArray, reply);

    const QString folder = QFileInfo(m_file).absolutePath();
    const QByteArray folderBytes = QFile::encodeName(folder);
    ::mkfifo((folderBytes + "/pipe.png").constData(), 0600);
    ::symlink("loop-b.png", (folderBytes + "/loop-a.png").constData());
    ::symlink("loop-a.png", (folderBytes + "/loop-b.png").constData());
    if (path.endsWith(QLatin1String("/bytes"))) {
        // The byte 0xff never occurs in UTF-8. The copy is therefore made under a plain name and
        // then renamed with raw bytes.
        const QByteArray name = folderBytes + "/bild-\xff.png";
        QVERIFY(QFile::copy(m_file, QStringLiteral("%1/bild-copy.png").arg(folder)));
        QCOMPARE(::rename(QFile::encodeName(folder + QStringLiteral("/bild-copy.png")).constData(), name.constData()), 0);
        // Turns the bytes into the text form that can travel in a request. The instance must find
        // the file from it, and the signal must carry the same text.
        path = os::localPathFromBytes(name);
    }

    m_desktop->setActivationAllowed([allowed] { return allowed; });
    QVERIFY(m_desktop->listen(m_dataDir));
    QSignalSpy requested(m_desktop.get(), &DesktopIntegration::activationRequested);
    QLocalSocket client;
    client.connectToServer(windows::activationSocketPath(m_dataDir));
    QVERIFY(client.waitForConnected(1000));
    client.write(message(QStringLiteral("open"), path));
    // The instance closes the connection once it has answered.
    QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(client.readAll(), reply);
    if (reply == kActivationAccepted) {
        QTRY_COMPARE(requested.size(), 1);
        QCOMPARE(requested.at(0).at(1).toString(), path);
    }
}

// A peer that holds connections until the instance has no descriptor left
// for the next: once they go, the channel answers again.
void ActivationTest::keepsListeningWhenDescriptorsRunOut()
{
    // Low enough to use up quickly. The test opens twice as many connections, 128, so the child
    // cannot accept them all and the rest wait in the socket's queue.
    constexpr int kDescriptorLimit = 64;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child between fork and exec, so the limit applies to the child and not to the
    // test, which needs more descriptors for its own ends of the connections.
    child.setChildProcessModifier([] {
        const rlimit limit{kDescriptorLimit, kDescriptorLimit};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    child.start(QStringLiteral(ORVANTHELIX_ACTIVATION_SERVER_CHILD), {m_dataDir});
    // The child prints its line after listen() has succeeded, so the connections below find the
    // channel open.
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readLine(), QByteArray("listening\n"));

    const QString socketPath = windows::activationSocketPath(m_dataDir);
    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int i = 0; i < 2 * kDescriptorLimit; ++i) {
        held.push_back(std::make_unique<QLocalSocket>());
        held.back()->connectToServer(socketPath);
        QVERIFY(held.back()->waitForConnected(1000));
    }
    // Every descriptor of the instance is taken, and more peers wait.
    QTest::qWait(200);
    QVERIFY(QFileInfo::exists(socketPath));
    held.clear();

    // Repeated until it succeeds, because the child first has to notice the closed connections and
    // free their descriptors.
    QTRY_VERIFY(m_desktop->sendCommand(m_dataDir, QStringLiteral("editor"), QString()).accepted());
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();
    child.waitForFinished(5000);
}

void ActivationTest::sender_data()
{
    QTest::addColumn<QByteArrayList>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("refusal");
    const int none = int(ActivationRefusal::None);
    const int unanswered = int(ActivationRefusal::Unanswered);
    QTest::newRow("OK") << QByteArrayList{"OK\n"} << true << none;
    QTest::newRow("OK, then the line feed") << QByteArrayList{"OK", "\n"} << true << none;
    // Without its line feed the reply is unfinished and counts as no answer, even though "OK" has
    // arrived.
    QTest::newRow("OK without line feed") << QByteArrayList{"OK"} << false << unanswered;
    QTest::newRow("NO from an instance that gives no reason")
        << QByteArrayList{"NO\n"} << false << int(ActivationRefusal::Unexplained);
    QTest::newRow("NO with its reason") << QByteArrayList{"NO\nmissing\n"} << false << int(ActivationRefusal::Missing);
    QTest::newRow("NO, the reason in pieces")
        << QByteArrayList{"NO\n", "link-", "loop\n"} << false << int(ActivationRefusal::LinkLoop);
    QTest::newRow("NO with a reason this program does not know")
        << QByteArrayList{"NO\nsomething-new\n"} << false << int(ActivationRefusal::Unexplained);
    // 100 bytes and no line feed: the sender must stop reading at some point. The refusal itself
    // stands, only its reason stays unknown.
    QTest::newRow("NO with an endless reason")
        << QByteArrayList{"NO\n" + QByteArray(100, 'x')} << false << int(ActivationRefusal::Unexplained);
    QTest::newRow("no reply") << QByteArrayList{} << false << unanswered;
}

void ActivationTest::sender()
{
    QFETCH(QByteArrayList, reply);
    QFETCH(bool, accepted);
    QFETCH(int, refusal);
    BareServer server(windows::activationSocketPath(m_dataDir), reply);
    QVERIFY(server.startListening());
    // The quotes and the space in the path show that the request is escaped as JSON. The server
    // compares the exact bytes below.
    const ActivationReply answer = m_desktop->sendCommand(m_dataDir, QStringLiteral("open"), QStringLiteral("/a \"b\".png"));
    QCOMPARE(answer.accepted(), accepted);
    QCOMPARE(int(answer.refusal), refusal);
    QCOMPARE(server.received(), QByteArray("{\"command\":\"open\",\"path\":\"/a \\\"b\\\".png\"}\n"));
}

void ActivationTest::panelRequestReachesALateListener()
{
    // The channel opens 100 ms after the thread starts, so the first attempts fail and the request
    // has to be tried again within its 2 seconds.
    ListenerThread listener(m_dataDir, 100);
    listener.start();
    const qint64 start = os::steadyClockMs();
    QVERIFY(m_desktop->sendPanelRequest(m_dataDir, 2000));
    QVERIFY(os::steadyClockMs() - start >= 100);
}

void ActivationTest::panelRequestGivesUpAtItsTimeout()
{
    const qint64 start = os::steadyClockMs();
    QVERIFY(!m_desktop->sendPanelRequest(m_dataDir, kShortLimitMs));
    const qint64 elapsed = os::steadyClockMs() - start;
    // With nobody listening, the whole 300 ms must be used for retries, but the call has to return
    // before 1,300 ms.
    QVERIFY2(elapsed >= kShortLimitMs && elapsed < kShortLimitMs + 1000, qPrintable(QString::number(elapsed)));
}

void ActivationTest::panelRequestStopsAtTheFirstRefusal()
{
    BareServer server(windows::activationSocketPath(m_dataDir),
        {kActivationRefused + activationRefusalLine(ActivationRefusal::Busy)});
    QVERIFY(server.startListening());
    const qint64 start = os::steadyClockMs();
    const ActivationReply answer = m_desktop->sendPanelRequest(m_dataDir, 3000);
    QCOMPARE(int(answer.refusal), int(ActivationRefusal::Busy));
    // A retry until the timeout would take 3 seconds. Staying under 2 shows that the refusal was
    // taken as final.
    QVERIFY(os::steadyClockMs() - start < 2000);
    QCOMPARE(server.received(), message(QStringLiteral("panel"), QString()));
}

void ActivationTest::listenSucceedsAfterAListenerWasKilled()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(ORVANTHELIX_ACTIVATION_LISTENER), {m_dataDir});
    QVERIFY(child.waitForReadyRead(10000));
    QCOMPARE(child.readLine(), QByteArray("listening\n"));
    QVERIFY(m_desktop->sendCommand(m_dataDir, QStringLiteral("editor"), QString()));

    child.kill(); // SIGKILL: the socket file stays behind
    QVERIFY(child.waitForFinished(5000));
    QVERIFY(QFileInfo::exists(windows::activationSocketPath(m_dataDir)));
    // The file alone does not make an instance: with no process behind it the connection fails.
    // The listen() that follows must replace this leftover.
    QVERIFY(!m_desktop->sendCommand(m_dataDir, QStringLiteral("editor"), QString()));

    QVERIFY(m_desktop->listen(m_dataDir));
    std::atomic<bool> accepted = false;
    // Sends from another thread, because m_desktop now listens on this one and needs its event
    // loop, which QTRY_VERIFY keeps running until the sender is done.
    const std::unique_ptr<QThread> sender(QThread::create([&] {
        accepted = windows::WindowsDesktop().sendCommand(m_dataDir, QStringLiteral("panel"), QString()).accepted();
    }));
    sender->start();
    QTRY_VERIFY(sender->isFinished());
    QVERIFY(accepted);
}

ORVANTHELIX_TEST_MAIN(ActivationTest)
#include "tst_activation.moc"
