// The desktop integration's own operations on the scripted desktop: panel
// placement, files offered to other programs, decoration, activation and
// the clipboard.

#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/os/UnavailableBackend.h"
#include "platform/windows/CaptureSurface.h"
#include "platform/windows/WindowsDesktop.h"

#include <QClipboard>
#include <QFile>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <QWindow>

using namespace orvanthelix;
using os::FakeCall;

// Lets the edge column of placesThePanelAtItsEdge_data() travel in a QVariant, which QFETCH reads
// back. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(orvanthelix::PanelEdge)

namespace {

// Two screens side by side, the second at x 1920, both 1920 wide.
constexpr char kScreens[] =
    R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":1},)"
    R"({"name":"B","x":1920,"y":0,"width":1920,"height":1080,"dpr":1}]})";

// These texts are compared word for word with what the integration returns or signals, so new
// wording there needs the same change here. They hold umlauts in UTF-8 and therefore go through
// QString::fromUtf8 at each use.
const char kNoScreen[] = "Der Monitor für das Aufnahmepanel ist nicht verfügbar.";
const char kOfferFailed[] = "Die Anwendungsauswahl wurde abgebrochen oder konnte nicht geöffnet werden.";
const char kOriginStatus[] =
    "Die zugeordnete Anwendung wird erkannt. Website-Erkennung ist noch nicht verfügbar; Website-Angaben bleiben leer.";

// One call of the stand-in opener: its arguments.
QList<QStringList> openerCalls(const QString& log)
{
    // init() deletes the log before every test, so a log that cannot be opened is read as no
    // opener having run.
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Without this the empty string behind the last line feed would be read as one more call with
    // no arguments.
    lines.removeLast(); // after the final line feed
    QList<QStringList> calls;
    // Each record is a count line followed by that many argument lines. For "1, /a.png, 1, /b.png"
    // the first pass reads count 1 at index 0, takes index 1 and moves on to 2; the second takes
    // index 3 and ends at 4. A count of 0 still advances by one line.
    for (qsizetype i = 0; i < lines.size();) {
        const int count = lines.at(i).toInt();
        calls.append(lines.mid(i + 1, count));
        i += 1 + count;
    }
    return calls;
}

} // namespace

// One integration object serves the whole run while init() puts a fresh scripted desktop beneath
// it before every test and data row. Tests therefore create their own signal spies and read
// results from m_desktop, not from anything the integration kept from an earlier test.
class WindowsDesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void placesThePanelAtItsEdge_data();
    void placesThePanelAtItsEdge();
    void leavesThePanelAloneWithoutAScreen();
    void panelSupportFollowsTheDesktopBackend();

    void openWithRefusesInvalidLists_data();
    void openWithRefusesInvalidLists();
    void openWithOffersEachFileInOrder();
    void openWithReportsAFailedOffer();
    void openWithLeavesTheEventLoopRunning();
    void compositingIsFollowed();

    void originStatusComesOnceFromTheEventLoop();
    void darkTitleBarsMarkOnlyCreatedWindows();
    void activatingAMinimisedWindowRestoresIt();
    void clipboardIsWatchedUntilItsContextGoes();

private:
    QString m_log;
    std::shared_ptr<os::FakeDesktop> m_desktop;
    // Built together with the test object, before init() has installed the first desktop. The
    // tests rely on it asking for the active backend at the time of each call.
    windows::WindowsDesktop m_integration;
};

void WindowsDesktopTest::initTestCase()
{
    // No session bus: files go to the stand-in xdg-open found first on the path.
    const QString bin = test::installStandInProgram(QStringLiteral("xdg-open"),
                                                    QStringLiteral("tests/platform/windows/fake-xdg-open.sh"));
    QVERIFY(!bin.isEmpty());
    // The variable is set to a path without a bus instead of being removed, because without it the
    // D-Bus library may look for a session bus by itself.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(bin) + "/no-bus");
    m_log = bin + QStringLiteral("/opener.log");
    qputenv("ORVANTHELIX_FAKE_OPENER_LOG", QFile::encodeName(m_log));
}

void WindowsDesktopTest::init()
{
    m_desktop = test::installFakeDesktop();
    QFile::remove(m_log);
    // The environment belongs to the process and outlives a test, so the failure set by
    // openWithReportsAFailedOffer() has to be taken back before the next one.
    qunsetenv("ORVANTHELIX_FAKE_OPENER_FAILS");
}

