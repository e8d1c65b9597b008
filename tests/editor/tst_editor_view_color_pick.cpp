/*
 * Checks picking a colour from the canvas: startColorPick freezes a picture, and a left press on
 * one of its pixels reports the colour and ends the pick. Escape, a right click or a new start
 * ends it with a cancel signal instead. PickLog records the signals in order, so the tests can
 * tell these endings apart. Other tests cover which picture is sampled: the document with its
 * background, the uncropped picture while cropping, or a frame supplied by a host. One table
 * checks colorPickPixel, the step from a scene point to a pixel, on its own.
 */
#include "support/TestMain.h"

#include "CanvasFixture.h"
#include "document/DocumentRenderer.h"
#include "editor/CanvasColorPick.h"

#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>

#include <optional>

using namespace orvanthelix;
using namespace orvanthelix::test;

// Lets QTest carry the type in addColumn and QFETCH. The macro has to stand outside any namespace
// and before the first use.
Q_DECLARE_METATYPE(std::optional<QPoint>)

namespace {

// A colour that survives the premultiplied composite unchanged.
const QColor halfTransparent(255, 0, 255, 128);

// A 40 x 30 picture: every pixel has its own colour, pixel (5, 7) is half transparent.
QImage numberedPicture()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The largest values are 39 * 6 = 234 and 29 * 8 = 232, so no channel overflows in this
        // size and no two pixels share a colour.
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 6, y * 8, 200));
    }
    image.setPixelColor(5, 7, halfTransparent);
    return image;
}

// Repeats the formula of numberedPicture, so both have to change together. It does not hold for
// pixel (5, 7), which is overwritten there.
QColor numberedColor(int x, int y)
{
    return QColor(x * 6, y * 8, 200);
}

// Records the order of the colour pick signals.
struct PickLog {
    // The connections have no context object and capture this, so they last as long as the view
    // does. The log must not be copied or moved to another place while signals can still arrive.
    explicit PickLog(EditorView& view)
    {
        QObject::connect(&view, &EditorView::colorPickStarted, [this] { events << QStringLiteral("started"); });
        QObject::connect(&view, &EditorView::colorPickCancelled, [this] { events << QStringLiteral("cancelled"); });
        QObject::connect(&view, &EditorView::colorPicked, [this](QColor color) {
            events << QStringLiteral("picked");
            picked = color;
        });
    }

    QStringList events;
    // The last colour only; the number of picks is counted in events.
    QColor picked;
};

} // namespace

class EditorViewColorPickTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pixelUnderAScenePoint_data();
    void pixelUnderAScenePoint();
    void aPickThatCannotStartEmitsNothing_data();
    void aPickThatCannotStartEmitsNothing();
    void startingAgainCancelsTheEarlierPick();
    void aClickAnywhereInAPixelPicksItWithItsAlpha();
    void theRightAndBottomEdgesPickNothing();
    void theEnabledBackgroundIsSampled();
    void aBackgroundPreviewWaitsForThePick();
    void aPickEndsWithoutACancelAndItsReleaseStartsNothing();
    void whileCroppingTheUncroppedPictureIsSampled();
    void aHostSuppliesThePictureAndItsGeometry();
};

void EditorViewColorPickTest::pixelUnderAScenePoint_data()
{
    QTest::addColumn<QPointF>("scenePos");
    QTest::addColumn<std::optional<QPoint>>("pixel");
    // A 4 x 3 picture stretched over (10, 20, 16, 12): four scene units per pixel.
    QTest::newRow("top-left corner") << QPointF(10, 20) << std::optional<QPoint>(QPoint(0, 0));
    // A pixel owns its left and top edge but not the right and bottom ones: (13.99 - 10) / 4 is
    // just below 1 and gives pixel 0, while 14 gives pixel 1.
    QTest::newRow("far corner of the first pixel") << QPointF(13.99, 23.99) << std::optional<QPoint>(QPoint(0, 0));
    QTest::newRow("start of the next pixel") << QPointF(14, 24) << std::optional<QPoint>(QPoint(1, 1));
    QTest::newRow("just inside the right edge") << QPointF(25.99, 20) << std::optional<QPoint>(QPoint(3, 0));
    QTest::newRow("just inside the bottom edge") << QPointF(10, 31.99) << std::optional<QPoint>(QPoint(0, 2));
    // The picture ends at x = 10 + 16 = 26, which belongs to no pixel. An empty optional means
    // there is nothing to pick.
    QTest::newRow("on the right edge") << QPointF(26, 25) << std::optional<QPoint>();
    QTest::newRow("on the bottom edge") << QPointF(15, 32) << std::optional<QPoint>();
    QTest::newRow("left of the picture") << QPointF(9.99, 25) << std::optional<QPoint>();
    QTest::newRow("above the picture") << QPointF(15, 19.99) << std::optional<QPoint>();
}

