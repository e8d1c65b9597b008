/*
 * Drives a ManualScrollController against a fake Windows desktop and checks the signals, messages
 * and image it delivers for a scrolled page. init() builds a fresh desktop and controller for each
 * test row, and record() turns the controller's signals into a list of strings in the order they
 * arrive. setUp() places a window whose content advances when the screen is grabbed or the window
 * stream is read, so the call count alone decides which part of the page is seen. A test calls
 * setUp() first, then adds its own hooks and connections, then start(), and finally compares the
 * log, the outcome and the number of system calls.
 */
#include "support/DesktopFixture.h"
#include "support/TestMain.h"

#include "ScrollPageGenerator.h"
#include "platform/windows/ManualScrollController.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <functional>

using namespace orvanthelix;
using namespace orvanthelix::windows;
using os::FakeCall;
using test::ScrollPage;
using test::ScrollPageOptions;

namespace {

// A at 100 %, B at 125 % to its right, and C, a screen larger than the
// capture pixel limit, to the right of B.
constexpr char kScreens[]
    = R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":1},)"
      R"({"name":"B","x":1920,"y":0,"width":2048,"height":1152,"dpr":1.25},)"
      R"({"name":"C","x":3968,"y":0,"width":8200,"height":8200,"dpr":1}]})";

// The texts are compared letter for letter with what the controller sends, so a change of wording
// there has to be made here too. Those beginning with "progress: " carry the prefix record() puts
// before a progress text; the others are messages of an outcome.
const QString kInvalidRegion = QStringLiteral("Der Bereich für die manuelle Scrollaufnahme ist ungültig.");
const QString kChanged = QStringLiteral("Das Aufnahmefenster oder die Bildschirmgeometrie wurde verändert.");
const QString kUnmatched
    = QStringLiteral("Die isolierte Fensteraufnahme konnte nicht pixelgenau zugeordnet werden.");
const QString kScrollSlowly = QStringLiteral("progress: Langsam nach unten scrollen. Danach Fertig wählen.");
const QString kLastFrame = QStringLiteral("progress: Letztes Teilbild wird aufgenommen …");
const QString kRejected = QStringLiteral(
    "progress: Keine sichere Überlappung. Ein Stück zurückscrollen und erneut langsam nach unten scrollen.");
const QString kCompleted = QStringLiteral("Manuelle Scrollaufnahme abgeschlossen.");
const QString kCancelled = QStringLiteral("Manuelle Scrollaufnahme abgebrochen.");

// The number counts frames that became part of the image, the first one included, so joined(1) is
// expected after the first frame.
QString joined(int frames)
{
    return QStringLiteral("progress: %1 Teilbilder verbunden. Langsam weiterscrollen oder Fertig wählen.").arg(frames);
}

// The default width is that of the region in kOnA and of the frames of longStepPage(). The height
// is that of the whole joined image, so it grows by 110 with each joined frame of that page.
QString preview(int height, int width = 360)
{
    return QStringLiteral("preview %1x%2").arg(width).arg(height);
}

// The handle and its text form must stay in step: the id is the handle in hexadecimal digits
// without a prefix, 0x500 and "500".
constexpr quint64 kWindow = 0x500;
const QString kWindowId = QStringLiteral("500");

// Both rectangles are in physical desktop pixels, not relative to each other. The dpi is that of
// the window, which may differ from its monitor's, as one row of the fractional scale test uses.
struct Target {
    QRect frame;
    QRect region;
    int dpi = 96;
};

// The region starts 100 pixels right of and 50 below the window's corner and lies wholly inside
// the window and monitor A. Its size equals the frame size of longStepPage(), so a frame of the
// page fills it exactly.
const Target kOnA{QRect(100, 100, 800, 700), QRect(200, 150, 360, 400)};

// A change of the desktop a test makes at some moment.
using Change = std::function<void(os::FakeDesktop&)>;

} // namespace

// QTest::addColumn and QFETCH carry these types through QVariant, which needs them declared as
// metatypes. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Change)

class ManualScrollControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refusesUnusableRegions_data();
    void refusesUnusableRegions();
    void joinsFromTheScreenWhileScrolled();
    void endings_data();
    void endings();
    void finishDuringAJobTakesOneMoreFrame();
    void cancel();
    void aChangedTargetEndsTheCapture_data();
    void aChangedTargetEndsTheCapture();
    void joinsFromTheConfirmedStream();
    void streamFailures_data();
    void streamFailures();
    void fractionalScaleOnlyWithAConfirmedStream_data();
    void fractionalScaleOnlyWithAConfirmedStream();
    void limitReachedKeepsTheSafePart();
    void receiverThatCancelsGetsNothingMore_data();
    void receiverThatCancelsGetsNothingMore();
    void finishInsideIsolationReadyTakesAFreshFrame();
    void aJobOfAnEarlierStartIsDropped();
    void destroyedDuringAJob();
    void defaultWaits();

private:
    // The window, its monitors and its scrolled page: grabs of the screen
    // and takes of the stream show the frame frameAt gives for that call.
    void setUp(const Target& target, const ScrollPage& page, bool windowCapture);
    void showOnScreen(int frame);
    void queueStreamFrame(int frame);
    QImage windowContent(int frame) const;
    void start();
    bool waitForCompletion();
    QString finalMessage() const;
    void record();

    // Shared with whatever test::installFakeDesktop() keeps. The hooks set on it refer to members
    // of this object, so cleanup() lets go of it at the end of each row.
    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<ManualScrollController> m_controller;
    Target m_target;
    ScrollPage m_page;
    // Calls are counted from 1, frames from 0. The hooks look these functions up at the time of
    // the call, so a test may replace them after setUp().
    std::function<int(int call)> m_screenFrame; // which frame the n-th screen grab shows
    std::function<int(int call)> m_streamFrame; // which frame the n-th take of the stream finds
    // One entry for each signal, in order of arrival. Most tests compare the whole list, so an
    // extra, absent or misplaced signal makes them fail.
    QStringList m_log;
    QList<CaptureOutcome> m_outcomes;
};

