// Corner transparency: which isolated pictures count as an opaque window
// with transparent corners, and the screen raster composed with their
// corners.

#include "support/TestMain.h"

#include "WindowPictures.h"
#include "scroll/WindowCornerAlpha.h"

using namespace orvanthelix;
using test::patternPicture;
using test::roundedIsolatedPicture;

// Needed for the WindowIdentity column of compose_data, which QTest stores as a QVariant.
Q_DECLARE_METATYPE(orvanthelix::WindowIdentity)

namespace {

// The shorter side of 300 leaves the radii of 64 and 96 uncapped; the cap is tested with a picture
// only 60 high.
constexpr QSize kSize(400, 300);
constexpr QRgb kBehindCorners = 0xffff0000; // what the screen shows behind the rounded corners

// The first rectangle has the size of the picture. The second lies inside it, 31 rows below its
// top and 1 pixel from the other three edges: for 400 x 300 it measures 398 x 268.
WindowIdentity windowOf(const QSize& size, int dpi = 96)
{
    return {0xa1, 4242, 7, dpi, QRect(QPoint(200, 100), size), QRect(QPoint(201, 131), size - QSize(2, 32))};
}

// The screen: the window's pixels, with something else where the isolated
// picture is transparent.
QImage screenOf(const QImage& isolated, const QImage& raster)
{
    QImage screen = raster.copy();
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            // Translucent pixels count as well as fully transparent ones. The pictures must be
            // equal in size, since both are read at the same position.
            if (qAlpha(isolated.pixel(x, y)) != 255)
                screen.setPixel(x, y, kBehindCorners);
        }
    }
    return screen;
}

// The isolated picture with a square block of fully transparent pixels in
// its top-left corner.
QImage withCornerBlock(const QImage& raster, int side)
{
    // The format matters: the value 0 written below is a fully transparent pixel only in a picture
    // that has an alpha channel.
    QImage isolated = raster.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            isolated.setPixel(x, y, 0);
    }
    return isolated;
}

// Takes the picture by value, so the caller's one stays unchanged. The value is stored as given,
// without premultiplying, and has to suit the picture's format.
QImage withPixel(QImage image, const QPoint& at, QRgb value)
{
    image.setPixel(at, value);
    return image;
}

} // namespace

// Tests the composition pixel by pixel, and the size of the corner area both directly and through
// the composition.
class WindowCornerAlphaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void compose_data();
    void compose();
    void cornerRadiusFollowsTheScale_data();
    void cornerRadiusFollowsTheScale();
};

void WindowCornerAlphaTest::compose_data()
{
    QTest::addColumn<QImage>("screen");
    QTest::addColumn<QImage>("isolated");
    QTest::addColumn<WindowIdentity>("window");
    QTest::addColumn<bool>("composed");

    const QImage raster = patternPicture(kSize);
    const QImage opaque = raster.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage rounded = roundedIsolatedPicture(raster, 8);
    const QImage screen = screenOf(rounded, raster);
    const WindowIdentity window = windowOf(kSize);

    QTest::newRow("fully opaque") << raster << opaque << window << true;
    // Without transparent pixels there is no border at which raster and window are compared, so
    // even a different pattern is accepted.
    QTest::newRow("fully opaque, a raster unlike it") << patternPicture(kSize, 5) << opaque << window << true;
    QTest::newRow("radius-8 corners matching the screen") << screen << rounded << window << true;
    QTest::newRow("a raster in ARGB32, opaque") << screen.convertToFormat(QImage::Format_ARGB32) << rounded
                                                << window << true;
    // Of the radius-8 arc, (5, 0) is opaque beside the transparent (4, 0),
    // and (2, 2) diagonally beside the transparent (1, 1).
    QTest::newRow("a differing raster pixel beside a transparent one")
        << withPixel(screen, QPoint(5, 0), 0xff000000) << rounded << window << false;
    QTest::newRow("a differing raster pixel diagonally beside a transparent one")
        << withPixel(screen, QPoint(2, 2), 0xff000000) << rounded << window << false;
    QTest::newRow("a differing raster pixel one further along the arc")
        << withPixel(screen, QPoint(6, 0), 0xff000000) << rounded << window << true;
    QTest::newRow("a differing raster pixel away from the corners")
        << withPixel(screen, QPoint(200, 1), 0xff000000) << rounded << window << true;
    // The raster goes to ARGB32 first so that it can hold an alpha of 0x80. The pixel is far from
    // the corners, so the refusal comes from its alpha and not from a neighbour.
    QTest::newRow("a translucent raster pixel where the window is opaque")
        << withPixel(screen.convertToFormat(QImage::Format_ARGB32), QPoint(200, 150), 0x80102030) << rounded
        << window << false;

    // At 96 dpi the corner radius is 64, so a pixel 70 from both edges is outside the corner area.
    const QImage inner = withPixel(opaque, QPoint(70, 70), 0);
    QTest::newRow("a transparent pixel 70 px inside") << raster << inner << window << false;
    // Column 5 is close to the left edge, but row 150 is halfway down. Being near one edge is not
    // enough; a corner pixel has to be near two.
    QTest::newRow("a row split by a transparent pixel")
        << raster << withPixel(opaque, QPoint(5, 150), 0) << window << false;
    QTest::newRow("a column split by a transparent pixel")
        << raster << withPixel(opaque, QPoint(150, 5), 0) << window << false;
    QImage transparent(kSize, QImage::Format_ARGB32_Premultiplied);
    transparent.fill(Qt::transparent);
    QTest::newRow("fully transparent") << raster << transparent << window << false;
    // A red of 200 above an alpha of 100 cannot occur in premultiplied data. The next row passes
    // the same colour through qPremultiply, which lowers red to 78, and is accepted.
    QTest::newRow("not premultiplied") << raster << withPixel(opaque, QPoint(0, 0), qRgba(200, 0, 0, 100))
                                       << window << false;
    QTest::newRow("translucent corner pixels") << screen
                                               << withPixel(rounded, QPoint(0, 0), qPremultiply(qRgba(200, 0, 0, 100)))
                                               << window << true;

    QTest::newRow("plain ARGB32") << screen << rounded.convertToFormat(QImage::Format_ARGB32) << window << false;
    // At 40 dpi the radius would still be about 26, plenty for an arc of 8, so it is the dpi value
    // itself that is refused. 48 and 768 are scales of 0.5 and 8.
    QTest::newRow("dpi 40") << screen << rounded << windowOf(kSize, 40) << false;
    QTest::newRow("dpi 48") << screen << rounded << windowOf(kSize, 48) << true;
    QTest::newRow("dpi 768") << screen << rounded << windowOf(kSize, 768) << true;
    QTest::newRow("dpi 800") << screen << rounded << windowOf(kSize, 800) << false;
    QTest::newRow("a raster of another size") << screen.copy(0, 0, 399, 300) << rounded << window << false;
    QTest::newRow("a frame of another size") << screen << rounded << windowOf(QSize(400, 301)) << false;
    QTest::newRow("no raster") << QImage() << rounded << window << false;
    WindowIdentity noHandle = window;
    noHandle.handle = 0;
    QTest::newRow("no handle") << screen << rounded << noHandle << false;
}

