// The accessibility client against stand-in workers (shell scripts): what it
// sends, which answers it keeps, its limits, and one worker at a time with
// only the newest request answered.

#include "support/TestMain.h"

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "platform/windows/ElementAccessibilityService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>

using namespace orvanthelix;
using windows::ElementAccessibilityService;

namespace {

// Drives ElementAccessibilityService with /bin/sh scripts in the worker's place and watches its
// resolved signal. standIn builds the client, the scripts print reply lines prepared by replyLine,
// and describe turns the snapshots in the signal's second argument into short strings to compare.
// Where a test must know what a worker did, the script leaves a trace in a temporary directory:
// the request it received, its process id or one line per run. The event loop has to turn for a
// worker to be answered, so those tests wait with QTRY macros.
const WindowIdentity kWindowA{0xa1, 4242, 7, 96, QRect(100, 100, 600, 400), QRect(101, 101, 598, 398)};
const WindowIdentity kWindowB{0xb2, 4243, 8, 144, QRect(2400, 300, 900, 600), QRect(2401, 340, 898, 559)};

// One region, inset by 10 on each side so that it lies inside the window: kWindowA's frame (100,
// 100, 600, 400) gives (110, 110, 580, 380). The last byte of the line is its newline, which some
// rows chop off to imitate output that was cut short.
QByteArray replyLine(const WindowIdentity& identity, const QString& regionId)
{
    AccessibleRegionSnapshot snapshot;
    snapshot.identity = identity;
    snapshot.regions = {{regionId, identity.frame.adjusted(10, 10, -10, -10), 0}};
    return accessibilityWorkerReplyLine(snapshot, false, false);
}

// Built during static initialisation from the windows above. Objects of one translation unit are
// initialised in the order of their definitions, so these two must stay below kWindowA and
// kWindowB.
const QByteArray kLineA = replyLine(kWindowA, QStringLiteral("r1"));
const QByteArray kLineB = replyLine(kWindowB, QStringLiteral("b1"));

// A worker that runs script with the arguments as "$1", "$2" ...
std::unique_ptr<ElementAccessibilityService> standIn(const QString& script, const QList<QByteArray>& arguments = {})
{
    // With sh -c the first word after the script becomes $0. The extra "sh" fills that place, so
    // that arguments.at(0) arrives as "$1".
    QStringList all{QStringLiteral("-c"), script, QStringLiteral("sh")};
    for (const QByteArray& argument : arguments)
        all.append(QString::fromUtf8(argument));
    return std::make_unique<ElementAccessibilityService>(QStringLiteral("/bin/sh"), all);
}

// "a1: r1" per snapshot.
QStringList describe(const QSignalSpy& resolved, qsizetype index = 0)
{
    QStringList described;
    // Argument 0 of the signal is the request id, argument 1 the snapshots. value() returns a
    // temporary list, which the range-for keeps alive for the whole loop.
    for (const AccessibleRegionSnapshot& snapshot : resolved.at(index).at(1).value<AccessibleRegionSnapshots>()) {
        QStringList ids;
        for (const AccessibleRegion& region : snapshot.regions)
            ids.append(region.id);
        described.append(windowIdText(snapshot.identity.handle) + ": " + ids.join(QLatin1Char(',')));
    }
    return described;
}

// Signal 0 delivers nothing and only asks whether the process can be signalled. A child that has
// ended but was not yet waited for still counts as present, so this turns true only after the
// client's side has reaped it.
bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0;
}

// A file that cannot be opened reads as empty, so a test may poll for it before the script has
// created it.
QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every test builds its own client and attaches the spy before the first call, because a request
// with nothing to ask is answered from inside resolve and a later spy would miss it.
class ElementAccessibilityServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersOfStandInWorkers_data();
    void answersOfStandInWorkers();
    void sendsTheFirst512ValidWindows();
    void nothingLeftToAskIsAnsweredAtOnce();
    void onlyTheNewestOfThreeRequestsIsAnswered();
    void cancelKillsTheWorkerAndAnswersNothing();
    void cancelWhileIdleEmitsNothing();
    void missingProgramAnswersEmpty();
};

