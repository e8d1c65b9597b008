/*
 * Plays the placing of a dimension click by click, without a canvas, and checks the draft after
 * each sequence. DimensionPlacement moves on with the clicks: the first sets one end, the second
 * the other end, the third the line, after which the pointer moves the label. Every pointer move
 * goes through update, which recomputes the draft with its direction, snapping and label position.
 * A second table checks draggedLabelFraction, which moves the label of a finished dimension. Snap
 * distances count in viewport pixels, everything else in image coordinates.
 */
#include "support/TestMain.h"

#include "editor/DimensionPlacement.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace orvanthelix;

namespace {

// Marks a column that a row has no expectation for. NaN is not equal even to itself, so it has to
// be tested with std::isnan and not with ==.
constexpr double unchecked = std::numeric_limits<double>::quiet_NaN();

// A horizontal dimension from x = 0 to 100 with its line at y.
Annotation horizontalDimensionAt(double y)
{
    Annotation dimension;
    dimension.kind = AnnotationDimension;
    // The first two points are the ends, the third lies on the dimension line, halfway between
    // them.
    dimension.points = {QPointF(0, y), QPointF(100, y), QPointF(50, y)};
    return dimension;
}

} // namespace

class DimensionPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
    void labelDrags_data();
    void labelDrags();
};

void DimensionPlacementTest::placement_data()
{
    // The clicks are made in order, then the pointer moves once more to its own position. The
    // remaining columns describe the draft after that last move.
    QTest::addColumn<QList<QPointF>>("clicks");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QList<double>>("parallelLines");
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<double>("line");
    QTest::addColumn<QLineF>("guide");
    QTest::addColumn<double>("fraction");

    // Passed as int so that the table needs no meta type for the enum.
    const int endPoint = int(DimensionPhase::EndPoint);
    const int line = int(DimensionPhase::LinePlacement);
    const int label = int(DimensionPhase::LabelPlacement);
    const QList<double> none;
    QTest::addRow("a second click on the first point is ignored")
        << QList<QPointF> {{10, 10}, {10, 10}} << QPointF(10, 10) << false << 1.0 << none << endPoint << false
        << unchecked << QLineF() << unchecked;
    QTest::addRow("a second click 0.5 away is ignored")
        << QList<QPointF> {{10, 10}, {10.5, 10}} << QPointF(10.5, 10) << false << 1.0 << none << endPoint << false
        << unchecked << QLineF() << unchecked;
    // The limit itself counts as far enough: 0.5 is ignored and 1 is taken. The line then runs
    // through the pointer, at y = 10.
    QTest::addRow("a second click 1 away is taken")
        << QList<QPointF> {{10, 10}, {11, 10}} << QPointF(11, 10) << false << 1.0 << none << line << false << 10.0
        << QLineF() << unchecked;
    // The pointer is pulled 200 to the right, which would otherwise suggest a vertical dimension.
    // That one would measure only 0.5, so the direction stays horizontal.
    QTest::addRow("ends half a pixel apart in y stay horizontal")
        << QList<QPointF> {{0, 0}, {100, 0.5}} << QPointF(300, 0.5) << false << 1.0 << none << line << false << 0.5
        << QLineF() << unchecked;
    QTest::addRow("ends half a pixel apart in x stay vertical")
        << QList<QPointF> {{0, 0}, {0.5, 100}} << QPointF(0.5, 300) << false << 1.0 << none << line << true << 0.5
        << QLineF() << unchecked;
    // With a slanted pair of ends the pull decides: 40 sideways against 10 down from (100, 100)
    // makes it vertical, with the line at x = 140.
    QTest::addRow("pulled sideways from the second end")
        << QList<QPointF> {{0, 0}, {100, 100}} << QPointF(140, 110) << false << 1.0 << none << line << true << 140.0
        << QLineF() << unchecked;
    // At zoom 2, 3 image pixels are 6 viewport pixels.
    QTest::addRow("snaps to a parallel line 6 pixels away")
        << QList<QPointF> {{20, 0}, {160, 0}} << QPointF(90, 203) << false << 2.0 << QList<double> {200} << line
        << false << 200.0 << QLineF(0, 200, 160, 200) << unchecked;
    QTest::addRow("Alt keeps the line free")
        << QList<QPointF> {{20, 0}, {160, 0}} << QPointF(90, 203) << true << 2.0 << QList<double> {200} << line
        << false << 203.0 << QLineF() << unchecked;
    // 4.5 image pixels at zoom 2 are 9 viewport pixels, so the line stays at the pointer.
    QTest::addRow("9 pixels are out of reach")
        << QList<QPointF> {{20, 0}, {160, 0}} << QPointF(90, 204.5) << false << 2.0 << QList<double> {200} << line
        << false << 204.5 << QLineF() << unchecked;
    // Both are in reach, 200 at 7 viewport pixels and 205 at 3. The guide covers both dimensions:
    // it starts at 0 with the parallel one and ends at 160 with the draft.
    QTest::addRow("the nearest of two parallels wins")
        << QList<QPointF> {{20, 0}, {160, 0}} << QPointF(90, 203.5) << false << 2.0 << QList<double> {200, 205}
        << line << false << 205.0 << QLineF(0, 205, 160, 205) << unchecked;
    // The line is fixed at y = 40 by the click at x = 50, the middle.
    const QList<QPointF> placed {{0, 0}, {100, 0}, {50, 40}};
    // Alt is held, so the middle cannot attract the label. Only the 2 pixel threshold explains 0.5
    // instead of 0.515.
    QTest::addRow("the label stays centred until it moved 2 pixels")
        << placed << QPointF(51.5, 40) << true << 1.0 << none << label << false << 40.0 << QLineF() << 0.5;
    QTest::addRow("a moved label sticks to the middle within 8 pixels")
        << placed << QPointF(56, 40) << false << 1.0 << none << label << false << 40.0 << QLineF() << 0.5;
    // The fraction is the place along the measured length: 56 of 100 gives 0.56. Without Alt the
    // same pointer is 6 pixels from the middle and gives 0.5.
    QTest::addRow("with Alt a moved label is free")
        << placed << QPointF(56, 40) << true << 1.0 << none << label << false << 40.0 << QLineF() << 0.56;
    QTest::addRow("beyond 8 pixels the label follows the pointer")
        << placed << QPointF(60, 40) << false << 1.0 << none << label << false << 40.0 << QLineF() << 0.6;
}

