/*
 * Renders documents and checks the pixels in two ways. Small pictures in flat colours are compared
 * with positions and colours worked out by hand, while large or crowded documents are rendered by
 * two routes whose images must be equal. In several of these comparisons a first straight render
 * is thrown away to settle the glyph caches, the second becomes the reference, and the route with
 * shortcuts is measured against it. Random documents come from fixed seeds, so a failing row can
 * be run again. The last test writes an image file for a person to look at.
 */
#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"

#include "document/BackgroundRenderer.h"
#include "document/DocumentRenderer.h"
#include "document/DocumentValidation.h"
#include "document/RasterExport.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

using namespace orvanthelix;

namespace {

// qRgb sets alpha to 255, so comparing a rendered pixel with one of these also checks that it is
// opaque.
const QRgb white = qRgb(255, 255, 255);
const QRgb red = qRgb(255, 0, 0);
const QRgb blue = qRgb(0, 0, 255);

// Covers its bounds with exactly the fill colour, which makes it a sharp-edged marker: a pixel
// inside has that colour and the neighbour outside keeps what was there.
Annotation redaction(const QString& id, QRectF bounds, QColor colour)
{
    Annotation annotation = test::annotation(AnnotationRedaction, bounds, id);
    annotation.fill = colour;
    return annotation;
}

// A plain blue background without rounding or shadow, so every pixel is known.
BackgroundStyle plainBackground(int padding)
{
    BackgroundStyle style;
    style.enabled = true;
    style.kind = BackgroundSolid;
    style.color = QColor::fromRgb(blue);
    style.padding = padding;
    style.radius = 0;
    style.shadow = 0;
    return style;
}

// Random colours; every seventh pixel translucent unless opaque is asked for.
QImage noise(QSize size, bool opaque)
{
    QImage image = test::noiseImage(size, 11);
    for (int y = 0; y < size.height(); ++y) {
        // The cast holds for 32-bit formats alone, so test::noiseImage has to return one. Calling
        // scanLine on a non-const image gives this copy its own writable pixels.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Sets the alpha bits and leaves the colour as it is. When opaque is false, diagonals
            // are skipped and keep the alpha they came with: (3, 4) is skipped because 7 % 7 is 0,
            // while (3, 5) becomes opaque.
            if (opaque || (x + y) % 7 != 0)
                row[x] |= 0xff000000u;
        }
    }
    return image;
}