void EditorViewColorPickTest::pixelUnderAScenePoint()
{
    QFETCH(QPointF, scenePos);
    QFETCH(std::optional<QPoint>, pixel);
    QCOMPARE(colorPickPixel(QSize(4, 3), QRectF(10, 20, 16, 12), scenePos), pixel);
}

void EditorViewColorPickTest::aPickThatCannotStartEmitsNothing_data()
{
    // Each name selects one setup branch in the test.
    QTest::addColumn<QString>("state");
    QTest::newRow("no picture") << QStringLiteral("no picture");
    QTest::newRow("background preview") << QStringLiteral("background preview");
    QTest::newRow("render hook without a source") << QStringLiteral("render hook");
    QTest::newRow("disabled canvas") << QStringLiteral("disabled");
    QTest::newRow("empty host geometry") << QStringLiteral("empty geometry");
}

void EditorViewColorPickTest::aPickThatCannotStartEmitsNothing()
{
    QFETCH(QString, state);
    CanvasFixture canvas;
    QVERIFY(canvas.exposed);
    if (state == QLatin1String("no picture")) {
        canvas.document.clear();
    } else if (state == QLatin1String("background preview")) {
        BackgroundStyle style;
        style.enabled = true;
        // Only previewed, not stored in the document. A background set in the document does not
        // prevent a pick, as theEnabledBackgroundIsSampled shows.
        canvas.view.previewBackground(style);
    } else if (state == QLatin1String("render hook")) {
        // A render hook alone gives the pick no source. aHostSuppliesThePictureAndItsGeometry adds
        // one and can then start.
        canvas.view.setRenderHooks([](const DocumentState& shown) { return shown.baseImage; }, {});
    } else if (state == QLatin1String("disabled")) {
        canvas.view.setEnabled(false);
    } else {
        // Every state not named above ends up here, so a new row needs its own branch.
        canvas.view.setInteractionGeometryProvider([] { return EditorView::InteractionGeometry{}; });
    }
    // Connected after the setup, so only signals from the attempt itself are logged.
    PickLog log(canvas.view);

    QVERIFY(!canvas.view.startColorPick());
    QVERIFY(!canvas.view.isColorPickActive());
    QCOMPARE(log.events, QStringList());
}

void EditorViewColorPickTest::startingAgainCancelsTheEarlierPick()
{
    CanvasFixture canvas;
    PickLog log(canvas.view);
    QVERIFY(canvas.view.startColorPick());
    QCOMPARE(canvas.driver.cursor(), Qt::CrossCursor);
    QVERIFY(canvas.view.startColorPick());
    // The earlier pick is reported as cancelled before the new one starts, so a listener never
    // sees two open at once.
    QCOMPARE(log.events, QStringList({"started", "cancelled", "started"}));

    // Escape and a right click both end a pick without a colour.
    canvas.driver.keyClick(Qt::Key_Escape);
    QVERIFY(canvas.view.startColorPick());
    canvas.driver.press(QPointF(20, 20), {}, Qt::RightButton);
    canvas.driver.release(QPointF(20, 20), {}, Qt::RightButton);
    // The release of the right button adds no second cancel.
    QCOMPARE(log.events, QStringList({"started", "cancelled", "started", "cancelled", "started", "cancelled"}));
    QVERIFY(!canvas.view.isColorPickActive());
    QCOMPARE(canvas.driver.cursor(), Qt::ArrowCursor);
}

void EditorViewColorPickTest::aClickAnywhereInAPixelPicksItWithItsAlpha()
{
    CanvasFixture canvas(QSize(40, 30), 4);
    // Replaces the fixture's own image with one of the same size, so the pixel positions keep
    // their meaning.
    QVERIFY(canvas.document.setImage(numberedPicture()));
    PickLog log(canvas.view);

    // Four viewport pixels per image pixel: every one of them picks the same pixel.
    const QPoint corner = canvas.driver.at(QPointF(5, 7));
    // Offsets 0 and 3 are the outermost positions of the 4 x 4 block that shows one pixel. Each
    // round starts anew, since a successful pick ends itself.
    for (const QPoint offset : {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3), QPoint(3, 3), QPoint(2, 1)}) {
        QVERIFY(canvas.view.startColorPick());
        canvas.driver.pressAt(corner + offset);
        canvas.driver.releaseAt(corner + offset);
        // The comparison includes the alpha of 128, so the colour must not be blended with
        // anything behind the picture.
        QCOMPARE(log.picked, halfTransparent);
    }
    QVERIFY(canvas.view.startColorPick());
    canvas.driver.click(QPointF(6, 7));
    QCOMPARE(log.picked, numberedColor(6, 7));
    // Five offsets and the click on the neighbouring pixel.
    QCOMPARE(log.events.count(QStringLiteral("picked")), 6);
    QCOMPARE(log.events.count(QStringLiteral("cancelled")), 0);
}