// Runs before each data row. The physical monitors must agree with the logical screens in
// kScreens: B is 2048 × 1.25 = 2560 pixels wide, and C therefore starts at 1920 + 2560 = 4480
// instead of 3968. If one side is changed alone, pixels and scale no longer match.
void ManualScrollControllerTest::init()
{
    m_desktop = test::installFakeDesktop();
    m_desktop->setMonitors({test::fakeMonitor(1, QStringLiteral("DISPLAY1"), QStringLiteral("A"),
                                              QRect(0, 0, 1920, 1080)),
                            test::fakeMonitor(2, QStringLiteral("DISPLAY2"), QStringLiteral("B"),
                                              QRect(1920, 0, 2560, 1440)),
                            test::fakeMonitor(3, QStringLiteral("DISPLAY3"), QStringLiteral("C"),
                                              QRect(4480, 0, 8200, 8200))});
    m_controller = std::make_unique<ManualScrollController>();
    // Waits of one millisecond replace the defaults, so that a capture of a hundred frames is not
    // held up by its timer.
    m_controller->setFrameDelays({1, 1, 1});
    m_log.clear();
    m_outcomes.clear();
    // Has to precede any connection a test makes. Qt calls slots in the order they were connected,
    // so a signal is logged before the test's own slot reacts to it with finish() or cancel(),
    // whose signals then follow it in the log.
    record();
    // Call 1 shows frame 0, call 2 frame 1, and so on. Past the end of the page the last frame is
    // repeated, like a page that cannot scroll further.
    m_screenFrame = [this](int call) { return std::min<int>(call - 1, int(m_page.frames.size()) - 1); };
    m_streamFrame = m_screenFrame;
}

// The order matters: the controller goes first, so that no new jobs begin, then running jobs are
// awaited, and the desktop is released last.
void ManualScrollControllerTest::cleanup()
{
    m_controller.reset();
    // Jobs still running end on their own; let them, before the next test.
    QThreadPool::globalInstance()->waitForDone();
    // Results that finished jobs have posted are delivered now, otherwise they would arrive during
    // the next row.
    QCoreApplication::sendPostedEvents();
    m_desktop.reset();
}

void ManualScrollControllerTest::record()
{
    ManualScrollController* controller = m_controller.get();
    connect(controller, &ManualScrollController::capturePreparing, this, [this](bool isolated) {
        m_log.append(isolated ? QStringLiteral("preparing isolated") : QStringLiteral("preparing screen"));
    });
    connect(controller, &ManualScrollController::progress, this,
            [this](const QString& text) { m_log.append(QStringLiteral("progress: ") + text); });
    // The signal carries a reduced picture and the size of the full image. Only the full size is
    // logged, while the picture is checked against its bounds of 240 × 720. A failed check leaves
    // just this lambda, so the entry is then absent from the log as well.
    connect(controller, &ManualScrollController::previewReady, this, [this](const QImage& thumbnail, QSize size) {
        QVERIFY(thumbnail.width() <= 240 && thumbnail.height() <= 720 && !thumbnail.isNull());
        m_log.append(preview(size.height(), size.width()));
    });
    connect(controller, &ManualScrollController::isolationReady, this,
            [this] { m_log.append(QStringLiteral("isolation")); });
    // waitForCompletion() watches m_outcomes, so the entry is logged before the outcome that ends
    // the wait is appended.
    connect(controller, &ManualScrollController::completed, this, [this](const CaptureOutcome& outcome) {
        m_log.append(QStringLiteral("completed"));
        m_outcomes.append(outcome);
    });
}

// Paints the page's frame onto a grey window at the region's place inside the window: for kOnA at
// (200, 150) − (100, 100) = (100, 50). The grey border lets a capture that is off by a pixel show
// up in the comparison. The painter is a temporary, so painting has ended before the image is
// returned.
QImage ManualScrollControllerTest::windowContent(int frame) const
{
    QImage content(m_target.frame.size(), QImage::Format_RGB32);
    content.fill(QColor(0x80, 0x80, 0x80));
    QPainter(&content).drawImage(m_target.region.topLeft() - m_target.frame.topLeft(), m_page.frames.at(frame));
    return content;
}

void ManualScrollControllerTest::showOnScreen(int frame)
{
    const QImage content = windowContent(frame);
    m_desktop->updateWindow(kWindow, [&](os::FakeWindow& window) { window.image = content; });
}

// Adds to what the stream has waiting, while showOnScreen() replaces what the screen shows. The
// two sources can therefore show different frames at the same moment.
void ManualScrollControllerTest::queueStreamFrame(int frame)
{
    const QImage content = windowContent(frame);
    m_desktop->update([&](os::FakeDesktopState& state) { state.frameSources[kWindow].frames.append({content, 0}); });
}

