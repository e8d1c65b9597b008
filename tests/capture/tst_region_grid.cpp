/*
 * Tests a lookup of the rectangles in a list that may contain a point. candidatesAt() gives
 * indices into the list the grid was built from, and a candidate need not contain the point, so
 * the tests filter with QRectF::contains() before comparing. The results are compared as lists, so
 * their order counts too.
 */
#include "support/TestMain.h"

#include "capture/RegionGrid.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace orvanthelix;

namespace {

// The plain answer to compare with, ascending because the list is walked from the front. The
// isEmpty() check matters for negative sizes, which contains() would accept as if normalised.
QList<int> containing(const QList<QRectF>& rects, const QPointF& point)
{
    QList<int> indices;
    for (int i = 0; i < int(rects.size()); ++i) {
        if (!rects.at(i).isEmpty() && rects.at(i).contains(point))
            indices.append(i);
    }
    return indices;
}

} // namespace

class RegionGridTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void points_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("inside the small one") << QPointF(15, 15) << QList<int>{0, 1};
        // QRectF::contains() counts the edges as inside, so x = 20 still belongs to the rectangle
        // from 10 to 20.
        QTest::newRow("on the small one's right edge") << QPointF(20, 15) << QList<int>{0, 1};
        QTest::newRow("on the union's far corner") << QPointF(100, 100) << QList<int>{1, 3};
        QTest::newRow("outside") << QPointF(101, 50) << QList<int>();
        QTest::newRow("where only the empty one is") << QPointF(60, 5) << QList<int>{1};
    }

    void points()
    {
        QFETCH(QPointF, point);
        QFETCH(QList<int>, expected);
        const QList<QRectF> rects{QRectF(10, 10, 10, 10), QRectF(0, 0, 100, 100), QRectF(60, 5, 0, 10),
                                  QRectF(90, 90, 10, 10)};
        const RegionGrid grid(rects);
        QList<int> found;
        for (const int index : grid.candidatesAt(point)) {
            if (rects.at(index).contains(point))
                found.append(index);
        }
        QCOMPARE(found, expected);
        // contains() is false for a rectangle of zero width, so the loop above would drop index 2
        // unnoticed; it must not even be a candidate.
        QVERIFY(!grid.candidatesAt(point).contains(2));
    }

    // Against testing every rectangle: never one missing, always in order.
    void agreesWithTestingEveryRectangle()
    {
        // The fixed seed gives the same sequence on each run, so a failure can be repeated.
        QRandomGenerator random(5);
        QList<QRectF> rects;
        for (int i = 0; i < 1024; ++i)
            rects.append(QRectF(random.bounded(2000), random.bounded(1500), 8 + random.bounded(600),
                                8 + random.bounded(400)));
        const RegionGrid grid(rects);
        for (int i = 0; i < 4000; ++i) {
            // Points range from -50 to below 2650 across and below 1950 down, while rectangles
            // reach at most 1999 + 607 = 2606 and 1499 + 407 = 1906, so points can fall outside on
            // each side.
            const QPointF point(random.bounded(2700.0) - 50, random.bounded(2000.0) - 50);
            const QList<int>& candidates = grid.candidatesAt(point);
            QVERIFY(std::is_sorted(candidates.cbegin(), candidates.cend()));
            QList<int> found;
            for (const int index : candidates) {
                if (rects.at(index).contains(point))
                    found.append(index);
            }
            QCOMPARE(found, containing(rects, point));
        }
    }

    void nothingFromAnEmptyList()
    {
        QVERIFY(RegionGrid().candidatesAt(QPointF(0, 0)).isEmpty());
        QVERIFY(RegionGrid({QRectF(5, 5, 0, 0)}).candidatesAt(QPointF(5, 5)).isEmpty());
    }
};

ORVANTHELIX_TEST_MAIN(RegionGridTest)
#include "tst_region_grid.moc"
