/*
 * Runs the scroll probe and the scroll source against a helper process with a real window on X11,
 * read over the accessibility bus. initTestCase() opens the bus, starts the window and waits for
 * it to register, and the slots then share that window. A test probes it first, builds a Source
 * from the result and its viewport, scrolls, and only then asks for pictures. Scrolling outlasts a
 * slot: the test that measures the rows counts on a window still at its top, so the slots before
 * it must leave it unscrolled.
 */
#include "support/AccessibilityBus.h"
#include "support/TestMain.h"

#include "capture/identity/WindowIdentity.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/x11/X11Fixture.h"
#include "platform/windows/ScrollBarSource.h"
#include "platform/windows/WindowCaptureSession.h"
#include "platform/windows/probe/ScrollProbe.h"

#include <QTemporaryDir>

using namespace orvanthelix;
using os::AccessibleElement;
using os::AccessibleRole;

namespace {

// Handed to each accessibility call by itself; a walk over the whole tree can take many times as
// long.
constexpr int kLimitMs = 2000;
constexpr int kRows = 30; // 720 rows of content under a 300-row viewport: a range of 420
constexpr int kRowMargin = 8; // the rows lie inside the viewport, so they can be followed
const QRect kClient(100, 80, 400, 300);

// The extents of every element of that role in the window's tree, breadth first.
QList<QRect> extentsOfRole(os::AccessibilitySession& session, quint64 window, AccessibleRole role)
{
    QList<QRect> found;
    QList<AccessibleElement> queue{session.windowElement(window, kLimitMs)};
    while (!queue.isEmpty()) {
        const AccessibleElement element = queue.takeFirst();
        // An element whose extents cannot be read still gets an entry, a null rectangle, so the
        // size of the list remains the number of elements with that role.
        if (session.role(element, kLimitMs) == role)
            found.append(session.extents(element, kLimitMs).value_or(QRect()));
        // Children go to the end of the queue, which gives the breadth-first order. If they cannot
        // be read, the element is treated as a leaf.
        queue += session.children(element, kLimitMs).value_or(QList<AccessibleElement>());
    }
    return found;
}

} // namespace

class ScrollSourcesAtspiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void probeFindsTheOneArea();
    void twoAreasGiveNone();
    void scrollsToTheMiddleAndMeasuresTheRows();
    void aCoveredAreaIsPhotographedOnlyFromItsOwnStream();

private:
    windows::ScrollProbe probe(quint64 window);

    // Members are destroyed in reverse order, so the window process goes before the bus it is
    // registered on.
    test::AccessibilityBus m_bus;
    test::AccessibleWindowProcess m_window;
    QTemporaryDir m_folder;
};

void ScrollSourcesAtspiTest::initTestCase()
{
    // A failed check in this slot makes Qt Test skip the tests, so none of them runs on another
    // backend or without a registered window.
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY(m_folder.isValid());
    QVERIFY(m_bus.open());
    QVERIFY(m_window.start(kClient, kRows));
    QVERIFY(m_bus.waitUntilRegistered(m_window.pid()));
    QVERIFY(m_window.command(QStringLiteral("margin %1").arg(kRowMargin)));
    // Tells from the log which branch of the last test was taken on this machine.
    qInfo("isolated window capture: %s", windows::windowCaptureSupported() ? "yes" : "no");
}

windows::ScrollProbe ScrollSourcesAtspiTest::probe(quint64 window)
{
    return windows::probeScrollWindow(windowIdText(window), false);
}

void ScrollSourcesAtspiTest::probeFindsTheOneArea()
{
    const windows::ScrollProbe found = probe(m_window.handle());
    QVERIFY(found.session);
    QVERIFY(!found.window.isNull());
    QVERIFY(!found.scrollElement.isNull());
    QVERIFY(!found.browser);
    const std::optional<QRect> bar = found.session->extents(found.scrollBar, kLimitMs);
    QVERIFY(bar);
    QCOMPARE(bar->right(), kClient.right());
    // Both corners of a QRect are inclusive: the viewport ends one column before the bar and keeps
    // the window's last row.
    QCOMPARE(found.viewport, QRect(kClient.topLeft(), QPoint(bar->left() - 1, kClient.bottom())));
}