// Each row is one way for a worker to end, with the snapshots that should survive it. Both windows
// are asked for in every row, so a reply for either handle is a wanted one.
void ElementAccessibilityServiceTest::answersOfStandInWorkers_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<int>("timeLimitMs");
    QTest::addColumn<QStringList>("expected");

    // The time limit is long wherever the worker should end by itself or be
    // stopped for anything but time.
    const int noLimit = 60000;
    const QStringList both{"a1: r1", "b2: b1"};
    // cat reads the request until the client closes standard input, so nothing is printed before
    // that. printf '%s%s' adds no newline of its own: the lines end only where the arguments do.
    const QString twoLines = QStringLiteral("cat >/dev/null; printf '%s%s' \"$1\" \"$2\"");
    QTest::newRow("exit 0") << twoLines << QList<QByteArray>{kLineA, kLineB} << noLimit << both;
    // chopped(1) takes the newline off the second line. Exit status 0 vouches that the worker had
    // finished writing, so the tail is parsed as a full line.
    QTest::newRow("exit 0, last line unterminated: kept")
        << twoLines << QList<QByteArray>{kLineA, kLineB.chopped(1)} << noLimit << both;
    // The same bytes as above with a failing status: the tail may be a torn line, so only what
    // ended in a newline is kept.
    QTest::newRow("exit 2, last line unterminated: dropped")
        << twoLines + "; exit 2" << QList<QByteArray>{kLineA, kLineB.chopped(1)} << noLimit
        << QStringList{"a1: r1"};
    // exec turns the shell itself into sleep, so killing the worker's process leaves no sleeping
    // child behind. The 300 ms limit ends it long before the 30 s are over.
    QTest::newRow("killed at the time limit: the complete lines stand")
        << twoLines + "; exec sleep 30" << QList<QByteArray>{kLineA, kLineB.chopped(1)} << 300
        << QStringList{"a1: r1"};
    // yes never stops writing and the time limit is a minute away, so an answer within the wait of
    // QTRY_COMPARE can only come from the size limit. The valid first line is lost with the rest.
    QTest::newRow("more than 524,288 bytes: killed, empty")
        << QStringLiteral("cat >/dev/null; printf '%s' \"$1\"; exec yes") << QList<QByteArray>{kLineA} << noLimit
        << QStringList();
    // The broken JSON comes after two good lines and the exit status is 0, yet the good lines are
    // given up too.
    QTest::newRow("one malformed line empties all")
        << twoLines + "; echo '{\"protocol\":1,'" << QList<QByteArray>{kLineA, kLineB} << noLimit << QStringList();
    // The r2 line repeats handle a1 and is dropped without spoiling the answer. b2 was asked for
    // but got no line, and is simply absent.
    QTest::newRow("two lines for one handle: the first counts")
        << twoLines << QList<QByteArray>{kLineA, replyLine(kWindowA, QStringLiteral("r2"))} << noLimit
        << QStringList{"a1: r1"};
    QTest::newRow("standard error is no answer")
        << QStringLiteral("cat >/dev/null; printf '%s' \"$1\" >&2") << QList<QByteArray>{kLineA} << noLimit
        << QStringList();
}

void ElementAccessibilityServiceTest::answersOfStandInWorkers()
{
    QFETCH(QString, script);
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(int, timeLimitMs);
    QFETCH(QStringList, expected);

    const auto client = standIn(script, arguments);
    client->setTimeLimit(timeLimitMs);
    QSignalSpy resolved(client.get(), &ElementAccessibilityService::resolved);
    client->resolve(QStringLiteral("request"), {kWindowA, kWindowB}, true, false, false);
    QCOMPARE(resolved.size(), 0); // never from inside the call when a worker runs
    // Turns the event loop until the answer comes, for five seconds by default, which leaves ample
    // room for the row with the 300 ms limit.
    QTRY_COMPARE(resolved.size(), 1);
    QCOMPARE(resolved.at(0).at(0).toString(), QStringLiteral("request"));
    QCOMPARE(describe(resolved), expected);
}