void WindowCornerAlphaTest::compose()
{
    QFETCH(QImage, screen);
    QFETCH(QImage, isolated);
    QFETCH(WindowIdentity, window);
    QFETCH(bool, composed);

    // A refusal is reported as a null image only, so the rows cannot tell one reason from another.
    // Each changes a single thing against an accepted row to keep the cause clear.
    const QImage result = composeWindowWithCornerAlpha(screen, isolated, window);
    if (!composed) {
        QVERIFY(result.isNull());
        return;
    }
    QVERIFY(!result.isNull());
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(result.devicePixelRatio(), 1.0);
    // Has to come before the loop, which reads all three pictures with the result's width and
    // height.
    QCOMPARE(result.size(), isolated.size());
    // The screen's pixels, except where the window is not opaque.
    const QImage expectedScreen = screen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < result.height(); ++y) {
        const auto* out = reinterpret_cast<const quint32*>(result.constScanLine(y));
        // Inside the loop this name hides the WindowIdentity fetched above and means a row of the
        // isolated picture.
        const auto* window = reinterpret_cast<const quint32*>(isolated.constScanLine(y));
        const auto* raster = reinterpret_cast<const quint32*>(expectedScreen.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Only an alpha of 0xff takes the screen's pixel. A translucent one is taken over from
            // the isolated picture as it is and not blended, so nothing from behind the window
            // gets in.
            const quint32 expected = window[x] >> 24 == 0xff ? raster[x] : window[x];
            if (out[x] != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(out[x], 8, 16, QLatin1Char('0'))
                                     .arg(expected, 8, 16, QLatin1Char('0'))));
        }
    }
}

// The radius is 64 times the scale, so 1.5 gives 96. A block of 96 has its inner pixel 95 from
// both edges and passes; in a block of 97 it is 96 away and fails.
void WindowCornerAlphaTest::cornerRadiusFollowsTheScale_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("block"); // side of the transparent block in the top-left corner
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("cornerOnly");

    // The block's inner pixel lies block - 1 from two edges; it must be
    // closer than the radius.
    QTest::newRow("100 %: radius 64, 64 block") << kSize << 64 << 1.0 << true;
    QTest::newRow("100 %: radius 64, 65 block") << kSize << 65 << 1.0 << false;
    QTest::newRow("150 %: radius 96, 80 block") << kSize << 80 << 1.5 << true;
    QTest::newRow("150 %: radius 96, 96 block") << kSize << 96 << 1.5 << true;
    QTest::newRow("150 %: radius 96, 97 block") << kSize << 97 << 1.5 << false;
    QTest::newRow("150 %, 60 high: radius capped at 29, 29 block") << QSize(100, 60) << 29 << 1.5 << true;
    QTest::newRow("150 %, 60 high: radius capped at 29, 30 block") << QSize(100, 60) << 30 << 1.5 << false;
    // A block of one pixel would pass at any usable radius, so these two rows fail because of the
    // scale alone.
    QTest::newRow("no scale") << kSize << 1 << 0.0 << false;
    QTest::newRow("a scale that is not finite") << kSize << 1 << qQNaN() << false;
}

void WindowCornerAlphaTest::cornerRadiusFollowsTheScale()
{
    QFETCH(QSize, size);
    QFETCH(int, block);
    QFETCH(double, scale);
    QFETCH(bool, cornerOnly);
    const QImage isolated = withCornerBlock(patternPicture(size), block);
    QCOMPARE(hasCornerOnlyTransparency(isolated, scale), cornerOnly);

    // The same picture through the compose, at the matching dpi.
    if (scale > 0.0 && std::isfinite(scale)) {
        const QImage screen = screenOf(isolated, patternPicture(size));
        // The scale turns back into dpi, 1.5 into 144. Screen and window share one pattern, so
        // they agree beside the block and only its size can decide the outcome.
        QCOMPARE(composeWindowWithCornerAlpha(screen, isolated, windowOf(size, int(scale * 96))).isNull(),
                 !cornerOnly);
    }
}

ORVANTHELIX_TEST_MAIN(WindowCornerAlphaTest)
#include "tst_window_corner_alpha.moc"
