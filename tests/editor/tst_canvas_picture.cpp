/*
 * Checks how a composite is turned into the image the canvas puts on screen. displayScaleFor
 * limits the scale to at most 1, and preparedPicture reduces a composite by a given scale; the
 * tests cover the two separately, so the second takes its scales from the data rows. A composite
 * with one known colour per half makes the expected pixels easy to state.
 */
#include "support/TestMain.h"

#include "editor/CanvasPicture.h"

using namespace orvanthelix;

namespace {

// A composite of two halves: colour on the left, white on the right.
QImage twoHalves(QSize size, QColor left)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixelColor(x, y, left);
    }
    return image;
}

} // namespace

class CanvasPictureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void displayScales_data();
    void displayScales();
    void thePictureIsPreparedForTheScreen_data();
    void thePictureIsPreparedForTheScreen();
    void aNullCompositeGivesNothing();
};

void CanvasPictureTest::displayScales_data()
{
    QTest::addColumn<double>("deviceScale");
    QTest::addColumn<double>("displayScale");
    QTest::addRow("reduced") << 0.4 << 0.4;
    QTest::addRow("actual size") << 1.0 << 1.0;
    // Scales above 1 stay at 1, because the painter does the enlarging. Zero and NaN fall back to
    // 1 as well; NaN compares false with everything, so an upper limit alone would not catch it.
    QTest::addRow("enlarged by the painter") << 3.0 << 1.0;
    QTest::addRow("zero") << 0.0 << 1.0;
    QTest::addRow("not a number") << std::nan("") << 1.0;
}

void CanvasPictureTest::displayScales()
{
    QFETCH(double, deviceScale);
    QFETCH(double, displayScale);
    QCOMPARE(displayScaleFor(deviceScale), displayScale);
}

void CanvasPictureTest::thePictureIsPreparedForTheScreen_data()
{
    QTest::addColumn<QColor>("left");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QRgb>("leftPixel"); // as stored, premultiplied
    const QSize picture(640, 360);
    const QColor red(255, 0, 0);
    const QColor glass(255, 0, 0, 128);
    QTest::addRow("opaque, halved") << red << 0.5 << QSize(320, 180) << QImage::Format_RGB32 << qRgb(255, 0, 0);
    QTest::addRow("opaque, halved twice") << red << 0.25 << QSize(160, 90) << QImage::Format_RGB32 << qRgb(255, 0, 0);
    QTest::addRow("opaque, halved and scaled") << red << 0.3 << QSize(192, 108) << QImage::Format_RGB32
                                               << qRgb(255, 0, 0);
    QTest::addRow("opaque, odd step") << red << 0.9 << QSize(576, 324) << QImage::Format_RGB32 << qRgb(255, 0, 0);
    QTest::addRow("opaque, full size") << red << 1.0 << picture << QImage::Format_RGB32 << qRgb(255, 0, 0);
    // Premultiplied storage multiplies each channel by alpha: red 255 at alpha 128 is kept as 255
    // * 128 / 255 = 128. Opaque composites get RGB32 instead, which has no alpha to blend.
    QTest::addRow("translucent, halved") << glass << 0.5 << QSize(320, 180) << QImage::Format_ARGB32_Premultiplied
                                         << qRgba(128, 0, 0, 128);
    QTest::addRow("translucent, full size") << glass << 1.0 << picture << QImage::Format_ARGB32_Premultiplied
                                            << qRgba(128, 0, 0, 128);
}

void CanvasPictureTest::thePictureIsPreparedForTheScreen()
{
    QFETCH(QColor, left);
    QFETCH(double, scale);
    QFETCH(QSize, size);
    QFETCH(QImage::Format, format);
    QFETCH(QRgb, leftPixel);
    const QImage composite = twoHalves(QSize(640, 360), left);
    // copy() makes its own pixels, so a change made to the composite would show in the comparison.
    const QImage before = composite.copy();
    const CanvasPicture picture = preparedPicture(composite, scale);

    QCOMPARE(picture.displayScale, scale);
    QCOMPARE(picture.composite, before); // kept as it was, for the loupe and the colour pick
    QCOMPARE(picture.display.size(), size);
    QCOMPARE(picture.display.format(), format);
    // The display image has its own buffer even at scale 1, where the size alone would allow
    // sharing.
    QVERIFY(picture.display.constBits() != composite.constBits());
    // Inside each half the reduction keeps the colour; premultiplied values
    // may round by one.
    const QRgb shownLeft = picture.display.pixel(size.width() / 4, size.height() / 2);
    // For a 320 by 180 result the samples are (80, 90) and (240, 90), well away from the seam at x
    // = 160, where scaling mixes the two colours.
    QVERIFY2(std::abs(qRed(shownLeft) - qRed(leftPixel)) <= 1 && qGreen(shownLeft) == 0
            && std::abs(qAlpha(shownLeft) - qAlpha(leftPixel)) <= 1,
        qPrintable(QString::number(shownLeft, 16)));
    QCOMPARE(picture.display.pixel(size.width() * 3 / 4, size.height() / 2), qRgb(255, 255, 255));
}

void CanvasPictureTest::aNullCompositeGivesNothing()
{
    // The scale is a usable one, so the empty result comes from the null composite alone.
    const CanvasPicture picture = preparedPicture(QImage(), 0.5);
    QVERIFY(picture.composite.isNull());
    QVERIFY(picture.display.isNull());
}

ORVANTHELIX_TEST_MAIN(CanvasPictureTest)
#include "tst_canvas_picture.moc"
