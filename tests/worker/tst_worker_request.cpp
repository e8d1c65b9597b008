// The worker's request processing in-process on the scripted desktop: which
// windows get a line, the loading browser's second looks, what the flags
// ask for, the time budget and the output limit.

#include "support/TestMain.h"

#include "WorkerFixture.h"

#include "worker/WorkerContext.h"

#include <QCoreApplication>

using namespace orvanthelix;
using os::AccessibleRole;
using os::FakeAccessibleNode;
using os::FakeCall;
using test::accessibleNode;
using test::kScrollWindow;
using test::runWorker;
using test::scrollWindow;
using test::workerRequest;

Q_DECLARE_METATYPE(orvanthelix::os::FakeWindow)
Q_DECLARE_METATYPE(orvanthelix::WindowIdentity)

namespace {

const QRect kPane(100, 140, 600, 360);
const QRect kPaneViewport(100, 140, 584, 360); // without its bar

FakeAccessibleNode button(const QRect& extents)
{
    return accessibleNode(AccessibleRole::PushButton, extents);
}

// Another window of its own process, placed where the first is.
os::FakeWindow windowOfProcess(quint64 handle, quint32 pid, std::vector<FakeAccessibleNode> children)
{
    os::FakeWindow window = scrollWindow(std::move(children));
    window.attributes.handle = handle;
    window.attributes.pid = pid;
    return window;
}

// The calls slowDesktops() makes slow. Reading a window's attributes is not among them, so the
// identity checks around a walk are given no cost there.
const FakeCall kAccessibilityCalls[] = {
    FakeCall::OpenAccessibilitySession, FakeCall::FindAccessibleWindow,     FakeCall::ReadAccessibleProcessId,
    FakeCall::ReadAccessibleRole,       FakeCall::ReadAccessibleStates,     FakeCall::ReadAccessibleInterfaces,
    FakeCall::ReadAccessibleExtents,    FakeCall::ReadAccessibleChildren,   FakeCall::ReadAccessibleAttribute,
    FakeCall::ReadAccessibleText,       FakeCall::ReadScrollValue,
};

} // namespace

class WorkerRequestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row, so hooks, costs, call counts and the scripted clock of one row do
    // not carry over; the times expected below count from 0.
    void init();

    void windowsWithoutLine_data();
    void windowsWithoutLine();
    void withoutAccessibilityBusNothingIsAnswered();
    void aWindowGoneBeforeItsLineIsSkipped();
    void loadingBrowsersAreWalkedAgain_data();
    void loadingBrowsersAreWalkedAgain();
    void flagsDecideTheProbeAndTheKeys_data();
    void flagsDecideTheProbeAndTheKeys();
    void onlyAViewportInsideTheFrameIsWritten_data();
    void onlyAViewportInsideTheFrameIsWritten();
    void slowDesktops_data();
    void slowDesktops();
    void theLinePastTheOutputLimitEndsTheRun();

private:
    WindowIdentity install(const QList<os::FakeWindow>& windows);

    std::shared_ptr<os::FakeDesktop> m_desktop;
};

void WorkerRequestTest::init()
{
    m_desktop = test::installFakeDesktop();
}

// The identity of the first window.
WindowIdentity WorkerRequestTest::install(const QList<os::FakeWindow>& windows)
{
    m_desktop->setWindows(windows);
    const WindowIdentity identity = windows::windowIdentity(windows.first().attributes.handle);
    // This is qFatal rather than QVERIFY, which returns without a value and so cannot stand in a
    // function that returns one.
    if (!isValidWindowIdentity(identity))
        qFatal("the scripted window has no identity");
    return identity;
}

void WorkerRequestTest::windowsWithoutLine_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<bool>("moveFirst"); // the window moves after it was identified

    // The rows share one window with one button, which would otherwise get a line; a single
    // property differs in each.
    const os::FakeWindow window = scrollWindow({button(QRect(120, 150, 100, 20))});
    os::FakeWindow asking = window;
    asking.attributes.pid = quint32(test::kAskingPid);
    QTest::newRow("the asking program's window") << asking << false;
    os::FakeWindow own = window;
    own.attributes.pid = quint32(QCoreApplication::applicationPid());
    QTest::newRow("the worker's own window") << own << false;
    QTest::newRow("a window that moved since") << window << true;
}

