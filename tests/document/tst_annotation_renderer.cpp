/*
 * Renders small lists of annotations onto computed pictures and checks the resulting pixels. Many
 * tests probe single pixels whose colour follows from the geometry, with helpers that find ink and
 * text lines. The others render the same objects by the default route and by RenderRoute::Straight
 * and demand equal pictures, often several times over, so that results kept from an earlier render
 * are compared too. Most of those also check that the picture changed at all, since two untouched
 * pictures would be equal as well.
 */
#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"

#include "document/AnnotationRenderer.h"
#include "document/Dimension.h"
#include "document/ImageFilters.h"

#include <QFontInfo>

#include <algorithm>
#include <cmath>

using namespace orvanthelix;

namespace {

// qRgb sets alpha to 255, so comparing a pixel with one of these also checks that it is opaque.
const QRgb white = qRgb(255, 255, 255);
const QRgb black = qRgb(0, 0, 0);
const QRgb red = qRgb(255, 0, 0);
const QRgb blue = qRgb(0, 0, 255);

// With the identity transform, object coordinates are picture pixels. No route is named, so this
// takes the default one with its shortcuts and kept paintings.
QImage render(const QImage& base, const QList<Annotation>& objects)
{
    return renderAnnotations(base, objects, QTransform());
}

// Each channel is judged by itself, alpha included; a tolerance of 0 demands equality.
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance && std::abs(qAlpha(actual) - qAlpha(expected)) <= tolerance;
}

// A macro, because QVERIFY2 has to return from the test function itself and report its line. The
// arguments appear more than once in the expansion, so they should have no side effects.
#define VERIFY_NEAR(actual, expected, tolerance)                                                               \
    QVERIFY2(near((actual), (expected), (tolerance)),                                                          \
        qPrintable(test::describePixel(actual) + QStringLiteral(" instead of ") + test::describePixel(expected)))

// The differences of the three colour channels are added up and alpha is ignored. On white, grey
// 215 gives 3 * 40 = 120 and does not count, while 214 gives 123 and does. Faint antialiased edges
// are left out this way.
bool isInk(QRgb pixel, QRgb background)
{
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background))
        + std::abs(qBlue(pixel) - qBlue(background)) > 120;
}

