/*
 * Checks where the control window and the options box land for a region and its screens, how wide
 * the box gets, and how elapsed milliseconds are printed. Qt Test runs each slot once per row of
 * its _data partner's table, and the slot fetches the columns by name. Expected values are literal
 * pixels, so a change to a margin or to rounding has to be worked out again in the tables.
 */
#include "support/TestMain.h"

#include "video/recording/RecordingControlsPlacement.h"
#include "video/recording/RecordingElapsedText.h"

using namespace orvanthelix;

namespace {

const QRect kScreenA(0, 0, 1920, 1080);
const QRect kScreenB(1920, 0, 2560, 1440);
const QSize kWindow(200, 64);

} // namespace

class RecordingControlsPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controlWindow_data();
    void controlWindow();
    void optionsBoxWidth_data();
    void optionsBoxWidth();
    void optionsBox_data();
    void optionsBox();
    void elapsedText_data();
    void elapsedText();
};

void RecordingControlsPlacementTest::controlWindow_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("screen");
    const QList<QRect> onlyA{kScreenA};
    // The area is each screen less 8 px; the window keeps 8 px from the region.
    QTest::newRow("above") << QRect(500, 400, 400, 300) << onlyA << QRect(500, 327, 200, 64) << 0;
    QTest::newRow("below") << QRect(500, 20, 400, 300) << onlyA << QRect(500, 328, 200, 64) << 0;
    // Rows 8 to 1071 of the area leave no room above or below. The region's middle row is (8 +
    // 1071) / 2 = 539, and less half the window height, 32, that is 507.
    QTest::newRow("left") << QRect(600, 8, 400, 1064) << onlyA << QRect(391, 507, 200, 64) << 0;
    QTest::newRow("right") << QRect(0, 0, 300, 1080) << onlyA << QRect(308, 507, 200, 64) << 0;
    // The area ends before x = 1912, so the window moves left to 1912 - 200 = 1712 instead of
    // starting at 1850.
    QTest::newRow("kept inside the right edge") << QRect(1850, 400, 60, 300) << onlyA << QRect(1712, 327, 200, 64) << 0;
    // No side of the region has room, so the corner is the fallback. It counts because the
    // window's columns 8 to 207 stay clear of the region at 216.
    QTest::newRow("area's top-left") << QRect(216, 20, 1585, 1000) << onlyA << QRect(8, 8, 200, 64) << 0;
    QTest::newRow("filling the only screen") << kScreenA << onlyA << QRect() << -1;
    // The place is still below the region, at 1080 + 8 = 1088, but x is pulled to the second
    // screen's area at 1920 + 8. The last column is the index in the screen list.
    QTest::newRow("on the next screen") << kScreenA << QList<QRect>{kScreenA, kScreenB}
                                        << QRect(1928, 1088, 200, 64) << 1;
    // 215 - 16 = 199 px of area cannot hold a 200 px window. An empty rectangle with index -1
    // reports that no place exists.
    QTest::newRow("screen narrower than the window") << QRect(10, 10, 20, 20) << QList<QRect>{QRect(0, 0, 215, 600)}
                                                     << QRect() << -1;
}

void RecordingControlsPlacementTest::controlWindow()
{
    QFETCH(QRect, region);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, expected);
    QFETCH(int, screen);
    const ControlWindowPlace place = controlWindowPlacement(kWindow, region, screens);
    QCOMPARE(place.geometry, expected);
    QCOMPARE(place.screen, screen);
}

void RecordingControlsPlacementTest::optionsBoxWidth_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1920 << 590;
    QTest::newRow("610") << 610 << 590;
    // Below 610 the box is the screen width less 20 px, here 609 - 20 = 589; from 610 on it stays
    // at 590.
    QTest::newRow("609") << 609 << 589;
    QTest::newRow("600") << 600 << 580;
}

void RecordingControlsPlacementTest::optionsBoxWidth()
{
    QFETCH(int, screenWidth);
    QFETCH(int, width);
    // The slot's own name hides the free function here, so the namespace is required.
    QCOMPARE(orvanthelix::optionsBoxWidth(screenWidth), width);
}

void RecordingControlsPlacementTest::optionsBox_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QPoint>("expected"); // relative to the screen
    QTest::newRow("centred below") << kScreenA << QRect(800, 300, 320, 200) << QSize(590, 300) << QPoint(664, 511);
    // Centring works in whole pixels: (800 + 1119) / 2 = 959, less 295 is 664. The region ends
    // before y = 500 and the box starts 11 px further down.
    QTest::newRow("above at the bottom") << kScreenA << QRect(800, 800, 320, 280) << QSize(590, 300)
                                         << QPoint(664, 488);
    QTest::newRow("held at the left edge") << kScreenA << QRect(0, 100, 100, 100) << QSize(590, 300)
                                           << QPoint(10, 211);
    QTest::newRow("held at the right edge") << kScreenA << QRect(1800, 100, 120, 100) << QSize(590, 300)
                                            << QPoint(1320, 211);
    QTest::newRow("no room above or below") << kScreenA << kScreenA << QSize(590, 300) << QPoint(664, 10);
    QTest::newRow("half a pixel rounds away from zero")
        << kScreenA << QRect(800, 300, 322, 200) << QSize(591, 300) << QPoint(665, 511);
    // The region's x of 2000 is 80 on this screen. Centring the box there would give a negative x,
    // so it is held at 10.
    QTest::newRow("second screen") << kScreenB << QRect(2000, 100, 400, 300) << QSize(590, 300) << QPoint(10, 411);
    // 600 - 580 leaves 10 px on either side, so 10 is the one x that keeps both margins.
    QTest::newRow("narrow screen") << QRect(0, 0, 600, 800) << QRect(100, 100, 400, 300) << QSize(580, 300)
                                   << QPoint(10, 411);
}

void RecordingControlsPlacementTest::optionsBox()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, region);
    QFETCH(QSize, box);
    QFETCH(QPoint, expected);
    QCOMPARE(optionsBoxPosition(screen, region, box), expected);
}

void RecordingControlsPlacementTest::elapsedText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "00:00:00";
    QTest::newRow("under a second") << qint64(999) << "00:00:00";
    QTest::newRow("65 s") << qint64(65'000) << "00:01:05";
    QTest::newRow("last second of the hour") << qint64(3'599'999) << "00:59:59";
    QTest::newRow("an hour") << qint64(3'600'000) << "01:00:00";
    // Hours grow past two digits instead of wrapping. The qint64 operand keeps the value's type
    // equal to the column's, which QTest requires.
    QTest::newRow("beyond 99 hours") << qint64(100) * 3'600'000 + 61'000 << "100:01:01";
}

void RecordingControlsPlacementTest::elapsedText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(recordingElapsedText(ms), text);
}

ORVANTHELIX_TEST_MAIN(RecordingControlsPlacementTest)
#include "tst_recording_controls_placement.moc"
