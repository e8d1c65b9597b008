// The worker program itself, on a scripted desktop it loads from a file:
// the requests it refuses, the limit it accepts, a reader that went away
// before its line, and the client on that desktop, whose worker reads the
// same desktop rather than the X display.

#include "support/TestMain.h"

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/ElementAccessibilityService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

using namespace orvanthelix;

namespace {

constexpr int kWaitMs = 30000;

// One window of another process with one button, as the scripted desktop's file has it.
constexpr char kDesktop[] = R"({"windows": [{"handle": "5c01", "pid": 4242, "tid": 7, "dpi": 96,
    "frame": [99, 76, 602, 425], "client": [100, 100, 600, 400], "executable": "/usr/bin/editor",
    "accessibility": {"role": "frame", "extents": [100, 100, 600, 400],
                      "children": [{"role": "push button", "extents": [120, 150, 100, 20]}]}}]})";

// The identity repeats the file above number for number, handle 0x5c01 being its "5c01": a window
// whose identity no longer matches the desktop gets no line.
const WindowIdentity kWindow{0x5c01, 4242, 7, 96, QRect(99, 76, 602, 425), QRect(100, 100, 600, 400)};

// Built by the client's own serializer, so a row that changes one key or the length is refused for
// that reason alone. The parent pid differs from the window's 4242, because the asking program's
// own windows get no line.
QJsonObject validRequest()
{
    AccessibilityWorkerRequest request;
    request.parentPid = 1000;
    request.windows = {kWindow};
    request.descendants = true;
    return QJsonDocument::fromJson(accessibilityWorkerRequestJson(request)).object();
}

QByteArray text(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Undefined takes the key out, which is how a row asks for a missing key; other values replace
// what the valid request has.
QByteArray withKey(const char* key, const QJsonValue& value)
{
    QJsonObject object = validRequest();
    if (value.isUndefined())
        object.remove(QLatin1String(key));
    else
        object.insert(QLatin1String(key), value);
    return text(object);
}

// Spaces after the closing brace are still valid JSON, so the padding changes the size and nothing
// else. The size has to be at least the unpadded length.
QByteArray paddedTo(qsizetype size)
{
    QByteArray padded = text(validRequest());
    padded.append(size - padded.size(), ' ');
    return padded;
}

} // namespace

class WorkerProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void requests_data();
    void requests();
    void aReaderGoneBeforeTheLineGivesExitCode2();
    void theClientsWorkerReadsTheClientsDesktop();

private:
    void prepare(QProcess& worker) const;

    QTemporaryDir m_folder;
    QString m_desktopFile;
};

void WorkerProgramTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_desktopFile = m_folder.filePath(QStringLiteral("desktop.json"));
    QFile file(m_desktopFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(kDesktop) > 0);
}

// Sends the worker to the scripted desktop through its environment, a copy of the test's own with
// two additions; the environment of the test's process stays unchanged.
void WorkerProgramTest::prepare(QProcess& worker) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANTHELIX_DESKTOP"), QStringLiteral("fake"));
    environment.insert(QStringLiteral("ORVANTHELIX_FAKE_DESKTOP"), m_desktopFile);
    worker.setProcessEnvironment(environment);
    worker.setProgram(QStringLiteral(ORVANTHELIX_WORKER));
}

void WorkerProgramTest::requests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("lines");

    QTest::newRow("valid") << text(validRequest()) << 0 << 1;
    QTest::newRow("padded to exactly 131,072 bytes") << paddedTo(kMaxWorkerRequestBytes) << 0 << 1;
    QTest::newRow("131,073 bytes") << paddedTo(kMaxWorkerRequestBytes + 1) << 2 << 0;
    QTest::newRow("empty") << QByteArray() << 2 << 0;
    QTest::newRow("malformed JSON") << text(validRequest()).chopped(1) << 2 << 0;
    QTest::newRow("not an object") << QByteArray("[1]") << 2 << 0;
    QTest::newRow("protocol 2") << withKey("protocol", 2) << 2 << 0;
    QTest::newRow("protocol missing") << withKey("protocol", QJsonValue::Undefined) << 2 << 0;
    QTest::newRow("parentPid 0") << withKey("parentPid", 0) << 2 << 0;
    // One past the largest 32-bit unsigned number; cut to 32 bits it would be 0. The shift is done
    // in 64 bits because the result does not fit an int.
    QTest::newRow("parentPid 4294967296") << withKey("parentPid", qint64(1) << 32) << 2 << 0;
    QTest::newRow("no windows") << withKey("windows", QJsonArray()) << 2 << 0;
    // One list serves both sides of the limit: 513 entries are refused as a whole, and without the
    // last one the remaining 512 get a line each, although they all name the same window.
    QJsonArray many;
    for (int i = 0; i < 513; ++i)
        many.append(windowIdentityToJson(kWindow));
    QTest::newRow("513 windows") << withKey("windows", many) << 2 << 0;
    many.removeLast();
    QTest::newRow("512 windows") << withKey("windows", many) << 0 << 512;
}

