#include "support/TestMain.h"

#include "ScrollPageGenerator.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/fake/FakeBackend.h"
#include "platform/windows/scroll-source/ScrollSource.h"
#include "scroll/AnchoredScrollLoop.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace orvanthelix;
using test::ScrollPage;
using test::ScrollPageOptions;

namespace {

const QString kDefaultMessage
    = QStringLiteral("Scrollaufnahme wegen geändertem, verdecktem oder instabilem Inhalt abgebrochen.");
const QString kIncomplete
    = QStringLiteral("Unvollständige Scrollaufnahme: Der bereits aufgenommene Bereich wurde übernommen. %1");
const QString kNotRestored
    = QStringLiteral("Die ursprüngliche Scrollposition konnte nicht bestätigt wiederhergestellt werden.");

// A scrolling window over a generated page: the fixed header and footer of
// the page stay, the content between them scrolls. Every wait moves the
// fake desktop's clock, so a whole capture runs in milliseconds; the hooks
// let a test change the page, the reports or the wait as the capture goes.
class ScriptedScrollSource final : public windows::ScrollSource {
public:
    ScriptedScrollSource(os::FakeDesktop& desktop, const ScrollPageOptions& options)
        : m_desktop(desktop)
        , m_page(test::makeScrollPage(options).expected)
        , m_width(options.frameSize.width())
        , m_header(options.header)
        , m_footer(options.footer)
        , m_view(options.frameSize.height() - options.header - options.footer)
        , m_contentRows(options.contentHeight)
    {
    }

    const QImage& page() const { return m_page; }
    int range() const { return m_contentRows - m_view; }
    // Content rows above the view: the position, in whole rows.
    int offset() const { return int(std::lround(m_percent / 100 * range())); }
    void setOffset(int rows) { m_percent = 100.0 * rows / range(); }
    // The page grows (or shrinks) at its end; the view keeps its place.
    void setContentRows(int rows)
    {
        const int rowsAbove = offset();
        m_contentRows = rows;
        setOffset(rowsAbove);
    }
    int contentRows() const { return m_contentRows; }

    bool position(double& percent, double& viewSize) override
    {
        percent = m_percent;
        viewSize = nothingToScroll ? 100 : 100.0 * m_view / m_contentRows;
        return true;
    }

    // Any position can be reached, not only whole rows, as with a scroll
    // pattern that takes percentages.
    bool scrollTo(double percent) override
    {
        ++scrollCalls;
        if (refusedTarget && std::abs(percent - *refusedTarget) < 1e-9)
            return false;
        const int before = offset();
        m_percent = std::clamp(percent, 0.0, 100.0);
        if (offset() == range())
            ++bottomVisits;
        m_shift = offset() - before;
        m_desktop.advanceClock(settleMs);
        return true;
    }

    QImage grab() override
    {
        m_desktop.advanceClock(grabMs);
        if (frameSize.isValid()) {
            QImage blank(frameSize, QImage::Format_RGB32);
            blank.fill(Qt::white);
            return blank;
        }
        // The window shows the page's fixed bars and the content rows at offset.
        QImage frame = m_page.copy(0, 0, m_width, m_header + m_view + m_footer);
        const int bottom = m_page.height() - m_footer;
        frame = frame.convertToFormat(QImage::Format_RGB32);
        QPainter painter(&frame);
        painter.drawImage(QPoint(0, m_header), m_page, QRect(0, m_header + offset(), m_width, m_view));
        painter.drawImage(QPoint(0, m_header + m_view), m_page, QRect(0, bottom, m_width, m_footer));
        painter.end();
        if (editFrame)
            editFrame(frame);
        return frame;
    }

    int measuredShift() override
    {
        ++shiftCalls;
        return shiftReport ? shiftReport(m_shift) : m_shift;
    }

    void pause(int ms) override
    {
        pauses.append(ms);
        m_desktop.advanceClock(ms);
        if (onPause)
            onPause(ms);
    }

