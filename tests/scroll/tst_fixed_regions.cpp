/*
 * Checks the functions that tell the fixed parts of a scrolling window (bars, margins, an edge
 * button, sidebars, rounded corners) from the content that moves. The frames come from the page
 * generator, and most cases spoil one of them with a small painted block, so that a row differs
 * from an accepted one in a single property. Data functions build the pictures and expected
 * values, and the test of the same name makes the call. The generator is deterministic, so a page
 * built again in another function has the same pixels.
 */
#include "support/TestMain.h"

#include "ScrollPageGenerator.h"
#include "scroll/FixedRegions.h"

#include <QPainter>

#include <algorithm>

using namespace orvanthelix;
using test::ScrollPage;
using test::withBlock;

namespace {

ScrollPage barsPage(bool caret)
{
    return test::makeScrollPage(test::barsPageOptions(caret));
}

ScrollPage marginPage()
{
    return test::makeScrollPage(test::marginPageOptions());
}

ScrollPage sidebarPage()
{
    return test::makeScrollPage(test::sidebarPageOptions());
}

// A picture with a smooth horizontal shade over its whole width.
QImage shade(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(40 + x / 2, 60 + x / 2, 80 + x / 2);
    }
    return image;
}

} // namespace

// QtTest keeps table cells as QVariant, so the list type has to be known to the meta-type system
// before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(QList<orvanthelix::SidebarCandidate>)

class FixedRegionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs the slots by name: the one ending in _data fills the table, then its partner
    // runs once for each row. Renaming one of a pair alone leaves QFETCH without data.
    void refineFixedRows_data();
    void refineFixedRows();
    void findEdgeElement_data();
    void findEdgeElement();
    void elementUnchanged();
    void detectMargin_data();
    void detectMargin();
    void fillMargin();
    void detectSidebars_data();
    void detectSidebars();
    void sidebarAndColumnChecks();
    void windowCorner();
};

void FixedRegionsTest::refineFixedRows_data()
{
    QTest::addColumn<QImage>("previous");
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("fromBottom");
    QTest::addColumn<int>("expected");

    const ScrollPage caret = barsPage(true);
    const ScrollPage bars = barsPage(false);
    const ScrollPage plain = test::makeScrollPage({});
    // References into a local page are enough here, as streaming into a row stores a QImage of its
    // own that outlives this function.
    const QImage& first = bars.frames.at(0);
    const QImage& second = bars.frames.at(1);
    // The caret starts at row 8 of the 48-row header.
    QTest::newRow("caret absorbed into the header") << caret.frames.at(0) << caret.frames.at(1) << 8 << false << 48;
    QTest::newRow("plain page") << plain.frames.at(0) << plain.frames.at(1) << 5 << false << 5;
    // The same two frames as in the caret row, but a start of 2 rows is too little to grow from:
    // it stays 2 and does not become 48.
    QTest::newRow("header of 2 rows") << caret.frames.at(0) << caret.frames.at(1) << 2 << false << 2;
    // The block covers rows 10 to 19, right after the 10 rows already known as fixed. It is small
    // and clear of the edge, so the result passes over it to the header's full 48 rows.
    QTest::newRow("counter 4 pixels from the left edge")
        << first << withBlock(second, QRect(4, 10, 6, 10), Qt::red) << 10 << false << 48;
    // Only the left edge of the block differs from the row above, 2 instead of 4, and that is
    // enough to stop the growth at 10.
    QTest::newRow("counter touching column 2")
        << first << withBlock(second, QRect(2, 10, 6, 10), Qt::red) << 10 << false << 10;
    QTest::newRow("counter too wide") << first << withBlock(second, QRect(40, 10, 100, 10), Qt::red) << 10 << false
                                      << 10;
    // Counted from the bottom, the block at rows 380 to 389 again follows 10 fixed rows, so the
    // mirrored search ends at the footer's 30.
    QTest::newRow("counter in the footer")
        << first << withBlock(second, QRect(200, 400 - 20, 10, 10), Qt::red) << 10 << true << 30;
}

