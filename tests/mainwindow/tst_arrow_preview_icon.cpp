/*
 * Checks the arrow preview icon by rendering it to images and probing single pixels. One
 * data-driven test takes a point on the shaft and one beside it for each size, and expects the
 * palette's button text colour at the first and full transparency at the second. The other test
 * compares whole renderings for different arguments with each other.
 */
#include "support/TestMain.h"

#include "mainwindow/ArrowPreviewIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>

using namespace orvanthelix;

class ArrowPreviewIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void smallIsDiagonalLargeIsHorizontal_data();
    void smallIsDiagonalLargeIsHorizontal();
    void headsFollowTheStyle();
};

void ArrowPreviewIconTest::smallIsDiagonalLargeIsHorizontal_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("onShaft");
    QTest::addColumn<QPoint>("offShaft");
    // 16 x 16: the diagonal of the 24 x 24 canvas at scale 2/3 crosses the centre.
    QTest::newRow("16 x 16") << QSize(16, 16) << QPoint(8, 8) << QPoint(2, 2);
    // 64 x 24: the horizontal arrow at scale 1, its shaft on row 12.
    QTest::newRow("64 x 24") << QSize(64, 24) << QPoint(32, 12) << QPoint(32, 4);
    // The probe at (4, 4) is the same relative spot as (2, 2) in the first row, an eighth in from
    // the corner.
    QTest::newRow("32 x 32 is still small") << QSize(32, 32) << QPoint(16, 16) << QPoint(4, 4);
}

void ArrowPreviewIconTest::smallIsDiagonalLargeIsHorizontal()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, onShaft);
    QFETCH(QPoint, offShaft);
    const QImage image = arrowPreviewIcon(0, false).pixmap(size).toImage();
    QCOMPARE(image.size(), size);
    const QColor ink = QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    // QColor::rgb() reports an opaque value whatever the alpha, so only the colour of the shaft is
    // compared here, not its coverage.
    QCOMPARE(image.pixelColor(onShaft).rgb(), ink.rgb());
    QCOMPARE(image.pixelColor(offShaft).alpha(), 0);
}

void ArrowPreviewIconTest::headsFollowTheStyle()
{
    const QImage single = arrowPreviewIcon(2, false).pixmap(QSize(64, 24)).toImage();
    const QImage both = arrowPreviewIcon(2, true).pixmap(QSize(64, 24)).toImage();
    const QImage block = arrowPreviewIcon(3, false).pixmap(QSize(64, 24)).toImage();
    QVERIFY(single != both);
    QVERIFY(single != block);
    // A second head widens the tail end beyond the shaft.
    QCOMPARE(single.pixelColor(8, 8).alpha(), 0);
    QVERIFY(both.pixelColor(8, 8).alpha() > 0);
}

ORVANTHELIX_TEST_MAIN(ArrowPreviewIconTest)
#include "tst_arrow_preview_icon.moc"