// Puts one window on the desktop and gives it a stream source with no frames waiting; each take
// queues its own. The page is stored before the hooks are set because they read it through
// windowContent(). A test with other hooks or further windows must add them afterwards, since this
// call sets both anew.
void ManualScrollControllerTest::setUp(const Target& target, const ScrollPage& page, bool windowCapture)
{
    m_target = target;
    m_page = page;
    os::FakeWindow window = test::fakeWindow(kWindow, target.frame);
    window.attributes.dpi = target.dpi;
    m_desktop->setWindows({window});
    m_desktop->update([&](os::FakeDesktopState& state) {
        state.windowCapture = windowCapture;
        state.frameSources[kWindow] = {target.frame.size(), target.frame, {}};
    });
    // The window needs content before the first call. A test that switches off the grab hook keeps
    // this frame on the screen.
    showOnScreen(0);
    m_desktop->setCallHook(FakeCall::GrabPhysicalRect, [this](int call) { showOnScreen(m_screenFrame(call)); });
    m_desktop->setCallHook(FakeCall::TakeWindowFrame, [this](int call) { queueStreamFrame(m_streamFrame(call)); });
}

// Identity and layout are read at the moment of the start, so they agree with the desktop the
// controller then finds. Tests of outdated values call the controller directly. A failed check
// here returns from this helper only, and the test then fails while waiting.
void ManualScrollControllerTest::start()
{
    QString error;
    const QList<MonitorGeometry> layout = monitorLayout(&error);
    QVERIFY2(!layout.isEmpty(), qPrintable(error));
    m_controller->start(kWindowId, windowIdentity(kWindowId), m_target.region, layout);
}

// Returns at once if there already is an outcome, so it cannot be used to wait for a second one.
bool ManualScrollControllerTest::waitForCompletion()
{
    // Generous: a hundred frame jobs of a sanitised build on a loaded machine take several seconds.
    return QTest::qWaitFor([this] { return !m_outcomes.isEmpty(); }, 60000);
}

QString ManualScrollControllerTest::finalMessage() const
{
    return m_outcomes.isEmpty() ? QString() : m_outcomes.constLast().message;
}

// A page whose steps are longer than a quarter of the frame, so that every
// joined frame stays in the working session and the counts are plain.
ScrollPage longStepPage()
{
    // A step of 110 is longer than 400 / 4 = 100 rows. The content of 400 + 880 = 1280 rows leaves
    // room for eight steps after the first frame, more than the tests with this page use.
    ScrollPageOptions options;
    options.frameSize = QSize(360, 400);
    options.steps = {110};
    options.contentHeight = 400 + 110 * 8;
    return test::makeScrollPage(options);
}

// The top part of the page that this many joined frames cover. The step at index k leads to frame
// k, so the loop begins at 1: four frames of longStepPage() give 400 + 3 × 110 = 730 rows. The
// count must not exceed the number of steps the page has.
QImage expectedAfter(const ScrollPage& page, int frames)
{
    int height = page.frames.first().height();
    for (int k = 1; k < frames; ++k)
        height += page.steps.at(k);
    return page.expected.copy(0, 0, page.expected.width(), height);
}

// QImage's comparison treats images of different formats as unequal, so both are brought to one
// format without alpha first.
bool samePixels(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

void ManualScrollControllerTest::refusesUnusableRegions_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<int>("change"); // 0 none, 1 the window moves before start, 2 the layout changes before start

    // Each of the rows below breaks a single rule, with the rest of its geometry acceptable, so
    // that a refusal can be traced to that rule.
    const QRect frame(100, 100, 800, 700);
    QTest::newRow("127 wide") << frame << QRect(200, 150, 127, 500) << 0;
    QTest::newRow("127 high") << frame << QRect(200, 150, 500, 127) << 0;
    // The region spans x from 1800 to 2100 and crosses the border of A and B at 1920, though it
    // lies inside the window.
    QTest::newRow("over two monitors") << QRect(1500, 100, 800, 700) << QRect(1800, 150, 300, 400) << 0;
    // The region would end at x = 1000, the window ends at 900.
    QTest::newRow("outside the window's frame") << frame << QRect(700, 150, 300, 400) << 0;
    // 8192 × 8192 is exactly 67,108,864, so 8193 × 8192 is too large by a single column. The
    // region still fits the window and monitor C, which is why C has to be 8200 pixels on a side.
    QTest::newRow("over 67,108,864 pixels") << QRect(4480, 0, 8200, 8200) << QRect(4480, 0, 8193, 8192) << 0;
    QTest::newRow("the window moved since it was chosen") << frame << QRect(200, 150, 360, 400) << 1;
    QTest::newRow("the monitors changed since") << frame << QRect(200, 150, 360, 400) << 2;
}

void ManualScrollControllerTest::refusesUnusableRegions()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, region);
    QFETCH(int, change);

    m_desktop->setWindows({test::fakeWindow(kWindow, frame)});
    // Identity and layout are taken before the change, like those of a user who chose the window a
    // while ago.
    const WindowIdentity chosen = windowIdentity(kWindowId);
    QList<MonitorGeometry> layout = monitorLayout();
    // One pixel is enough to make the chosen identity outdated.
    if (change == 1)
        m_desktop->updateWindow(kWindow, [](os::FakeWindow& window) { window.attributes.frame->translate(1, 0); });
    // Only the copy handed to start() is altered. To the controller this looks the same as a
    // desktop that changed after the choice.
    if (change == 2)
        layout.first().scale = 1.5;
    m_controller->start(kWindowId, chosen, region, layout);
    // No event loop runs between start() and this check, so the refusal must be reported from
    // within start(). Neither capturePreparing nor a progress text may come before it.
    QCOMPARE(m_log, QStringList{QStringLiteral("completed")});
    QCOMPARE(m_outcomes.first().status, int(OutcomeStatus::Failed));
    QCOMPARE(m_outcomes.first().reason, int(OutcomeReason::Invalidated));
    QCOMPARE(m_outcomes.first().message, kInvalidRegion);
    QVERIFY(m_outcomes.first().image.isNull());
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 0);
}

