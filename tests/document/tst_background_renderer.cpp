/*
 * Tests how a picture is laid as a window onto a decorated canvas. backgroundGeometry is checked
 * for the canvas, frame and picture rectangles, renderBackground for its refusals, for single
 * pixels and for equal results from its shortcut and straight routes. Several tables hold a
 * StyleEdit, a function applied to a prepared style, so a row states just what it changes.
 * Picture, fill source and the style's own image are separate inputs, and plain colours tell which
 * of them a pixel came from. The helpers roundedRectPath and edgeColor are also tested directly.
 */
#include "support/TestMain.h"

#include "ImageFixtures.h"

#include "document/BackgroundGeometry.h"
#include "document/BackgroundRenderer.h"

#include <cmath>
#include <functional>

using namespace orvanthelix;

namespace {

using StyleEdit = std::function<void(BackgroundStyle&)>;

// A default BackgroundStyle is disabled and gives back the plain picture, so tests that need a
// canvas start here. Everything else keeps its default, and the expected numbers below rely on
// that, above all on a padding of 64 and centred alignment.
BackgroundStyle enabledStyle()
{
    BackgroundStyle style;
    style.enabled = true;
    return style;
}

// A new QImage has undefined pixels until it is filled. ARGB32 keeps colours unpremultiplied, so
// they can be compared directly with qRgb values.
QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Ranges from 0 to 765 and ignores alpha, so it suits opaque results.
int brightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

} // namespace

// Lets the test tables carry the function as a column type. The macro specialises a template of
// Qt's and must stand at global scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(StyleEdit)

class BackgroundRendererTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void geometryPlacesTheWindow_data()
    {
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<StyleEdit>("edit");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("image");
        const QSize size(100, 50);
        // The default padding of 64 on each side gives 100 + 128 = 228 and 50 + 128 = 178. Without
        // an inset, frame and picture coincide.
        QTest::newRow("centred") << size << StyleEdit([](BackgroundStyle&) {}) << QSize(228, 178)
                                 << QRect(64, 64, 100, 50) << QRect(64, 64, 100, 50);
        // Alignment moves the window but leaves the canvas size alone: all 128 spare pixels now
        // lie to the right and below.
        QTest::newRow("left top") << size << StyleEdit([](BackgroundStyle& s) { s.alignment = Qt::AlignLeft | Qt::AlignTop; })
                                  << QSize(228, 178) << QRect(0, 0, 100, 50) << QRect(0, 0, 100, 50);
        QTest::newRow("right bottom") << size
                                      << StyleEdit([](BackgroundStyle& s) { s.alignment = Qt::AlignRight | Qt::AlignBottom; })
                                      << QSize(228, 178) << QRect(128, 128, 100, 50) << QRect(128, 128, 100, 50);
        // The canvas grows to the smallest whole multiple of 16:9 that holds 228 x 178. 19 * 9 =
        // 171 is too low, so the factor is 20 and the canvas 320 x 180; centring gives (320 - 100)
        // / 2 = 110 and (180 - 50) / 2 = 65.
        QTest::newRow("16:9") << size << StyleEdit([](BackgroundStyle& s) { s.aspectRatio = QSize(16, 9); })
                              << QSize(320, 180) << QRect(110, 65, 100, 50) << QRect(110, 65, 100, 50);
        // The height decides here: 178 rows at 2:1 need 356 columns, and the extra width is shared
        // out as (356 - 100) / 2 = 128 on each side.
        QTest::newRow("4:2 reduced to 2:1") << size << StyleEdit([](BackgroundStyle& s) { s.aspectRatio = QSize(4, 2); })
                                            << QSize(356, 178) << QRect(128, 64, 100, 50) << QRect(128, 64, 100, 50);
        // The inset widens the frame to 111 x 60, the padding makes that 131 x 80, and 1:1 raises
        // it to 131 x 131. Of the 71 spare rows 35 go above the window, so the odd one falls
        // below. The picture starts 5 further in than the frame.
        QTest::newRow("inset and odd spare room")
            << QSize(101, 50) << StyleEdit([](BackgroundStyle& s) {
                   s.inset = 5;
                   s.padding = 10;
                   s.aspectRatio = QSize(1, 1);
               })
            << QSize(131, 131) << QRect(10, 35, 111, 60) << QRect(15, 40, 101, 50);
        // Offsets are added after alignment and aren't clamped: 64 - 500 = -436 and 64 + 20 = 84.
        // The canvas doesn't grow to follow the window.
        QTest::newRow("offsets leave the canvas") << size << StyleEdit([](BackgroundStyle& s) {
            s.offsetX = -500;
            s.offsetY = 20;
        }) << QSize(228, 178) << QRect(-436, 84, 100, 50) << QRect(-436, 84, 100, 50);
        // A disabled style adds no padding and ignores the inset of 9 as well.
        QTest::newRow("disabled") << size << StyleEdit([](BackgroundStyle& s) { s.enabled = false; s.inset = 9; })
                                  << size << QRect(0, 0, 100, 50) << QRect(0, 0, 100, 50);
    }

    void geometryPlacesTheWindow()
    {
        QFETCH(QSize, imageSize);
        QFETCH(StyleEdit, edit);
        QFETCH(QSize, canvas);
        QFETCH(QRect, frame);
        QFETCH(QRect, image);
        BackgroundStyle style = enabledStyle();
        edit(style);
        // Starts non-empty, so the check below also proves that success clears an old message.
        QString error = QStringLiteral("stale");
        const BackgroundGeometry geometry = backgroundGeometry(imageSize, style, &error);
        QCOMPARE(error, QString());
        QCOMPARE(geometry.canvasSize, canvas);
        QCOMPARE(geometry.frameRect, frame);
        QCOMPARE(geometry.imageRect, image);
    }

    void refusals_data()
    {
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<StyleEdit>("edit");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("message");
        const QString tooLarge = QString::fromUtf8(
            "Der Hintergrund überschreitet die Bildgrenzen (64 Millionen Pixel). Abstand oder Seitenverhältnis verkleinern.");
        const QString badSize = QString::fromUtf8("Die Bildgröße für den Hintergrund ist ungültig.");
        const QString badScale = QString::fromUtf8("Ungültiger Maßstab für die Hintergrundvorschau.");
        const StyleEdit none = [](BackgroundStyle&) {};
        // The picture alone has exactly 64 million pixels; the default padding makes it 8128 x
        // 8128, about 66 million.
        QTest::newRow("8000 with padding") << QSize(8000, 8000) << none << 1.0 << tooLarge;
        // With padding the canvas is 20128 wide, so 1:2 asks for a height of 40256.
        QTest::newRow("ratio beyond 32768") << QSize(20000, 100)
                                            << StyleEdit([](BackgroundStyle& s) { s.aspectRatio = QSize(1, 2); })
                                            << 1.0 << tooLarge;
        // The size check applies to a disabled style too, although the picture would need no
        // canvas.
        QTest::newRow("40000 wide, disabled") << QSize(40000, 10)
                                              << StyleEdit([](BackgroundStyle& s) { s.enabled = false; }) << 1.0 << badSize;
        QTest::newRow("empty image") << QSize() << none << 1.0 << badSize;
        // Both style and size are bad here; the expected message fixes that the style is checked
        // first.
        QTest::newRow("style before size") << QSize(40000, 10) << StyleEdit([](BackgroundStyle& s) { s.padding = 2000; })
                                           << 1.0 << QString::fromUtf8("Der Hintergrund enthält ungültige Einstellungen.");
        QTest::newRow("scale 0") << QSize(10, 10) << none << 0.0 << badScale;
        QTest::newRow("scale 1.5") << QSize(10, 10) << none << 1.5 << badScale;
        // The scale is checked before the size, so its message wins when both are bad. NaN fails
        // every ordered comparison, which a plain range test has to allow for.
        QTest::newRow("scale NaN, bad size too") << QSize(40000, 10) << none << std::nan("") << badScale;
    }

    void refusals()
    {
        QFETCH(QSize, imageSize);
        QFETCH(StyleEdit, edit);
        QFETCH(double, scale);
        QFETCH(QString, message);
        BackgroundStyle style = enabledStyle();
        edit(style);
        QString error;
        // backgroundGeometry takes no scale, so the rows with a bad scale are left out: a 10 x 10
        // picture has a valid geometry and would not be refused here.
        if (std::isfinite(scale) && scale == 1.0) {
            QVERIFY(backgroundGeometry(imageSize, style, &error).canvasSize.isEmpty());
            QCOMPARE(error, message);
        }
        // A cheap stand-in carries the size; the renderer must stop before touching pixels.
        const QImage image = imageSize.isValid() ? QImage(imageSize, QImage::Format_Mono) : QImage();
        // Otherwise the message left by backgroundGeometry could pass for the renderer's own.
        error.clear();
        QVERIFY(renderBackground(image, style, &error, scale).isNull());
        QCOMPARE(error, message);
        QVERIFY(renderBackground(image, style, nullptr, scale).isNull());
    }

    void disabledStyleReturnsThePicture()
    {
        const QImage picture = filled(QSize(30, 20), Qt::red);
        QString error = QStringLiteral("stale");
        const QImage result = renderBackground(picture, BackgroundStyle(), &error);
        // Equal cache keys mean the result shares the picture's data; an equal copy would have a
        // key of its own.
        QCOMPARE(result.cacheKey(), picture.cacheKey());
        QVERIFY(error.isEmpty());
    }

    void composesWindowFillAndShadow()
    {
        BackgroundStyle style = enabledStyle();
        style.kind = BackgroundSolid;
        style.color = Qt::white;
        style.shadow = 100;
        // Square corners keep the window's first and last pixels, (40, 40) and (99, 69), in the
        // picture's colour.
        style.radius = 0;
        style.padding = 40;
        const QImage picture = filled(QSize(60, 30), QColor(0, 0, 255));
        const QImage result = renderBackground(picture, style);
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        QCOMPARE(result.devicePixelRatio(), 1.0);
        // 60 + 2 * 40 = 140 and 30 + 2 * 40 = 110.
        QCOMPARE(result.size(), QSize(140, 110));
        QCOMPARE(result.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(result.pixel(40, 40), qRgb(0, 0, 255));
        QCOMPARE(result.pixel(99, 69), qRgb(0, 0, 255));
        // The shadow falls below the window.
        const int below = brightness(result.pixel(70, 75));
        // Row 35 is 5 rows from the window's top row 40, while row 75 is 6 from its bottom row 69.
        // The lower pixel is darker although it is further away, so the shadow must be shifted
        // downwards.
        const int above = brightness(result.pixel(70, 35));
        QVERIFY2(below < above, qPrintable(QStringLiteral("%1 %2").arg(below).arg(above)));
        QVERIFY(below < 3 * 255);
    }

    // An opaque picture is laid into a canvas painted only where the
    // background stays visible; that must give every byte of the straight
    // way. The wide rows cross the raster engine's span runs of 2048 pixels.
    void opaquePictureRouteGivesTheStraightBytes_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<StyleEdit>("edit");
        QTest::addColumn<double>("scale");
        const QImage capture = test::sampleCapture(QSize(240, 150));
        const QImage wide = test::sampleCapture(QSize(2300, 40));
        const StyleEdit none = [](BackgroundStyle&) {};
        QTest::newRow("gradient, shadow, rounded") << capture << none << 1.0;
        // Large enough for the background to be painted in parallel bands of rows.
        const QImage large = test::sampleCapture(QSize(2600, 1400));
        QTest::newRow("large, in bands") << large << none << 1.0;
        QTest::newRow("large, translucent picture background in bands") << large << StyleEdit([](BackgroundStyle& s) {
            s.kind = BackgroundImage;
            s.image = test::noiseImage(QSize(37, 23), 4);
            s.padding = 200;
        }) << 1.0;
        // The canvas is 2300 + 16 = 2316 wide and the window covers columns 16 to 2315, so the
        // 2048 boundary falls inside the picture.
        QTest::newRow("wide, right aligned") << wide << StyleEdit([](BackgroundStyle& s) {
            s.alignment = Qt::AlignRight | Qt::AlignVCenter;
            s.padding = 8;
        }) << 1.0;
        // The canvas is 1500 + 600 = 2100 wide with the window in columns 0 to 1499, so the
        // boundary at 2048 falls in the background beside it.
        QTest::newRow("wide, window ending short of a span run")
            << wide.copy(0, 0, 1500, 40) << StyleEdit([](BackgroundStyle& s) {
                   s.alignment = Qt::AlignLeft | Qt::AlignTop;
                   s.padding = 300;
               }) << 1.0;
        // Radius 19 is just under half of the 40 rows, so the corners take up nearly the whole
        // height of the window's sides.
        QTest::newRow("wide, corners meeting the span run") << wide << StyleEdit([](BackgroundStyle& s) {
            s.padding = 1;
            s.radius = 19;
            s.shadow = 100;
        }) << 1.0;
        QTest::newRow("RGB32, translucent colour") << capture.convertToFormat(QImage::Format_RGB32)
                                                   << StyleEdit([](BackgroundStyle& s) {
                                                          s.kind = BackgroundSolid;
                                                          s.color = QColor(30, 160, 90, 120);
                                                          s.radius = 3;
                                                      }) << 1.0;
        QTest::newRow("premultiplied, image, inset") << capture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                     << StyleEdit([](BackgroundStyle& s) {
                                                            s.kind = BackgroundImage;
                                                            s.image = test::noiseImage(QSize(37, 23), 4);
                                                            s.inset = 12;
                                                            s.radius = 40;
                                                            s.alignment = Qt::AlignLeft | Qt::AlignBottom;
                                                        }) << 1.0;
        // No style image is set, so the background is derived from the picture itself, here at a
        // reduced scale and with a shifted window.
        QTest::newRow("blurred from the picture, preview") << capture << StyleEdit([](BackgroundStyle& s) {
            s.kind = BackgroundBlurred;
            s.offsetX = 25;
        }) << 0.37;
        // The canvas is only 7 x 6 pixels, tiny next to the shadow asked for.
        QTest::newRow("shadow too wide to blur") << capture.copy(0, 0, 5, 4) << StyleEdit([](BackgroundStyle& s) {
            s.padding = 1;
            s.shadow = 90;
        }) << 1.0;
    }

    void opaquePictureRouteGivesTheStraightBytes()
    {
        QFETCH(QImage, picture);
        QFETCH(StyleEdit, edit);
        QFETCH(double, scale);
        BackgroundStyle style = enabledStyle();
        style.kind = BackgroundGradient;
        style.color = QColor(0x66, 0x7e, 0xea);
        style.color2 = QColor(0xee, 0x7a, 0xa8);
        style.color3 = QColor(0xff, 0xd2, 0x9b);
        style.shadow = 35;
        style.radius = 16;
        // Runs last, so a row can override any of the values above; rows without an edit keep the
        // three-colour gradient with shadow and rounded corners.
        edit(style);
        QString fastError, straightError;
        // Both routes get the same input and separate error strings, so a difference in the
        // message shows up as well as one in the pixels.
        const QImage fast = renderBackground(picture, style, &fastError, scale, QImage(), RenderRoute::Shortcuts);
        const QImage straight = renderBackground(picture, style, &straightError, scale, QImage(), RenderRoute::Straight);
        QCOMPARE(fastError, straightError);
        QCOMPARE(fast.format(), straight.format());
        QCOMPARE(fast, straight);
        // Again, with the background around the picture kept from before.
        QCOMPARE(renderBackground(picture, style, nullptr, scale, QImage(), RenderRoute::Shortcuts), straight);
    }

    // The background around an opaque picture is kept between renders and
    // taken again only for exactly the same style, geometry and scale.
    void keptBackgroundNeedsTheSameStyle_data()
    {
        QTest::addColumn<StyleEdit>("edit");
        QTest::addColumn<double>("scale");
        QTest::newRow("the same style") << StyleEdit([](BackgroundStyle&) {}) << 1.0;
        // setPixel detaches the edited style's image from the shared data, so the style rendered
        // earlier keeps its own pixels and the two differ in a single one.
        QTest::newRow("one pixel of the picture") << StyleEdit([](BackgroundStyle& s) {
            s.image.setPixel(3, 3, qRgb(1, 2, 3));
        }) << 1.0;
        // Differs from the gradient style rendered beforehand in color2 alone, so a lookup that
        // left that colour out would return the wrong background.
        QTest::newRow("the second colour") << StyleEdit([](BackgroundStyle& s) {
            s.kind = BackgroundGradient;
            s.color2 = Qt::darkGreen;
        }) << 1.0;
        QTest::newRow("the offset") << StyleEdit([](BackgroundStyle& s) { s.offsetX = 3; }) << 1.0;
        // The window's shadow is kept apart from the colours.
        QTest::newRow("a translucent colour") << StyleEdit([](BackgroundStyle& s) {
            s.kind = BackgroundSolid;
            s.color = QColor(200, 40, 90, 100);
        }) << 1.0;
        QTest::newRow("the shadow") << StyleEdit([](BackgroundStyle& s) { s.shadow = 60; }) << 1.0;
        QTest::newRow("the radius") << StyleEdit([](BackgroundStyle& s) { s.radius = 5; }) << 1.0;
        // The style is unchanged; the scale alone has to keep the earlier background from being
        // taken.
        QTest::newRow("the scale") << StyleEdit([](BackgroundStyle&) {}) << 0.5;
    }

    void keptBackgroundNeedsTheSameStyle()
    {
        QFETCH(StyleEdit, edit);
        QFETCH(double, scale);
        const QImage picture = test::sampleCapture(QSize(240, 150));
        BackgroundStyle style = enabledStyle();
        style.kind = BackgroundImage;
        style.image = test::noiseImage(QSize(37, 23), 4);
        style.shadow = 35;
        style.radius = 16;
        // The gradient copy shares image, shadow and radius with the first style, so rows that
        // switch to a gradient also have a close earlier match.
        BackgroundStyle gradient = style;
        gradient.kind = BackgroundGradient;
        // These renders leave backgrounds behind for later calls. If the lookup missed an edited
        // field, the final render would pick up one of them and differ from the straight result.
        QVERIFY(!renderBackground(picture, style).isNull());
        QVERIFY(!renderBackground(picture, gradient).isNull());
        BackgroundStyle edited = style;
        edit(edited);
        const QImage straight = renderBackground(picture, edited, nullptr, scale, QImage(), RenderRoute::Straight);
        // Two null images compare equal, so a refusal on both sides would otherwise pass.
        QVERIFY(!straight.isNull());
        QCOMPARE(renderBackground(picture, edited, nullptr, scale), straight);
    }

    void insetTakesTheEdgeColourOfTheFillSource()
    {
        BackgroundStyle style = enabledStyle();
        style.kind = BackgroundSolid;
        style.shadow = 0;
        style.radius = 0;
        // With padding 2 the frame starts at (2, 2) and the picture at (6, 6), so pixel (3, 3)
        // lies in the inset band. No shadow or rounding disturbs its colour.
        style.inset = 4;
        style.padding = 2;
        QImage picture = filled(QSize(20, 20), QColor(0, 0, 255));
        const QImage fillSource = filled(QSize(20, 20), QColor(0, 200, 0));
        QCOMPARE(renderBackground(picture, style).pixel(3, 3), qRgb(0, 0, 255));
        QCOMPARE(renderBackground(picture, style, nullptr, 1, fillSource).pixel(3, 3), qRgb(0, 200, 0));
        // The fill source colours the inset only; the window still shows the picture.
        QCOMPARE(renderBackground(picture, style, nullptr, 1, fillSource).pixel(6, 6), qRgb(0, 0, 255));
    }

    void blurredBackgroundComesFromTheFillSource()
    {
        BackgroundStyle style = enabledStyle();
        style.kind = BackgroundBlurred;
        style.shadow = 0;
        // Blurring a single colour leaves it unchanged, so pixel (2, 2), well inside the padding
        // of 64, names its source exactly.
        const QImage picture = filled(QSize(50, 40), QColor(255, 0, 0));
        const QImage annotated = filled(QSize(50, 40), QColor(0, 255, 0));
        QCOMPARE(renderBackground(picture, style).pixel(2, 2), qRgb(255, 0, 0));
        QCOMPARE(renderBackground(picture, style, nullptr, 1, annotated).pixel(2, 2), qRgb(0, 255, 0));
        // A style image takes precedence over both picture and fill source when blurred, and
        // BackgroundImage uses it as well.
        style.image = filled(QSize(8, 8), QColor(0, 0, 255));
        QCOMPARE(renderBackground(picture, style, nullptr, 1, annotated).pixel(2, 2), qRgb(0, 0, 255));
        style.kind = BackgroundImage;
        QCOMPARE(renderBackground(picture, style, nullptr, 1, annotated).pixel(2, 2), qRgb(0, 0, 255));
    }

    void onlyCornersInsideTheCanvasAreRounded_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QList<bool>>("rounded"); // top-left, top-right, bottom-right, bottom-left
        QTest::newRow("centred") << int(Qt::AlignCenter) << QList<bool>{true, true, true, true};
        // A corner stays square if either of its two edges lies on the canvas border. At the left
        // top, three corners touch the border and just the bottom right one is rounded.
        QTest::newRow("left top") << int(Qt::AlignLeft | Qt::AlignTop) << QList<bool>{false, false, true, false};
        QTest::newRow("right bottom") << int(Qt::AlignRight | Qt::AlignBottom) << QList<bool>{true, false, false, false};
    }

    void onlyCornersInsideTheCanvasAreRounded()
    {
        QFETCH(int, alignment);
        QFETCH(QList<bool>, rounded);
        BackgroundStyle style = enabledStyle();
        style.kind = BackgroundSolid;
        style.color = Qt::white;
        style.shadow = 0;
        style.alignment = alignment;
        const QImage picture = filled(QSize(100, 50), QColor(0, 0, 0));
        const BackgroundGeometry geometry = backgroundGeometry(picture.size(), style);
        const QImage result = renderBackground(picture, style);
        const QRect frame = geometry.frameRect;
        // Same order as the rounded column. QRect's right and bottom are the last pixels inside,
        // 99 and 49 for a frame at the origin, so each of these points can be read as a pixel of
        // the window.
        const QList<QPoint> corners{frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()};
        for (int i = 0; i < 4; ++i) {
            // The canvas is white and the picture black, so a white corner pixel means the window
            // was cut away there.
            const bool white = result.pixel(corners[i]) == qRgb(255, 255, 255);
            QVERIFY2(white == rounded[i], qPrintable(QString::number(i)));
        }
        const QPainterPath path = roundedRectPath(geometry, style.radius);
        // The path is relative to the frame's top left corner, so its bounds start at 0 for every
        // alignment.
        QCOMPARE(path.boundingRect(), QRectF(0, 0, 100, 50));
        // Samples the centres of the first and last pixel, so path and rendered image have to
        // agree on which corners are round.
        QCOMPARE(path.contains(QPointF(0.5, 0.5)), !rounded[0]);
        QCOMPARE(path.contains(QPointF(99.5, 49.5)), !rounded[2]);
    }

    void radiusIsLimitedToHalfTheShorterSide()
    {
        BackgroundGeometry geometry;
        geometry.canvasSize = QSize(200, 200);
        // The frame stays 50 or more away from every canvas edge, so all four corners qualify for
        // rounding.
        geometry.frameRect = QRect(50, 50, 100, 40);
        const QPainterPath path = roundedRectPath(geometry, 1000);
        QCOMPARE(path.boundingRect(), QRectF(0, 0, 100, 40));
        // Radius 20: the left edge is one arc from top to bottom.
        QVERIFY(path.contains(QPointF(3, 20)));
        // The arc's centre is (20, 20). This point is sqrt(17 * 17 + 15 * 15), about 22.7, away
        // from it and so beyond the radius.
        QVERIFY(!path.contains(QPointF(3, 5)));
        QVERIFY(path.contains(QPointF(50, 1)));
    }

    void edgeColourAveragesTheBorder_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QColor>("colour");
        // With no visible pixel the weights add up to zero and there is no average; white is the
        // fallback, as for a null image.
        QTest::newRow("transparent") << filled(QSize(10, 10), Qt::transparent) << QColor(Qt::white);
        QTest::newRow("null") << QImage() << QColor(Qt::white);
        // The red border is one pixel wide, so a single sample taken further in would mix in blue
        // and spoil the exact match.
        QImage framed = filled(QSize(300, 200), QColor(255, 0, 0));
        for (int y = 1; y < 199; ++y) {
            for (int x = 1; x < 299; ++x)
                framed.setPixel(x, y, qRgb(0, 0, 255));
        }
        QTest::newRow("red border, blue inside") << framed << QColor(255, 0, 0);
        QImage weighted(2, 1, QImage::Format_ARGB32);
        weighted.setPixel(0, 0, qRgba(200, 0, 0, 255));
        // Both pixels are on the border, with weights 255 and 51. Red is 200 * 255 / 306 = 166.7
        // and green 100 * 51 / 306 = 16.7, and both are cut off to 166 and 16, not rounded.
        weighted.setPixel(1, 0, qRgba(0, 100, 0, 51));
        QTest::newRow("alpha weighted") << weighted << QColor(166, 16, 0);
        // Green 100 at alpha 51 is stored as exactly 20, so the conversion loses nothing and the
        // same average is due.
        QTest::newRow("premultiplied input") << weighted.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                             << QColor(166, 16, 0);
    }

    void edgeColourAveragesTheBorder()
    {
        QFETCH(QImage, image);
        QFETCH(QColor, colour);
        const QColor result = edgeColor(image);
        // The result is opaque even when the border is translucent or fully transparent.
        QCOMPARE(result.alpha(), 255);
        QCOMPARE(result, colour);
    }
};

ORVANTHELIX_TEST_MAIN(BackgroundRendererTest)
#include "tst_background_renderer.moc"