void WindowsDesktopTest::placesThePanelAtItsEdge_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<PanelEdge>("edge");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QRect>("expected");
    // Flush with the right edge: x = 1920 + 1920 - 64 = 3776. Half of the free height: y = (1080 -
    // 200) * 0.5 = 440.
    QTest::newRow("right edge of the second screen")
        << 1 << QSize(64, 200) << PanelEdge::Right << 0.5 << QRect(3776, 440, 64, 200);
    // Offsets are held within 0 to 1, so -0.3 acts as 0 and gives x = 0. The bottom edge gives y =
    // 1080 - 10 = 1070.
    QTest::newRow("offset -0.3: start of the edge")
        << 0 << QSize(80, 10) << PanelEdge::Bottom << -0.3 << QRect(0, 1070, 80, 10);
    // 1.7 acts as 1, which uses all the free width: x = 1920 - 80 = 1840.
    QTest::newRow("offset 1.7: end of the edge")
        << 0 << QSize(80, 10) << PanelEdge::Bottom << 1.7 << QRect(1840, 1070, 80, 10);
    // The free width is 1920 - 2000 = -80, and half of it would put the panel at 1880, on the
    // first screen. It has to start at 1920 and keep its full width instead.
    QTest::newRow("wider than the screen: at its left")
        << 1 << QSize(2000, 10) << PanelEdge::Top << 0.5 << QRect(1920, 0, 2000, 10);
}

void WindowsDesktopTest::placesThePanelAtItsEdge()
{
    QFETCH(int, screen);
    QFETCH(QSize, size);
    QFETCH(PanelEdge, edge);
    QFETCH(double, offset);
    QFETCH(QRect, expected);
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.resize(size);
    QScreen* target = QGuiApplication::screens().at(screen);
    // placePanel() answers with an empty string on success and with the message for the user
    // otherwise.
    QCOMPARE(m_integration.placePanel(&panel, target, edge, offset), QString());
    QCOMPARE(panel.geometry(), expected);
    QVERIFY(panel.isVisible());
    QCOMPARE(panel.windowHandle()->screen(), target);
    // The scripted desktop keeps its surfaces by native handle, so this shows that the request to
    // stay on top arrived for this very window.
    QVERIFY(m_desktop->state().surfaces.value(windows::surfaceHandle(&panel)).above);
    QCOMPARE(m_desktop->state().foreground, 0u); // shown without taking the focus
}

void WindowsDesktopTest::leavesThePanelAloneWithoutAScreen()
{
    // A widget that was never shown has no native window yet. That makes WA_WState_Created below a
    // sign of whether the refused calls touched it.
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel.setGeometry(10, 20, 80, 10);
    QCOMPARE(m_integration.placePanel(&panel, nullptr, PanelEdge::Top, 0.5), QString::fromUtf8(kNoScreen));
    QCOMPARE(m_integration.placePanel(nullptr, QGuiApplication::primaryScreen(), PanelEdge::Top, 0.5),
             QString::fromUtf8(kNoScreen));
    QVERIFY(!panel.isVisible());
    QVERIFY(!panel.testAttribute(Qt::WA_WState_Created));
    QCOMPARE(panel.geometry(), QRect(10, 20, 80, 10));
    // Counts the calls of both attempts, the one without a screen and the one without a panel.
    QCOMPARE(m_desktop->callCount(FakeCall::KeepAbove), 0);
}

void WindowsDesktopTest::panelSupportFollowsTheDesktopBackend()
{
    QVERIFY(m_integration.panelSupported());
    // The unavailable backend stays active after this test; init() installs a new scripted desktop
    // before the next one. The answer must change on the same integration object, so it may not be
    // remembered from the first call.
    os::replaceActiveBackend(std::make_unique<os::UnavailableBackend>(QStringLiteral("x11"), QStringLiteral("no X")));
    QVERIFY(!m_integration.panelSupported());
}

void WindowsDesktopTest::openWithRefusesInvalidLists_data()
{
    QTest::addColumn<QStringList>("files");
    const QString file = test::writeTemporaryFile(QStringLiteral("files/one.png"), "png");
    QTest::newRow("none") << QStringList();
    // One more than kOpenWithLimit allows. The file itself exists and has an absolute path, so the
    // number alone is the reason for the refusal.
    QTest::newRow("33 files") << QStringList(33, file);
    QTest::newRow("relative path") << QStringList{QStringLiteral("one.png")};
    // The path is absolute and exists, which leaves its being a directory as the reason.
    QTest::newRow("directory") << QStringList{QFileInfo(file).absolutePath()};
    QTest::newRow("missing file") << QStringList{file + QStringLiteral(".gone")};
}

