/*
 * Checks arrowPath, which turns an arrow annotation into an outline, by sampling the result. Qt
 * Test runs a test slot once per row of the matching _data slot, so the cases are mostly table
 * rows: annotations that must yield an empty path, and annotations whose path must have a given
 * bounding box and contain or miss given points. The last test compares arrowPath with the two
 * builders it hands over to.
 */
#include "support/TestMain.h"

#include "DocumentFixtures.h"

#include "document/ArrowPath.h"

using namespace orvanthelix;

namespace {

using test::arrowAnnotation;

// The control point goes last, after the tip, so the point list isn't in drawing order. The false
// means no second head, the true marks the arrow as curved.
Annotation curved(QPointF start, QPointF tip, QPointF control, double strokeWidth, int headStyle = ArrowHeadClassic)
{
    return arrowAnnotation({start, tip, control}, strokeWidth, headStyle, false, true);
}

// Compares the four edges instead of x, y, width and height, so each side may be off by less than
// 0.1 on its own.
bool roughlyEqual(const QRectF& a, const QRectF& b)
{
    constexpr double tolerance = 0.1; // round caps come back from the union as polygons
    return std::abs(a.left() - b.left()) < tolerance && std::abs(a.top() - b.top()) < tolerance
        && std::abs(a.right() - b.right()) < tolerance && std::abs(a.bottom() - b.bottom()) < tolerance;
}

using Points = QList<QPointF>;

} // namespace

class ArrowPathTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyOutlines_data()
    {
        QTest::addColumn<Annotation>("object");
        Annotation line = arrowAnnotation({{0, 0}, {50, 0}}, 3);
        // Two distinct points and width 3 would give an arrow; changing the kind alone must empty
        // the path.
        line.kind = AnnotationLine;
        QTest::newRow("not an arrow") << line;
        QTest::newRow("one point") << arrowAnnotation({{0, 0}}, 3);
        // Equal points give the arrow no direction, so there is nothing to draw, whatever the head
        // or the number of heads.
        QTest::newRow("two identical points, classic") << arrowAnnotation({{4, 4}, {4, 4}}, 3);
        QTest::newRow("two identical points, open") << arrowAnnotation({{4, 4}, {4, 4}}, 3, ArrowHeadOpen);
        QTest::newRow("two identical points, double") << arrowAnnotation({{4, 4}, {4, 4}}, 3, ArrowHeadClassic, true);
        QTest::newRow("width 0, classic") << arrowAnnotation({{0, 0}, {50, 0}}, 0);
        QTest::newRow("width 0, block") << arrowAnnotation({{0, 0}, {50, 0}}, 0, ArrowHeadBlock);
        QTest::newRow("unknown head style") << arrowAnnotation({{0, 0}, {50, 0}}, 3, 4);
        Annotation twoPointCurve = arrowAnnotation({{0, 0}, {50, 0}}, 3);
        // Two points are enough for a straight arrow, but a curved one must come out empty instead
        // of falling back to a straight shaft.
        twoPointCurve.curvedArrow = true;
        QTest::newRow("curve without control point") << twoPointCurve;
        QTest::newRow("curve with all points equal") << curved({5, 5}, {5, 5}, {5, 5}, 3);
    }

    void emptyOutlines()
    {
        QFETCH(Annotation, object);
        QVERIFY(arrowPath(object).isEmpty());
    }

    void outlines_data()
    {
        QTest::addColumn<Annotation>("object");
        QTest::addColumn<QRectF>("bounds"); // null: not checked
        QTest::addColumn<Points>("inside");
        QTest::addColumn<Points>("outside");

        // Head length min(0.8 * 5, max(12, 10)) = 4, half-width 1.8, shaft width 2 up to the head's base at x 1.
        QTest::newRow("short classic") << arrowAnnotation({{0, 0}, {5, 0}}, 3) << QRectF(-1, -1.8, 6, 3.6)
                                       << Points{{4.5, 0}, {1.2, 1.6}, {-0.9, 0}} << Points{{0.5, 1.2}, {5.2, 0}};
        // Four times width 2 is 8, so the minimum head length of 10 applies, with half-width 0.45
        // * 10 = 4.5. The points at 0.9 and 1.1 bracket the shaft's edge at 1.
        QTest::newRow("long classic, minimum head") << arrowAnnotation({{0, 0}, {200, 0}}, 2) << QRectF(-1, -4.5, 201, 9)
                                                    << Points{{100, 0.9}} << Points{{100, 1.1}};
        // Here 4 * 8 = 32 exceeds the minimum, giving half-width 0.45 * 32 = 14.4.
        QTest::newRow("long classic, head 4w") << arrowAnnotation({{0, 0}, {200, 0}}, 8) << QRectF(-4, -14.4, 204, 28.8)
                                               << Points{{100, 3.9}} << Points{{100, 4.1}};
        // The last segments have length zero, so the head must take its direction from the stretch
        // before them. The bounds are those of a plain arrow from 0 to 100.
        QTest::newRow("coinciding last points") << arrowAnnotation({{0, 0}, {100, 0}, {100, 0}, {100, 0}}, 3)
                                                << QRectF(-1.5, -5.4, 101.5, 10.8) << Points{{95, 0}, {50, 1.4}}
                                                << Points{{50, 1.6}};
        // No points are sampled: the bounds alone show that the head is there, 7.5 to each side
        // against 1.5 for the shaft.
        QTest::newRow("coinciding last points, open")
            << arrowAnnotation({{0, 0}, {100, 0}, {100, 0}}, 3, ArrowHeadOpen) << QRectF(-1.5, -7.5, 101.5, 15) << Points{}
            << Points{};
        // (25, 25) is halfway along the straight line from start to tip; a path that skipped the
        // bend would contain it.
        QTest::newRow("bent polyline") << arrowAnnotation({{0, 0}, {50, 0}, {50, 50}}, 2) << QRectF()
                                       << Points{{25, 0}, {50, 25}, {50, 48}} << Points{{25, 25}};

        // w = 4: heads of length 16.
        QTest::newRow("classic at both ends") << arrowAnnotation({{0, 0}, {200, 0}}, 4, ArrowHeadClassic, true)
                                              << QRectF(0, -7.2, 200, 14.4) << Points{{100, 1.9}, {10, 4}, {190, 4}}
                                              << Points{{100, 2.1}, {190, 5}, {10, 5}};
        // (186, 6.5) lies on an arm of the head, (186, 3.5) in the gap between that arm and the
        // shaft, whose half-width is 2.
        QTest::newRow("open") << arrowAnnotation({{0, 0}, {200, 0}}, 4, ArrowHeadOpen) << QRectF(-2, -10, 202, 20)
                              << Points{{190, 0}, {186, 6.5}, {199.5, 0}} << Points{{186, 3.5}};
        QTest::newRow("stealth") << arrowAnnotation({{0, 0}, {200, 0}}, 4, ArrowHeadStealth) << QRectF(-2, -7.2, 202, 14.4)
                                 << Points{{196, 0}, {186, 5.7}} << Points{{186, 4}};
        // Shaft width min(0.9 * 16, 2.5 * 4) = 10.
        QTest::newRow("block") << arrowAnnotation({{0, 0}, {200, 0}}, 4, ArrowHeadBlock) << QRectF(-5, -11.2, 205, 22.4)
                               << Points{{100, 4.9}, {188, 8}} << Points{{100, 5.1}};
        // Each head at most 0.4 of the length: 8, half-width 3.6.
        QTest::newRow("short double") << arrowAnnotation({{0, 0}, {20, 0}}, 4, ArrowHeadClassic, true)
                                      << QRectF(0, -3.6, 20, 7.2) << Points{{10, 1.9}, {1, 0}, {19, 0}}
                                      << Points{{10, 2.1}};

        // On the quadratic curve the middle is x = 0.5 * 50 + 0.25 * 100 = 50, y = 0.5 * -50 =
        // -25. The head follows the slope from control point to tip, so 4 pixels back from the tip
        // is (97.17, -2.83).
        QTest::newRow("curved classic") << curved({0, 0}, {100, 0}, {50, -50}, 3) << QRectF()
                                        << Points{{50, -25}, {97.17, -2.83}, {20, -16}} << Points{{50, -10}, {50, 0}};
        // The shaft, shortened by 0.45 L, ends 3.6 pixels from the head: it is
        // run to the tip instead, and the tail gets a round dot.
        QTest::newRow("hairpin curve") << curved({0, 0}, {100, 5}, {100, 0}, 3, ArrowHeadStealth) << QRectF()
                                       << Points{{99, 4.05}, {-1.2, 0}, {75, 1.25}} << Points{{-1.2, 1.4}, {90, 4.5}};
    }

    void outlines()
    {
        QFETCH(Annotation, object);
        QFETCH(QRectF, bounds);
        QFETCH(Points, inside);
        QFETCH(Points, outside);
        const QPainterPath path = arrowPath(object);
        // An empty path contains no point, so it would pass the outside checks by itself.
        QVERIFY(!path.isEmpty());
        if (!bounds.isNull())
            QVERIFY2(roughlyEqual(path.boundingRect(), bounds), qPrintable(QDebug::toString(path.boundingRect())));
        for (const QPointF& point : inside)
            QVERIFY2(path.contains(point), qPrintable(QDebug::toString(point)));
        for (const QPointF& point : outside)
            QVERIFY2(!path.contains(point), qPrintable(QDebug::toString(point)));
    }

    // A second head is enough to switch to the styled builder, even when both heads are classic.
    void buildersAreChosenByStyle()
    {
        const Annotation single = arrowAnnotation({{0, 0}, {200, 0}}, 4);
        QCOMPARE(arrowPath(single), classicArrowPath(single));
        const Annotation doubled = arrowAnnotation({{0, 0}, {200, 0}}, 4, ArrowHeadClassic, true);
        QCOMPARE(arrowPath(doubled), styledArrowPath(doubled));
        const Annotation block = arrowAnnotation({{0, 0}, {200, 0}}, 4, ArrowHeadBlock);
        QCOMPARE(arrowPath(block), styledArrowPath(block));
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a source file has
// no header for moc to work from.
ORVANTHELIX_TEST_MAIN(ArrowPathTest)
#include "tst_arrow_path.moc"