void DimensionPlacementTest::placement()
{
    QFETCH(QList<QPointF>, clicks);
    QFETCH(QPointF, pointer);
    QFETCH(bool, alt);
    QFETCH(double, zoom);
    QFETCH(QList<double>, parallelLines);
    QFETCH(int, phase);
    QFETCH(bool, vertical);
    QFETCH(double, line);
    QFETCH(QLineF, guide);
    QFETCH(double, fraction);

    // Lines to snap to are found among the annotations of the document state, so each parallel is
    // added as a real dimension.
    DocumentState state;
    for (double y : parallelLines)
        state.annotations << horizontalDimensionAt(y);
    const QTransform toViewport = QTransform::fromScale(zoom, zoom);
    DimensionPlacement placement;
    for (const QPointF& click : clicks) {
        // The pointer always moves to where it clicks.
        placement.update(click, !alt, state, toViewport);
        // No row clicks often enough to finish the dimension, so the draft is still there to be
        // examined.
        QVERIFY(placement.click(click, !alt, Annotation(), state, toViewport) != DimensionPlacement::Click::Finished);
    }
    placement.update(pointer, !alt, state, toViewport);

    QCOMPARE(int(placement.phase), phase);
    const Annotation& draft = placement.draft;
    QCOMPARE(draft.kind, int(AnnotationDimension));
    QCOMPARE(draft.points.first(), clicks.first());
    QVERIFY(placement.draftIsNew);
    // Without a second end the draft has only its first end and the pointer. There is no line or
    // direction yet, so the other columns are skipped.
    if (placement.phase == DimensionPhase::EndPoint) {
        QCOMPARE(draft.points.size(), 2);
        return;
    }
    QCOMPARE(draft.vertical, vertical);
    QCOMPARE(draft.points.size(), 3);
    // The third point takes its place across the measured axis from the line and along it from the
    // middle of the ends. Moving the label must not shift it.
    const QPointF middle = (draft.points.at(0) + draft.points.at(1)) / 2;
    QCOMPARE(draft.points.at(2), vertical ? QPointF(line, middle.y()) : QPointF(middle.x(), line));
    // A null QLineF in the table stands for no guide.
    QCOMPARE(placement.snapGuideVisible, !guide.isNull());
    if (!guide.isNull())
        QCOMPARE(placement.snapGuide, guide);
    // Only the rows that reach the label phase expect a fraction.
    if (!std::isnan(fraction))
        QCOMPARE(draft.labelFraction, fraction);
}

void DimensionPlacementTest::labelDrags_data()
{
    QTest::addColumn<double>("travel");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<double>("fraction");

    // A label in the middle of a line from x = 0 to 100, at zoom 1.
    QTest::addRow("past the second end") << 80.0 << true << 1.3;
    // The fraction is not limited to 0 to 1, so a label can sit outside the ends: 0.5 - 70 / 100 =
    // -0.2, and 0.5 + 80 / 100 = 1.3 in the row above.
    QTest::addRow("past the first end") << -70.0 << true << -0.2;
    QTest::addRow("near the middle it snaps") << 7.0 << true << 0.5;
    // 7 pixels are within the reach of 8, so only the missing snap lets 0.57 stand.
    QTest::addRow("near the middle with Alt") << 7.0 << false << 0.57;
}

void DimensionPlacementTest::labelDrags()
{
    QFETCH(double, travel);
    QFETCH(bool, snap);
    QFETCH(double, fraction);
    const Annotation dimension = horizontalDimensionAt(40);
    // Pressed 5 below the line, as a label is rarely grabbed exactly on it. The fraction comes
    // from the travel, not from where the press was.
    const QPointF press(50, 45);
    // Only the travel along the measured axis counts.
    QCOMPARE(draggedLabelFraction(dimension, press, press + QPointF(travel, 30), snap, QTransform()), fraction);
}

ORVANTHELIX_TEST_MAIN(DimensionPlacementTest)
#include "tst_dimension_placement.moc"