void WorkerRequestTest::windowsWithoutLine()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(bool, moveFirst);

    const WindowIdentity identity = install({window});
    // The identity in the request was taken before the move, so a shift of the client area by one
    // pixel is enough to make it stale.
    if (moveFirst)
        m_desktop->updateWindow(kScrollWindow, [](os::FakeWindow& moved) { moved.attributes.client->translate(0, 1); });
    const test::WorkerReply reply = runWorker(workerRequest({identity}, true, true, true));
    QCOMPARE(reply.exitCode, 0);
    QCOMPARE(reply.output, QByteArray());
}

void WorkerRequestTest::withoutAccessibilityBusNothingIsAnswered()
{
    const WindowIdentity identity = install({scrollWindow({button(QRect(120, 150, 100, 20))})});
    m_desktop->setFailing(FakeCall::OpenAccessibilitySession, true);
    const test::WorkerReply reply = runWorker(workerRequest({identity}));
    QCOMPARE(reply.exitCode, 0);
    QCOMPARE(reply.output, QByteArray());
}

void WorkerRequestTest::aWindowGoneBeforeItsLineIsSkipped()
{
    const os::FakeWindow first = scrollWindow({button(QRect(120, 150, 100, 20))});
    const WindowIdentity firstIdentity = install({first, windowOfProcess(0x5c02, 4243, {})});
    const WindowIdentity secondIdentity = windows::windowIdentity(0x5c02);
    // The first window's identity is read as its walk starts and ends, and
    // once more before its line: it closes just then.
    m_desktop->setCallHook(FakeCall::WindowAttributes, [&](int number) {
        // The hook is set after both identities were read, so the number counts the run's reads
        // alone: 1 and 2 belong to the first window's walk, and 3 comes before its line.
        if (number == 3)
            m_desktop->update([](os::FakeDesktopState& state) { state.windows.removeFirst(); });
    });
    const test::WorkerReply reply = runWorker(workerRequest({firstIdentity, secondIdentity}));
    QCOMPARE(reply.exitCode, 0);
    // The second window has no children and still gets its line: a window skipped this late does
    // not end the run.
    QCOMPARE(test::answeredHandles(reply), QStringList{"5c02"});
}

void WorkerRequestTest::loadingBrowsersAreWalkedAgain_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<QList<qint64>>("walksAtMs");

    // Three walks 75 ms apart, then the browser is answered with what it shows, although no page
    // has come: the test expects one line in each row.
    QTest::newRow("browser showing only its address bar")
        << test::browserWindow(QStringLiteral("example.org"), true) << QList<qint64>{0, 75, 150};
    QTest::newRow("browser showing its page") << test::browserWindow() << QList<qint64>{0};
    // The same tree under another executable, so the row shows that the program decides about
    // further walks, not the address field alone.
    os::FakeWindow editor = test::browserWindow(QStringLiteral("example.org"), true);
    editor.executable = QStringLiteral("/usr/bin/editor");
    QTest::newRow("another program with a field in a tool bar") << editor << QList<qint64>{0};
}

void WorkerRequestTest::loadingBrowsersAreWalkedAgain()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(QList<qint64>, walksAtMs);

    const WindowIdentity identity = install({window});
    QList<qint64> walks;
    // A walk finds the window in the accessibility tree first, so the times of this call are the
    // times of the walks. The clock is the scripted desktop's, which lets the rows compare exact
    // milliseconds. The probe for website and viewport finds the window too and would add entries,
    // so the request leaves both out.
    m_desktop->setCallHook(FakeCall::FindAccessibleWindow,
                           [&](int) { walks.append(m_desktop->monotonicNs() / 1'000'000); });
    const test::WorkerReply reply = runWorker(workerRequest({identity}, false));
    QCOMPARE(reply.exitCode, 0);
    QCOMPARE(reply.windows.size(), 1);
    QCOMPARE(walks, walksAtMs);
}