// A document of random objects of every kind on an opaque picture large
// enough for the filters and the spotlight to run in parallel parts, with a
// random background; the same seed gives the same document.
DocumentState randomDocument(quint32 seed)
{
    // This one generator feeds every later choice, so adding, removing or moving a bounded() call
    // changes the documents of all seeds.
    QRandomGenerator random(seed);
    DocumentState state = test::documentOf(test::opaqueNoiseImage(QSize(1400, 900), seed));
    // Three values out of four enable the background. The shadow becomes 0 or 60 and the radius 0,
    // 12 or 24, so the plain cases without either occur too.
    state.background.enabled = random.bounded(4) != 0;
    state.background.kind = random.bounded(2) == 0 ? BackgroundGradient : BackgroundSolid;
    state.background.shadow = random.bounded(2) * 60;
    state.background.radius = random.bounded(3) * 12;
    const int kinds[] = {AnnotationArrow, AnnotationLine, AnnotationRectangle, AnnotationEllipse, AnnotationText,
        AnnotationHighlight, AnnotationRedaction, AnnotationPixelate, AnnotationStep, AnnotationBlur,
        AnnotationBlurSmooth, AnnotationSpotlight, AnnotationDimension};
    for (int i = 0; i < 40; ++i) {
        const int kind = kinds[random.bounded(int(std::size(kinds)))];
        // Objects start inside the 1400 x 900 picture but can be up to 799 wide and 589 high, so
        // some run past its right and bottom edges.
        const QPointF at(random.bounded(1300), random.bounded(800));
        const QSizeF size(40 + random.bounded(760), 30 + random.bounded(560));
        Annotation object = test::annotation(kind, QRectF(at, size), QStringLiteral("object-%1").arg(i));
        object.points = {at, at + QPointF(size.width(), size.height()), at + QPointF(size.width() / 2, -20)};
        // A dimension gets a level second point and keeps all three. An arrow keeps its third
        // point about half the time and other kinds lose it, leaving a plain start and end.
        if (kind == AnnotationDimension)
            object.points = {at, at + QPointF(size.width(), 0), at + QPointF(0, -30)};
        else if (kind != AnnotationArrow || random.bounded(2) == 0)
            object.points.removeLast();
        // Set after the points are settled, because the curve depends on the third point still
        // being there.
        object.curvedArrow = kind == AnnotationArrow && object.points.size() == 3;
        object.rotationDegrees = random.bounded(3) == 0 ? random.bounded(90) : 0;
        // Redactions are left out and stay fully opaque, whatever the random number says.
        object.opacity = random.bounded(3) == 0 && kind != AnnotationRedaction ? 0.6 : 1;
        object.strokeWidth = 2 + random.bounded(8);
        object.blockSize = 4 + random.bounded(20);
        object.text = QStringLiteral("Zufall %1").arg(i);
        // Starts at 1, while the loop index starts at 0.
        object.sequenceValue = i + 1;
        object.stepAppearance = kind == AnnotationStep ? random.bounded(3) : 0;
        object.fill = QColor::fromRgb(random.generate() | 0xff000000u);
        state.annotations.append(object);
    }
    return state;
}

// A random document on a gradient background whose spotlights leave the
// objects beneath them visible, so that every edit shows.
DocumentState editedDocument()
{
    DocumentState state = randomDocument(2);
    // Enabled whatever the seed chose: later rows recolour, pad and disable the background, and on
    // a document without one they would show little or nothing.
    state.background.enabled = true;
    state.background.kind = BackgroundGradient;
    state.background.shadow = 60;
    state.background.radius = 12;
    for (Annotation& object : state.annotations) {
        // A strong spotlight would darken what lies outside it and could hide the change a row
        // makes.
        if (object.kind == AnnotationSpotlight)
            object.opacity = 0.3;
    }
    return state;
}

// An unset and an empty environment variable are treated alike; both fall back to the system's
// temporary folder.
QString outputFolder()
{
    const QString folder = qEnvironmentVariable("ORVANTHELIX_RENDER_OUTPUT_DIR");
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

} // namespace

