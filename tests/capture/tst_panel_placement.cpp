/*
 * Pins down where panelGeometry() puts a panel on one edge of a screen, and when
 * expectedGeometry() gives a rectangle for a real QScreen. In the table, the place along the edge
 * comes from the whole screen and the offset and is then moved into the available area, whose
 * border fixes the place across the edge. Expected values are exact pixels, so a change in the
 * rounding or in the order of these steps makes a row fail.
 */
#include "support/TestMain.h"

#include "capture/PanelPlacement.h"

#include <QScreen>

#include <limits>

using namespace orvanthelix;

// Lets PanelEdge be the type of a test column. The macro has to stand outside any namespace, hence
// the full name.
Q_DECLARE_METATYPE(orvanthelix::PanelEdge)

class PanelPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void panelGeometry_data();
    void panelGeometry();
    void expectedGeometryNeedsRoomOnTheScreen();
};

void PanelPlacementTest::panelGeometry_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<PanelEdge>("edge");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QRect>("expected");

    const QRect full(0, 0, 1920, 1080);
    const QSize tab(80, 10);
    const QSize upright(64, 200);
    // The start along the edge is (screen length - panel length) * offset: 0 for offset 0, 1840
    // for 1 and (1920 - 80) * 0.5 = 920 for the centre.
    QTest::newRow("top, offset 0: left end") << full << full << tab << PanelEdge::Top << 0.0 << QRect(0, 0, 80, 10);
    QTest::newRow("top, offset 1: right end") << full << full << tab << PanelEdge::Top << 1.0 << QRect(1840, 0, 80, 10);
    QTest::newRow("top, centred") << full << full << tab << PanelEdge::Top << 0.5 << QRect(920, 0, 80, 10);
    // (1920 - 400) * 0.5 = 760 would end at 1160, past the area's 1000, so the start moves back to
    // 1000 - 400 = 600. Centring in the area itself would give 300.
    QTest::newRow("centred on the full width, then kept in the area")
        << full << QRect(0, 0, 1000, 1080) << QSize(400, 10) << PanelEdge::Top << 0.5 << QRect(600, 0, 400, 10);
    QTest::newRow("left task bar moves the start")
        << full << QRect(200, 0, 1720, 1080) << QSize(400, 10) << PanelEdge::Top << 0.0 << QRect(200, 0, 400, 10);
    QTest::newRow("bottom, above the task bar")
        << full << QRect(0, 0, 1920, 1040) << tab << PanelEdge::Bottom << 0.5 << QRect(920, 1030, 80, 10);
    QTest::newRow("left") << full << full << upright << PanelEdge::Left << 0.5 << QRect(0, 440, 64, 200);
    // The screen's own origin counts: 1920 + 1920 - 64 = 3776.
    QTest::newRow("right of a second screen")
        << QRect(1920, 0, 1920, 1080) << QRect(1920, 0, 1920, 1080) << upright << PanelEdge::Right << 0.5
        << QRect(3776, 440, 64, 200);
    QTest::newRow("offset -0.3: start") << full << full << upright << PanelEdge::Right << -0.3 << QRect(1856, 0, 64, 200);
    QTest::newRow("offset 1.7: end") << full << full << upright << PanelEdge::Right << 1.7 << QRect(1856, 880, 64, 200);
    // NaN compares false with every number, so limiting the offset to 0..1 by comparisons does not
    // settle it; the centre is its fixed answer.
    QTest::newRow("offset NaN: centre")
        << full << full << tab << PanelEdge::Top << std::numeric_limits<double>::quiet_NaN() << QRect(920, 0, 80, 10);
    QTest::newRow("unknown edge counts as right")
        << full << full << upright << PanelEdge(7) << 0.0 << QRect(1856, 0, 64, 200);
    QTest::newRow("half rounds away from zero")
        << QRect(0, 0, 1921, 1080) << QRect(0, 0, 1921, 1080) << tab << PanelEdge::Top << 0.5 << QRect(921, 0, 80, 10);
    // -1921 + 920.5 = -1000.5 becomes -1001. Rounding 920.5 before adding the origin would give
    // -1000, so it is the sum that gets rounded.
    QTest::newRow("half rounds away from zero, left of the origin")
        << QRect(-1921, 0, 1921, 1080) << QRect(-1921, 0, 1921, 1080) << tab << PanelEdge::Top << 0.5
        << QRect(-1001, 0, 80, 10);
    // No start fits a panel longer than the area, and then the area's start wins over its end:
    // 1920 - 2000 = -80 becomes 0.
    QTest::newRow("wider than the area: starts at its left")
        << full << full << QSize(2000, 10) << PanelEdge::Top << 1.0 << QRect(0, 0, 2000, 10);
    QTest::newRow("taller than the area, bottom edge: starts at its top")
        << full << full << QSize(80, 1200) << PanelEdge::Bottom << 0.5 << QRect(920, 0, 80, 1200);
    QTest::newRow("wider than the area, right edge: starts at its left")
        << full << full << QSize(2000, 200) << PanelEdge::Right << 0.5 << QRect(0, 440, 2000, 200);
    // The comparison is exact, so an empty rectangle at another position would not do for QRect().
    QTest::newRow("area outside the screen") << full << QRect(2000, 0, 100, 100) << tab << PanelEdge::Top << 0.5 << QRect();
    QTest::newRow("empty size") << full << full << QSize(0, 10) << PanelEdge::Top << 0.5 << QRect();
}

void PanelPlacementTest::panelGeometry()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(PanelEdge, edge);
    QFETCH(double, offset);
    QFETCH(QRect, expected);
    // Inside this slot the bare name means the slot itself, so the function needs its namespace.
    QCOMPARE(orvanthelix::panelGeometry(screen, available, size, edge, offset), expected);
}

void PanelPlacementTest::expectedGeometryNeedsRoomOnTheScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen->geometry();
    const QSize tab(80, 10);
    QCOMPARE(expectedGeometry(screen, tab, PanelEdge::Bottom, 0.25),
             orvanthelix::panelGeometry(full, screen->availableGeometry(), tab, PanelEdge::Bottom, 0.25));
    QCOMPARE(expectedGeometry(screen, full.size(), PanelEdge::Top, 0.5), full);
    // One pixel too wide gives no rectangle at all, whereas panelGeometry() still places an
    // oversized panel at the start of the area.
    QCOMPARE(expectedGeometry(screen, full.size() + QSize(1, 0), PanelEdge::Top, 0.5), QRect());
    QCOMPARE(expectedGeometry(nullptr, tab, PanelEdge::Top, 0.5), QRect());
}

ORVANTHELIX_TEST_MAIN(PanelPlacementTest)
#include "tst_panel_placement.moc"