// An empty website and a missing key mean different things: asked for but without a host gives an
// empty string, not asked for gives no key. The viewport has no such empty form, so its key is
// also missing when nothing scrolls.
void WorkerRequestTest::flagsDecideTheProbeAndTheKeys_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<bool>("website");
    QTest::addColumn<bool>("scroll");
    QTest::addColumn<QJsonValue>("websiteValue"); // undefined: no key
    QTest::addColumn<QJsonValue>("viewportValue");
    QTest::addColumn<int>("sessions"); // the walk's, and the probe's when it runs

    const os::FakeWindow pane = scrollWindow({test::qtPane(kPane)});
    const QJsonValue none(QJsonValue::Undefined);
    const QJsonValue viewport = rectToJsonArray(kPaneViewport);
    QTest::newRow("neither") << pane << false << false << none << none << 1;
    QTest::newRow("website without a host") << pane << true << false << QJsonValue(QString()) << none << 2;
    QTest::newRow("scroll") << pane << false << true << none << viewport << 2;
    QTest::newRow("both") << pane << true << true << QJsonValue(QString()) << viewport << 2;
    QTest::newRow("website of a browser") << test::browserWindow() << true << false
                                          << QJsonValue(QStringLiteral("example.org")) << none << 2;
    QTest::newRow("scroll without a scrolling area") << test::browserWindow() << false << true << none << none << 2;
}

void WorkerRequestTest::flagsDecideTheProbeAndTheKeys()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(bool, website);
    QFETCH(bool, scroll);
    QFETCH(QJsonValue, websiteValue);
    QFETCH(QJsonValue, viewportValue);
    QFETCH(int, sessions);

    const WindowIdentity identity = install({window});
    const test::WorkerReply reply = runWorker(workerRequest({identity}, false, website, scroll));
    QCOMPARE(reply.exitCode, 0);
    QCOMPARE(reply.windows.size(), 1);
    // value() gives Undefined for a missing key, which differs from an empty string, so the
    // comparison also checks that a key is absent.
    QCOMPARE(reply.windows[0].value(QStringLiteral("website")), websiteValue);
    QCOMPARE(reply.windows[0].value(QStringLiteral("viewport")), viewportValue);
    QCOMPARE(m_desktop->callCount(FakeCall::OpenAccessibilitySession), sessions);
}

void WorkerRequestTest::onlyAViewportInsideTheFrameIsWritten_data()
{
    QTest::addColumn<QRect>("document");
    QTest::addColumn<bool>("written");

    // The frame is (99, 76, 602, 425): its bottom row is 500.
    QTest::newRow("inside") << QRect(100, 100, 584, 401) << true;
    // Rows 100 to 501, one past the frame's last. The 401 rows of the case above end at 100 + 401
    // - 1 = 500, on the frame's last row, and still count as inside.
    QTest::newRow("reaching below the frame") << QRect(100, 100, 584, 402) << false;
}

// The Firefox source's viewport is its page document, not clipped.
void WorkerRequestTest::onlyAViewportInsideTheFrameIsWritten()
{
    QFETCH(QRect, document);
    QFETCH(bool, written);

    // The content is 3000 px tall and starts at the document's corner, so it runs past the
    // document's bottom and gives the source something that scrolls.
    const FakeAccessibleNode content = accessibleNode(AccessibleRole::Section, QRect(document.topLeft(), QSize(584, 3000)));
    const WindowIdentity identity = install({test::geckoWindow(test::geckoDocument({content}, document))});
    const test::WorkerReply reply = runWorker(workerRequest({identity}, false, false, true));
    QCOMPARE(reply.exitCode, 0);
    QCOMPARE(reply.windows.size(), 1);
    QCOMPARE(reply.windows[0].contains(QStringLiteral("viewport")), written);
    if (written)
        QCOMPARE(rectFromJsonArray(reply.windows[0].value(QStringLiteral("viewport"))), document);
}