    // The script.
    bool nothingToScroll = false;        // the view shows all of it
    std::optional<double> refusedTarget; // a position scrollTo refuses to reach
    std::function<int(int)> shiftReport; // what measuredShift says of the true shift
    std::function<void(int)> onPause;
    std::function<void(QImage&)> editFrame;
    QSize frameSize; // when valid, blank frames of that size
    qint64 settleMs = 200;
    qint64 grabMs = 0;

    int scrollCalls = 0;
    int bottomVisits = 0;
    int shiftCalls = 0;
    QList<int> pauses;

private:
    os::FakeDesktop& m_desktop;
    QImage m_page;
    int m_width;
    int m_header;
    int m_footer;
    int m_view;
    int m_contentRows;
    double m_percent = 0;
    int m_shift = 0;
};

struct Run {
    CaptureOutcome outcome;
    QStringList statusTexts;
};

Run runLoop(ScriptedScrollSource& source, bool browser, std::atomic<bool>& cancel)
{
    Run run;
    run.outcome
        = runAnchoredScroll(source, browser, cancel, {}, [&run](const QString& text) { run.statusTexts.append(text); });
    return run;
}

Run runLoop(ScriptedScrollSource& source, bool browser)
{
    std::atomic<bool> cancel {false};
    return runLoop(source, browser, cancel);
}

} // namespace

Q_DECLARE_METATYPE(orvanthelix::test::ScrollPageOptions)

class AnchoredScrollLoopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stitchesThePage_data();
    void stitchesThePage();
    void nothingToScroll();
    void pageGrowsDuringTheLoadPass();
    void smallTopAnchor();
    void partialResults_data();
    void partialResults();
    void cancel();
    void failedRestore_data();
    void failedRestore();

private:
    std::shared_ptr<os::FakeDesktop> m_desktop;
};

void AnchoredScrollLoopTest::initTestCase()
{
    m_desktop = std::make_shared<os::FakeDesktop>();
    os::replaceActiveBackend(std::make_unique<os::FakeBackend>(m_desktop));
}

void AnchoredScrollLoopTest::stitchesThePage_data()
{
    QTest::addColumn<ScrollPageOptions>("options");
    QTest::addColumn<bool>("browser");
    QTest::newRow("window") << ScrollPageOptions {} << false;
    QTest::newRow("window with header and footer") << test::barsPageOptions() << false;
    QTest::newRow("browser") << ScrollPageOptions {} << true;
    QTest::newRow("browser with header and footer") << test::barsPageOptions() << true;
}