void ManualScrollControllerTest::joinsFromTheScreenWhileScrolled()
{
    setUp(kOnA, longStepPage(), false);
    // finish() is called from inside the controller's own signal, after frames 0 to 2 have been
    // joined. That it takes one more frame shows in the fourth grab and in the 730 rows of the
    // result.
    connect(m_controller.get(), &ManualScrollController::progress, this, [this](const QString& text) {
        if (QStringLiteral("progress: ") + text == joined(3))
            m_controller->finish();
    });
    start();
    QVERIFY(waitForCompletion());
    // The final frame gets neither a preview nor a count, so completed directly follows the text
    // about the last frame.
    const QStringList expected{QStringLiteral("preparing screen"), kScrollSlowly, preview(400), joined(1),
                               preview(510), joined(2), preview(620), joined(3), kLastFrame,
                               QStringLiteral("completed")};
    QCOMPARE(m_log, expected);
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 4);
    QCOMPARE(m_desktop->callCount(FakeCall::OpenWindowStream), 0);

    const CaptureOutcome& outcome = m_outcomes.first();
    QCOMPARE(outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(outcome.reason, int(OutcomeReason::None));
    QCOMPARE(outcome.message, kCompleted);
    QVERIFY(samePixels(outcome.image, expectedAfter(m_page, 4)));
    QCOMPARE(outcome.capturedAt.timeSpec(), Qt::UTC);
    QVERIFY(qAbs(outcome.capturedAt.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QVERIFY(outcome.application.isEmpty() && outcome.website.isEmpty());
}

void ManualScrollControllerTest::endings_data()
{
    QTest::addColumn<int>("finishAfter"); // frames taken before finish; 0: at once after start
    QTest::addColumn<bool>("secondFrameForeign");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");

    QTest::newRow("finish before any frame") << 0 << false << int(OutcomeStatus::Completed)
                                             << int(OutcomeReason::None) << kCompleted;
    QTest::newRow("a single frame, then finish") << 1 << false << int(OutcomeStatus::Completed)
                                                 << int(OutcomeReason::None) << kCompleted;
    QTest::newRow("a frame of other content, then finish")
        << 2 << true << int(OutcomeStatus::Failed) << int(OutcomeReason::Unspecified)
        << QStringLiteral("Die Teilbilder konnten nicht sicher verbunden werden. Bitte nur den scrollenden Inhalt "
                          "wählen und langsam scrollen. Ständig wechselnde Diagramme oder Werte können die "
                          "Verbindung verhindern.");
}

void ManualScrollControllerTest::endings()
{
    QFETCH(int, finishAfter);
    QFETCH(bool, secondFrameForeign);
    QFETCH(int, status);
    QFETCH(int, reason);
    QFETCH(QString, message);

    // The page does not move; a foreign frame shows another page.
    ScrollPage page = longStepPage();
    ScrollPageOptions foreign;
    foreign.seed = 77;
    // The foreign picture takes the place of frame 1, so the frame functions can reach it by index
    // like any other.
    page.frames[1] = test::makeScrollPage(foreign).frames.first();
    setUp(kOnA, page, false);
    // For the foreign row each grab from the second on shows the other page, the final one
    // included, so nothing can be joined even after finish().
    m_screenFrame = [secondFrameForeign](int call) { return secondFrameForeign && call >= 2 ? 1 : 0; };
    int taken = 0;
    connect(m_controller.get(), &ManualScrollController::progress, this, [&](const QString& text) {
        // Counts the texts that report on a frame, whether it was joined or rejected. The hint at
        // the start begins with "Langsam" and the notice of the last frame with "Letztes", so
        // those two are left out. With finishAfter 0 the counter never matches, and finish() is
        // called below instead.
        if (!text.startsWith(QLatin1String("Letztes")) && !text.startsWith(QLatin1String("Langsam"))
            && ++taken == finishAfter)
            m_controller->finish();
    });
    start();
    if (finishAfter == 0)
        m_controller->finish();
    QVERIFY(waitForCompletion());
    QCOMPARE(m_outcomes.size(), 1);
    QCOMPARE(m_outcomes.first().status, status);
    QCOMPARE(m_outcomes.first().reason, reason);
    QCOMPARE(m_outcomes.first().message, message);
    // In the completed rows all grabs show frame 0, so the last one adds no rows and the image
    // stays the first frame.
    if (status == int(OutcomeStatus::Completed))
        QVERIFY(samePixels(m_outcomes.first().image, page.frames.first()));
    else
        QVERIFY(m_outcomes.first().image.isNull());
    // finish() takes one more frame in each case: no frames before it give one grab, one gives
    // two, two give three.
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), finishAfter + 1);
    if (secondFrameForeign)
        QVERIFY(m_log.contains(kRejected));
}