// The tests share no members, but they run in one process and renders keep results for later ones.
// A test may therefore meet results left by an earlier one, and its expected pixels must hold
// either way.
class DocumentRendererTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void disabledBackgroundGivesTheAnnotatedCrop()
    {
        DocumentState state = test::documentOf(test::filledImage(QSize(40, 30), white));
        state.annotations = {redaction(QStringLiteral("r"), QRectF(0, 0, 10, 10), Qt::red)};
        // The crop starts at (5, 5), so output pixel (4, 4) is document pixel (9, 9), the last one
        // under the redaction, and (5, 5) is document pixel (10, 10), the first one beyond it.
        state.crop = QRect(5, 5, 20, 20);
        // Filled beforehand so the test notices when a successful render leaves an old message
        // standing.
        QString error = QStringLiteral("stale");
        const QImage result = renderDocument(state, &error);
        QVERIFY(error.isEmpty());
        QCOMPARE(result.size(), QSize(20, 20));
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        QCOMPARE(result.devicePixelRatio(), 1.0);
        QCOMPARE(result.pixel(0, 0), red);
        QCOMPARE(result.pixel(4, 4), red);
        QCOMPARE(result.pixel(5, 5), white);
    }

    // A crop equal to the picture's rectangle must take the same result as no crop, down to the
    // pixel, with every kind of object present.
    void cropOfTheWholeImageChangesNothing()
    {
        DocumentState state = test::everyKindShowcase();
        const QImage uncropped = renderDocument(state);
        QVERIFY(!uncropped.isNull());
        state.crop = state.baseImage.rect();
        QCOMPARE(renderDocument(state), uncropped);
    }

    // The crop keeps the left half of the picture while the arrow runs on to x = 35. Its cut-off
    // part shows whether drawing stops at the picture or goes on over the padding.
    void overlaysReachOntoTheBackground()
    {
        DocumentState state = test::documentOf(test::filledImage(QSize(40, 40), white));
        state.crop = QRect(0, 0, 20, 40);
        state.background = plainBackground(10);
        Annotation arrow = test::annotation(AnnotationArrow, QRectF(5, 18, 30, 4), QStringLiteral("arrow"));
        arrow.points = {{5, 20}, {35, 20}};
        arrow.stroke = Qt::red;
        arrow.strokeWidth = 4;
        Annotation marker = redaction(QStringLiteral("marker"), QRectF(0, 30, 4, 4), Qt::black);
        state.annotations = {arrow, marker};

        // The canvas is 40 x 60 with the picture at (10, 10); document x 23 lies in the right padding.
        const QImage cut = renderDocument(state);
        QCOMPARE(cut.size(), QSize(40, 60));
        // Canvas (25, 30) is document (15, 20), on the arrow and inside the crop. At canvas x = 33
        // the picture has ended, so the arrow must be cut and the background must show.
        QCOMPARE(cut.pixel(25, 30), red);
        QCOMPARE(cut.pixel(33, 30), blue);

        // Only the marker gets the flag, while the pixel expected to change belongs to the arrow:
        // one flagged object is enough for the arrow to reach onto the padding too.
        state.annotations[1].canvasOverlay = true;
        const QImage reaching = renderDocument(state);
        QCOMPARE(reaching.pixel(25, 30), red);
        QCOMPARE(reaching.pixel(33, 30), red);
        // Ten pixels above the arrow the padding must stay untouched. The check after it, document
        // (1, 31), shows that the marker is still placed relative to the picture and not to the
        // canvas corner.
        QCOMPARE(reaching.pixel(33, 20), blue);
        QCOMPARE(reaching.pixel(11, 41), qRgb(0, 0, 0));
    }

    void overlayFiltersActOnTheComposedCanvas()
    {
        DocumentState state = test::documentOf(test::filledImage(QSize(30, 30), qRgb(0, 0, 0)));
        state.background = plainBackground(10);
        state.background.color = Qt::white;
        // Document (-6, -6) is canvas (4, 4): one 12-pixel block over padding and picture.
        Annotation pixelation = test::annotation(AnnotationPixelate, QRectF(-6, -6, 12, 12), QStringLiteral("p"));
        pixelation.canvasOverlay = true;
        state.annotations = {pixelation};
        const QImage result = renderDocument(state);
        const QRgb padding = result.pixel(5, 5);
        // (5, 5) lies in the white padding and (15, 15) in the black picture. Equal colours show
        // that one block spans both, and a value strictly between black and white shows that both
        // went into the mixture.
        QCOMPARE(result.pixel(15, 15), padding);
        QVERIFY2(qRed(padding) > 0 && qRed(padding) < 255, qPrintable(test::describePixel(padding)));
        // The block covers canvas pixels 4 to 15, so 3 is just outside and must keep the plain
        // background.
        QCOMPARE(result.pixel(3, 3), white);

        // Without the flag the same filter stays within the picture, so the padding is white
        // again.
        state.annotations[0].canvasOverlay = false;
        const QImage inside = renderDocument(state);
        QCOMPARE(inside.pixel(5, 5), white);
    }

    void backgroundFillComesFromTheAnnotatedPicture_data()
    {
        // Whether the cover is drawn on the picture or on the canvas, the blurred fill must be
        // made from the picture with the cover on it.
        QTest::addColumn<bool>("overlay");
        QTest::newRow("objects on the picture") << false;
        QTest::newRow("objects on the canvas") << true;
    }

    void backgroundFillComesFromTheAnnotatedPicture()
    {
        QFETCH(bool, overlay);
        DocumentState state = test::documentOf(test::filledImage(QSize(40, 40), white));
        state.background = plainBackground(10);
        state.background.kind = BackgroundBlurred;
        state.background.inset = 4;
        Annotation cover = redaction(QStringLiteral("cover"), QRectF(0, 0, 40, 40), Qt::red);
        cover.canvasOverlay = overlay;
        state.annotations = {cover};
        const QImage result = renderDocument(state);
        // The 40 pixels of the picture grow by padding 10 and inset 4 on both sides: 40 + 2 x 14 =
        // 68.
        QCOMPARE(result.size(), QSize(68, 68));
        const QRgb padding = result.pixel(2, 2);
        // Limits are used instead of an exact colour because the fill is processed. A fill taken
        // from the bare white picture would have green at 255 and fail clearly.
        QVERIFY2(qRed(padding) > 200 && qGreen(padding) < 60, qPrintable(test::describePixel(padding)));
        // The inset takes canvas columns 10 to 13, and the picture begins at 14.
        QCOMPARE(result.pixel(11, 30), red); // the inset takes the edge colour
        QCOMPARE(result.pixel(30, 30), red);
    }

    void invalidDocumentsAreRefused()
    {
        DocumentState state = test::documentOf(test::filledImage(QSize(20, 20), white));
        // The <= adds one object more than the limit allows.
        for (int i = 0; i <= maxDocumentObjects; ++i)
            state.annotations.append(redaction(QString::number(i), QRectF(0, 0, 2, 2), Qt::red));
        QString expected;
        // The message is fetched from the validation itself, so the render must pass that text on
        // unchanged and the test does not depend on its wording.
        QVERIFY(!validateDocumentState(state, &expected));
        QString error;
        QVERIFY(renderDocument(state, &error).isNull());
        QCOMPARE(error, expected);
        QVERIFY(renderDocument(DocumentState(), &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    void anyBaseFormatComesOutAsStraightOpaqueArgb_data()
    {
        // Stored as int, which the test data system knows without further registration, and cast
        // back in the test.
        QTest::addColumn<int>("format");
        QTest::newRow("indexed") << int(QImage::Format_Indexed8);
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888);
        QTest::newRow("grey") << int(QImage::Format_Grayscale8);
        QTest::newRow("premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
    }

    void anyBaseFormatComesOutAsStraightOpaqueArgb()
    {
        QFETCH(int, format);
        // Starts from an indexed picture with two greys and converts it for the other rows. With
        // equal red, green and blue the colours survive the greyscale format, so the same expected
        // pixels serve all rows.
        QImage base(QSize(16, 8), QImage::Format_Indexed8);
        base.setColorTable({qRgb(200, 200, 200), qRgb(40, 40, 40)});
        base.fill(0);
        // For an indexed picture the value is a place in the colour table: the left half of row 3
        // becomes the dark grey, and the rest keeps entry 0.
        for (int x = 0; x < 8; ++x)
            base.setPixel(x, 3, 1);
        if (format != QImage::Format_Indexed8)
            base = base.convertToFormat(QImage::Format(format));
        const QImage result = renderDocument(test::documentOf(base));
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x)
                QCOMPARE(qAlpha(result.pixel(x, y)), 255);
        }
        QCOMPARE(result.pixel(2, 3), qRgb(40, 40, 40));
        QCOMPARE(result.pixel(12, 6), qRgb(200, 200, 200));
    }

    // 32-bit pictures are copied instead of painted, and a framed picture is
    // converted instead of painted; 24-bit and byte-ordered pictures take the
    // painted way, which must give the same pixels.
    void shortcutsGiveThePaintedPixels_data()
    {
        QTest::addColumn<QImage>("fast");
        QTest::addColumn<QImage>("painted");
        const QImage opaque = noise(QSize(480, 320), true);
        const QImage translucent = noise(QSize(480, 320), false);
        // RGB888 has no alpha channel, which loses nothing for opaque pictures. The translucent
        // row uses RGBA8888 instead, which keeps alpha and differs in byte order.
        QTest::newRow("RGB32") << opaque.convertToFormat(QImage::Format_RGB32) << opaque.convertToFormat(QImage::Format_RGB888);
        QTest::newRow("opaque ARGB32") << opaque << opaque.convertToFormat(QImage::Format_RGB888);
        QTest::newRow("translucent ARGB32") << translucent << translucent.convertToFormat(QImage::Format_RGBA8888);
    }

    void shortcutsGiveThePaintedPixels()
    {
        QFETCH(QImage, fast);
        QFETCH(QImage, painted);
        DocumentState state = test::everyKindShowcase();
        state.background.radius = 24;
        state.baseImage = fast;
        // The reference is rendered from a copy that differs in the base picture's format alone,
        // so any difference in the result comes from the way the picture was taken in.
        const QImage expected = [&] {
            DocumentState slow = state;
            slow.baseImage = painted;
            return renderDocument(slow);
        }();
        QVERIFY(!expected.isNull());
        QCOMPARE(renderDocument(state), expected);

        // The second half calls renderBackground directly, so the framed picture is tested without
        // objects painted over it.
        BackgroundStyle style = state.background;
        style.shadow = 100;
        const QImage picture = fast.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(renderBackground(picture, style), renderBackground(painted, style));
        // Premultiplying rounds the colours. Both sides therefore go through the same
        // premultiplied format first, and the second conversion merely reorders bytes.
        QCOMPARE(renderBackground(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), style),
            renderBackground(painted.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_RGBA8888_Premultiplied), style));
    }

    // Opaque pictures are laid into the composed canvas and painted in the
    // faster premultiplied format wherever that gives the same bytes; forcing
    // the straight way must change none of them.
    void shortcutsGiveTheStraightBytes_data()
    {
        QTest::addColumn<DocumentState>("state");
        const DocumentState showcase = test::everyKindShowcase();
        QTest::newRow("showcase") << showcase;
        DocumentState overlay = showcase;
        // Flags objects 0, 3, 6 and so on, which mixes flagged and unflagged objects in one
        // document.
        for (qsizetype i = 0; i < overlay.annotations.size(); i += 3)
            overlay.annotations[i].canvasOverlay = true;
        QTest::newRow("canvas overlays") << overlay;
        DocumentState cropped = showcase;
        cropped.crop = QRect(30, 20, 400, 260);
        cropped.background.inset = 6;
        QTest::newRow("crop and inset") << cropped;
        DocumentState blurred = showcase;
        blurred.background.kind = BackgroundBlurred;
        blurred.background.radius = 0;
        QTest::newRow("blurred from the annotated picture") << blurred;
        DocumentState rgb = showcase;
        rgb.baseImage = rgb.baseImage.convertToFormat(QImage::Format_RGB32);
        rgb.background.enabled = false;
        QTest::newRow("RGB32 without background") << rgb;
        DocumentState translucent = showcase;
        // Some pixels let the background through here, so the shortcut for opaque pictures must
        // not be taken, or must not show.
        translucent.baseImage = noise(QSize(480, 320), false);
        QTest::newRow("translucent picture") << translucent;
    }

    void shortcutsGiveTheStraightBytes()
    {
        QFETCH(DocumentState, state);
        // Qt draws some text a little differently the first time it
        // rasterises it; a first render settles its glyph caches.
        QVERIFY(!renderDocument(state, nullptr, RenderRoute::Straight).isNull());
        const QImage straight = renderDocument(state, nullptr, RenderRoute::Straight);
        const QImage fast = renderDocument(state, nullptr, RenderRoute::Shortcuts);
        // Two null images compare equal, so without this check a render that fails on both routes
        // would pass.
        QVERIFY(!straight.isNull());
        // Checked on its own, so that a wrong format is reported as such and not as differing
        // pixels.
        QCOMPARE(fast.format(), straight.format());
        QCOMPARE(fast, straight);
    }

    // Random documents give the same bytes through the shortcuts, with the
    // background painted beside the objects and the filters in parallel
    // parts, as the straight way.
    void randomDocumentsGiveTheStraightBytes_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 6; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void randomDocumentsGiveTheStraightBytes()
    {
        QFETCH(quint32, seed);
        const DocumentState state = randomDocument(seed);
        QString error;
        // A generated document that breaks a rule fails here with its message instead of later as
        // an unexplained null image.
        QVERIFY2(validateDocumentState(state, &error), qPrintable(error));
        QVERIFY(!renderDocument(state, nullptr, RenderRoute::Straight).isNull()); // settles the glyph caches
        const QImage straight = renderDocument(state, nullptr, RenderRoute::Straight);
        QVERIFY(!straight.isNull());
        QCOMPARE(renderDocument(state), straight);
        // Again, now with every outline kept from the render before.
        QCOMPARE(renderDocument(state), straight);
    }

    // Renders keep what each object painted and the background around the
    // picture; after an edit, whatever the edit leaves unchanged is taken
    // from the render before, and the bytes are still the straight way's.
    void editsGiveTheStraightBytes_data()
    {
        QTest::addColumn<DocumentState>("edited");
        const DocumentState state = editedDocument();
        // Each call edits its own copy of the same start document, so the rows stay independent of
        // one another.
        const auto row = [&state](const char* name, const std::function<void(DocumentState&)>& edit) {
            DocumentState edited = state;
            edit(edited);
            QTest::newRow(name) << edited;
        };
        row("object moved by a pixel", [](DocumentState& edited) { edited.annotations[5].bounds.translate(1, 0); });
        row("arrow point moved", [](DocumentState& edited) {
            for (Annotation& object : edited.annotations) {
                if (object.kind == AnnotationArrow) {
                    // A quarter of a pixel is enough to change the drawn edge. Kept results that
                    // were matched by whole-pixel positions would wrongly be used again. The loop
                    // stops after the first arrow.
                    object.points.last() += QPointF(0.25, 0);
                    break;
                }
            }
        });
        // Objects that work on what lies beneath them, such as the filters, must be painted anew
        // although their own fields did not change.
        row("lowest object recoloured", [](DocumentState& edited) {
            edited.annotations[0].stroke = Qt::darkCyan;
            edited.annotations[0].fill = Qt::darkCyan;
        });
        row("filled rectangle beneath every object", [](DocumentState& edited) {
            // Going in at the front shifts the index of every other object by one, so kept results
            // cannot be matched by position. The translucent fill also changes the ground under
            // the objects above it.
            Annotation under = test::annotation(AnnotationRectangle, QRectF(10, 10, 1380, 880), QStringLiteral("under"));
            under.fill = QColor(40, 200, 90, 160);
            edited.annotations.prepend(under);
        });
        row("text changed", [](DocumentState& edited) {
            for (Annotation& object : edited.annotations)
                object.text += QStringLiteral("!");
        });
        row("object removed", [](DocumentState& edited) { edited.annotations.removeAt(3); });
        // Neither object changes in itself; just the order differs, which matters where they
        // overlap or filter what is beneath.
        row("two objects swapped", [](DocumentState& edited) { edited.annotations.swapItemsAt(1, 7); });
        row("picture replaced", [](DocumentState& edited) {
            // The size stays the same, so results kept for the old picture must be told apart by
            // its content.
            edited.baseImage = test::opaqueNoiseImage(edited.baseImage.size(), 77);
        });
        row("background glow recoloured", [](DocumentState& edited) { edited.background.color3 = QColor(10, 20, 30); });
        // Padding changes the canvas size and the place of the picture on it, while the picture
        // itself stays the same.
        row("background padding changed", [](DocumentState& edited) { edited.background.padding += 3; });
        row("background disabled", [](DocumentState& edited) { edited.background.enabled = false; });
    }

    void editsGiveTheStraightBytes()
    {
        QFETCH(DocumentState, edited);
        const DocumentState state = editedDocument();
        QVERIFY(!renderDocument(state, nullptr, RenderRoute::Straight).isNull()); // settles the glyph caches
        QVERIFY(!renderDocument(edited, nullptr, RenderRoute::Straight).isNull());
        // Both references are made by the straight route before the first shortcut render.
        const QImage before = renderDocument(state, nullptr, RenderRoute::Straight);
        const QImage after = renderDocument(edited, nullptr, RenderRoute::Straight);
        QVERIFY(!before.isNull() && !after.isNull());
        // The order matters. The render of the edited document follows one whose results it may
        // use again, and the third render shows that the edited one did not spoil what the first
        // can use.
        QCOMPARE(renderDocument(state), before);
        QCOMPARE(renderDocument(edited), after);
        QCOMPARE(renderDocument(state), before);
    }

    // Renders of one document on several threads at once share what they
    // keep and still give the same bytes.
    void concurrentRendersGiveTheStraightBytes()
    {
        const DocumentState state = randomDocument(4);
        QVERIFY(!renderDocument(state, nullptr, RenderRoute::Straight).isNull()); // settles the glyph caches
        const QImage straight = renderDocument(state, nullptr, RenderRoute::Straight);
        QVERIFY(!straight.isNull());
        QList<QFuture<QImage>> pooled;
        // The tasks hold their own copy of the document. If the comparison below fails, this
        // function returns while they may still be running, and a reference to the local state
        // would then dangle.
        for (int i = 0; i < 3; ++i)
            pooled.append(QtConcurrent::run([state] { return renderDocument(state); }));
        // Runs on the test's own thread without waiting for the three tasks, so the renders can
        // overlap.
        QCOMPARE(renderDocument(state), straight);
        for (QFuture<QImage>& render : pooled)
            QCOMPARE(render.result(), straight);
    }

    void renderingIsTheSameOnEveryThread()
    {
        const DocumentState state = test::everyKindShowcase();
        const QImage here = renderDocument(state);
        QVERIFY(!here.isNull());
        // Waits for the result at once, so this compares one thread with another and leaves
        // overlapping renders to the test above.
        const QImage pooled = QtConcurrent::run([state] { return renderDocument(state); }).result();
        QCOMPARE(pooled.size(), here.size());
        // Compares the raw buffers. With four bytes per pixel a row has no padding bytes, so no
        // undefined memory enters the comparison.
        QVERIFY(QByteArray(reinterpret_cast<const char*>(pooled.constBits()), pooled.sizeInBytes())
            == QByteArray(reinterpret_cast<const char*>(here.constBits()), here.sizeInBytes()));
    }

    // Apart from validity, export and size nothing is judged here; whether the objects look right
    // is left to the person opening the file.
    void everyKindForAHumanLook()
    {
        const DocumentState state = test::everyKindShowcase();
        QString error;
        QVERIFY2(validateDocumentState(state, &error), qPrintable(error));
        const QString path = QDir(outputFolder()).filePath(QStringLiteral("every-kind.png"));
        QVERIFY2(exportRasterImage(path, state, "png", QColor(), &error), qPrintable(error));
        qInfo("Every kind of object, rendered for a look: %s", qPrintable(path));
        // Reads the file back from disk. A missing or unreadable file gives a null image of size 0
        // x 0, so the size check fails for it as well.
        const QImage written(path);
        // The showcase's background adds 80 pixels to the width and to the height, so a file
        // holding the bare picture would not pass.
        QCOMPARE(written.size(), state.baseImage.size() + QSize(80, 80));
    }
};

ORVANTHELIX_TEST_MAIN(DocumentRendererTest)
#include "tst_document_renderer.moc"