void ElementAccessibilityServiceTest::sendsTheFirst512ValidWindows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString requestFile = dir.filePath(QStringLiteral("request.json"));
    // The script copies its standard input into the file unchanged and prints nothing, so the test
    // can read exactly what the client sent.
    const auto client = standIn(QStringLiteral("cat > \"$1\""), {requestFile.toUtf8()});
    QSignalSpy resolved(client.get(), &ElementAccessibilityService::resolved);

    // 600 windows, every fifth of the first hundred not valid or this
    // program's own.
    QList<WindowIdentity> windows;
    QList<WindowIdentity> sent;
    // Of the first hundred, 20 are unusable: ten with dpi 0 (0, 10, ... 90) and ten with this
    // program's pid (5, 15, ... 95). The 512 to be sent are therefore 80 from the first hundred
    // and 432 after it, up to i = 531. Cutting the list to 512 before filtering would leave only
    // 492.
    for (int i = 0; i < 600; ++i) {
        WindowIdentity window = kWindowA;
        window.handle = quint64(0x1000 + i);
        if (i < 100 && i % 5 == 0) {
            if (i % 10 == 0)
                window.dpi = 0;
            else
                window.pid = quint32(QCoreApplication::applicationPid());
        } else if (sent.size() < 512) {
            sent.append(window);
        }
        windows.append(window);
    }
    client->resolve(QStringLiteral("request"), windows, false, true, true);
    QTRY_COMPARE(resolved.size(), 1);

    const QByteArray text = fileContents(requestFile);
    QVERIFY(!text.contains(' ') && !text.endsWith('\n'));
    AccessibilityWorkerRequest request;
    // The request is read back with the protocol's own reader, so the writing and the reading side
    // are checked against each other.
    QVERIFY(readAccessibilityWorkerRequest(text, &request));
    QCOMPARE(request.parentPid, QCoreApplication::applicationPid());
    QCOMPARE(request.windows.size(), 512);
    QCOMPARE(request.windows, sent);
    QVERIFY(!request.descendants);
    QVERIFY(request.website);
    QVERIFY(request.scroll);
    QCOMPARE(describe(resolved), QStringList()); // it wrote nothing
}

void ElementAccessibilityServiceTest::nothingLeftToAskIsAnsweredAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString runs = dir.filePath(QStringLiteral("runs"));
    const auto client = standIn(QStringLiteral("cat >/dev/null; echo run >> \"$1\""), {runs.toUtf8()});
    QSignalSpy resolved(client.get(), &ElementAccessibilityService::resolved);

    // A null frame makes the identity invalid; the other window is left out for its pid. Nothing
    // remains to ask, and the runs file later proves that no worker was started for it.
    WindowIdentity invalid = kWindowA;
    invalid.frame = QRect();
    WindowIdentity own = kWindowB;
    own.pid = quint32(QCoreApplication::applicationPid());
    client->resolve(QStringLiteral("nothing"), {invalid, own}, true, true, true);
    QCOMPARE(resolved.size(), 1); // from inside the call
    QCOMPARE(resolved.at(0).at(0).toString(), QStringLiteral("nothing"));
    QCOMPARE(describe(resolved), QStringList());
    client->resolve(QString(), {kWindowA}, true, true, true); // nor is a request without id run
    QCOMPARE(resolved.size(), 2);

    // While a worker runs, such a request waits for it like any other.
    client->resolve(QStringLiteral("running"), {kWindowA}, true, true, true);
    // This replaces "running" as the newest request. Nothing is left to ask here either, but the
    // answer is held back until the worker has ended, so the count stays at 2.
    client->resolve(QStringLiteral("nothing again"), {own}, true, true, true);
    QCOMPARE(resolved.size(), 2);
    QTRY_COMPARE(resolved.size(), 3);
    QCOMPARE(resolved.at(2).at(0).toString(), QStringLiteral("nothing again"));
    QCOMPARE(fileContents(runs), QByteArray("run\n")); // only the worker for "running"
}