void AnchoredScrollLoopTest::stitchesThePage()
{
    QFETCH(ScrollPageOptions, options);
    QFETCH(bool, browser);
    ScriptedScrollSource source(*m_desktop, options);
    source.setOffset(137);
    const qint64 started = m_desktop->monotonicNs();

    const Run run = runLoop(source, browser);
    QCOMPARE(run.outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(run.outcome.reason, int(OutcomeReason::None));
    QVERIFY2(run.outcome.message.isEmpty(), qPrintable(run.outcome.message));
    QVERIFY(run.outcome.image == source.page().convertToFormat(QImage::Format_ARGB32));
    QVERIFY(run.outcome.capturedAt.isValid());
    QCOMPARE(run.outcome.capturedAt.timeSpec(), Qt::UTC);
    QCOMPARE(source.offset(), 137);

    // The last progress text names the picture's height.
    QVERIFY(!run.statusTexts.isEmpty());
    QCOMPARE(run.statusTexts.constLast().section(QStringLiteral(" · "), 1),
        QStringLiteral("%1 Pixel hoch").arg(run.outcome.image.height()));
    QCOMPARE(run.statusTexts.constFirst(),
        browser ? QStringLiteral("Die Seite wird vor der Scrollaufnahme vollständig geladen …")
                : QStringLiteral("Oberer Bildanker aufgenommen. Unterer Bildanker wird vorbereitet …"));
    // Seconds of waiting, none of them slept.
    QVERIFY(m_desktop->monotonicNs() - started > 5000 * qint64(1000000));
}

void AnchoredScrollLoopTest::nothingToScroll()
{
    ScriptedScrollSource source(*m_desktop, {});
    source.nothingToScroll = true;
    const Run run = runLoop(source, false);
    QCOMPARE(run.outcome.status, int(OutcomeStatus::Failed));
    QCOMPARE(run.outcome.reason, int(OutcomeReason::Invalidated));
    QCOMPARE(run.outcome.message, kDefaultMessage);
    QVERIFY(run.outcome.image.isNull());
    QCOMPARE(source.scrollCalls, 0);
    QVERIFY(run.statusTexts.isEmpty());
}

void AnchoredScrollLoopTest::pageGrowsDuringTheLoadPass()
{
    // Without growth the pass waits twice at the bottom and leaves on the
    // third visit; a page that grows while it waits there starts the count again.
    ScriptedScrollSource steady(*m_desktop, {});
    QCOMPARE(runLoop(steady, true).outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(steady.pauses.count(750), 2);

    ScriptedScrollSource growing(*m_desktop, {});
    growing.setContentRows(700);
    growing.onPause = [&growing](int ms) {
        if (ms == 750 && growing.contentRows() < 1200)
            growing.setContentRows(1200);
    };
    const Run run = runLoop(growing, true);
    QCOMPARE(run.outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(growing.pauses.count(750), 3);
    QVERIFY(run.outcome.image == growing.page().convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(growing.offset(), 0);
}

void AnchoredScrollLoopTest::smallTopAnchor()
{
    ScrollPageOptions options;
    options.frameSize = QSize(360, 127);
    ScriptedScrollSource source(*m_desktop, options);
    source.setOffset(50);
    const Run run = runLoop(source, false);
    QCOMPARE(run.outcome.status, int(OutcomeStatus::Failed));
    QCOMPARE(run.outcome.reason, int(OutcomeReason::Invalidated));
    QCOMPARE(run.outcome.message, kDefaultMessage);
    QVERIFY(run.outcome.image.isNull());
    QCOMPARE(source.offset(), 50);
}

void AnchoredScrollLoopTest::partialResults_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("joinedSteps");

    QTest::newRow("thirteen steps without overlap")
        << QStringLiteral("lie") << QStringLiteral("Der gemessene Scrollschritt lässt zu wenig Überlappung übrig.")
        << 1;
    QTest::newRow("frame of another size")
        << QStringLiteral("resize") << QStringLiteral("Der Scrollbereich hat seine Größe geändert.") << 1;
    QTest::newRow("page changed at the bottom")
        << QStringLiteral("bottom") << QStringLiteral("Der Seiteninhalt hat sich während der Scrollaufnahme verändert.")
        << 9;
    // Each picture takes half a minute from the second step on: the third
    // step still joins, the fourth finds the run over.
    QTest::newRow("run over 150 seconds") << QStringLiteral("slow") << kDefaultMessage << 3;
}

void AnchoredScrollLoopTest::partialResults()
{
    QFETCH(QString, script);
    QFETCH(QString, cause);
    QFETCH(int, joinedSteps);
    ScriptedScrollSource source(*m_desktop, {});
    source.setOffset(137);
    // After the first joined step the scripts break the capture.
    int stitched = 0;
    if (script == QLatin1String("lie"))
        source.shiftReport = [&stitched](int shift) { return ++stitched > 1 ? 5000 : shift; };
    if (script == QLatin1String("resize"))
        source.shiftReport = [&](int shift) {
            if (++stitched == 1)
                source.frameSize = QSize(360, 399); // from the next step on
            return shift;
        };
    // The bottom anchor was taken on the first visit; on the next one the
    // bottom shows something else.
    if (script == QLatin1String("bottom"))
        source.editFrame = [&source](QImage& frame) {
            if (source.offset() == source.range() && source.bottomVisits >= 2)
                QPainter(&frame).fillRect(150, 300, 40, 20, Qt::red);
        };
    if (script == QLatin1String("slow"))
        source.shiftReport = [&](int shift) {
            if (++stitched == 2)
                source.grabMs = 30000; // each picture now takes half a minute
            return shift;
        };

    const Run run = runLoop(source, false);
    QCOMPARE(run.outcome.status, int(OutcomeStatus::Completed));
    QCOMPARE(run.outcome.reason, int(OutcomeReason::None));
    QCOMPARE(run.outcome.message, kIncomplete.arg(cause));
    // The part joined so far: the top anchor and the steps that were accepted.
    const QImage expected = source.page().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(run.outcome.image.height(), 400 + joinedSteps * 80);
    QVERIFY(run.outcome.image == expected.copy(0, 0, 360, run.outcome.image.height()));
    if (script == QLatin1String("lie"))
        QCOMPARE(source.shiftCalls, 1 + 13);
    QCOMPARE(source.offset(), 137);
}

void AnchoredScrollLoopTest::cancel()
{
    ScriptedScrollSource source(*m_desktop, {});
    source.setOffset(137);
    std::atomic<bool> cancel {false};
    int stitched = 0;
    source.shiftReport = [&](int shift) {
        if (++stitched == 3)
            cancel = true;
        return shift;
    };
    const Run run = runLoop(source, false, cancel);
    QCOMPARE(run.outcome.status, int(OutcomeStatus::Cancelled));
    QCOMPARE(run.outcome.reason, int(OutcomeReason::None));
    QVERIFY(run.outcome.image.isNull());
    QVERIFY(run.outcome.message.isEmpty());
    QVERIFY(!run.outcome.capturedAt.isValid());
    QCOMPARE(source.offset(), 137);
}

void AnchoredScrollLoopTest::failedRestore_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("completed capture") << QStringLiteral("complete");
    QTest::newRow("partial capture") << QStringLiteral("partial");
    QTest::newRow("cancelled capture") << QStringLiteral("cancel");
}

void AnchoredScrollLoopTest::failedRestore()
{
    QFETCH(QString, script);
    ScriptedScrollSource source(*m_desktop, {});
    source.setOffset(137);
    double start = 0;
    double view = 0;
    source.position(start, view);
    source.refusedTarget = start; // the way back is refused
    std::atomic<bool> cancel {false};
    int stitched = 0;
    source.shiftReport = [&](int shift) {
        ++stitched;
        if (script == QLatin1String("cancel") && stitched == 3)
            cancel = true;
        return script == QLatin1String("partial") && stitched > 1 ? 5000 : shift;
    };

    const Run run = runLoop(source, false, cancel);
    const QImage page = source.page().convertToFormat(QImage::Format_ARGB32);
    if (script == QLatin1String("complete")) {
        // The stitched picture is kept, with the message that says where the content was left.
        QCOMPARE(run.outcome.status, int(OutcomeStatus::Completed));
        QCOMPARE(run.outcome.reason, int(OutcomeReason::None));
        QCOMPARE(run.outcome.message, kNotRestored);
        QVERIFY(run.outcome.image == page);
        QVERIFY(run.outcome.capturedAt.isValid());
    } else if (script == QLatin1String("partial")) {
        QCOMPARE(run.outcome.status, int(OutcomeStatus::Completed));
        QCOMPARE(run.outcome.message,
            kIncomplete.arg(QStringLiteral("Der gemessene Scrollschritt lässt zu wenig Überlappung übrig."))
                + QLatin1Char('\n') + kNotRestored);
        QVERIFY(run.outcome.image == page.copy(0, 0, 360, 480));
    } else {
        QCOMPARE(run.outcome.status, int(OutcomeStatus::Failed));
        QCOMPARE(run.outcome.reason, int(OutcomeReason::Invalidated));
        QCOMPARE(run.outcome.message, kNotRestored);
        QVERIFY(run.outcome.image.isNull());
    }
    QVERIFY(source.offset() != 137);
}

ORVANTHELIX_TEST_MAIN(AnchoredScrollLoopTest)
#include "tst_anchored_scroll_loop.moc"