// The box around every pixel that clearly differs from the background.
QRect inkBounds(const QImage& image, QRgb background, QRect within = QRect())
{
    // Uniting a null rectangle with another yields the other, so the first ink pixel starts the
    // box. Without ink the result stays null, which the callers test for.
    QRect bounds;
    const QRect area = within.isNull() ? image.rect() : within;
    // bottom() and right() of a QRect name the last row and column inside it, hence the inclusive
    // comparisons.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (isInk(image.pixel(x, y), background))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The first row of every run of rows with ink: one per text line.
QList<int> lineTops(const QImage& image, QRgb background)
{
    QList<int> tops;
    // Starting with false lets ink in row 0 open a run. Ink in rows 3 to 10 and 18 to 25 gives 3
    // and 18. A row without ink in the middle of a line would split it in two, so the counted
    // texts need letters that leave no such gap.
    bool previous = false;
    for (int y = 0; y < image.height(); ++y) {
        const bool ink = !inkBounds(image, background, QRect(0, y, image.width(), 1)).isNull();
        if (ink && !previous)
            tops.append(y);
        previous = ink;
    }
    return tops;
}

// lineHeight is a percentage: the tests pass 100 for single and 200 for double spacing. The font
// size of 12 is a default that some callers replace afterwards.
Annotation textObject(const QString& text, QRectF bounds, double lineHeight, int alignment = Qt::AlignLeft)
{
    Annotation annotation = test::annotation(AnnotationText, bounds);
    annotation.text = text;
    annotation.stroke = Qt::black;
    annotation.fontSize = 12;
    annotation.lineHeight = lineHeight;
    annotation.textAlignment = alignment;
    return annotation;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the slot without that ending then runs once per row. The names and types in QFETCH must
// match the columns added there.
class AnnotationRendererTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nullBaseAndEmptyList()
    {
        // A null base gives a null result even when there is an object to paint.
        QVERIFY(renderAnnotations(QImage(), {test::annotation(AnnotationRectangle, QRectF(0, 0, 4, 4))}, QTransform()).isNull());
        const QImage base = test::opaqueNoiseImage(QSize(9, 7), 1);
        QCOMPARE(render(base, {}), base);
    }

    void filtersActOnWhatLiesBelowThem()
    {
        const QImage base = test::filledImage(QSize(20, 20), white);
        Annotation rectangle = test::annotation(AnnotationRectangle, QRectF(0, 0, 5, 10));
        rectangle.shapeAppearance = ShapeFill;
        rectangle.fill = Qt::black;
        Annotation pixelation = test::annotation(AnnotationPixelate, QRectF(0, 0, 10, 10));
        // The block is as large as the box, so the whole box becomes one block and both of its
        // corners must show the same mean. The rectangle covers the left 5 of its 10 columns.
        pixelation.blockSize = 10;

        const QImage below = render(base, {rectangle, pixelation});
        // Half black, half white: 50 * 255 * 255 / (100 * 255), truncated.
        QCOMPARE(below.pixel(0, 0), qRgb(127, 127, 127));
        QCOMPARE(below.pixel(9, 9), qRgb(127, 127, 127));
        QCOMPARE(below.pixel(10, 9), white);

        // In the other order the pixelation finds only white and changes nothing, and the
        // rectangle then stays sharp: black up to column 4, white from column 5.
        const QImage above = render(base, {pixelation, rectangle});
        QCOMPARE(above.pixel(0, 0), black);
        QCOMPARE(above.pixel(4, 9), black);
        QCOMPARE(above.pixel(7, 5), white);
    }

    void rotatedFilterStaysInsideItsBox()
    {
        // Opaque blue with a transparent left half, a red patch outside the
        // rotated box and a green one inside it.
        QImage base = test::filledImage(QSize(40, 40), blue);
        // The transparent half reaches into the rotated box, to show that pixels without alpha
        // stay that way.
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 20; ++x)
                base.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
        // The patch lies within the upright bounds of the rotated box, which run from 5.9 to 34.1,
        // but outside the diamond itself. Averaging over those bounds would let red into the
        // result.
        for (int y = 6; y < 10; ++y) {
            for (int x = 30; x < 34; ++x)
                base.setPixel(x, y, red);
        }
        for (int y = 19; y < 23; ++y) {
            for (int x = 22; x < 26; ++x)
                base.setPixel(x, y, qRgb(0, 255, 0));
        }
        // A diamond about (20, 20) reaching 14.1 pixels along each axis.
        Annotation pixelation = test::annotation(AnnotationPixelate, QRectF(10, 10, 20, 20));
        pixelation.rotationDegrees = 45;
        // A block larger than the box makes everything inside the diamond one block, so two
        // distant pixels in it can be compared for equality.
        pixelation.blockSize = 256;
        const QImage result = render(base, {pixelation});

        const QRgb mixed = result.pixel(26, 20);
        QCOMPARE(qAlpha(mixed), 255);
        QCOMPARE(qRed(mixed), 0); // the red patch outside the diamond took no part
        QVERIFY(qGreen(mixed) > 0 && qBlue(mixed) > 0);
        // A pixel is inside when the distances of its centre from 20 along both axes add up to
        // less than 14.1. Here that is 3.5 + 8.5 = 12, so it must carry the same mixed colour.
        QCOMPARE(result.pixel(23, 28), mixed);
        // This pixel is inside the diamond but was transparent before, and the filter must not
        // give it any alpha.
        QCOMPARE(qAlpha(result.pixel(14, 20)), 0);
        QCOMPARE(result.pixel(31, 7), red);
        // At 8.5 + 8.5 = 17 this pixel is outside the diamond though inside the box before
        // rotation, so it shows that the rotation was applied.
        QCOMPARE(result.pixel(11, 11), base.pixel(11, 11));
        QCOMPARE(result.pixel(36, 20), blue);
    }

    void redactionIsAlwaysOpaque_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QRgb>("expected");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        // The box covers pixels 5 to 14 on both axes; 4 and 15 are the nearest ones outside.
        const QRectF box(5, 5, 10, 10);
        // A fill without any alpha has no colour to make opaque, so black is expected in its
        // place.
        QTest::newRow("transparent fill") << QColor(Qt::transparent) << 1.0 << box << 0.0 << black << QPoint(10, 10)
                                          << QPoint(15, 15);
        // The fill's alpha is dropped, not blended: over white, alpha 50 would otherwise leave a
        // pale pink with the picture showing through.
        QTest::newRow("translucent red") << QColor(255, 0, 0, 50) << 1.0 << box << 0.0 << red << QPoint(5, 5)
                                         << QPoint(4, 4);
        QTest::newRow("opacity 0.1") << QColor(Qt::blue) << 0.1 << box << 0.0 << blue << QPoint(14, 14)
                                     << QPoint(15, 15);
        // The box runs from 5.5 to 14.5. Aligned outward it becomes 5 to 15, so the half-covered
        // pixel 5 is fully blue as well.
        QTest::newRow("fractional box aligned outward") << QColor(Qt::blue) << 1.0 << QRectF(5.5, 5.5, 9, 9) << 0.0
                                                        << blue << QPoint(5, 5) << QPoint(15, 15);
        // Turned by 45 degrees the box reaches 7.07 from its centre along each axis. Pixel (10, 4)
        // is at 0.5 + 5.5 = 6 and now inside, while the old corner (5, 5) is at 4.5 + 4.5 = 9 and
        // now outside.
        QTest::newRow("rotated") << QColor(Qt::blue) << 1.0 << box << 45.0 << blue << QPoint(10, 4)
                                 << QPoint(5, 5);
    }

    void redactionIsAlwaysOpaque()
    {
        QFETCH(QColor, fill);
        QFETCH(double, opacity);
        QFETCH(QRectF, bounds);
        QFETCH(double, rotation);
        QFETCH(QRgb, expected);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        Annotation redaction = test::annotation(AnnotationRedaction, bounds);
        redaction.fill = fill;
        redaction.opacity = opacity;
        redaction.rotationDegrees = rotation;
        const QImage result = render(test::filledImage(QSize(20, 20), white), {redaction});
        QCOMPARE(result.pixel(inside), expected);
        // The centre lies inside the box in every row, so it is checked in addition to the row's
        // own point near the edge.
        QCOMPARE(result.pixel(10, 10), expected);
        QCOMPARE(result.pixel(outside), white);
    }

    void highlights()
    {
        // Without points the highlight fills its box; the second half of the test gives points and
        // gets a marker stroke along them.
        Annotation box = test::annotation(AnnotationHighlight, QRectF(0, 0, 10, 10));
        box.opacity = 0.5;
        const QImage boxed = render(test::filledImage(QSize(20, 20), white), {box});
        VERIFY_NEAR(boxed.pixel(5, 5), qRgb(255, 240, 128), 1); // yellow at half strength
        QCOMPARE(boxed.pixel(15, 15), white);

        QImage halves = test::filledImage(QSize(40, 20), white);
        for (int y = 0; y < 20; ++y) {
            for (int x = 20; x < 40; ++x)
                halves.setPixel(x, y, black);
        }
        // A stroke 6 wide along y = 10 covers rows 7 to 12, which is also the box given here. Row
        // 3 therefore has to stay white.
        Annotation stroke = test::annotation(AnnotationHighlight, QRectF(0, 7, 40, 6));
        stroke.points = {{0, 10}, {20, 10}, {40, 10}};
        stroke.strokeWidth = 6;
        stroke.fill = QColor(0, 128, 255);
        const QImage marked = render(halves, {stroke});
        // The marker multiplies with what lies beneath: white takes on the marker's colour, and
        // black stays black, which keeps marked text readable.
        VERIFY_NEAR(marked.pixel(10, 10), qRgb(0, 128, 255), 1);
        QCOMPARE(marked.pixel(30, 10), black);
        QCOMPARE(marked.pixel(10, 3), white);
    }

    void textWrapsInsideItsBox()
    {
        const QImage result = render(test::filledImage(QSize(100, 120), white),
            {textObject(QStringLiteral("Wort Wort Wort Wort"), QRectF(0, 0, 60, 100), 100)});
        QVERIFY(lineTops(result, white).size() >= 2);
        const QRect ink = inkBounds(result, white);
        QVERIFY(!ink.isNull());
        // The box ends at x = 60, so 59 is the last column that may hold ink.
        QVERIFY2(ink.right() < 60, qPrintable(QDebug::toString(ink)));
    }

    void lineHeightSpacesTheLines()
    {
        const QImage base = test::filledImage(QSize(60, 200), white);
        const QList<int> single = lineTops(render(base, {textObject(QStringLiteral("A\nA"), QRectF(0, 0, 50, 200), 100)}), white);
        // The line break here is a carriage return with a line feed, which must count as one.
        // Taken as two breaks it would add an empty line and make the distance four steps, not
        // two.
        const QList<int> doubled = lineTops(render(base, {textObject(QStringLiteral("A\r\nA"), QRectF(0, 0, 50, 200), 200)}), white);
        QCOMPARE(single.size(), 2);
        QCOMPARE(doubled.size(), 2);
        const int step = single[1] - single[0];
        QVERIFY(step > 5);
        // Line positions are rounded to whole pixels, which may put the distance off by one.
        QVERIFY2(std::abs((doubled[1] - doubled[0]) - 2 * step) <= 1, qPrintable(QString::number(doubled[1] - doubled[0])));

        // An empty paragraph takes a line too.
        const QList<int> gap = lineTops(render(base, {textObject(QStringLiteral("A\n\nA"), QRectF(0, 0, 50, 200), 150)}), white);
        // The empty line has no ink, so only two runs are found. The second A is two lines down at
        // 150 percent, which is 2 * 1.5 = 3 single steps.
        QCOMPARE(gap.size(), 2);
        QVERIFY(std::abs((gap[1] - gap[0]) - 3 * step) <= 1);
    }

    void laidOutTextIsClippedToItsBox()
    {
        const QImage result = render(test::filledImage(QSize(60, 120), white),
            {textObject(QStringLiteral("Wort Wort Wort Wort Wort Wort"), QRectF(0, 0, 60, 30), 150)});
        // Six words wrapped at this width need more than the 30 rows of the box, so without
        // clipping there would be ink further down.
        const QRect ink = inkBounds(result, white);
        QVERIFY(!ink.isNull());
        QVERIFY2(ink.bottom() < 30, qPrintable(QDebug::toString(ink)));
    }

    void justifiedTextFillsItsLines()
    {
        const QString text = QStringLiteral("ab cd ef gh ij kl mn op qr st");
        const QImage base = test::filledImage(QSize(100, 100), white);
        // Gives the last ink column of the first line, looking only at the rows from its top to
        // the top of the second line. The last line of a justified paragraph is not stretched, so
        // a text that fits on one line proves nothing and gives -1.
        const auto firstLineRight = [&](int alignment) {
            const QImage result = render(base, {textObject(text, QRectF(0, 0, 80, 100), 100, alignment)});
            const QList<int> tops = lineTops(result, white);
            return tops.size() < 2 ? -1 : inkBounds(result, white, QRect(0, tops[0], 100, tops[1] - tops[0])).right();
        };
        const int justified = firstLineRight(Qt::AlignJustify);
        const int left = firstLineRight(Qt::AlignLeft);
        // The box is 80 wide, so 79 is its last column. The few columns of slack allow for the
        // space a glyph leaves at its right side.
        QVERIFY2(justified >= 76 && justified < 80, qPrintable(QString::number(justified)));
        // The lower bound catches the -1 of a text that did not wrap.
        QVERIFY2(left >= 0 && left < justified, qPrintable(QString::number(left)));
    }

    void stepNumbersFitTheirDisc_data()
    {
        QTest::addColumn<int>("appearance");
        QTest::addColumn<int>("available");
        QTest::addColumn<double>("innerRadius");
        // The disc has a diameter of 40, and an inset of 3 on both sides leaves 34 for the digits.
        // The radius of 19 stays one pixel inside the disc's 20, away from its antialiased rim.
        QTest::newRow("flat") << int(StepFlat) << 40 - 2 * 3 << 19.0;
        // Hairline 1 and ring 3 inside the disc, then the inset of 3.
        QTest::newRow("outlined") << int(StepOutlined) << 40 - 2 * 7 << 15.0;
    }

    void stepNumbersFitTheirDisc()
    {
        QFETCH(int, appearance);
        QFETCH(int, available);
        QFETCH(double, innerRadius);
        Annotation step = test::annotation(AnnotationStep, QRectF(0, 0, 40, 60));
        step.stepAppearance = appearance;
        // Four digits are too wide at the usual size, which forces the number to shrink.
        step.sequenceValue = 1000;
        step.fill = Qt::blue;
        step.stroke = Qt::white;
        step.strokeWidth = 3;
        const QImage result = render(test::filledImage(QSize(40, 60), black), {step});
        // The disc is the 40 x 40 square in the middle of the box; the digits
        // are the white pixels inside its fill.
        QRect digits;
        for (int y = 10; y < 50; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Distances are taken from pixel centres, hence the 0.5. The blue fill and the
                // black background both have red 0, so a high red value picks out the white digits
                // alone.
                if (std::hypot(x + 0.5 - 20, y + 0.5 - 30) < innerRadius && qRed(result.pixel(x, y)) > 128)
                    digits |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!digits.isNull());
        // The lower limit catches a number that shrank too far: 34 available pixels ask for at
        // least 17, and 26 for at least 13.
        QVERIFY2(digits.width() <= available && digits.width() >= available / 2, qPrintable(QString::number(digits.width())));
        // This point is inside the fill and above the digits, so it must show the plain fill
        // colour.
        VERIFY_NEAR(result.pixel(20, 16), blue, 0);
        // A corner of the square around the disc: its centre is about 26 pixels from the middle,
        // beyond the radius of 20.
        QCOMPARE(result.pixel(1, 11), black);
        if (appearance == StepOutlined)
            VERIFY_NEAR(result.pixel(20, 12), white, 8); // the ring, 2.5 pixels inside the disc
    }

    void raisedStepsAreShadedAndCastAShadow()
    {
        Annotation step = test::annotation(AnnotationStep, QRectF(5, 5, 40, 40));
        step.stepAppearance = StepRaised;
        step.fill = QColor(0, 0, 200);
        step.stroke = Qt::white;
        const QImage result = render(test::filledImage(QSize(50, 50), white), {step});
        // The two points lie on opposite sides of the centre (25, 25), on the diagonal. The upper
        // left must be the lighter one.
        const QRgb upper = result.pixel(14, 14);
        const QRgb lower = result.pixel(36, 36);
        QVERIFY2(qBlue(upper) > qBlue(lower), qPrintable(test::describePixel(upper) + test::describePixel(lower)));
        // This point is 21.5 below the centre and thus just outside the disc of radius 20. Equal
        // red and blue show that the darkening is a neutral grey and not the blue of the fill.
        const QRgb shadow = result.pixel(27, 46);
        QVERIFY2(qRed(shadow) < 250 && qRed(shadow) == qBlue(shadow), qPrintable(test::describePixel(shadow)));
        // Above the disc nothing may change, so the shadow falls downwards only.
        QCOMPARE(result.pixel(25, 2), white);
    }

    void spotlightDarkensAroundItsBox_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QRgb>("outside");
        QTest::newRow("opacity 0") << 0.0 << white;
        QTest::newRow("opacity 1") << 1.0 << black;
        // Black at half strength over white gives 127.5, which is rounded to 128; the check allows
        // a difference of 1.
        QTest::newRow("opacity 0.5") << 0.5 << qRgb(128, 128, 128);
    }

    void spotlightDarkensAroundItsBox()
    {
        QFETCH(double, opacity);
        QFETCH(QRgb, outside);
        QImage base = test::filledImage(QSize(40, 40), white);
        // The left half is transparent, to show that darkening does not add alpha where the
        // picture has none.
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 20; ++x)
                base.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
        Annotation spotlight = test::annotation(AnnotationSpotlight, QRectF(22, 10, 12, 20));
        spotlight.opacity = opacity;
        const QImage result = render(base, {spotlight});
        // At opacity 0 the whole picture must come back unchanged, not only the probed pixels.
        if (opacity == 0)
            QCOMPARE(result, base);
        VERIFY_NEAR(result.pixel(38, 2), outside, 1);
        QCOMPARE(qAlpha(result.pixel(5, 5)), 0);
        QCOMPARE(result.pixel(28, 20), white);
    }

    // Opaque ARGB32 pictures are darkened through a table away from the spot's
    // edge; a 24-bit picture is darkened by the painter alone.
    void spotlightShortcutGivesThePaintedPixels_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("rotation");
        QTest::newRow("0.55") << 0.55 << 0.0;
        QTest::newRow("0.2, rotated") << 0.2 << 30.0;
        QTest::newRow("1") << 1.0 << 0.0;
    }

    void spotlightShortcutGivesThePaintedPixels()
    {
        QFETCH(double, opacity);
        QFETCH(double, rotation);
        const QImage base = test::opaqueNoiseImage(QSize(120, 80), 8);
        // The left edge at 30.5 cuts through a column of pixels, so the row without rotation also
        // has partly covered pixels at the edge.
        Annotation spotlight = test::annotation(AnnotationSpotlight, QRectF(30.5, 20, 50, 30));
        spotlight.opacity = opacity;
        spotlight.rotationDegrees = rotation;
        const QImage painted = render(base.convertToFormat(QImage::Format_RGB888), {spotlight});
        const QImage result = render(base, {spotlight});
        // The noise is opaque, so going through the 24-bit format loses nothing and the two
        // results can be compared exactly.
        QCOMPARE(result, painted.convertToFormat(QImage::Format_ARGB32));
        // Without this, a spotlight that did nothing on either path would pass.
        QVERIFY(result != base);
    }

    void filterStrengthFollowsTheTransform_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<int>("strength");
        QTest::newRow("blur 12 at half size") << int(AnnotationBlur) << 12 << 6;
        QTest::newRow("smooth blur 12 at half size") << int(AnnotationBlurSmooth) << 12 << 6;
        // Half of 5 is 2.5 and becomes 3; half of 3 is 1.5 and becomes 2. A pixelation block is
        // never rounded down here, so reducing the picture does not weaken it.
        QTest::newRow("pixelate 5 at half size rounds up") << int(AnnotationPixelate) << 5 << 3;
        QTest::newRow("pixelate 3 at half size rounds up") << int(AnnotationPixelate) << 3 << 2;
    }

    void filterStrengthFollowsTheTransform()
    {
        QFETCH(int, kind);
        QFETCH(int, blockSize);
        QFETCH(int, strength);
        const QImage base = test::opaqueNoiseImage(QSize(60, 60), 5);
        Annotation filter = test::annotation(kind, QRectF(10, 10, 60, 60));
        filter.blockSize = blockSize;
        const QImage result = renderAnnotations(base, {filter}, QTransform::fromScale(0.5, 0.5));

        QImage expected = base;
        // The box of 10, 10, 60, 60 at half size. The expected picture comes from calling the
        // filter functions directly with the scaled strength, without the renderer.
        const QRect target(5, 5, 30, 30);
        if (kind == AnnotationPixelate)
            pixelateRegion(expected, target, QSize(strength, strength));
        else
            blurRegion(expected, target, QSize(strength, strength), kind == AnnotationBlur);
        QCOMPARE(result, expected);
        QVERIFY(result != base);
    }

    void shapesByAppearance_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("appearance");
        QTest::addColumn<QRgb>("centre");
        QTest::addColumn<QRgb>("leftEdge");
        QTest::addColumn<QRgb>("corner");
        // The automatic appearance is expected to look like outline and fill here, as the shape
        // has a fill colour.
        QTest::newRow("rectangle, automatic") << int(AnnotationRectangle) << int(ShapeAutomatic) << blue << red << red;
        QTest::newRow("rectangle, outline") << int(AnnotationRectangle) << int(ShapeOutline) << white << red << red;
        QTest::newRow("rectangle, outline and fill") << int(AnnotationRectangle) << int(ShapeOutlineAndFill) << blue << red << red;
        QTest::newRow("rectangle, fill") << int(AnnotationRectangle) << int(ShapeFill) << blue << white << blue;
        // A corner of the box lies outside the ellipse, so it stays white in both ellipse rows.
        QTest::newRow("ellipse, automatic") << int(AnnotationEllipse) << int(ShapeAutomatic) << blue << red << white;
        QTest::newRow("ellipse, fill") << int(AnnotationEllipse) << int(ShapeFill) << blue << white << white;
    }

    void shapesByAppearance()
    {
        QFETCH(int, kind);
        QFETCH(int, appearance);
        QFETCH(QRgb, centre);
        QFETCH(QRgb, leftEdge);
        QFETCH(QRgb, corner);
        Annotation shape = test::annotation(kind, QRectF(10, 10, 20, 20));
        shape.shapeAppearance = appearance;
        shape.stroke = Qt::red;
        shape.fill = Qt::blue;
        // An outline of 4 lies half inside and half outside the edge at 10, from 8 to 12. Column 9
        // is in the outer half, so it is red with an outline and white without one.
        shape.strokeWidth = 4;
        const QImage result = render(test::filledImage(QSize(40, 40), white), {shape});
        VERIFY_NEAR(result.pixel(20, 20), centre, 0);
        // The tolerance is for the curved outline of the ellipse, where antialiasing can leave a
        // trace of the background.
        VERIFY_NEAR(result.pixel(9, 20), leftEdge, 12);
        VERIFY_NEAR(result.pixel(10, 10), corner, 0);
    }

    void paintedObjectsRotateAboutTheirCentre()
    {
        Annotation shape = test::annotation(AnnotationRectangle, QRectF(10, 15, 20, 10));
        shape.shapeAppearance = ShapeFill;
        shape.fill = Qt::blue;
        // About the centre (20, 20) the box of 20 x 10 becomes one of 10 x 20, from 15 to 25
        // across and 10 to 30 down. Pixel (20, 11) is covered only after the turn and (12, 20)
        // only before it.
        shape.rotationDegrees = 90;
        const QImage result = render(test::filledImage(QSize(40, 40), white), {shape});
        QCOMPARE(result.pixel(20, 11), blue);
        QCOMPARE(result.pixel(12, 20), white);
    }

    void strokedKindsUseTheStrokeColour()
    {
        Annotation arrow = test::annotation(AnnotationArrow, QRectF(5, 18, 30, 4));
        // The points lie at y = 10 while the box starts at 18, and the checks below look for the
        // arrow at the points.
        arrow.points = {{5, 10}, {35, 10}};
        arrow.strokeWidth = 4;
        arrow.stroke = Qt::red;
        // The fill differs from the stroke so that a head painted in the wrong colour would show.
        arrow.fill = Qt::blue;
        Annotation line = test::annotation(AnnotationLine, QRectF(5, 18, 30, 4));
        line.points = {{5, 30}, {20, 30}, {20, 45}};
        line.strokeWidth = 4;
        line.stroke = Qt::red;
        Annotation dimension = test::annotation(AnnotationDimension, QRectF(0, 0, 1, 1));
        // The first two points are the measured ends. The third sets how far off the dimension
        // line runs: here at y = 100, with witness lines leading to it from y = 110.
        dimension.points = {{5, 110}, {35, 110}, {5, 100}};
        dimension.strokeWidth = 2;
        dimension.stroke = Qt::red;
        dimension.fontSize = 16;
        dimension.text = QStringLiteral("12");
        // The box is computed from the object itself, so this has to follow once points, text and
        // font size are set.
        dimension.bounds = dimensionOutline(dimension).boundingRect();
        const QImage result = render(test::filledImage(QSize(40, 120), white), {arrow, line, dimension});
        QCOMPARE(result.pixel(15, 10), red);
        QCOMPARE(result.pixel(30, 10), red); // inside the head
        QCOMPARE(result.pixel(12, 30), red);
        QCOMPARE(result.pixel(20, 40), red);
        QCOMPARE(result.pixel(20, 100), red); // the dimension line
        QCOMPARE(result.pixel(5, 106), red);  // a witness line
        QCOMPARE(result.pixel(10, 20), white);
        // The area spans rows 70 to 96 and ends above the line at 100, so the ink found there
        // belongs to the label.
        QVERIFY(!inkBounds(result, white, QRect(8, 70, 24, 27)).isNull()); // the label above the line
    }

    void imageObjectsFillTheirBox()
    {
        // Each of the four pixels is stretched to about 10 x 10. The probes sit near the corners,
        // where smooth scaling mixes in little of the neighbouring colours, and all four together
        // would reveal a mirrored or turned picture.
        QImage picture(2, 2, QImage::Format_ARGB32);
        picture.setPixel(0, 0, red);
        picture.setPixel(1, 0, qRgb(0, 255, 0));
        picture.setPixel(0, 1, blue);
        picture.setPixel(1, 1, black);
        Annotation image = test::annotation(AnnotationImage, QRectF(0, 0, 20, 20));
        image.image = picture;
        const QImage result = render(test::filledImage(QSize(30, 30), white), {image});
        VERIFY_NEAR(result.pixel(2, 2), red, 3);
        VERIFY_NEAR(result.pixel(17, 2), qRgb(0, 255, 0), 3);
        VERIFY_NEAR(result.pixel(2, 17), blue, 3);
        VERIFY_NEAR(result.pixel(17, 17), black, 3);
        QCOMPARE(result.pixel(25, 25), white);
    }

    // What painting each object did is kept between renders; it is taken
    // again only for the same object painted the same way on the same pixels.
    void keptPaintingsNeedTheSamePixelsAndSettings_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QTransform>("transform");
        const QImage base = test::opaqueNoiseImage(QSize(160, 120), 3);
        QImage doubled = base;
        doubled.setDevicePixelRatio(2);
        // The only row in which everything kept may be used again; each of the others changes one
        // thing that must prevent it or be taken into account.
        QTest::newRow("the same picture") << base << QTransform();
        QTest::newRow("another pixel ratio") << doubled << QTransform();
        QTest::newRow("another transform") << base << QTransform::fromTranslate(0.25, 0);
        // For opaque pixels both formats hold the same bytes, so a comparison of bytes alone could
        // not tell these pictures apart.
        QTest::newRow("the same pixels premultiplied") << base.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                       << QTransform();
        QTest::newRow("other pixels beneath") << test::opaqueNoiseImage(QSize(160, 120), 4) << QTransform();
        // Inside the frame, where it shows through.
        QImage onePixel = base.copy();
        // The mask inverts the three colours and leaves alpha alone, so the picture stays opaque.
        onePixel.setPixel(30, 30, onePixel.pixel(30, 30) ^ 0x00ffffffu);
        QTest::newRow("one pixel beneath changed") << onePixel << QTransform();
        QImage larger = test::opaqueNoiseImage(QSize(200, 140), 5);
        // Copies the base into the upper left corner of the larger picture, so the pixels there
        // are the same while size and row length differ.
        for (int y = 0; y < base.height(); ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(base.constScanLine(y)), base.width(), reinterpret_cast<QRgb*>(larger.scanLine(y)));
        QTest::newRow("the same pixels in a larger picture") << larger << QTransform();
    }

    void keptPaintingsNeedTheSamePixelsAndSettings()
    {
        QFETCH(QImage, picture);
        QFETCH(QTransform, transform);
        Annotation frame = test::annotation(AnnotationRectangle, QRectF(10, 10, 60, 40));
        frame.strokeWidth = 4;
        Annotation blur = test::annotation(AnnotationBlur, QRectF(40, 30, 50, 50));
        blur.blockSize = 6;
        Annotation arrow = test::annotation(AnnotationArrow, QRectF(20, 60, 100, 40));
        arrow.points = {{20, 100}, {120, 60}};
        arrow.strokeWidth = 5;
        Annotation step = test::annotation(AnnotationStep, QRectF(100, 10, 40, 40));
        step.stepAppearance = StepRaised;
        step.fill = Qt::red;
        QList<Annotation> objects {frame, blur, textObject(QStringLiteral("Behalten"), QRectF(5, 70, 90, 40), 100),
            arrow, step};
        // Off the pixel grid, so that a shift by a quarter pixel paints other
        // bytes over the same whole pixels.
        for (Annotation& object : objects) {
            object.bounds.translate(0.375, 0.375);
            for (QPointF& point : object.points)
                point += QPointF(0.375, 0.375);
        }
        const QImage base = test::opaqueNoiseImage(QSize(160, 120), 3);
        // Has to come first: it leaves paintings made on the base picture, which the last render
        // of this test must not mistake for its own.
        QVERIFY(!render(base, objects).isNull());
        // The reference is rendered with the row's picture and transform by the straight route.
        const QImage straight = renderAnnotations(picture, objects, transform, RenderRoute::Straight);
        QVERIFY(!straight.isNull());
        QCOMPARE(renderAnnotations(picture, objects, transform), straight);
    }

    // Objects painted on ever new pixels, as on the frames of a video, and
    // then on the same pixels again, give the painter's bytes every time.
    void objectsOnChangingPixelsGiveThePaintedBytes()
    {
        Annotation blur = test::annotation(AnnotationBlurSmooth, QRectF(10, 10, 60, 40));
        blur.blockSize = 4;
        Annotation frame = test::annotation(AnnotationEllipse, QRectF(20, 15, 50, 30));
        frame.strokeWidth = 3;
        // The ellipse lies across the blurred area, so the pixels beneath it change with every
        // picture too, by way of the blur.
        const QList<Annotation> objects {blur, frame};
        for (quint32 render = 0; render < 24; ++render) {
            // Rounds 0 to 15 each get a picture of their own. Rounds 16 to 23 share seed 16, so
            // there the same pixels come back seven times.
            const QImage picture = test::opaqueNoiseImage(QSize(90, 60), render < 16 ? render : 16);
            QCOMPARE(renderAnnotations(picture, objects, QTransform()),
                renderAnnotations(picture, objects, QTransform(), RenderRoute::Straight));
        }
    }

    // Objects side by side are painted on several threads at once; where
    // they overlap, the later one still paints over the earlier one.
    // Above a pixel ratio of 1 the painter scales what it paints; the
    // shortcuts still give the straight bytes.
    void objectsSideBySideGiveThePaintedBytes_data()
    {
        QTest::addColumn<double>("pixelRatio");
        QTest::newRow("pixel ratio 1") << 1.0;
        QTest::newRow("pixel ratio 2") << 2.0;
    }

    void objectsSideBySideGiveThePaintedBytes()
    {
        QFETCH(double, pixelRatio);
        // There are 13 kinds, and the settings below repeat every 3, 4, 5, 7 or 9 objects. Over 60
        // objects each kind therefore meets different combinations of them.
        const int kinds[] = {AnnotationRectangle, AnnotationHighlight, AnnotationBlur, AnnotationText,
            AnnotationEllipse, AnnotationPixelate, AnnotationLine, AnnotationRedaction, AnnotationArrow,
            AnnotationBlurSmooth, AnnotationStep, AnnotationDimension, AnnotationImage};
        QList<Annotation> objects;
        for (int i = 0; i < 60; ++i) {
            // A grid of 10 x 6 cells, every fourth object reaching into the
            // cell on its right.
            const QPointF at(10.5 + (i % 10) * 120, 10.25 + (i / 10) * 110);
            // Cells are 120 wide. An object of 100 leaves a gap of 20, while one of 190 reaches 70
            // into the next cell: object 4 ends at 680.5 and object 5 starts at 610.5.
            const QRectF bounds(at, QSizeF(i % 4 == 0 ? 190 : 100, 80));
            Annotation object = test::annotation(kinds[i % std::size(kinds)], bounds, QString::number(i));
            object.points = {at, at + QPointF(bounds.width(), 70), at + QPointF(30, 75)};
            // A dimension gets its own three points, the last one placing its line. Highlights
            // keep the three set above, and all other kinds are cut down to two.
            if (object.kind == AnnotationDimension)
                object.points = {at + QPointF(0, 60), at + QPointF(bounds.width(), 60), at + QPointF(0, 40)};
            else if (object.kind != AnnotationHighlight)
                object.points.removeLast();
            object.strokeWidth = 2 + i % 7;
            object.opacity = i % 3 == 0 ? 0.6 : 1;
            object.rotationDegrees = i % 5 == 0 ? 25 : 0;
            object.fill = QColor::fromHsv(i * 37 % 360, 200, 220);
            object.text = QStringLiteral("Seite an Seite %1").arg(i);
            object.blockSize = 5 + i % 9;
            object.sequenceValue = i;
            object.image = test::opaqueNoiseImage(QSize(20, 16), quint32(i));
            objects.append(object);
        }
        // The pixel size grows with the ratio, so the picture always measures 1220 x 680 in the
        // objects' coordinates. At ratio 2 it has 2440 x 1360 pixels.
        QImage base = test::opaqueNoiseImage((QSizeF(1220, 680) * pixelRatio).toSize(), 8);
        base.setDevicePixelRatio(pixelRatio);
        const QImage straight = renderAnnotations(base, objects, QTransform(), RenderRoute::Straight);
        QVERIFY(!straight.isNull());
        QCOMPARE(render(base, objects), straight);
        // And again, with what each object painted kept.
        QCOMPARE(render(base, objects), straight);
    }

    // Marker strokes are blended from a coverage kept per stroke: on new
    // pixels beneath, in another colour and moved by a quarter pixel they
    // still give the painter's bytes.
    void markersGiveThePaintedBytes_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QTransform>("transform");
        const QTransform none;
        const QColor yellow(Qt::transparent); // the marker's own yellow
        QTest::newRow("zigzag") << QImage::Format_ARGB32 << 28.0 << 0.0 << yellow << 1.0 << none;
        QTest::newRow("premultiplied picture") << QImage::Format_ARGB32_Premultiplied << 28.0 << 0.0 << yellow << 1.0
                                               << none;
        // Qt strokes pens of a pixel or less its own way.
        QTest::newRow("one pixel") << QImage::Format_ARGB32 << 1.0 << 0.0 << QColor(0, 128, 255) << 1.0 << none;
        QTest::newRow("two pixels") << QImage::Format_ARGB32 << 2.0 << 0.0 << QColor(0, 128, 255) << 1.0 << none;
        QTest::newRow("two pixels, halved") << QImage::Format_ARGB32 << 2.0 << 0.0 << QColor(0, 128, 255) << 1.0
                                            << QTransform::fromScale(0.5, 0.5);
        QTest::newRow("rotated") << QImage::Format_ARGB32 << 12.0 << 30.0 << QColor(255, 80, 40) << 1.0 << none;
        QTest::newRow("translucent colour, half opacity")
            << QImage::Format_ARGB32 << 17.5 << 0.0 << QColor(40, 200, 90, 140) << 0.5 << none;
        // In a product of transforms the left one applies first, so this halves and then shifts:
        // (20, 15) goes to (10 + 3.25, 7.5 - 1.5) = (13.25, 6).
        QTest::newRow("reduced and shifted")
            << QImage::Format_ARGB32 << 20.0 << 10.0 << QColor(200, 0, 200) << 0.8
            << QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(3.25, -1.5);
        // The shift takes the first point to x = -20.2 and the lower ones to y = 315.6 in a
        // picture 200 high, so the stroke is cut at the left and at the bottom.
        QTest::newRow("beyond the picture's edge")
            << QImage::Format_ARGB32 << 24.0 << 0.0 << yellow << 1.0 << QTransform::fromTranslate(-40.5, 150);
    }

    void markersGiveThePaintedBytes()
    {
        QFETCH(QImage::Format, format);
        QFETCH(double, width);
        QFETCH(double, rotation);
        QFETCH(QColor, colour);
        QFETCH(double, opacity);
        QFETCH(QTransform, transform);
        Annotation marker = test::annotation(AnnotationHighlight, QRectF(20, 15, 180, 150));
        // A zigzag of 16 points, 12 apart, that alternates between y = 15.6 and 165.6.
        // Neighbouring strokes are closer together than the wider pens, so they overlap, and the
        // overlap must not be blended twice.
        for (int p = 0; p < 16; ++p)
            marker.points << QPointF(20.3 + 180.0 * p / 15, 15.6 + (p % 2) * 150);
        marker.strokeWidth = width;
        marker.rotationDegrees = rotation;
        marker.fill = colour;
        marker.opacity = opacity;
        Annotation other = marker;
        other.fill = QColor(10, 60, 250);
        Annotation moved = marker;
        for (QPointF& point : moved.points)
            point += QPointF(0.25, 0);
        // The order matters: the first render can leave a coverage behind, and the next ones ask
        // for it on new pixels, in another colour and then moved. The last two share a seed, so
        // only the object differs between them.
        const struct {
            Annotation object;
            quint32 seed;
        } renders[] {{marker, 1}, {marker, 2}, {other, 3}, {moved, 3}};
        for (const auto& [object, seed] : renders) {
            const QImage picture = test::opaqueNoiseImage(QSize(240, 200), seed).convertToFormat(format);
            const QImage straight = renderAnnotations(picture, {object}, transform, RenderRoute::Straight);
            // Makes sure that the marker leaves something on the picture in every row, also where
            // most of it is cut off.
            QVERIFY(straight != picture);
            QCOMPARE(renderAnnotations(picture, {object}, transform), straight);
        }
    }

    // Marks stacked on a letter reach far above the line without making the
    // layout any taller, so the box does not clip them; a kept painting must
    // hold them too.
    void keptPaintingsHoldMarksStackedAboveTheBox_data()
    {
        QTest::addColumn<Annotation>("object");
        // Fourteen combining acute accents pile up on one letter, and ordinary text follows.
        const QString stacked = QStringLiteral("e") + QString(14, QChar(0x0301)) + QStringLiteral(" Wort");
        Annotation text = textObject(stacked, QRectF(20, 80, 120, 30), 100);
        text.fontSize = 16;
        QTest::newRow("text") << text;
        Annotation dimension = test::annotation(AnnotationDimension, QRectF());
        dimension.points = {{20, 100}, {140, 100}, {20, 96}};
        dimension.text = stacked;
        dimension.fontSize = 16;
        // Taken last, because the outline depends on the points, the label and its font size.
        dimension.bounds = dimensionOutline(dimension).boundingRect();
        QTest::newRow("dimension label") << dimension;
    }

    void keptPaintingsHoldMarksStackedAboveTheBox()
    {
        QFETCH(Annotation, object);
        const QImage base = test::opaqueNoiseImage(QSize(160, 120), 6);
        const QImage straight = renderAnnotations(base, {object}, QTransform(), RenderRoute::Straight);
        QVERIFY(!straight.isNull());
        // The marks do show above the box.
        QVERIFY(straight.copy(0, 0, 160, 40) != base.copy(0, 0, 160, 40));
        // Rendered twice: the first round paints and can keep the result, the second can take it
        // from there. Marks lost in keeping would show only in the second.
        QCOMPARE(render(base, {object}), straight);
        QCOMPARE(render(base, {object}), straight);
    }

    // Ink reaches past the layout as far as the font takes it: marks stacked
    // on a letter also where invisible joiners part them, a swash font's
    // flourishes, a glyph from a fallback font. Kept paintings hold all of it,
    // and an object beside it, painted on another thread while the two seem
    // disjoint, neither paints over it nor under it.
    void inkBeyondTheLayoutGivesThePaintedBytes_data()
    {
        QTest::addColumn<Annotation>("object");
        QTest::addColumn<bool>("beyondTwoLines");
        // Puts between after every accent: a count of 2 gives the letter, accent, between, accent,
        // between and then the word.
        const auto marks = [](int count, QChar between) {
            QString text = QStringLiteral("e");
            for (int i = 0; i < count; ++i)
                text += QString(QChar(0x0301)) + between;
            return text + QStringLiteral(" Wort");
        };
        Annotation joined = textObject(marks(16, QChar(0x2060)), QRectF(20.25, 150.5, 160, 30), 100);
        joined.fontFamily = QStringLiteral("DejaVu Sans");
        joined.fontSize = 16;
        QTest::newRow("marks between word joiners") << joined << true;
        // The same object with 45 marks in place of 16, so its ink reaches much higher over the
        // same box.
        Annotation farther = joined;
        farther.text = marks(45, QChar(0x2060));
        QTest::newRow("marks beyond the measured margin") << farther << true;
        Annotation spaced = textObject(marks(16, QChar(0x00ad)), QRectF(20, 150, 160, 50), 100);
        spaced.fontFamily = QStringLiteral("DejaVu Serif");
        spaced.fontSize = 16;
        QTest::newRow("marks between soft hyphens") << spaced << true;
        Annotation laidOut = spaced;
        laidOut.lineHeight = 120;
        laidOut.textAlignment = Qt::AlignJustify;
        // The second column is false because the ink is cut at the box here, so nothing may be
        // expected far above it.
        QTest::newRow("marks clipped to a laid-out box") << laidOut << false;
        Annotation dimension = test::annotation(AnnotationDimension, QRectF());
        dimension.points = {{20, 190}, {200, 190}, {20, 186}};
        dimension.text = marks(16, QChar(0x2060));
        dimension.fontFamily = QStringLiteral("DejaVu Sans");
        dimension.fontSize = 16;
        dimension.bounds = dimensionOutline(dimension).boundingRect();
        QTest::newRow("dimension label") << dimension << true;
        Annotation swash = textObject(QStringLiteral("Quell Zauber"), QRectF(10.5, 120.25, 220, 60), 100);
        swash.fontFamily = QStringLiteral("Z003");
        swash.fontSize = 44;
        swash.italic = true;
        QTest::newRow("swash italic") << swash << false;
        Annotation fallback = textObject(QStringLiteral("\u23b7\u2320\u2321 ok"), QRectF(20, 140, 200, 40), 100);
        fallback.fontFamily = QStringLiteral("DejaVu Sans");
        fallback.fontSize = 40;
        fallback.bold = true;
        QTest::newRow("fallback glyphs") << fallback << false;
    }

    void inkBeyondTheLayoutGivesThePaintedBytes()
    {
        QFETCH(Annotation, object);
        QFETCH(bool, beyondTwoLines);
        // Qt silently substitutes another font when a family is not installed, and the ink would
        // then not reach where the row expects it. The test fails here instead of passing for the
        // wrong reason.
        QVERIFY(QFontInfo(QFont(object.fontFamily)).family().startsWith(object.fontFamily));
        // The rectangle ends at y = 100, and the text boxes start at 120 or lower. Judged by their
        // boxes the two are apart; only the ink can bring them together.
        Annotation neighbour = test::annotation(AnnotationRectangle, QRectF(0, 0, 240, 100));
        neighbour.shapeAppearance = ShapeFill;
        neighbour.fill = Qt::blue;
        const QImage base = test::opaqueNoiseImage(QSize(240, 220), 9);
        const QList<Annotation> objects {neighbour, object};
        const QImage straight = renderAnnotations(base, objects, QTransform(), RenderRoute::Straight);
        QVERIFY(!straight.isNull());
        if (beyondTwoLines) {
            const QImage alone = renderAnnotations(base, {neighbour}, QTransform(), RenderRoute::Straight);
            // Takes the rows more than two font sizes and 4 pixels above the box. For a top of
            // 150.5 and a font size of 16 that is int(118.5) - 4 = 114 rows. Comparing with the
            // neighbour painted alone leaves only the object's ink as a cause of any difference.
            const QRect above(0, 0, 240, int(object.bounds.top() - 2 * object.fontSize) - 4);
            QVERIFY(straight.copy(above) != alone.copy(above));
        }
        for (int render = 0; render < 3; ++render)
            QCOMPARE(renderAnnotations(base, objects, QTransform()), straight);
    }

    // The ink measured once serves the object moved: by fractions of a
    // pixel, by whole and half pixels, cut by the picture's edge and back.
    void movedInkGivesThePaintedBytes_data()
    {
        // Runs on the same rows; the beyondTwoLines column is filled in too, but this test does
        // not fetch it.
        inkBeyondTheLayoutGivesThePaintedBytes_data();
    }

    void movedInkGivesThePaintedBytes()
    {
        QFETCH(Annotation, object);
        Annotation neighbour = test::annotation(AnnotationRectangle, QRectF(0, 0, 240, 100));
        neighbour.shapeAppearance = ShapeFill;
        neighbour.fill = Qt::blue;
        const QImage base = test::opaqueNoiseImage(QSize(240, 220), 10);
        // Each move starts from the original position, not from the one before. The fourth puts
        // the left side of the box at -30, so the picture's edge cuts it, and the last brings it
        // back inside.
        const QPointF moves[] {{0, 0}, {0.37, 0.61}, {31.5, 12.25}, {-object.bounds.left() - 30, 0}, {5.5, -3}};
        for (const QPointF& move : moves) {
            Annotation moved = object;
            moved.bounds.translate(move);
            // The points have to move along with the box, or a dimension would no longer match its
            // bounds.
            for (QPointF& point : moved.points)
                point += move;
            const QList<Annotation> objects {neighbour, moved};
            const QImage straight = renderAnnotations(base, objects, QTransform(), RenderRoute::Straight);
            QVERIFY(!straight.isNull());
            // The second round repeats the same position, so it also covers what the first one
            // kept for it.
            for (int render = 0; render < 2; ++render)
                QCOMPARE(renderAnnotations(base, objects, QTransform()), straight);
        }
    }

    void resultKeepsTheBaseFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("expected");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32) << int(QImage::Format_RGB32);
        QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888) << int(QImage::Format_RGB888);
        // QPainter cannot paint on an indexed picture, so this is the one row where the format has
        // to change.
        QTest::newRow("indexed") << int(QImage::Format_Indexed8) << int(QImage::Format_ARGB32);
    }

    void resultKeepsTheBaseFormat()
    {
        QFETCH(int, format);
        QFETCH(int, expected);
        const QImage base = test::filledImage(QSize(20, 20), white).convertToFormat(QImage::Format(format));
        // One filter and one painted shape, so both ways of changing pixels have to cope with each
        // format. The pixelated area is plain white and must stay exactly white through any
        // conversion.
        Annotation pixelation = test::annotation(AnnotationPixelate, QRectF(0, 0, 10, 10));
        Annotation rectangle = test::annotation(AnnotationRectangle, QRectF(12, 12, 6, 6));
        rectangle.shapeAppearance = ShapeFill;
        rectangle.fill = Qt::blue;
        const QImage result = render(base, {pixelation, rectangle});
        QCOMPARE(int(result.format()), expected);
        QCOMPARE(result.pixel(14, 14), blue);
        QCOMPARE(result.pixel(2, 2), white);
    }
};

ORVANTHELIX_TEST_MAIN(AnnotationRendererTest)
#include "tst_annotation_renderer.moc"