void ManualScrollControllerTest::finishDuringAJobTakesOneMoreFrame()
{
    setUp(kOnA, longStepPage(), false);
    // The second grab asks to finish while its own job is still to run.
    m_desktop->setCallHook(FakeCall::GrabPhysicalRect, [this](int call) {
        showOnScreen(m_screenFrame(call));
        // Queued, so finish() runs from the event loop after the grab has returned, not inside it.
        // The expected log shows it ahead of the job's result: the notice of the last frame comes
        // before preview(510).
        if (call == 2)
            QMetaObject::invokeMethod(m_controller.get(), &ManualScrollController::finish, Qt::QueuedConnection);
    });
    start();
    QVERIFY(waitForCompletion());
    const QStringList expected{QStringLiteral("preparing screen"), kScrollSlowly, preview(400), joined(1), kLastFrame,
                               preview(510), joined(2), QStringLiteral("completed")};
    QCOMPARE(m_log, expected);
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 3);
    QCOMPARE(m_outcomes.first().message, kCompleted);
    // The second frame is still joined although finish() came during its job, and the third grab
    // adds the last step: 400 + 2 × 110 = 620 rows.
    QVERIFY(samePixels(m_outcomes.first().image, expectedAfter(m_page, 3)));
}

void ManualScrollControllerTest::cancel()
{
    setUp(kOnA, longStepPage(), false);
    // Without a running capture both calls must have no effect, not even a completed signal.
    m_controller->cancel();
    m_controller->finish();
    QVERIFY(m_log.isEmpty());

    // With waits of a minute no frame can be taken before cancel(), so the log holds just the
    // signals sent by start() and cancel() themselves.
    m_controller->setFrameDelays({60000, 60000, 60000});
    start();
    start(); // ignored while running
    m_controller->cancel();
    // The capture has already ended, so a second cancel() and a later finish() must not send
    // another outcome.
    m_controller->cancel();
    m_controller->finish();
    // Compared without waiting: cancel() has to report the end before it returns.
    const QStringList expected{QStringLiteral("preparing screen"), kScrollSlowly, QStringLiteral("completed")};
    QCOMPARE(m_log, expected);
    QCOMPARE(m_outcomes.first().status, int(OutcomeStatus::Cancelled));
    QCOMPARE(m_outcomes.first().reason, int(OutcomeReason::None));
    QCOMPARE(m_outcomes.first().message, kCancelled);
    QVERIFY(m_outcomes.first().image.isNull());
    // A timer left running would take a frame for a capture that is over.
    QVERIFY(!m_controller->findChild<QTimer*>(QStringLiteral("frameTimer"))->isActive());
}

void ManualScrollControllerTest::aChangedTargetEndsTheCapture_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("isolated");

    // Each change is run with both sources, because grabs of the screen and the stream have to
    // notice it alike. The last two touch monitors B and C while the window is on A: the whole
    // layout counts, not just the target's monitor.
    const QList<std::pair<const char*, Change>> changes{
        {"the window moved",
         [](os::FakeDesktop& desktop) {
             desktop.updateWindow(kWindow, [](os::FakeWindow& window) {
                 window.attributes.frame->translate(0, 5);
                 window.attributes.client->translate(0, 5);
             });
         }},
        {"the window closed", [](os::FakeDesktop& desktop) { desktop.setWindows({}); }},
        // The monitor's pixels no longer agree with its screen's scale.
        {"a monitor's scale changed",
         [](os::FakeDesktop& desktop) {
             // 3072 / 2048 = 1.5, while the screen still reports 1.25.
             desktop.update(
                 [](os::FakeDesktopState& state) { state.monitors[1].monitor.physical.setSize({3072, 1728}); });
         }},
        {"a monitor moved",
         [](os::FakeDesktop& desktop) {
             desktop.update([](os::FakeDesktopState& state) { state.monitors[2].monitor.physical.translate(0, 100); });
         }},
    };
    for (const auto& [name, change] : changes) {
        QTest::addRow("%s, screen", name) << change << false;
        QTest::addRow("%s, stream", name) << change << true;
    }
}

void ManualScrollControllerTest::aChangedTargetEndsTheCapture()
{
    QFETCH(Change, change);
    QFETCH(bool, isolated);

    setUp(kOnA, longStepPage(), isolated);
    // The change comes right after the first frame was accepted, so it has to be noticed while the
    // next one is taken. The single preview(400) in the log proves that nothing was added
    // afterwards, and the image already begun is not delivered.
    connect(m_controller.get(), &ManualScrollController::previewReady, this, [&] { change(*m_desktop); });
    start();
    QVERIFY(waitForCompletion());
    QCOMPARE(m_outcomes.size(), 1);
    QCOMPARE(m_outcomes.first().status, int(OutcomeStatus::Failed));
    QCOMPARE(m_outcomes.first().reason, int(OutcomeReason::Invalidated));
    QCOMPARE(m_outcomes.first().message, kChanged);
    QVERIFY(m_outcomes.first().image.isNull());
    QCOMPARE(m_log.count(preview(400)), 1);
}

void ManualScrollControllerTest::joinsFromTheConfirmedStream()
{
    setUp(kOnA, longStepPage(), true);
    // What lies over the window on the screen after the match never shows.
    m_desktop->setCallHook(FakeCall::GrabPhysicalRect, [](int) {});
    m_desktop->setCallHook(FakeCall::ReadWindowFrame, [this](int call) {
        if (call == 2)
            m_desktop->update([](os::FakeDesktopState& state) {
                // Placed in front of the target, the red window covers x 150 to 650 and y 120 to
                // 620 and thus the whole region. A later frame taken from the screen would be red
                // and spoil the comparison at the end.
                state.windows.prepend(test::fakeWindow(0x900, QRect(150, 120, 500, 500), Qt::red));
            });
    });
    connect(m_controller.get(), &ManualScrollController::progress, this, [this](const QString& text) {
        if (QStringLiteral("progress: ") + text == joined(3))
            m_controller->finish();
    });
    start();
    QVERIFY(waitForCompletion());
    const QStringList expected{QStringLiteral("preparing isolated"), kScrollSlowly, QStringLiteral("isolation"),
                               preview(400), joined(1), preview(510), joined(2), preview(620), joined(3), kLastFrame,
                               QStringLiteral("completed")};
    QCOMPARE(m_log, expected);
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 1); // the screen only for the match
    QCOMPARE(m_desktop->callCount(FakeCall::OpenWindowStream), 2); // the final frame from a fresh stream
    QCOMPARE(m_outcomes.first().message, kCompleted);
    QVERIFY(samePixels(m_outcomes.first().image, expectedAfter(m_page, 4)));
}