void FixedRegionsTest::refineFixedRows()
{
    QFETCH(QImage, previous);
    QFETCH(QImage, frame);
    QFETCH(int, start);
    QFETCH(bool, fromBottom);
    QFETCH(int, expected);
    // The namespace is spelled out because the test slot of the same name hides the function
    // inside this class.
    QCOMPARE(orvanthelix::refineFixedRows(previous, frame, start, fromBottom), expected);
}

void FixedRegionsTest::findEdgeElement_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QRect>("rect");

    const ScrollPage margins = marginPage();
    // The button appears from the second frame on, so frame 0 serves as the empty margin on which
    // the other blocks are painted.
    const QImage& first = margins.frames.at(0);
    const QRect button = margins.floatingButton;
    QTest::newRow("floating button") << margins.frames.at(1) << true << button;
    QTest::newRow("plain margin") << first << true << QRect();
    QTest::newRow("button touching the top") << withBlock(first, QRect(button.left(), 1, button.width(), 20),
        Qt::darkBlue) << false << QRect(button.left(), 1, button.width(), 20);
    QTest::newRow("button in the middle third")
        << withBlock(first, button.translated(0, -120), Qt::darkBlue) << false << button.translated(0, -120);
    QTest::newRow("button touching the margin's inner edge")
        << withBlock(first, button.translated(-8, 0), Qt::darkBlue) << false << button.translated(-8, 0);
    // Columns 280 to 339 and rows 300 to 359 lie inside the right margin (270 to 359) and the
    // lower third (from about 267), which leaves the size as the reason for the refusal.
    QTest::newRow("block too large") << withBlock(first, QRect(280, 300, 60, 60), Qt::darkBlue) << false
                                     << QRect(280, 300, 60, 60);
}

void FixedRegionsTest::findEdgeElement()
{
    QFETCH(QImage, image);
    QFETCH(bool, ok);
    QFETCH(QRect, rect);
    const QImage first = marginPage().frames.at(0);
    // Starts with a rectangle no row expects, so the comparison shows that the call wrote its
    // result. A refused element is still reported with its place; a margin without one gives a
    // null rectangle and success.
    QRect found(1, 2, 3, 4);
    QCOMPARE(orvanthelix::findEdgeElement(first, image, first.width() - 90, 90, found), ok);
    QCOMPARE(found, rect);
    QRect none(1, 2, 3, 4);
    // A margin of no width holds no element: that counts as success and must clear the rectangle.
    QVERIFY(orvanthelix::findEdgeElement(first, image, 0, 0, none));
    QVERIFY(none.isNull());
}

void FixedRegionsTest::elementUnchanged()
{
    const ScrollPage margins = marginPage();
    const QRect button = margins.floatingButton;
    const QImage& previous = margins.frames.at(1);
    QVERIFY(orvanthelix::elementUnchanged(previous, margins.frames.at(2), button));
    QImage border = margins.frames.at(2);
    border.setPixel(button.left() + 1, button.top(), qRgb(33, 43, 73)); // 3 levels off, in the border band
    QVERIFY(orvanthelix::elementUnchanged(previous, border, button));
    QImage inside = margins.frames.at(2);
    // Two pixels in from both edges the border band is over. One level more red than the button's
    // 30, 40, 70 is refused here, while 3 levels in each channel passed in the band.
    inside.setPixel(button.left() + 2, button.top() + 2, qRgb(31, 40, 70));
    QVERIFY(!orvanthelix::elementUnchanged(previous, inside, button));
}

