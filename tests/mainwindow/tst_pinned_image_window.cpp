/*
 * Checks how a window showing a pinned image sizes, draws, numbers, closes and marks itself. The
 * tests build the window from generated images and read back its public state: size, title,
 * tooltip and grabbed pixels. The expected sizes depend on the simulated 1920 x 1040 screen set up
 * at the end of the file, so the two have to change together. Window numbers run on across the
 * process, which is why they are compared relative to one another.
 */
#include "mainwindow/PinnedImageWindow.h"
#include "support/TestMain.h"

#include <QPointer>
#include <QTimer>

using namespace orvanthelix;

namespace {

// Columns alternating black and white, so that smoothing shows as grey.
QImage stripes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(x, y, x % 2 ? 0xffffffff : 0xff000000);
    }
    return image;
}

// Leaves a margin of 20 at both ends, so nearly black or nearly white pixels do not count as
// blended. The red channel is enough because the stripes have no hue.
bool isGrey(QRgb pixel)
{
    return qRed(pixel) > 20 && qRed(pixel) < 235;
}

// The number at the end of a pinned window's title.
int titleNumber(const QWidget& window)
{
    // Takes the text after the last separator. toInt() gives 0 for anything that is not a number,
    // which the check for at least 1 then rejects.
    return window.windowTitle().section(QStringLiteral(" · "), -1).toInt();
}

} // namespace

class PinnedImageWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensAtItsShareOfTheScreen_data();
    void opensAtItsShareOfTheScreen();
    void drawsCentredAndSmoothOnlyWhenScaled();
    void numbersAreNotReused();
    void escapeClosesAndDeletesWithoutQuitting();
    void marksAnUnconfirmedPin();
};

void PinnedImageWindowTest::opensAtItsShareOfTheScreen_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("window");
    // The limit is 65 % of each side, 1248 x 676. Here the height decides: 676 * 4000 / 3000 is
    // about 901. The doubled percent sign is needed because addRow() takes a printf format.
    QTest::addRow("large, 65 %% of the area") << QSize(4000, 3000) << QSize(901, 676);
    QTest::addRow("tiny, minimum size") << QSize(50, 20) << QSize(100, 80);
    QTest::addRow("small, never enlarged") << QSize(300, 200) << QSize(300, 200);
    // The width decides here: 10000 shrinks to 1248, which would leave a height of about 12, so
    // the minimum of 80 applies.
    QTest::addRow("wide, 65 %% of the width") << QSize(10000, 100) << QSize(1248, 80);
}

void PinnedImageWindowTest::opensAtItsShareOfTheScreen()
{
    QFETCH(QSize, image);
    QFETCH(QSize, window);
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1920, 1040));
    QImage picture(image, QImage::Format_RGB32);
    picture.fill(Qt::red);
    PinnedImageWindow pinned(picture);
    QCOMPARE(pinned.size(), window);
    QVERIFY(pinned.isWindow());
    QVERIFY(pinned.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(pinned.objectName(), QStringLiteral("pinnedImageWindow"));
    QCOMPARE(pinned.toolTip(),
        QStringLiteral("Zum Vergleichen verschieben oder die Fenstergröße ändern. Esc schließt das Fenster."));
}

void PinnedImageWindowTest::drawsCentredAndSmoothOnlyWhenScaled()
{
    // 50 x 20 in 100 x 80: twice the size at top 20, blended.
    PinnedImageWindow tiny(stripes(QSize(50, 20)));
    const QImage drawn = tiny.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(), QSize(100, 80));
    const QRgb background = tiny.palette().color(QPalette::Window).rgb();
    // The doubled image is 40 high and covers rows 20 to 59, so rows 19 and 60 are the nearest
    // ones outside it.
    QCOMPARE(drawn.pixel(50, 19), background);
    QCOMPARE(drawn.pixel(50, 60), background);
    QVERIFY(drawn.pixel(50, 20) != background && drawn.pixel(50, 59) != background);
    int grey = 0;
    for (int x = 2; x < 98; ++x)
        grey += isGrey(drawn.pixel(x, 40)) ? 1 : 0;
    // Plain pixel doubling would give no grey at all. The loop looks at 96 columns and leaves out
    // two at either edge.
    QVERIFY2(grey > 40, qPrintable(QString::number(grey)));

    // At its own size: every pixel as it is.
    const QImage image = stripes(QSize(300, 200));
    PinnedImageWindow exact(image);
    QCOMPARE(exact.grab().toImage().convertToFormat(QImage::Format_RGB32), image);
}

void PinnedImageWindowTest::numbersAreNotReused()
{
    auto* first = new PinnedImageWindow(stripes(QSize(10, 10)));
    const int number = titleNumber(*first);
    QVERIFY(number >= 1);
    QCOMPARE(first->windowTitle(), QStringLiteral("Angehefteter Screenshot · %1").arg(number));
    delete first;
    PinnedImageWindow second(stripes(QSize(10, 10)));
    PinnedImageWindow third(stripes(QSize(10, 10)));
    // The deleted window's number must not come back, so the next one is number + 1 although no
    // window is open.
    QCOMPARE(titleNumber(second), number + 1);
    QCOMPARE(titleNumber(third), number + 2);
}

void PinnedImageWindowTest::escapeClosesAndDeletesWithoutQuitting()
{
    // QPointer becomes null when the window is destroyed, which is how the deletion is seen at the
    // end.
    QPointer<PinnedImageWindow> pinned = new PinnedImageWindow(stripes(QSize(200, 100)));
    pinned->show();
    QVERIFY(QTest::qWaitForWindowExposed(pinned));
    // In the application's own loop, where closing the last window that
    // keeps the program running would end it with 0.
    QTimer::singleShot(0, pinned, [pinned] { QTest::keyClick(pinned, Qt::Key_Escape); });
    QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 7);
    QVERIFY(pinned.isNull());
}

void PinnedImageWindowTest::marksAnUnconfirmedPin()
{
    PinnedImageWindow pinned(stripes(QSize(20, 20)));
    PinnedImageWindow::markPinUnconfirmed(&pinned, QStringLiteral("Kein Vordergrund."));
    QCOMPARE(pinned.windowTitle(), QStringLiteral("Vordergrund konnte nicht bestätigt werden · Orvanthelix"));
    QCOMPARE(pinned.toolTip(), QStringLiteral("Kein Vordergrund."));
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(
    PinnedImageWindowTest, R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1040,"dpr":1}]})")
#include "tst_pinned_image_window.moc"