void WorkerProgramTest::requests()
{
    QFETCH(QByteArray, request);
    QFETCH(int, exitCode);
    QFETCH(int, lines);

    QProcess worker;
    prepare(worker);
    worker.start();
    QVERIFY(worker.waitForStarted(kWaitMs));
    QCOMPARE(worker.write(request), request.size());
    worker.closeWriteChannel();
    QVERIFY(worker.waitForFinished(kWaitMs));
    QCOMPARE(worker.exitStatus(), QProcess::NormalExit);
    QCOMPARE(worker.exitCode(), exitCode);
    const QByteArray output = worker.readAllStandardOutput();
    QCOMPARE(output.count('\n'), lines);
    // The reply is read against a request for one window, so the 512 lines of the largest row come
    // out as one snapshot and empty output as none.
    AccessibilityWorkerRequest asked;
    asked.windows = {kWindow};
    const AccessibleRegionSnapshots snapshots = readAccessibilityWorkerReply(output, true, asked);
    QCOMPARE(snapshots.size(), lines > 0 ? 1 : 0); // the client keeps one answer per window
    if (lines > 0)
        QCOMPARE(snapshots[0].regions.size(), 1);
}

// Its standard output is a pipe nobody reads any more: the write fails,
// and the worker says so by its exit code rather than dying of the signal.
void WorkerProgramTest::aReaderGoneBeforeTheLineGivesExitCode2()
{
    int ends[2];
    // The read end is closed before the worker starts, so its write finds no reader whatever the
    // timing.
    QCOMPARE(::pipe(ends), 0);
    ::close(ends[0]);
    const int writeEnd = ends[1];

    QProcess worker;
    prepare(worker);
    // Runs in the child after QProcess has set up its channels and before the program is loaded,
    // so the broken pipe replaces the standard output QProcess gave it.
    worker.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    worker.start();
    // The result is kept until the test's copy of the write end is closed, since a failing QVERIFY
    // returns at once and would leak it.
    const bool started = worker.waitForStarted(kWaitMs);
    ::close(writeEnd);
    QVERIFY(started);
    const QByteArray request = text(validRequest());
    QCOMPARE(worker.write(request), request.size());
    worker.closeWriteChannel();
    QVERIFY(worker.waitForFinished(kWaitMs));
    // A worker ended by SIGPIPE would count as a crash here, before its exit code is looked at.
    QCOMPARE(worker.exitStatus(), QProcess::NormalExit);
    QCOMPARE(worker.exitCode(), 2);
}

// The client runs on the scripted desktop with an X display named that
// does not exist: a worker that chose its desktop by the display would
// fail to start its Qt platform and answer nothing.
void WorkerProgramTest::theClientsWorkerReadsTheClientsDesktop()
{
    qputenv("ORVANTHELIX_FAKE_DESKTOP", m_desktopFile.toLocal8Bit());
    qputenv("DISPLAY", ":4093");
    std::unique_ptr<os::Backend> previous =
        os::replaceActiveBackend(os::createBackend(QStringLiteral("fake"), m_desktopFile));
    // The client lives in its own block so that it is gone before the previous backend is put
    // back. The answer is copied out and checked last, because a failing check returns at once and
    // would skip restoring the backend and the environment.
    AccessibleRegionSnapshots snapshots;
    {
        windows::ElementAccessibilityService client(QStringLiteral(ORVANTHELIX_WORKER), {});
        client.setTimeLimit(kWaitMs);
        QSignalSpy resolved(&client, &windows::ElementAccessibilityService::resolved);
        client.resolve(QStringLiteral("scripted"), {kWindow}, true, false, false);
        if (resolved.wait(kWaitMs))
            snapshots = resolved.at(0).at(1).value<AccessibleRegionSnapshots>();
    }
    os::replaceActiveBackend(std::move(previous));
    qunsetenv("DISPLAY");
    qunsetenv("ORVANTHELIX_FAKE_DESKTOP");

    QCOMPARE(snapshots.size(), 1);
    QCOMPARE(snapshots[0].identity, kWindow);
    QCOMPARE(snapshots[0].regions.size(), 1);
    QCOMPARE(snapshots[0].regions[0].bounds, QRect(120, 150, 100, 20));
}

ORVANTHELIX_TEST_MAIN(WorkerProgramTest)
#include "tst_worker_program.moc"