void ManualScrollControllerTest::streamFailures_data()
{
    QTest::addColumn<Change>("arrange");
    QTest::addColumn<bool>("finishOnPreview");
    QTest::addColumn<bool>("matched"); // isolationReady came first
    QTest::addColumn<QString>("message");

    // Each read of the stream, or look at the windows over it, moves the
    // clock by a second.
    QTest::newRow("the stream never shows the screen's pixels") << Change([](os::FakeDesktop& desktop) {
        desktop.setCallCost(FakeCall::ReadWindowFrame, 1000);
        desktop.setCallHook(FakeCall::TakeWindowFrame, [&desktop](int) {
            QImage other(kOnA.frame.size(), QImage::Format_RGB32);
            other.fill(Qt::yellow);
            desktop.update([&](os::FakeDesktopState& state) { state.frameSources[kWindow].frames.append({other, 0}); });
        });
    }) << false << false << kUnmatched;
    // Here the stream is right and the screen is covered by the red window. The cost is put on the
    // look at the windows, since this case need not get as far as reading the stream.
    QTest::newRow("the screen never shows the region") << Change([](os::FakeDesktop& desktop) {
        desktop.setCallCost(FakeCall::TopLevelWindows, 1000);
        desktop.update([](os::FakeDesktopState& state) {
            state.windows.prepend(test::fakeWindow(0x900, QRect(150, 120, 500, 500), Qt::red));
        });
    }) << false << false << kUnmatched;
    QTest::newRow("the stream does not start") << Change([](os::FakeDesktop& desktop) {
        desktop.setFailing(FakeCall::OpenWindowStream, true);
    }) << false << false << QStringLiteral("Die isolierte Fensteraufnahme konnte nicht gestartet werden.");
    // Takes fail only once the stream has been read for the first time, so the match still
    // succeeds and the failure strikes the running capture.
    QTest::newRow("the stream breaks off") << Change([](os::FakeDesktop& desktop) {
        desktop.setCallHook(FakeCall::ReadWindowFrame, [&desktop](int) {
            desktop.setFailing(FakeCall::TakeWindowFrame, true);
        });
    }) << false << true << QStringLiteral("Das isolierte Fensterbild ist nicht mehr stabil verfügbar.");
    // The first open serves the capture, the second the final frame. The hook makes the very call
    // it is run for fail.
    QTest::newRow("the final stream does not start") << Change([](os::FakeDesktop& desktop) {
        desktop.setCallHook(FakeCall::OpenWindowStream, [&desktop](int call) {
            if (call == 2)
                desktop.setFailing(FakeCall::OpenWindowStream, true);
        });
    }) << true << true << QStringLiteral("Das letzte Fensterbild konnte nicht frisch aufgenommen werden.");
}

void ManualScrollControllerTest::streamFailures()
{
    QFETCH(Change, arrange);
    QFETCH(bool, finishOnPreview);
    QFETCH(bool, matched);
    QFETCH(QString, message);

    setUp(kOnA, longStepPage(), true);
    // Must follow setUp(), which sets the window list and the take hook itself and would undo what
    // the row arranges.
    arrange(*m_desktop);
    if (finishOnPreview)
        connect(m_controller.get(), &ManualScrollController::previewReady, m_controller.get(),
                &ManualScrollController::finish);
    start();
    QVERIFY(waitForCompletion());
    QCOMPARE(m_outcomes.size(), 1);
    QCOMPARE(m_outcomes.first().status, int(OutcomeStatus::Failed));
    QCOMPARE(m_outcomes.first().reason, int(OutcomeReason::Invalidated));
    QCOMPARE(finalMessage(), message);
    QCOMPARE(m_log.contains(QStringLiteral("isolation")), matched);
    // The fake clock advances by whole seconds in these rows, so the end may come somewhat after
    // the limit. The upper bound of seven seconds catches a controller that goes on trying.
    if (message == kUnmatched) { // it kept trying for the whole 5000 ms
        QVERIFY(m_desktop->monotonicNs() >= 5'000'000'000LL);
        QVERIFY(m_desktop->monotonicNs() < 7'000'000'000LL);
    }
}

void ManualScrollControllerTest::fractionalScaleOnlyWithAConfirmedStream_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("windowCapture");
    QTest::addColumn<bool>("fractional");

    // 96 × 1.25 = 120, so the window is drawn at its monitor's scale. The second target differs
    // only in its dpi of 96, which shows that the window's own scale decides and not the monitor's
    // alone.
    const Target onB{QRect(2000, 100, 1000, 900), QRect(2100, 200, 360, 400), 120};
    Target onBUnscaled = onB;
    onBUnscaled.dpi = 96;
    QTest::newRow("125 %, confirmed stream") << onB << true << true;
    QTest::newRow("125 %, from the screen") << onB << false << false;
    QTest::newRow("125 % monitor, window at 100 %") << onBUnscaled << true << false;
    QTest::newRow("100 %, confirmed stream") << kOnA << true << false;
}

namespace {

// A Qt message handler is a plain function without a context, so the lines it collects need a
// place outside the test class.
QStringList capturedLines;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedLines.append(message);
}

} // namespace