void ScrollSourcesAtspiTest::twoAreasGiveNone()
{
    test::AccessibleWindowProcess window;
    // Starts at column 560, beyond the shared window's last column 499, so neither covers the
    // other.
    QVERIFY(window.start(QRect(560, 80, 400, 300), kRows, 2));
    QVERIFY(m_bus.waitUntilRegistered(window.pid()));
    const windows::ScrollProbe found = probe(window.handle());
    QVERIFY(found.session);
    QVERIFY(!found.window.isNull());
    // Two areas are ambiguous but not an error: session and window are still found, and only the
    // scroll element and the viewport stay empty.
    QVERIFY(found.scrollElement.isNull());
    QCOMPARE(found.viewport, QRect());
}

void ScrollSourcesAtspiTest::scrollsToTheMiddleAndMeasuresTheRows()
{
    windows::ScrollProbe found = probe(m_window.handle());
    QVERIFY(!found.viewport.isNull());
    const QList<QRect> before = extentsOfRole(*found.session, m_window.handle(), AccessibleRole::Label);
    QCOMPARE(before.size(), kRows);

    windows::Source source(found, found.viewport);
    QVERIFY(source.grab().isNull()); // nothing settled yet
    QVERIFY(source.scrollTo(50));
    const std::optional<os::AccessibleScrollValue> value = found.session->scrollValue(found.scrollBar, kLimitMs);
    QVERIFY(value);
    // 30 rows of 24 pixels less the 300 visible ones make 420, so the middle is at 210.
    QCOMPARE(value->maximum, double(kRows * 24 - kClient.height()));
    QCOMPARE(value->current, value->maximum / 2);
    // Both start outside any valid range, so the 50 can only come from position().
    double percent = -1;
    double viewSize = -1;
    QVERIFY(source.position(percent, viewSize));
    QCOMPARE(percent, 50.0);

    const QList<QRect> after = extentsOfRole(*found.session, m_window.handle(), AccessibleRole::Label);
    QCOMPARE(after.size(), kRows);
    // Scrolling down moves the rows up. The difference equals the bar's value only because the
    // window was at 0 when the first list was read.
    const int moved = before.first().top() - after.first().top();
    QCOMPARE(moved, int(value->current));
    QCOMPARE(source.measuredShift(), moved);

    // The picture is the content at the bar's middle, pixel for pixel.
    const QImage image = source.grab();
    QVERIFY(!image.isNull());
    const QString dump = m_folder.filePath(QStringLiteral("content.png"));
    QVERIFY(m_window.command(QStringLiteral("dump ") + dump));
    // QImage compares unequal when the formats differ, and a loaded PNG need not come as RGB32.
    const QImage content = QImage(dump).convertToFormat(QImage::Format_RGB32);
    // The dump holds the content in full, so the expected picture is the piece starting at row
    // 210, as large as the viewport.
    QCOMPARE(image, content.copy(0, moved, found.viewport.width(), found.viewport.height()));
}

// The window's own stream shows it whatever lies over it; the screen does
// not, and then no picture is better than one of the covering window.
void ScrollSourcesAtspiTest::aCoveredAreaIsPhotographedOnlyFromItsOwnStream()
{
    windows::ScrollProbe found = probe(m_window.handle());
    QVERIFY(!found.viewport.isNull());
    windows::Source source(found, found.viewport);
    // The previous test left the window at its middle, so the position is set here rather than
    // assumed. It also gives the source the settled state that grab() needs.
    QVERIFY(source.scrollTo(0));
    const QImage uncovered = source.grab();
    QVERIFY(!uncovered.isNull());

    test::PatternWindowProcess cover;
    // The cover's top left corner is the middle of the client area, and its 120 x 80 pixels lie
    // well inside the viewport.
    QVERIFY(cover.start(QRect(kClient.center(), QSize(120, 80))));
    const QList<quint64> stack = os::activeBackend().windows().topLevelWindows();
    // The cover has to come before the window in the stacking list; without a real overlap the
    // picture below would prove nothing.
    QVERIFY(stack.indexOf(cover.handle()) < stack.indexOf(m_window.handle()));

    const QImage covered = source.grab();
    if (windows::windowCaptureSupported())
        QCOMPARE(covered, uncovered);
    else
        QVERIFY(covered.isNull());
}

ORVANTHELIX_TEST_MAIN(ScrollSourcesAtspiTest)
#include "tst_scroll_sources_atspi.moc"