void EditorViewColorPickTest::theRightAndBottomEdgesPickNothing()
{
    CanvasFixture canvas(QSize(40, 30), 4);
    QVERIFY(canvas.document.setImage(numberedPicture()));
    PickLog log(canvas.view);
    QVERIFY(canvas.view.startColorPick());

    // The columns run from 0 to 39, so x = 40 is the first position past the picture, and y = 30
    // likewise.
    const QPoint rightEdge = canvas.driver.at(QPointF(40, 10));
    const QPoint bottomEdge = canvas.driver.at(QPointF(10, 30));
    for (const QPoint pos : {rightEdge, bottomEdge, canvas.driver.at(QPointF(-1, 10))}) {
        canvas.driver.pressAt(pos);
        canvas.driver.releaseAt(pos);
    }
    // A press beside the picture leaves the pick active.
    QVERIFY(canvas.view.isColorPickActive());
    QCOMPARE(log.events, QStringList({"started"}));

    // One viewport pixel further in is still the last image column, 39, since four of them show
    // one pixel.
    canvas.driver.pressAt(rightEdge - QPoint(1, 0));
    // Checked before the release: the press alone picks.
    QCOMPARE(log.picked, numberedColor(39, 10));
    canvas.driver.releaseAt(rightEdge - QPoint(1, 0));
    QVERIFY(canvas.view.startColorPick());
    canvas.driver.pressAt(bottomEdge - QPoint(0, 1));
    QCOMPARE(log.picked, numberedColor(10, 29));
}

void EditorViewColorPickTest::aBackgroundPreviewWaitsForThePick()
{
    CanvasFixture canvas;
    PickLog log(canvas.view);
    QSignalSpy previews(&canvas.view, &EditorView::backgroundPreviewStarted);
    QVERIFY(canvas.view.startColorPick());
    BackgroundStyle style;
    style.enabled = true;
    style.kind = BackgroundSolid;
    style.color = QColor(20, 160, 90);
    style.padding = 50;
    canvas.view.previewBackground(style);
    // The request is not even scheduled while the pick runs. Otherwise it could replace the frozen
    // picture under the pointer.
    QVERIFY(!canvas.view.findChild<QTimer*>(QStringLiteral("backgroundPreviewTimer"))->isActive());
    QVERIFY(canvas.view.isColorPickActive());
    // The frozen picture is still the one picked from.
    canvas.driver.click(QPointF(-25, 100));
    // The point lies within the 50 pixels of padding the preview would add. Ignoring the click
    // shows that the picked picture has none.
    QVERIFY(canvas.view.isColorPickActive());
    canvas.driver.click(QPointF(100, 100));
    QCOMPARE(log.picked, QColor(Qt::white));
    QCOMPARE(log.events, QStringList({"started", "picked"}));

    QCOMPARE(previews.count(), 0);

    // Once the pick is over, a preview is shown again.
    canvas.view.previewBackground(style);
    QTRY_COMPARE(previews.count(), 1);
}

void EditorViewColorPickTest::theEnabledBackgroundIsSampled()
{
    CanvasFixture canvas;
    BackgroundStyle style;
    style.enabled = true;
    style.kind = BackgroundSolid;
    style.color = QColor(20, 160, 90);
    style.padding = 50;
    // Without a shadow the padding has one plain colour that can be compared exactly.
    style.shadow = 0;
    QVERIFY(canvas.document.setBackground(style));
    PickLog log(canvas.view);
    QVERIFY(canvas.view.startColorPick());

    // The padding lies left of the picture's own pixels.
    canvas.driver.click(QPointF(-25, 100));
    // A point 25 left of the picture is halfway into the padding of 50. The colour comes from the
    // rendered result, not from the image alone.
    QCOMPARE(log.picked, style.color);
    QVERIFY(canvas.view.startColorPick());
    canvas.driver.click(QPointF(100, 100));
    QCOMPARE(log.picked, QColor(Qt::white));
}