// A hanging call is given up at 100 ms, which makes the two rows end differently. At 100 ms per
// call the session and the first window's 18 calls take 100 + 1800 = 1900 ms, and the second walk
// runs into the budget. When calls hang, the three windows lose one call each, 3 * 100 = 300 ms,
// and still get their lines.
void WorkerRequestTest::slowDesktops_data()
{
    QTest::addColumn<int>("costMs"); // of every accessibility call
    QTest::addColumn<int>("lines");
    QTest::addColumn<qint64>("endMs");

    // 100 ms each: the session, then 18 calls for the first window, and the
    // budget runs out in the second's walk.
    QTest::newRow("every call takes 100 ms") << 100 << 1 << qint64(windows::WorkerContext::kBudgetMs);
    // Each window's first call gives up after 100 ms; its line has no regions.
    QTest::newRow("every call hangs") << 100000 << 3 << qint64(300);
}

void WorkerRequestTest::slowDesktops()
{
    QFETCH(int, costMs);
    QFETCH(int, lines);
    QFETCH(qint64, endMs);

    const std::vector<FakeAccessibleNode> labels{accessibleNode(AccessibleRole::Label, QRect(120, 150, 100, 20)),
                                                 accessibleNode(AccessibleRole::Label, QRect(120, 180, 100, 20))};
    const WindowIdentity first = install({windowOfProcess(0x5c01, 4242, labels), windowOfProcess(0x5c02, 4243, labels),
                                          windowOfProcess(0x5c03, 4244, labels)});
    const QList<WindowIdentity> identities{first, windows::windowIdentity(0x5c02), windows::windowIdentity(0x5c03)};
    for (const FakeCall call : kAccessibilityCalls) {
        // Opening the session may take the budget's time; only calls are held to 100 ms.
        if (call != FakeCall::OpenAccessibilitySession || costMs <= 100)
            m_desktop->setCallCost(call, costMs);
    }
    const test::WorkerReply reply = runWorker(workerRequest(identities, true));
    // Running out of time still exits with 0, unlike passing the output limit in the test below.
    QCOMPARE(reply.exitCode, 0);
    QCOMPARE(reply.windows.size(), lines);
    // Lines come in the order of the request, so an early end leaves a prefix of the handles. The
    // outer parentheses keep the list's commas from splitting the macro's arguments.
    QCOMPARE(test::answeredHandles(reply), (QStringList{"5c01", "5c02", "5c03"}.mid(0, lines)));
    QCOMPARE(m_desktop->monotonicNs() / 1'000'000, endMs);
}

void WorkerRequestTest::theLinePastTheOutputLimitEndsTheRun()
{
    std::vector<FakeAccessibleNode> buttons;
    // Eight rows of 32 buttons, 16 px wide and high, at steps of 18 px: the last, i = 255, is at x
    // = 100 + 31 * 18 = 658 and y = 140 + 7 * 18 = 266. No two share a place, which matters
    // because equal bounds give one region.
    for (int i = 0; i < 256; ++i)
        buttons.push_back(button(QRect(100 + i % 32 * 18, 140 + i / 32 * 18, 16, 16)));
    const WindowIdentity identity = install({scrollWindow(std::move(buttons))});
    // The same window asked for again and again: each time it gets a line.
    const test::WorkerReply reply = runWorker(workerRequest(QList<WindowIdentity>(40, identity)));
    // Passing the limit fails the run as a whole, yet the lines written before it are complete and
    // can be read.
    QCOMPARE(reply.exitCode, 2);
    QVERIFY(!reply.windows.isEmpty());
    const qsizetype lineSize = reply.output.indexOf('\n') + 1;
    QCOMPARE(reply.windows[0].value(QStringLiteral("regions")).toArray().size(), 256);
    // As many lines as fit whole; the division rounds down, and a line ending exactly at the limit
    // would still fit.
    QCOMPARE(reply.windows.size(), int(kMaxWorkerReplyBytes / lineSize));
    QCOMPARE(reply.output.size(), reply.windows.size() * lineSize); // whole lines only
    QVERIFY(reply.output.size() + lineSize > kMaxWorkerReplyBytes);
}

ORVANTHELIX_TEST_MAIN(WorkerRequestTest)
#include "tst_worker_request.moc"