void WindowsDesktopTest::openWithRefusesInvalidLists()
{
    QFETCH(QStringList, files);
    // A marker that shows a refused list leaves the caller's error text as it was; the false
    // result is the whole answer.
    QString error = QStringLiteral("unchanged");
    QVERIFY(!m_integration.openWith(files, nullptr, &error));
    QCOMPARE(error, QStringLiteral("unchanged"));
    QVERIFY(openerCalls(m_log).isEmpty());
}

void WindowsDesktopTest::openWithOffersEachFileInOrder()
{
    QStringList files;
    // One below the limit, so that the file inserted next fills the list to exactly the largest
    // size accepted.
    for (int i = 0; i < windows::WindowsDesktop::kOpenWithLimit - 1; ++i)
        files.append(test::writeTemporaryFile(QStringLiteral("files/shot-%1.png").arg(i, 2, 10, QLatin1Char('0')), "png"));
    // A space and a dollar sign would be split or expanded if the path went through a shell. Its
    // place in the middle also shows that the order is the caller's and not an alphabetical one.
    files.insert(7, test::writeTemporaryFile(QStringLiteral("files/a b$c.png"), "png"));

    QWidget parent;
    QSignalSpy finished(&m_integration, &DesktopIntegration::openWithFinished);
    QVERIFY(m_integration.openWith(files, &parent, nullptr));
    // wait() counts only signals that arrive while it runs, so this also requires that openWith()
    // does not report before it returns.
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0), (QVariantList{true, QString()}));
    // One opener call per file, each with the path as its single argument.
    QList<QStringList> expected;
    for (const QString& file : files)
        expected.append({file});
    QCOMPARE(openerCalls(m_log), expected);
}

void WindowsDesktopTest::openWithReportsAFailedOffer()
{
    const QStringList files{test::writeTemporaryFile(QStringLiteral("files/first.png"), "png"),
                            test::writeTemporaryFile(QStringLiteral("files/second.png"), "png"),
                            test::writeTemporaryFile(QStringLiteral("files/third.png"), "png")};
    qputenv("ORVANTHELIX_FAKE_OPENER_FAILS", QFile::encodeName(files.at(1)));
    QSignalSpy finished(&m_integration, &DesktopIntegration::openWithFinished);
    QVERIFY(m_integration.openWith(files, nullptr, nullptr));
    QVERIFY(finished.wait());
    QCOMPARE(finished.at(0), (QVariantList{false, QString::fromUtf8(kOfferFailed)}));
    // The call that fails is logged too, but the third file is no longer offered: the first
    // failure ends the whole list.
    QCOMPARE(openerCalls(m_log), (QList<QStringList>{{files.at(0)}, {files.at(1)}}));
}

void WindowsDesktopTest::openWithLeavesTheEventLoopRunning()
{
    QStringList files;
    for (int i = 0; i < windows::WindowsDesktop::kOpenWithLimit; ++i)
        files.append(test::writeTemporaryFile(QStringLiteral("files/slow-%1.png").arg(i), "png"));
    // init() does not clear this variable, so the test removes it itself as soon as the openers
    // are done.
    qputenv("ORVANTHELIX_FAKE_OPENER_DELAY", "0.02");
    // Ticks of a timer count the turns of the event loop while the openers run.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start();
    QSignalSpy finished(&m_integration, &DesktopIntegration::openWithFinished);

    QVERIFY(m_integration.openWith(files, nullptr, nullptr));
    // Back at once: not one opener has reported yet.
    QCOMPARE(openerCalls(m_log).size(), 0);
    // Longer than the default of five seconds, as 32 processes have to start besides their delays
    // of 0.64 s in total.
    QVERIFY(finished.wait(20000));
    qunsetenv("ORVANTHELIX_FAKE_OPENER_DELAY");
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(openerCalls(m_log).size(), windows::WindowsDesktop::kOpenWithLimit);
    // 32 openers of 20 ms each: the loop turned all the while.
    QVERIFY2(ticks >= 32, qPrintable(QString::number(ticks)));
}