// Frames of a window stream on a fractionally scaled monitor may join at
// plain rows; the jobs say in the scroll log which way they join.
void ManualScrollControllerTest::fractionalScaleOnlyWithAConfirmedStream()
{
    QFETCH(Target, target);
    QFETCH(bool, windowCapture);
    QFETCH(bool, fractional);

    setUp(target, longStepPage(), windowCapture);
    // Finishing at the first preview limits the capture to two jobs, one for the first frame and
    // one for the last, which gives exactly the two lines expected below.
    connect(m_controller.get(), &ManualScrollController::previewReady, m_controller.get(),
            &ManualScrollController::finish);
    capturedLines.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("orvanthelix.windows.scroll.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    start();
    const bool completed = waitForCompletion();
    // The previous handler is put back before any check. A failing check returns from the
    // function, and its report would otherwise end up in capturedLines.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(completed);
    QCOMPARE(m_outcomes.first().message, kCompleted);
    const QString suffix = fractional ? QStringLiteral(" fractional") : QString();
    const QStringList jobs = capturedLines.filter(QStringLiteral("manual frame"));
    // The size is that of the region in physical pixels, so it reads 360x400 at 125 % as well.
    const QStringList expected{QStringLiteral("manual frame 360x400") + suffix,
                               QStringLiteral("manual frame 360x400 finishing") + suffix};
    QCOMPARE(jobs, expected);
}

void ManualScrollControllerTest::limitReachedKeepsTheSafePart()
{
    // Long steps of 128 × 200 frames: the working session fills its 100
    // frames, and the 101st cannot join.
    ScrollPageOptions options;
    // The step of 60 is again longer than a quarter of the frame, 200 / 4 = 50. A content of 200 +
    // 100 × 60 rows gives the 101st grab a new frame, so it is turned down for the limit and not
    // for want of scrolling.
    options.frameSize = QSize(128, 200);
    options.steps = {60};
    options.contentHeight = 200 + 100 * 60;
    setUp({QRect(100, 100, 400, 400), QRect(200, 150, 128, 200)}, test::makeScrollPage(options), false);
    start();
    QVERIFY(waitForCompletion());
    QCOMPARE(m_log.count(QStringLiteral("completed")), 1);
    // Nothing about the 101st frame is reported: the entry before completed is still the count of
    // 100.
    QCOMPARE(m_log.at(m_log.size() - 2), joined(100));
    const CaptureOutcome& outcome = m_outcomes.first();
    // Reaching the limit counts as completed, and status and reason look like those of a full
    // capture. Only the message tells that the image is incomplete.
    QCOMPARE(outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(outcome.reason, int(OutcomeReason::None));
    QCOMPARE(outcome.message, QStringLiteral("Unvollständige Scrollaufnahme: Nur der sicher verbundene Teil wurde "
                                             "gespeichert. Die Speichergrenze der Scrollaufnahme ist erreicht."));
    // One hundred frames make 200 + 99 × 60 = 6140 rows.
    QVERIFY(samePixels(outcome.image, expectedAfter(m_page, 100)));
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 101);
}

void ManualScrollControllerTest::receiverThatCancelsGetsNothingMore_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("isolated");
    QTest::addColumn<QStringList>("log");

    // The log entry of the outcome. That it was a cancellation shows in the message, which the
    // test checks separately. In each row it directly follows the signal that was answered with
    // cancel().
    const QString cancelled = QStringLiteral("completed");
    QTest::newRow("capturePreparing") << QStringLiteral("preparing") << false
                                      << QStringList{QStringLiteral("preparing screen"), cancelled};
    QTest::newRow("the first progress") << QStringLiteral("progress") << false
                                        << QStringList{QStringLiteral("preparing screen"), kScrollSlowly, cancelled};
    QTest::newRow("isolationReady") << QStringLiteral("isolation") << true
                                    << QStringList{QStringLiteral("preparing isolated"), kScrollSlowly,
                                                   QStringLiteral("isolation"), cancelled};
    QTest::newRow("previewReady") << QStringLiteral("preview") << false
                                  << QStringList{QStringLiteral("preparing screen"), kScrollSlowly, preview(400),
                                                 cancelled};
}

void ManualScrollControllerTest::receiverThatCancelsGetsNothingMore()
{
    QFETCH(QString, signal);
    QFETCH(bool, isolated);
    QFETCH(QStringList, log);

    setUp(kOnA, longStepPage(), isolated);
    ManualScrollController* controller = m_controller.get();
    // Runs inside the signal, so completed is sent while the controller is still in the middle of
    // its own step. After the return it must not carry on: with previewReady, for instance, the
    // count joined(1) that normally follows has to stay away.
    const auto cancel = [controller] { controller->cancel(); };
    if (signal == QLatin1String("preparing"))
        connect(controller, &ManualScrollController::capturePreparing, this, cancel);
    else if (signal == QLatin1String("progress"))
        connect(controller, &ManualScrollController::progress, this, cancel);
    else if (signal == QLatin1String("isolation"))
        connect(controller, &ManualScrollController::isolationReady, this, cancel);
    else
        connect(controller, &ManualScrollController::previewReady, this, cancel);
    start();
    QVERIFY(waitForCompletion());
    // The delays are one millisecond, so a timer left running would fire in this time. The pool
    // and the posted events are then emptied, so that a late result would already be in the log
    // when it is compared.
    QTest::qWait(20); // time for frames that must not come
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_log, log);
    QCOMPARE(m_outcomes.first().message, kCancelled);
    QVERIFY(!controller->findChild<QTimer*>(QStringLiteral("frameTimer"))->isActive());
}