void EditorViewColorPickTest::aPickEndsWithoutACancelAndItsReleaseStartsNothing()
{
    CanvasFixture canvas;
    // With a drawing tool active, a press that got past the pick would start a rectangle.
    canvas.view.setTool(EditorView::Rectangle);
    PickLog log(canvas.view);
    QVERIFY(canvas.view.startColorPick());

    canvas.driver.press(QPointF(50, 50));
    QCOMPARE(log.events, QStringList({"started", "picked"}));
    canvas.driver.move(QPointF(120, 110));
    canvas.driver.release(QPointF(120, 110));
    // The pick is over since the press, yet the rest of that same gesture must still be swallowed.
    // Otherwise the move and release would draw a shape nobody asked for.
    QCOMPARE(canvas.view.currentInteractionMode(), EditorView::Idle);
    QCOMPARE(canvas.undo()->count(), 0);
    QCOMPARE(log.events, QStringList({"started", "picked"}));

    // The next drag draws as usual.
    canvas.driver.drag(QPointF(50, 50), QPointF(120, 110));
    QCOMPARE(canvas.undo()->count(), 1);
}

void EditorViewColorPickTest::whileCroppingTheUncroppedPictureIsSampled()
{
    CanvasFixture canvas(QSize(40, 30), 4);
    QVERIFY(canvas.document.setImage(numberedPicture()));
    // Applied before the Crop tool is chosen, so the document really holds a crop that the canvas
    // has to set aside.
    QVERIFY(canvas.document.setCrop(QRect(20, 10, 20, 20)));
    canvas.view.setTool(EditorView::Crop);
    PickLog log(canvas.view);
    QVERIFY(canvas.view.startColorPick());

    // The canvas shows the whole picture while cropping; the click is outside the crop.
    canvas.driver.click(QPointF(2.5, 3.5));
    // (2.5, 3.5) falls into pixel (2, 3), left of and above the crop at (20, 10). A picture cut to
    // the crop would not contain that colour.
    QCOMPARE(log.picked, numberedColor(2, 3));
}

void EditorViewColorPickTest::aHostSuppliesThePictureAndItsGeometry()
{
    CanvasFixture canvas;
    canvas.view.setRenderHooks([](const DocumentState& shown) { return shown.baseImage; }, {});
    QImage frame(2, 2, QImage::Format_ARGB32);
    frame.fill(Qt::black);
    frame.setPixelColor(1, 1, QColor(10, 20, 30));
    // The lambda holds its own copy of the image, so the source stays valid whatever happens to
    // the local one.
    canvas.view.setColorPickSource([frame] { return frame; });
    const QRectF frameArea(0, 0, 200, 100);
    // The 2 x 2 frame is spread over 200 x 100 scene units, so a pixel covers 100 x 50 of them.
    // The click at (150, 75) therefore hits pixel (1, 1), the only one that is not black.
    canvas.view.setInteractionGeometryProvider(
        [frameArea] { return EditorView::InteractionGeometry{QTransform(), frameArea}; });
    PickLog log(canvas.view);

    QVERIFY(canvas.view.startColorPick());
    // During the pick the scene takes the area named by the host, not the size of the document
    // image.
    QCOMPARE(canvas.view.sceneRect(), frameArea);
    canvas.driver.click(QPointF(150, 75));
    QCOMPARE(log.picked, QColor(10, 20, 30));
    // The end of the pick shows the canvas's own picture again.
    QCOMPARE(canvas.view.sceneRect(), QRectF(0, 0, 400, 300));

    // The frozen frame stays while the host renders; installing a source ends the pick.
    QVERIFY(canvas.view.startColorPick());
    // False means that the host's new render was not taken over. Neither this call nor the plain
    // refresh may disturb the frozen frame.
    QVERIFY(!canvas.view.refreshExternalRender());
    canvas.view.refresh();
    QCOMPARE(canvas.view.sceneRect(), frameArea);
    // An empty source counts as installing one, so the running pick is cancelled. The render hook
    // is still set and now lacks a source, so the next start fails.
    canvas.view.setColorPickSource({});
    QCOMPARE(log.events.last(), QStringLiteral("cancelled"));
    QVERIFY(!canvas.view.startColorPick());
}

ORVANTHELIX_TEST_MAIN(EditorViewColorPickTest)
#include "tst_editor_view_color_pick.moc"