void FixedRegionsTest::detectMargin_data()
{
    // The expected value is a width in columns. It is 0 where the edge has no smooth strip or one
    // too narrow, and -1 where the shade finds no end or a sharp mark lies in the strip.
    QTest::addColumn<QImage>("first");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("expected");

    const QImage margins = marginPage().frames.at(0);
    QTest::newRow("smooth left margin") << margins << false << 90;
    QTest::newRow("smooth right margin") << margins << true << 90;
    QTest::newRow("striped page") << test::stripedFrames(QSize(360, 400), 2, 1).at(0) << false << 0;
    // Cutting at column 87 leaves 90 - 87 = 3 columns of the left margin, and the right margin is
    // cut off altogether.
    QTest::newRow("3 smooth columns") << margins.copy(87, 0, 180, 400) << false << 0;
    QTest::newRow("shade over the whole width") << shade(QSize(360, 200)) << false << -1;

    // A faint step in one column: two feature points, tolerated.
    QImage faint = margins;
    // The changed column runs down to the last row, so it has just one end inside the picture. The
    // dot below has the same colour and column but is refused.
    for (int y = 200; y < 400; ++y)
        faint.setPixel(30, y, qRgb(170 + 15 + 7, 180 + 15 + 7, 195 + 15 + 7));
    QTest::newRow("faint mark") << faint << false << 90;
    // A one-pixel dot within the neighbour limits, but too sharp a feature.
    QImage dot = margins;
    dot.setPixel(30, 200, qRgb(170 + 15 + 7, 180 + 15 + 7, 195 + 15 + 7));
    QTest::newRow("sharp dot") << dot << false << -1;

    // Rounded window corners: translucent pixels in the bottom corners.
    QImage rounded = margins;
    // Clears 8 × 8 pixels in both bottom corners. The full 90 columns are still expected, although
    // these pixels are black with alpha 0.
    for (int y = 392; y < 400; ++y) {
        for (int x = 0; x < 8; ++x) {
            rounded.setPixel(x, y, 0);
            rounded.setPixel(359 - x, y, 0);
        }
    }
    QTest::newRow("rounded window corner") << rounded << false << 90;
}

void FixedRegionsTest::detectMargin()
{
    QFETCH(QImage, first);
    QFETCH(bool, right);
    QFETCH(int, expected);
    QCOMPARE(orvanthelix::detectMargin(first, right), expected);
}

void FixedRegionsTest::fillMargin()
{
    // Rows of 8 grey levels each: the top and bottom thirds are kept, the
    // middle is stretched.
    QImage first(4, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(first.scanLine(y)), 4, qRgb(y * 8, 100, 255));
    QImage output(6, 60, QImage::Format_ARGB32);
    // A known background shows that columns 4 and 5, outside the margin, are left alone.
    output.fill(Qt::black);
    QImage frame = first;
    // Rows 25 and 26 lie in the bottom third (20 to 29), which keeps its distance from the lower
    // edge: 30 - 25 = 5, so the element starts at output row 60 - 5 = 55.
    const QRect element(1, 25, 2, 2);
    frame.setPixel(1, 25, qRgb(1, 2, 3));
    orvanthelix::fillMargin(output, first, frame, 0, 4, element);

    QCOMPARE(QColor(output.pixel(0, 3)), QColor(qRgb(24, 100, 255)));
    QCOMPARE(QColor(output.pixel(3, 59)), QColor(qRgb(29 * 8, 100, 255)));
    QCOMPARE(QColor(output.pixel(0, 10)), QColor(qRgb(80, 100, 255)));
    // Row 30 of 60 takes source row 10 + 20 · 9 / 39, between rows 14 and 15.
    QCOMPARE(qRed(output.pixel(2, 30)), int(8 * (10 + 20.0 * 9 / 39)));
    QCOMPARE(QColor(output.pixel(0, 30)).green(), 100);
    QCOMPARE(QColor(output.pixel(4, 30)), QColor(Qt::black)); // columns outside the margin stay
    // The element of the bottom third lands at the bottom of the output.
    QCOMPARE(QColor(output.pixel(1, 55)), QColor(qRgb(1, 2, 3)));
    // Row 25 of the output belongs to the stretched middle: 8 · 13.46 gives 107, so the element
    // must not show at its old row as well.
    QCOMPARE(qRed(output.pixel(1, 25)), int(8 * (10 + 15.0 * 9 / 39)));
}