void ManualScrollControllerTest::finishInsideIsolationReadyTakesAFreshFrame()
{
    setUp(kOnA, longStepPage(), true);
    connect(m_controller.get(), &ManualScrollController::isolationReady, m_controller.get(),
            &ManualScrollController::finish);
    start();
    QVERIFY(waitForCompletion());
    // The matched frame is not used: the last one comes from a new stream.
    const QStringList expected{QStringLiteral("preparing isolated"), kScrollSlowly, QStringLiteral("isolation"),
                               kLastFrame, QStringLiteral("completed")};
    QCOMPARE(m_log, expected);
    QCOMPARE(m_desktop->callCount(FakeCall::OpenWindowStream), 2);
    QCOMPARE(m_outcomes.first().message, kCompleted);
    // The image is frame 1 alone. The first take, which found frame 0, served the match, and the
    // second take belongs to the new stream.
    QVERIFY(samePixels(m_outcomes.first().image, m_page.frames.at(1)));
}

void ManualScrollControllerTest::aJobOfAnEarlierStartIsDropped()
{
    setUp(kOnA, longStepPage(), false);
    // While the first frame's job runs, the capture is cancelled and started
    // again, to take its first frame only much later.
    m_desktop->setCallHook(FakeCall::GrabPhysicalRect, [this](int call) {
        showOnScreen(m_screenFrame(call));
        if (call == 1)
            QMetaObject::invokeMethod(
                m_controller.get(),
                [this] {
                    // The delays are set between cancel() and start(), so that the second capture
                    // does not reach its own first frame while the old job's result is still under
                    // way.
                    m_controller->cancel();
                    m_controller->setFrameDelays({60000, 60000, 60000});
                    start();
                },
                Qt::QueuedConnection);
    });
    start();
    // The second hint shows that the restart has happened. waitForCompletion() would not do here,
    // because the cancellation already left an outcome.
    QVERIFY(QTest::qWaitFor([this] { return m_log.count(kScrollSlowly) == 2; }));
    // The old job is allowed to end and its result is delivered. The log compared next must hold
    // no preview of it.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    const QStringList expected{QStringLiteral("preparing screen"), kScrollSlowly, QStringLiteral("completed"),
                               QStringLiteral("preparing screen"), kScrollSlowly};
    QCOMPARE(m_log, expected);

    // The new start goes on as if the old job never was.
    m_controller->finish();
    QVERIFY(QTest::qWaitFor([this] { return m_outcomes.size() == 2; }));
    QCOMPARE(m_outcomes.last().message, kCompleted);
    // The second grab shows frame 1. Had frame 0 of the old job been kept, the image would be 510
    // rows high instead of 400.
    QVERIFY(samePixels(m_outcomes.last().image, m_page.frames.at(1)));
}

void ManualScrollControllerTest::destroyedDuringAJob()
{
    setUp(kOnA, longStepPage(), false);
    m_desktop->setCallHook(FakeCall::GrabPhysicalRect, [this](int call) {
        showOnScreen(m_screenFrame(call));
        if (call == 2)
            QMetaObject::invokeMethod(
                this, [this] { m_controller.reset(); }, Qt::QueuedConnection);
    });
    start();
    QVERIFY(QTest::qWaitFor([this] { return !m_controller; }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    // Gives timers and results of the destroyed controller a last chance to show up. The log must
    // then end at joined(1), without completed, as a destroyed controller reports no outcome.
    QTest::qWait(5);
    const QStringList expected{QStringLiteral("preparing screen"), kScrollSlowly, preview(400), joined(1)};
    QCOMPARE(m_log, expected);
    QCOMPARE(m_desktop->callCount(FakeCall::GrabPhysicalRect), 2);
}

void ManualScrollControllerTest::defaultWaits()
{
    // Undoes the short waits of init(), because an empty value brings back the default ones.
    m_controller->setFrameDelays({});
    setUp(kOnA, longStepPage(), true);
    // The timer exists from the controller's construction and is found by its object name, so
    // renaming it breaks this test and the two that check it after a cancellation.
    const QTimer* timer = m_controller->findChild<QTimer*>(QStringLiteral("frameTimer"));
    QVERIFY(timer && timer->isSingleShot());
    start();
    QVERIFY(timer->isActive());
    // Three waits are told apart here: 180 ms before the first frame, 40 ms between polls while
    // the stream's copy is pending, and 250 ms from a joined frame to the next.
    QCOMPARE(timer->interval(), 180);
    // The stream's first poll issues its copy, which the next one reads.
    QVERIFY(QTest::qWaitFor([&] { return m_desktop->callCount(FakeCall::TakeWindowFrame) == 1; }, 2000));
    QCOMPARE(timer->interval(), 40);
    QVERIFY(QTest::qWaitFor([&] { return m_log.contains(joined(1)); }, 2000));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 250);
}

// kScreens supplies the logical screens, to which init() adds the physical monitors. The moc file
// is included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(ManualScrollControllerTest, kScreens)
#include "tst_manual_scroll_controller.moc"