void WindowsDesktopTest::compositingIsFollowed()
{
    // Set before watchCompositing(), whose result is the state at the start and the one later
    // looks are compared with.
    m_desktop->update([](os::FakeDesktopState& state) { state.compositing = false; });
    QSignalSpy changed(&m_integration, &DesktopIntegration::compositingChanged);
    QVERIFY(!m_integration.watchCompositing());
    auto* watch = m_integration.findChild<QTimer*>(QStringLiteral("compositingWatch"));
    QVERIFY(watch && watch->isActive());
    QCOMPARE(watch->interval(), windows::WindowsDesktop::kCompositingPollMs);

    // Lets the watch look now, as if its interval had passed.
    const auto look = [watch] {
        // Slots run in the order they were connected. The watch's own handler was there before
        // this spy, so it has already looked when the spy sees the timeout.
        QSignalSpy fired(watch, &QTimer::timeout);
        watch->start(0);
        const bool ok = fired.wait(5000);
        // Back to the usual interval, since a repeating timer at 0 would fire on every turn of the
        // event loop.
        watch->start(windows::WindowsDesktop::kCompositingPollMs);
        return ok;
    };
    // A manager starts, and ends again; a look without a change says nothing.
    m_desktop->update([](os::FakeDesktopState& state) { state.compositing = true; });
    QVERIFY(look());
    QVERIFY(look());
    m_desktop->update([](os::FakeDesktopState& state) { state.compositing = false; });
    QVERIFY(look());
    // Three looks, two changes: off to on, on to on, on to off.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
}

void WindowsDesktopTest::originStatusComesOnceFromTheEventLoop()
{
    QSignalSpy status(&m_integration, &DesktopIntegration::originStatusChanged);
    m_integration.refreshOriginStatus();
    // Nothing may arrive during the call itself, so a caller can still connect or finish its own
    // work first.
    QCOMPARE(status.size(), 0);
    QTRY_COMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QString::fromUtf8(kOriginStatus));
    // Gives a second, unwanted signal time to arrive before the count is checked again.
    QTest::qWait(20);
    QCOMPARE(status.size(), 1);
}

void WindowsDesktopTest::darkTitleBarsMarkOnlyCreatedWindows()
{
    QWidget created;
    // Taking the handle gives this widget its native window without showing it.
    const quint64 handle = windows::surfaceHandle(&created);
    QWidget notCreated;

    m_integration.setDarkTitleBars(true);
    QCOMPARE(m_desktop->state().surfaces.value(handle).darkDecoration, std::optional<bool>(true));
    QCOMPARE(m_desktop->callCount(FakeCall::SetDarkDecoration), 1);
    // Looking through the widgets must not create a native window for one that has none.
    QVERIFY(!notCreated.testAttribute(Qt::WA_WState_Created));

    m_integration.setDarkTitleBars(false);
    // Switching off is written to the window as an explicit false, which the optional tells apart
    // from never having been set.
    QCOMPARE(m_desktop->state().surfaces.value(handle).darkDecoration, std::optional<bool>(false));
    QCOMPARE(m_desktop->callCount(FakeCall::SetDarkDecoration), 2);
}

void WindowsDesktopTest::activatingAMinimisedWindowRestoresIt()
{
    QWidget window;
    window.showMinimized();
    QVERIFY(window.isMinimized());
    m_integration.activateWindow(&window, QString());
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    QCOMPARE(m_desktop->state().foreground, windows::surfaceHandle(&window));
    m_integration.activateWindow(nullptr, QString()); // nothing to do
}

void WindowsDesktopTest::clipboardIsWatchedUntilItsContextGoes()
{
    int changes = 0;
    // The watch lives as long as this object, which is held by pointer so that the test can end it
    // early.
    auto context = std::make_unique<QObject>();
    m_integration.watchClipboard(context.get(), [&] { ++changes; });

    m_integration.copyText(QStringLiteral("Orvanthelix"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Orvanthelix"));
    QTRY_COMPARE(changes, 1);

    // From here on the callback must stay silent, although the next copy still changes the
    // clipboard.
    context.reset();
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    m_integration.copyImage(image);
    // The clipboard may hand the image back in another format, and images of different formats
    // never compare equal.
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32), image);
    QTest::qWait(20);
    QCOMPARE(changes, 1);
}

// The expected rectangles in placesThePanelAtItsEdge_data() are worked out for these screens and
// have to change with them.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(WindowsDesktopTest, kScreens)
#include "tst_windows_desktop.moc"
