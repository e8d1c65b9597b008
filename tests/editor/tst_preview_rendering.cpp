/*
 * Checks the reduced pictures shown while an object is dragged or a background is tried out.
 * previewSize() derives their size from an edge limit and an area limit. An object preview either
 * renders everything or paints over a cached base, which the result hands back for the next call;
 * a background preview hands back the reduced picture in the same way. The cases compare sizes,
 * single pixels and image cache keys, the last to tell a reused image from one that is merely
 * equal.
 */
#include "support/TestMain.h"

#include "editor/PreviewRendering.h"

#include "document/DocumentRenderer.h"

#include <QTest>
#include <QUuid>

#include <cmath>

using namespace orvanthelix;

namespace {

// The fill argument does not hold for a redaction, which is made black and fully opaque. The fresh
// id matters because previews find the dragged object by its id.
Annotation objectOf(int kind, QRectF bounds, QColor fill = QColor(Qt::transparent))
{
    Annotation object;
    object.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    object.kind = kind;
    object.bounds = bounds;
    object.fill = fill;
    if (kind == AnnotationRedaction) {
        object.fill = QColor(Qt::black);
        object.opacity = 1;
    }
    return object;
}

// A picture with some structure, so that a misplaced layer shows.
QImage stripedPicture(QSize size)
{
    // Columns 40 wide change the red and rows 30 high the green, so a shift in either direction
    // alters colours. qRgb() sets alpha to 255, and the 32-bit format allows a line to be written
    // as QRgb.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x / 40) % 2 ? 230 : 90, (y / 30) % 2 ? 200 : 60, 150);
    }
    return image;
}

DocumentState documentOf(QSize size, const QList<Annotation>& objects)
{
    DocumentState state;
    state.id = QStringLiteral("preview");
    state.baseImage = stripedPicture(size);
    state.annotations = objects;
    return state;
}

// The mean difference per channel, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    // A common format makes the channels comparable. The loops run over the first image's size, so
    // the second must be at least as large; the caller compares the sizes beforehand.
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * first.width() * first.height());
}

} // namespace

class PreviewRenderingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void previewSizes_data();
    void previewSizes();
    void whenAnObjectPreviewRendersEverything_data();
    void whenAnObjectPreviewRendersEverything();
    void theCachedBasePathMatchesTheFullRender();
    void aBackgroundPreviewComposesTheReducedPicture();
    void objectsOverTheCanvasArePaintedOnTheReducedBackground();
    void aStyleBeyondThePixelBudgetShowsNothing();
};

void PreviewRenderingTest::previewSizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("maxEdge");
    QTest::addColumn<qint64>("maxPixels");
    QTest::addColumn<QSize>("expected");
    // By the edge alone the scale is 0.3, giving 1200 x 900 = 1,080,000 pixels, too many. The area
    // asks for sqrt(1 / 12), about 0.2887: 1154.7 x 866.03, cut to 1154 x 866. With 1155 columns
    // the million would be exceeded again.
    QTest::addRow("the area limits a photo") << QSize(4000, 3000) << 1200 << qint64(1'000'000) << QSize(1154, 866);
    QTest::addRow("the edge limits a wide canvas") << QSize(1920, 1080) << 1024 << qint64(750'000) << QSize(1024, 576);
    QTest::addRow("a small picture stays") << QSize(100, 50) << 1200 << qint64(1'000'000) << QSize(100, 50);
    // The scale of 0.06 would shrink the height to nothing, so it is held at 1 pixel.
    QTest::addRow("a strip keeps a pixel") << QSize(20000, 1) << 1200 << qint64(1'000'000) << QSize(1200, 1);
    QTest::addRow("an upright strip") << QSize(1, 20000) << 1200 << qint64(1'000'000) << QSize(1, 1200);
    QTest::addRow("exactly at the area limit") << QSize(1000, 1000) << 1200 << qint64(1'000'000) << QSize(1000, 1000);
    QTest::addRow("just beyond the area limit") << QSize(1001, 1000) << 1200 << qint64(1'000'000) << QSize(1000, 999);
}

void PreviewRenderingTest::previewSizes()
{
    QFETCH(QSize, source);
    QFETCH(int, maxEdge);
    QFETCH(qint64, maxPixels);
    QFETCH(QSize, expected);
    QCOMPARE(previewSize(source, maxEdge, maxPixels), expected);
}