void ElementAccessibilityServiceTest::onlyTheNewestOfThreeRequestsIsAnswered()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString runs = dir.filePath(QStringLiteral("runs"));
    // The run is recorded before the reply is printed, so every worker that answers has left its
    // line in the file.
    const auto client = standIn(QStringLiteral("cat >/dev/null; echo run >> \"$2\"; printf '%s' \"$1\""),
                                {kLineA, runs.toUtf8()});
    QSignalSpy resolved(client.get(), &ElementAccessibilityService::resolved);
    client->resolve(QStringLiteral("first"), {kWindowA}, true, false, false);
    // "first" already occupies the worker, so this one can only wait, and "third" takes its place
    // before the event loop turns.
    client->resolve(QStringLiteral("second"), {kWindowA}, true, false, false);
    client->resolve(QStringLiteral("third"), {kWindowA}, true, false, false);
    QTRY_COMPARE(resolved.size(), 1);
    QCOMPARE(resolved.at(0).at(0).toString(), QStringLiteral("third"));
    QCOMPARE(describe(resolved), QStringList{"a1: r1"});
    // Gives a late answer to "first" or "second" the chance to show up before the count is checked
    // again.
    QTest::qWait(50);
    QCOMPARE(resolved.size(), 1);
    QCOMPARE(fileContents(runs), QByteArray("run\nrun\n")); // the second never ran
}

void ElementAccessibilityServiceTest::cancelKillsTheWorkerAndAnswersNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    // $$ is the shell's process id, and exec keeps it for sleep, so the file names the very
    // process that cancel has to kill.
    const auto client = standIn(QStringLiteral("echo $$ > \"$1\"; exec sleep 30"), {pidFile.toUtf8()});
    QSignalSpy resolved(client.get(), &ElementAccessibilityService::resolved);
    client->resolve(QStringLiteral("cancelled"), {kWindowA}, true, false, false);
    // The closing newline shows that the whole number has been written; a file that merely exists
    // could still be empty.
    QTRY_VERIFY(fileContents(pidFile).endsWith('\n'));
    const qint64 pid = fileContents(pidFile).trimmed().toLongLong();
    QVERIFY(pid > 0);
    QVERIFY(!processGone(pid));

    client->cancel();
    // sleep would run for 30 s, far longer than this wait, so the process is gone because it was
    // killed.
    QTRY_VERIFY(processGone(pid));
    QCOMPARE(resolved.size(), 0);

    // The next request runs a worker of its own.
    client->resolve(QStringLiteral("next"), {kWindowA}, true, false, false);
    client->setTimeLimit(100);
    // This worker sleeps as well and prints nothing, yet its request is answered once the time
    // limit has stopped it, unlike the cancelled one.
    QTRY_COMPARE(resolved.size(), 1);
    QCOMPARE(resolved.at(0).at(0).toString(), QStringLiteral("next"));
}

void ElementAccessibilityServiceTest::cancelWhileIdleEmitsNothing()
{
    const auto client = standIn(QStringLiteral("cat >/dev/null"));
    QSignalSpy resolved(client.get(), &ElementAccessibilityService::resolved);
    client->cancel();
    // Lets queued signals be delivered, so that an answer posted for later would be seen as well.
    QTest::qWait(20);
    QCOMPARE(resolved.size(), 0);
}

void ElementAccessibilityServiceTest::missingProgramAnswersEmpty()
{
    // A program that cannot be started never reaches QProcess's finished signal, only its error
    // signal, so the client has to answer from there.
    ElementAccessibilityService client(QStringLiteral("/nonexistent/orvanthelix-uia-worker"), {});
    client.setTimeLimit(60000); // each failure answers, not the time limit
    QSignalSpy resolved(&client, &ElementAccessibilityService::resolved);
    // The first is overtaken while its start fails; the second, started
    // after that failure, fails as well.
    client.resolve(QStringLiteral("first"), {kWindowA}, true, true, true);
    client.resolve(QStringLiteral("second"), {kWindowB}, true, true, true);
    QTRY_COMPARE(resolved.size(), 1);
    QCOMPARE(resolved.at(0).at(0).toString(), QStringLiteral("second"));
    // The failure shows as an empty answer under the request's id, so the caller is not left
    // waiting.
    QCOMPARE(describe(resolved), QStringList());
    QTest::qWait(20);
    QCOMPARE(resolved.size(), 1);
}

ORVANTHELIX_TEST_MAIN(ElementAccessibilityServiceTest)
#include "tst_element_accessibility_service.moc"