void FixedRegionsTest::detectSidebars_data()
{
    QTest::addColumn<QImage>("previous");
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("measuredStep");
    QTest::addColumn<QList<SidebarCandidate>>("expected");

    const ScrollPage sidebar = sidebarPage();
    const ScrollPage plain = test::makeScrollPage({});
    // A candidate is a width and the rows the sidebar moved by itself. The width is 59 for a
    // generated sidebar of 60, and the reference strip further down is cut to match.
    QTest::newRow("fixed sidebar") << sidebar.frames.at(0) << sidebar.frames.at(1) << false << 60
                                   << QList<SidebarCandidate> {{59, 0}};
    QTest::newRow("no sidebar at the right")
        << sidebar.frames.at(0) << sidebar.frames.at(1) << true << 60 << QList<SidebarCandidate> {};
    QTest::newRow("plain page") << plain.frames.at(0) << plain.frames.at(1) << false << 70
                                << QList<SidebarCandidate> {};

    // A sidebar whose own list scrolled 5 rows while the content moved 60.
    QImage moved = sidebar.frames.at(1);
    {
        // The inner scope ends the painter before the picture goes into a row. Rows 5 to 399 of
        // the old sidebar land at 0 to 394; the last 5 rows stay as they were.
        QPainter painter(&moved);
        painter.drawImage(QPoint(0, 0), sidebar.frames.at(0), QRect(0, 5, 60, 395));
    }
    QTest::newRow("sidebar with its own offset")
        << sidebar.frames.at(0) << moved << false << 60 << QList<SidebarCandidate> {{59, 5}};
    QTest::newRow("measured step 1 tries offset 0 only")
        << sidebar.frames.at(0) << moved << false << 1 << QList<SidebarCandidate> {};
}

void FixedRegionsTest::detectSidebars()
{
    QFETCH(QImage, previous);
    QFETCH(QImage, frame);
    QFETCH(bool, right);
    QFETCH(int, measuredStep);
    QFETCH(QList<SidebarCandidate>, expected);
    QCOMPARE(orvanthelix::detectSidebars(previous, frame, right, measuredStep), expected);
}

void FixedRegionsTest::sidebarAndColumnChecks()
{
    const ScrollPage sidebar = sidebarPage();
    const QImage reference = sidebar.frames.at(0).copy(0, 0, 59, 400);
    // Frame 2 has scrolled 60 + 47 = 107 rows since the reference was taken, yet the sidebar must
    // match at offset 0. A 4 × 4 mark, a height of 399 against 400 or a null reference each give
    // false.
    QVERIFY(sidebarMatches(reference, sidebar.frames.at(2), 0));
    QVERIFY(!sidebarMatches(reference, withBlock(sidebar.frames.at(2), QRect(10, 300, 4, 4), Qt::red), 0));
    QVERIFY(!sidebarMatches(reference.copy(0, 0, 59, 399), sidebar.frames.at(2), 0));
    QVERIFY(!sidebarMatches(QImage(), sidebar.frames.at(2), 0));

    const ScrollPage plain = test::makeScrollPage({});
    // A column through the text follows the true step only.
    QVERIFY(columnFollowsStep(plain.frames.at(0), plain.frames.at(1), 100, 0, 400, 70));
    QVERIFY(!columnFollowsStep(plain.frames.at(0), plain.frames.at(1), 100, 0, 400, 64));
    // A range of 70 rows moved by 70 leaves no row to compare, and that must count as a failure,
    // not as a match.
    QVERIFY(!columnFollowsStep(plain.frames.at(0), plain.frames.at(1), 100, 0, 70, 70));
}

void FixedRegionsTest::windowCorner()
{
    QImage frame(24, 24, QImage::Format_ARGB32);
    frame.fill(Qt::white);
    frame.setPixel(0, 23, qRgba(255, 255, 255, 200));
    QVERIFY(isWindowCornerPixel(frame, 0, 23));
    // One translucent pixel in the outermost corner makes the whole 8 × 8 block count, here its
    // opaque far end. Column 8 and row 15 are the first positions outside it.
    QVERIFY(isWindowCornerPixel(frame, 7, 16));
    QVERIFY(!isWindowCornerPixel(frame, 8, 23));
    QVERIFY(!isWindowCornerPixel(frame, 0, 15));
    QVERIFY(!isWindowCornerPixel(frame, 23, 23)); // the right corner is opaque
    // The copy keeps the translucent pixel in its corner, now at row 22, but is only 23 rows high,
    // which is too small for the corner rule.
    QVERIFY(!isWindowCornerPixel(frame.copy(0, 1, 24, 23), 0, 22));
}

ORVANTHELIX_TEST_MAIN(FixedRegionsTest)
#include "tst_fixed_regions.moc"