// An area effect or a redaction above the dragged object calls for the full render, as does
// dragging a blur itself; an effect below the object does not. The kind of background counts only
// while the background is enabled.
void PreviewRenderingTest::whenAnObjectPreviewRendersEverything_data()
{
    QTest::addColumn<QString>("background");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("dragged");
    QTest::addColumn<bool>("full");

    const int rectangle = AnnotationRectangle;
    QTest::addRow("the topmost over a plain picture") << QString() << QList<int> {rectangle, rectangle} << 1 << false;
    QTest::addRow("below a pixelate area") << QString() << QList<int> {rectangle, AnnotationPixelate} << 0 << true;
    QTest::addRow("below a redaction") << QString() << QList<int> {rectangle, AnnotationRedaction, rectangle} << 0
                                       << true;
    QTest::addRow("a blur dragged itself") << QString() << QList<int> {rectangle, AnnotationBlur} << 1 << true;
    QTest::addRow("above the area effects") << QString() << QList<int> {AnnotationBlurSmooth, rectangle} << 1
                                            << false;
    QTest::addRow("on a gradient background") << QStringLiteral("gradient") << QList<int> {rectangle} << 0 << false;
    QTest::addRow("on a blurred background") << QStringLiteral("blurred") << QList<int> {rectangle} << 0 << true;
    QTest::addRow("with an inset") << QStringLiteral("inset") << QList<int> {rectangle} << 0 << true;
    QTest::addRow("on an image background without its image")
        << QStringLiteral("image without picture") << QList<int> {rectangle} << 0 << true;
    QTest::addRow("on an image background") << QStringLiteral("image") << QList<int> {rectangle} << 0 << false;
    QTest::addRow("a disabled blurred background")
        << QStringLiteral("disabled blurred") << QList<int> {rectangle} << 0 << false;
    QTest::addRow("not in the document") << QString() << QList<int> {rectangle} << -1 << true;
}

void PreviewRenderingTest::whenAnObjectPreviewRendersEverything()
{
    QFETCH(QString, background);
    QFETCH(QList<int>, kinds);
    QFETCH(int, dragged);
    QFETCH(bool, full);
    QList<Annotation> objects;
    // Neighbours overlap by 10 pixels, 10 to 40 and 30 to 60, so one object really lies over the
    // next.
    for (int i = 0; i < kinds.size(); ++i)
        objects << objectOf(kinds.at(i), QRectF(10 + 20 * i, 10, 30, 30));
    DocumentState state = documentOf(QSize(200, 100), objects);
    BackgroundStyle& style = state.background;
    // A row with no name leaves the background off. "gradient" matches no branch below and keeps
    // the style's default kind; "disabled blurred" sets the kind but not the flag.
    style.enabled = !background.isEmpty() && !background.startsWith(QLatin1String("disabled"));
    if (background.endsWith(QLatin1String("blurred")))
        style.kind = BackgroundBlurred;
    if (background == QLatin1String("inset"))
        style.inset = 8;
    if (background.startsWith(QLatin1String("image"))) {
        style.kind = BackgroundImage;
        if (background == QLatin1String("image"))
            style.image = stripedPicture(QSize(50, 50));
    }
    const QString id = dragged < 0 ? QStringLiteral("elsewhere") : objects.at(dragged).id;
    QCOMPARE(annotationPreviewNeedsFullRender(state, id), full);
    // Only a preview over the cached base hands that base back for the next render.
    QCOMPARE(renderAnnotationPreview(state, id, QImage()).base.isNull(), full);
}

void PreviewRenderingTest::theCachedBasePathMatchesTheFullRender()
{
    Annotation top = objectOf(AnnotationEllipse, QRectF(500, 300, 300, 200), QColor(20, 120, 220));
    top.strokeWidth = 6;
    top.canvasOverlay = true;
    DocumentState state = documentOf(QSize(1600, 1200),
        {objectOf(AnnotationRectangle, QRectF(100, 100, 400, 300), QColor(200, 40, 40)),
            objectOf(AnnotationText, QRectF(300, 500, 400, 80)), top});
    state.annotations[1].text = QStringLiteral("Beschriftung");
    // The crop and the unequal offsets move the picture within the canvas, so a layer placed from
    // another origin would raise the difference measured below.
    state.crop = QRect(50, 40, 1400, 1000);
    state.background.enabled = true;
    state.background.padding = 80;
    state.background.offsetX = 30;
    state.background.offsetY = -12;

    // The id of the topmost object gives the cached path. The empty id names no object and forces
    // a full render of the same state to compare with.
    const AnnotationPreviewResult cached = renderAnnotationPreview(state, top.id, QImage());
    const AnnotationPreviewResult full = renderAnnotationPreview(state, QString(), QImage());
    QVERIFY(!cached.base.isNull());
    QVERIFY(full.base.isNull());
    // The crop of 1400 x 1000 with a padding of 80 on all sides makes the 1560 x 1160 canvas.
    QCOMPARE(cached.image.size(), previewSize(QSize(1560, 1160), kPreviewEdge, kPreviewPixels));
    QCOMPARE(cached.image.size(), full.image.size());
    // The same picture up to the smoothing of the reduction.
    QVERIFY2(meanDifference(cached.image, full.image) < 2, qPrintable(QString::number(meanDifference(cached.image, full.image))));

    // The cached base serves the next render of the same drag.
    const AnnotationPreviewResult again = renderAnnotationPreview(state, top.id, cached.base);
    QCOMPARE(again.image, cached.image);
    // Copies of a QImage share its cache key, so equal keys show that the base was reused and not
    // painted again.
    QCOMPARE(again.base.cacheKey(), cached.base.cacheKey());
}

void PreviewRenderingTest::aBackgroundPreviewComposesTheReducedPicture()
{
    const DocumentState state = documentOf(QSize(1920, 1080), {});
    BackgroundStyle style;
    style.enabled = true;
    style.kind = BackgroundSolid;
    style.color = QColor(250, 0, 0);
    // Without a shadow and rounded corners the padding keeps one plain colour, and single pixels
    // can be compared exactly.
    style.shadow = 0;
    style.radius = 0;

    const BackgroundPreviewResult preview = renderBackgroundPreview(state, QImage(), style);
    // The 2048 x 1208 canvas at half its size.
    QCOMPARE(preview.image.size(), QSize(1024, 604));
    QCOMPARE(preview.content.size(), previewSize(QSize(1920, 1080), kPreviewEdge, kPreviewPixels));
    // The padding of 64 is 32 at half size, so (5, 5) is bare background. For the pixel below, 522
    // * 2 - 64 = 980 and 309 * 2 - 64 = 554, near the middle of a 40 x 30 cell.
    QCOMPARE(preview.image.pixelColor(5, 5), style.color);
    // Inside a stripe, where the reduction keeps the colour: (980, 554) of the picture.
    QCOMPARE(preview.image.pixelColor(522, 309), state.baseImage.pixelColor(980, 554));

    // The picture is reduced once per preview.
    const BackgroundPreviewResult again = renderBackgroundPreview(state, preview.content, style);
    QCOMPARE(again.content.cacheKey(), preview.content.cacheKey());
    QCOMPARE(again.image, preview.image);
}

void PreviewRenderingTest::objectsOverTheCanvasArePaintedOnTheReducedBackground()
{
    // A blue square on the padding above the picture's top-left corner.
    Annotation square = objectOf(AnnotationRectangle, QRectF(-50, -50, 40, 40), QColor(0, 0, 255));
    // Without a stroke the square is plain blue up to its edge. It lies wholly outside the
    // picture, at negative coordinates, and is painted there as a canvas overlay.
    square.strokeWidth = 0;
    square.canvasOverlay = true;
    const DocumentState state = documentOf(QSize(1920, 1080), {square});
    BackgroundStyle style;
    style.enabled = true;
    style.kind = BackgroundSolid;
    style.color = QColor(250, 0, 0);
    style.shadow = 0;

    const BackgroundPreviewResult preview = renderBackgroundPreview(state, QImage(), style);
    QCOMPARE(preview.image.size(), QSize(1024, 604));
    // (-30, -30) lies 34 pixels into the 64-pixel padding, 17 at half size.
    QCOMPARE(preview.image.pixelColor(17, 17), QColor(0, 0, 255));
    // The square covers 14 to 54 of the canvas, 7 to 27 at half size, so (5, 5) lies just outside
    // it.
    QCOMPARE(preview.image.pixelColor(5, 5), style.color);
}

void PreviewRenderingTest::aStyleBeyondThePixelBudgetShowsNothing()
{
    // A 100:1 canvas around a square picture would be 40000 pixels wide.
    const DocumentState state = documentOf(QSize(400, 400), {});
    BackgroundStyle style;
    style.enabled = true;
    // With no padding the canvas height is the picture's 400, and the width follows as 400 * 100.
    style.padding = 0;
    style.aspectRatio = QSize(100, 1);
    const BackgroundPreviewResult preview = renderBackgroundPreview(state, QImage(), style);
    // The refusal comes back as a null image, not as a smaller preview, and the reduced picture is
    // not handed back either.
    QVERIFY(preview.image.isNull());
    QVERIFY(preview.content.isNull());
}

ORVANTHELIX_TEST_MAIN(PreviewRenderingTest)
#include "tst_preview_rendering.moc"
