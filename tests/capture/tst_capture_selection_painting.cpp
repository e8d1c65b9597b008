/*
 * Checks what the selection surfaces paint, by sampling pixels of grabbed images, and how little
 * they repaint. Expected colours are worked out with the same blending arithmetic the helpers
 * spell out, and positions come from the surface's own pointer layout where they depend on the
 * cursor. The later tests catch paint events to see which regions were asked for, and compare the
 * window's content after partial repaints with a frame painted afresh. Those comparisons need
 * posted updates to be delivered first, otherwise an outdated picture would be judged.
 */
#include "support/TestMain.h"

#include "OverlayFixture.h"
#include "support/LookGrab.h"

#include "capture/SelectionGeometry.h"

#include <QHash>
#include <QPaintEvent>
#include <QPushButton>

#include <functional>

using namespace orvanthelix;
using test::OverlayHarness;
using test::countColor;
using test::grabLook;
using test::sameColor;

namespace {

const QColor kGrey(0x80, 0x80, 0x80); // the fixture's frozen desktop
// The colour looked for in the dashed frame, the handles and the crosshair.
const QColor kAccent(0xFE, 0xA4, 0x2E);

// The dimming QColor(0, 0, 0, 110) over an opaque colour.
QColor dimmed(const QColor& color)
{
    // Black at alpha 110 leaves 145/255 of the colour, and the 127 rounds to the nearest value.
    // The grey 128 gives (18560 + 127) / 255 = 73.
    const auto channel = [](int value) { return (value * (255 - 110) + 127) / 255; };
    return QColor(channel(color.red()), channel(color.green()), channel(color.blue()));
}

// The banner's ground QColor(15, 25, 40, 225) over the dimmed grey.
QColor bannerOverDimmedGrey()
{
    const QColor ground = dimmed(kGrey);
    // The weights 225 and 30 add up to 255. Over the dimmed grey 73 the red channel is (3375 +
    // 2190 + 127) / 255 = 22, and the whole colour comes out as (22, 31, 44).
    const auto channel = [](int top, int bottom) { return (top * 225 + bottom * 30 + 127) / 255; };
    return QColor(channel(15, ground.red()), channel(25, ground.green()), channel(40, ground.blue()));
}

// The names are those of the screen set given to the main macro at the end. An unknown name gives
// null, and the callers use the result directly.
QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// Goes by the screen's name, so a test doesn't depend on the order in which the overlay lists its
// surfaces.
CaptureSelectionSurface* surfaceOn(const OverlayHarness& harness, const QString& screen)
{
    for (QWidget* widget : harness.overlay.surfaceWidgets()) {
        auto* surface = static_cast<CaptureSelectionSurface*>(widget);
        if (surface->coveredScreen()->name() == screen)
            return surface;
    }
    return nullptr;
}

// What the surface's window shows once the repaints asked for are done (the
// offscreen platform's copy of its backing store) against a whole frame
// painted afresh; empty when they agree, else where and how often they
// differ.
QString differenceFromWholeFrame(CaptureSelectionSurface* surface)
{
    // In order, as the event loop would: a child shown posts its own
    // repaint ahead of the surface's.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    // Both images are brought to RGB32, whose alpha byte is always 0xff, so comparing whole QRgb
    // values compares the colours alone.
    const QImage shown =
        surface->screen()->grabWindow(surface->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != whole.size())
        return QStringLiteral("sizes differ");
    int differing = 0;
    QPoint first;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            // The count goes up only for a differing pixel, because && stops before it otherwise.
            // Its old value is 0 just once, which is when the first place is recorded.
            if (a[x] != b[x] && differing++ == 0)
                first = QPoint(x, y);
        }
    }
    if (differing == 0)
        return QString();
    return QStringLiteral("%1 pixels differ, the first at %2,%3").arg(differing).arg(first.x()).arg(first.y());
}

// A row of pixels along the line y, from x0 to x1.
QRect row(int y, int x0, int x1)
{
    // A QRect made from two points includes both, so the row from 420 to 880 holds 461 pixels.
    return QRect(QPoint(x0, y), QPoint(x1, y));
}

} // namespace

// Screens A and B lie side by side and serve most tests here; C is used for the banner that finds
// no room, and D for its pixel ratio of 2.
class CaptureSelectionPaintingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pendingSelectionIsDimmedAroundAFramedCutOutWithHandles();
    void heldPreviewShowsInTheCutOutWhereAnotherWindowCoveredIt();
    void magnifierAndLabelOnlyOnThePointersScreen();
    void bannerMakesWayForTheMagnifier_data();
    void bannerMakesWayForTheMagnifier();
    void statusText_data();
    void statusText();
    void laterRatioChangeStartsTheScreenCheck();
    void pointerMoveRepaintsOnlyThePointersParts();
    void screenShowsWholeFramesAfterPartialRepaints_data();
    void screenShowsWholeFramesAfterPartialRepaints();
};

// A pending selection spanning 400 to 900 across and 300 to 700 down must show the desktop
// undimmed inside and dimmed outside, with its frame and handles but none of the pointer's aids.
void CaptureSelectionPaintingTest::pendingSelectionIsDimmedAroundAFramedCutOutWithHandles()
{
    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::screenA()->geometry()));
    harness.drag(QPointF(400, 300), QPointF(900, 700));
    QVERIFY(harness.overlay.isSelectionPending());
    const QImage shot = grabLook(harness.surface(0), QStringLiteral("selection-surface-pending"));
    // One pixel per logical unit with the screen at the origin, so the desktop coordinates below
    // serve as pixel positions too.
    QCOMPARE(shot.size(), QSize(1920, 1080));

    // (200, 200) lies outside the selection and (600, 500) inside. The inside is compared without
    // tolerance, as it must be the desktop itself.
    QVERIFY(sameColor(shot.pixelColor(200, 200), dimmed(kGrey)));
    QVERIFY(sameColor(shot.pixelColor(600, 500), kGrey, 0));
    // The dashed frame 1.5 inside the selection's top edge.
    int frameRow = -1;
    for (int y = 300; y <= 303 && frameRow < 0; ++y) {
        if (countColor(shot, row(y, 420, 880), kAccent, 8) > 100)
            frameRow = y;
    }
    QVERIFY(frameRow >= 0);
    // A solid line would fill all 461 pixels of the row, so staying below 440 shows that there are
    // gaps.
    const int dashes = countColor(shot, row(frameRow, 420, 880), kAccent, 8);
    QVERIFY2(dashes < 440, "the frame is dashed, not solid");
    // Eight 6 x 6 squares at the corners and the middles of the sides.
    for (const QPointF& handle : harness.overlay.handlePoints()) {
        // A handle point is the centre of its square: 3 back is one corner, and 6 on from there
        // the opposite one.
        const QPoint corner = (handle - QPointF(3, 3)).toPoint();
        QVERIFY(sameColor(shot.pixelColor(corner), kAccent, 8));
        QVERIFY(sameColor(shot.pixelColor(corner + QPoint(6, 6)), kAccent, 8));
    }
    // Neither banner, crosshair nor magnifier while the selection waits.
    const SurfacePointerLayout pointer = harness.surface(0)->pointerLayout();
    // The layout is asked first, and then the pixels confirm it. The top 80 rows would hold a
    // banner, which starts 18 down and is 42 high.
    QVERIFY(!pointer.crosshair);
    QVERIFY(pointer.banner.isNull());
    QCOMPARE(countColor(shot, QRect(0, 0, 1920, 80), dimmed(kGrey)), 1920 * 80);
    // The drag ended at (900, 700), so a horizontal crosshair would run through this point.
    QVERIFY(sameColor(shot.pixelColor(100, 700), dimmed(kGrey)));
    QVERIFY(sameColor(shot.pixelColor(1000, 800), dimmed(kGrey)));
}

// The frozen desktop shows whatever lay on top, so a partly covered window can only be shown whole
// from its own image.
void CaptureSelectionPaintingTest::heldPreviewShowsInTheCutOutWhereAnotherWindowCoveredIt()
{
    const QString window = QStringLiteral("w");
    // The covering window comes first in the list and its red wins where the two overlap. The
    // pointer at (900, 600) is on the second window only, which is therefore the hovered one.
    const QList<SnapshotWindow> windows{{QStringLiteral("cover"), QRectF(300, 200, 200, 200)},
                                        {window, QRectF(200, 100, 800, 600)}};
    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::screenA()->geometry(), windows, SelectionMode::Standard, QPointF(900, 600),
                                 {Qt::red, Qt::green}));
    QCOMPARE(harness.overlay.state().hoveredWindowId, window);
    // Before the preview is held, the cut-out still shows the covering window at (350, 250).
    QVERIFY(sameColor(harness.surface(0)->grab().toImage().pixelColor(350, 250), QColor(Qt::red), 0));

    // As large as the window's frame, so it is shown at its own size and the blue stays exact.
    QImage preview(800, 600, QImage::Format_RGB32);
    preview.fill(Qt::blue);
    harness.overlay.setWindowPreview(window, preview, windows.at(1).logicalFrame);
    const QImage shot = grabLook(harness.surface(0), QStringLiteral("selection-surface-preview"));
    // The formerly covered point, an uncovered one and one outside the frame: the preview replaces
    // the desktop within the window and leaves the dimming around it alone.
    QVERIFY(sameColor(shot.pixelColor(350, 250), QColor(Qt::blue), 0));
    QVERIFY(sameColor(shot.pixelColor(700, 400), QColor(Qt::blue), 0));
    QVERIFY(sameColor(shot.pixelColor(1100, 800), dimmed(kGrey)));
}

void CaptureSelectionPaintingTest::magnifierAndLabelOnlyOnThePointersScreen()
{
    // The pointer on A at the left edge of a window of an unusual colour.
    const QColor tone(0x12, 0xab, 0xcd);
    // Exactly on the window's left edge, so the magnifier's centre block is the first one to show
    // the window.
    const QPointF cursor(1500, 500);
    OverlayHarness harness;
    // This test feeds no previews, so the need for them is switched off before the start.
    harness.overlay.setRequiresWindowPreview(false);
    QVERIFY(harness.startExposed(test::bothScreens(), {{QStringLiteral("t"), QRectF(1500, 400, 300, 300)}},
                                 SelectionMode::ColorPick, cursor, {tone}));
    CaptureSelectionSurface* a = surfaceOn(harness, QStringLiteral("A"));
    CaptureSelectionSurface* b = surfaceOn(harness, QStringLiteral("B"));

    const SurfacePointerLayout onA = a->pointerLayout();
    // The magnifier's place has to agree with the shared geometry function, given the whole screen
    // as its bounds.
    QCOMPARE(onA.magnifier, magnifierRect(cursor, QRectF(test::screenA()->geometry())));
    QCOMPARE(onA.labelText, QStringLiteral("#12ABCD"));
    const QImage shotA = grabLook(a, QStringLiteral("selection-surface-color-pick"));
    const QRect m = onA.magnifier.toRect();
    QVERIFY(sameColor(shotA.pixelColor(m.center().x(), m.top()), QColor(Qt::white), 40)); // the ring
    // 17 blocks of 8: the centre block and those right of it show the
    // window, undimmed; the blocks left of it the desktop beside it.
    const int block = m.width() / 17;
    // 17 blocks of 8 make 136 pixels: eight blocks on the left, the centre one, and eight on the
    // right.
    QCOMPARE(block, 8);
    // Counted from 0, block 8 is the centre and starts 64 from the left. The samples are taken in
    // block row 4, away from the middle row, and a few pixels inside a block. Block 7 on the left
    // must already be grey, so a shift by one block fails.
    QVERIFY(sameColor(shotA.pixelColor(m.left() + 8 * block + 2, m.top() + 4 * block + 4), tone, 0));
    QVERIFY(sameColor(shotA.pixelColor(m.left() + 12 * block + 2, m.top() + 4 * block + 4), tone, 0));
    QVERIFY(sameColor(shotA.pixelColor(m.left() + 7 * block + 5, m.top() + 4 * block + 4), kGrey, 0));
    QVERIFY(sameColor(shotA.pixelColor(m.left() + 4 * block + 5, m.top() + 4 * block + 4), kGrey, 0));
    // The label is narrowed before counting to keep its border out. Its text covers part of the
    // ground, so 100 matching pixels are enough.
    QVERIFY(countColor(shotA, onA.label.adjusted(6, 2, -6, -2).toRect(), QColor(15, 25, 40), 25) > 100);

    // The neighbour takes part in the crosshair only; the magnifier and the label belong to the
    // screen under the pointer.
    const SurfacePointerLayout onB = b->pointerLayout();
    QVERIFY(onB.crosshair);
    QVERIFY(onB.magnifier.isNull());
    QVERIFY(onB.label.isNull());
    const QImage shotB = grabLook(b, QStringLiteral("selection-surface-neighbour"));
    // The crosshair runs on across B at the pointer's height ...
    QVERIFY(countColor(shotB, row(500, 0, 1279), kAccent, 8) > 400);
    // ... and nothing white shows there but the banner's text.
    const QRect banner = onB.banner.toAlignedRect().adjusted(-2, -2, 2, 2);
    int white = 0;
    // White is the colour of the magnifier's ring, so a single white pixel outside the banner
    // would betray a stray part. The banner was widened by 2 to take in the soft edges of its
    // text.
    for (int y = 0; y < shotB.height(); ++y) {
        for (int x = 0; x < shotB.width(); ++x)
            white += !banner.contains(x, y) && sameColor(shotB.pixelColor(x, y), QColor(Qt::white), 30) ? 1 : 0;
    }
    QCOMPARE(white, 0);
}

// The banner has two possible places, at the top and at the bottom, and is left out if the
// magnifier covers both. The bottom place starts at 1080 - 42 - 18 = 1020, which is the screen's
// height less the banner's and the margin.
void CaptureSelectionPaintingTest::bannerMakesWayForTheMagnifier_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<int>("bannerTop"); // -1: no banner

    QTest::newRow("pointer away from the top: 18 below it") << "A" << QPointF(300, 700) << 18;
    QTest::newRow("magnifier over the top banner: 18 above the bottom") << "A" << QPointF(960, 30) << 1080 - 42 - 18;
    QTest::newRow("magnifier over both places: none") << "C" << QPointF(320, 1180) << -1;
}

void CaptureSelectionPaintingTest::bannerMakesWayForTheMagnifier()
{
    QFETCH(QString, screen);
    QFETCH(QPointF, cursor);
    QFETCH(int, bannerTop);

    OverlayHarness harness;
    // The area is one screen, so there is one surface and index 0 is the right one on C too.
    QVERIFY(harness.startExposed(screenNamed(screen)->geometry(), {}, SelectionMode::RegionOnly, cursor));
    CaptureSelectionSurface* surface = harness.surface(0);
    const SurfacePointerLayout pointer = surface->pointerLayout();
    // The text is there even when the banner finds no place; only its rectangle is null then.
    QCOMPARE(pointer.bannerText, QStringLiteral("Bereich aufziehen · Esc abbrechen"));
    const QImage shot = grabLook(surface, QStringLiteral("selection-surface-banner-%1").arg(bannerTop < 0 ? QStringLiteral("none") : QString::number(bannerTop)));
    const QColor ground = bannerOverDimmedGrey();
    if (bannerTop < 0) {
        QVERIFY(pointer.banner.isNull());
        // Searches the whole picture, so a banner drawn anywhere despite the null rectangle would
        // be found.
        QCOMPARE(countColor(shot, shot.rect(), ground, 3), 0);
        return;
    }
    QCOMPARE(pointer.banner.top(), double(bannerTop));
    // Merely not overlapping is too little: a gap of 4 around the magnifier has to stay free.
    QVERIFY(!pointer.banner.intersects(pointer.magnifier.adjusted(-4, -4, 4, 4)));
    const QRect drawn = pointer.banner.toRect();
    // Close to the upper left corner and clear of the text, so that the bare ground is sampled.
    QVERIFY(sameColor(shot.pixelColor(drawn.left() + 10, drawn.top() + 3), ground, 3));
    // Nothing of it at the other place.
    const int otherTop = bannerTop == 18 ? shot.height() - 60 : 18;
    QCOMPARE(countColor(shot, QRect(drawn.left(), otherTop + 3, drawn.width(), 1), ground, 3), 0);
}

// The step column names what statusText does before it reads the text. "hover" and the empty step
// match no branch: the first relies on the pointer move that the standard mode makes anyway.
void CaptureSelectionPaintingTest::statusText_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("text");

    const int standard = int(SelectionMode::Standard);
    QTest::newRow("before the preview") << standard << "hover" << "Fenstervorschau wird geladen … · Esc abbrechen";
    QTest::newRow("no preview to be had")
        << standard << "null preview" << "Vorschau nicht verfügbar · anderes Fenster wählen · Esc abbrechen";
    // Differs from the next row only in the loading flag; the preview is held in both.
    QTest::newRow("live image loading")
        << standard << "loading" << "Fenster wird vorbereitet … · Bereiche bleiben wählbar · Esc abbrechen";
    QTest::newRow("window with its preview")
        << standard << "preview" << "Klicken: Fenster · Rand: Monitor · Ziehen: Bereich · Esc: abbrechen";
    QTest::newRow("nested frames")
        << standard << "elements"
        << "Klicken: erkannter Rahmen · Tab: nächster Rahmen · Ziehen: Bereich · Esc: abbrechen";
    // No preview is held here either, as in the first row, so this shows that the suspension's
    // text takes precedence over the loading text.
    QTest::newRow("suspended before the preview")
        << standard << "suspend" << "Bildschirmkonfiguration wird geprüft … · Esc abbrechen";
    QTest::newRow("colour pick") << int(SelectionMode::ColorPick) << "" << "Farbe anklicken · Esc: abbrechen";
    QTest::newRow("region only") << int(SelectionMode::RegionOnly) << "" << "Bereich aufziehen · Esc abbrechen";
}

void CaptureSelectionPaintingTest::statusText()
{
    QFETCH(int, mode);
    QFETCH(QString, step);
    QFETCH(QString, text);

    const QString window = QStringLiteral("w");
    const QRectF frame(200, 100, 800, 600);
    OverlayHarness harness;
    // Starts with the pointer off the window, which ends at x = 1000. Only the standard mode then
    // moves onto it.
    QVERIFY(harness.startExposed(test::screenA()->geometry(), {{window, frame}}, SelectionMode(mode),
                                 QPointF(1500, 900)));
    CaptureSelectionOverlay& overlay = harness.overlay;
    if (SelectionMode(mode) == SelectionMode::Standard)
        harness.move(QPointF(600, 400));
    // Cut from the frozen desktop, so the preview has the frame's size and content.
    const QImage preview = harness.frozen.copy(frame.toRect());
    if (step == QLatin1String("null preview"))
        overlay.setWindowPreview(window, QImage(), QRectF());
    // Three steps need the preview first: loading is told apart from it, and regions are not
    // accepted without one.
    if (step == QLatin1String("loading") || step == QLatin1String("preview") || step == QLatin1String("elements"))
        overlay.setWindowPreview(window, preview, frame);
    if (step == QLatin1String("loading"))
        overlay.setWindowPreviewLoading(window, true);
    if (step == QLatin1String("elements")) {
        overlay.setWindowRegions(window, {{QStringLiteral("e"), QRectF(500, 300, 200, 200), 0, QRect()}});
        // The button is clicked after the regions are set, as the element target isn't available
        // before.
        auto* element = harness.surface(0)->findChild<QPushButton*>(QStringLiteral("captureTargetElement"));
        element->click();
        // The region spans 500 to 700 across and 300 to 500 down, so the pointer at (600, 400) is
        // in two nested frames. The text about stepping with Tab depends on that.
        QCOMPARE(overlay.state().candidates.size(), 2);
    }
    if (step == QLatin1String("suspend"))
        overlay.setInteractionSuspended(true);
    QCOMPARE(harness.surface(0)->statusText(), text);
    // The banner has to carry the same text as the status, so both are compared.
    QCOMPARE(harness.surface(0)->pointerLayout().bannerText, text);
}

// A changed pixel ratio can show up without a change of geometry, so it has to start the same
// suspension and report as the screen signals do.
void CaptureSelectionPaintingTest::laterRatioChangeStartsTheScreenCheck()
{
    OverlayHarness harness;
    QVERIFY(harness.startExposed(test::screenA()->geometry()));
    CaptureSelectionSurface* surface = harness.surface(0);
    // The first paint only records the ratio.
    surface->grab();
    // Lets deferred work run, so that the absence of a report counts.
    QCoreApplication::processEvents();
    QVERIFY(!harness.overlay.state().interactionSuspended);
    QVERIFY(!harness.log.outcomes().contains(QStringLiteral("display scale changed")));

    // D has a ratio of 2 where A has 1. The window moves by itself and the test emits no screen
    // signal, so the ratio is what must be noticed.
    surface->windowHandle()->setScreen(screenNamed(QStringLiteral("D")));
    QTRY_COMPARE(surface->devicePixelRatio(), 2.0);
    // The new ratio reaches the overlay through the event loop, so both results are waited for.
    QTRY_VERIFY(harness.overlay.state().interactionSuspended);
    QTRY_VERIFY(harness.log.outcomes().contains(QStringLiteral("display scale changed")));
}

// Following the pointer must not cost a full repaint on each move. Two moves are measured: one
// that leaves the scene alone, and one that changes the hovered window.
void CaptureSelectionPaintingTest::pointerMoveRepaintsOnlyThePointersParts()
{
    // What the surface is asked to repaint, caught before it paints.
    struct PaintRegions : QObject {
        QList<QRegion> regions;
        // Returning false passes the event on, so the surface still paints as usual while its
        // regions are recorded.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                regions.append(static_cast<QPaintEvent*>(event)->region());
            return false;
        }
    };

    OverlayHarness harness;
    harness.feedPreviews();
    const QRectF frame(200, 100, 800, 600);
    QVERIFY(harness.startExposed(test::screenA()->geometry(), {{QStringLiteral("w"), frame}}, SelectionMode::Standard,
                                 QPointF(500, 400)));
    CaptureSelectionSurface* surface = harness.surface(0);
    // Every repaint asked for so far done; each later one is delivered at once.
    const auto repaintNow = [surface] { QCoreApplication::sendPostedEvents(surface, QEvent::UpdateRequest); };
    // Works off the repaints of the start before the filter goes in; they would otherwise be
    // counted with the first move.
    repaintNow();
    QCoreApplication::processEvents();
    PaintRegions painted;
    surface->installEventFilter(&painted);

    // Taken before the move, because the surface forgets the old layout with it and the old parts
    // have to be repainted as well.
    const SurfacePointerLayout before = surface->pointerLayout();
    harness.move(QPointF(520, 430)); // inside the same window: the scene stays
    const SurfacePointerLayout after = surface->pointerLayout();
    repaintNow();
    // One paint event for the move: the old and the new parts are gathered into a single region.
    QCOMPARE(painted.regions.size(), 1);
    // The pointer's parts, old and new (Qt adds what lies under a child
    // widget they cross), and little else.
    const QRegion expected = before.area(surface->size()) + after.area(surface->size());
    // The intersection equals the expected region only if all of it was repainted; more than that
    // is allowed here and limited below.
    QCOMPARE(painted.regions.first().intersected(expected), expected);
    // The rectangles of a QRegion don't overlap, so their areas can be added. The limit is a tenth
    // of 1920 x 1080, which is 207360 pixels.
    qint64 pixels = 0;
    for (const QRect& rect : painted.regions.first())
        pixels += qint64(rect.width()) * rect.height();
    QVERIFY(pixels < qint64(surface->width()) * surface->height() / 10);

    painted.regions.clear();
    const QRegion pointerBefore = surface->pointerLayout().area(surface->size());
    harness.move(QPointF(1500, 900)); // off the window: the cut-out goes
    repaintNow();
    QCOMPARE(painted.regions.size(), 1);
    // The old cut-out with its frame and the pointer's parts, not the whole.
    const QRegion cutOut(frame.toAlignedRect().adjusted(-2, -2, 2, 2));
    // The cut-out with its border is 804 x 604, or 485616 pixels, already above the limit used for
    // the first move. So this move is only required to stay short of the whole surface.
    const QRegion changed = cutOut + pointerBefore + surface->pointerLayout().area(surface->size());
    QCOMPARE(painted.regions.first().intersected(changed), changed);
    QVERIFY(painted.regions.first() != QRegion(surface->rect()));
    surface->removeEventFilter(&painted);
}

void CaptureSelectionPaintingTest::screenShowsWholeFramesAfterPartialRepaints_data()
{
    QTest::addColumn<QRect>("area");
    // At scale 1 only: the offscreen platform hands out a window's pixels at
    // scale 1 whatever the screen's.
    QTest::newRow("two screens") << test::bothScreens();
    // Starts at (100, 50) and ends inside the screen, so desktop and image coordinates differ by
    // an offset and there are margins without any image.
    QTest::newRow("a frozen desktop short of its screen") << QRect(100, 50, 1500, 900);
}

// Plays a chain of changes and, after each step, compares what the window shows with a frame
// painted afresh. A part that a partial repaint forgot shows up as differing pixels.
void CaptureSelectionPaintingTest::screenShowsWholeFramesAfterPartialRepaints()
{
    QFETCH(QRect, area);
    // Places by their share of the area.
    const auto at = [&area](double x, double y) {
        // Shares keep one script fit for both areas. In the smaller one, at(0.25, 0.3) is (100 +
        // 375, 50 + 270) = (475, 320), inside the first window, which spans 250 to 850 and 140 to
        // 590.
        return QPointF(area.x() + x * area.width(), area.y() + y * area.height());
    };
    const auto part = [&](double x, double y, double w, double h) { return QRectF(at(x, y), at(x + w, y + h)); };
    const QList<SnapshotWindow> windows{{QStringLiteral("w1"), part(0.1, 0.1, 0.4, 0.5)},
                                        {QStringLiteral("w2"), part(0.55, 0.3, 0.2, 0.45)}};
    OverlayHarness harness;
    harness.feedPreviews();
    QVERIFY(harness.startExposed(area, windows, SelectionMode::Standard, at(0.25, 0.3), {Qt::red, Qt::blue}));
    // The lambda below holds this list by reference, so the list has to be refilled after the
    // second start; the old surfaces no longer belong to the selection.
    QList<QWidget*> surfaces = harness.overlay.surfaceWidgets();
    // Empty when every surface shows its whole frame.
    const auto difference = [&surfaces](const char* step) {
        for (QWidget* widget : surfaces) {
            auto* surface = static_cast<CaptureSelectionSurface*>(widget);
            const QString found = differenceFromWholeFrame(surface);
            if (!found.isEmpty())
                return QStringLiteral("%1 on %2: %3").arg(QLatin1String(step), surface->coveredScreen()->name(), found);
        }
        return QString();
    };

    // Yellow, unlike the red the window has in the frozen desktop, so a spot left over from before
    // the preview is seen.
    QImage preview(windows.at(0).logicalFrame.size().toSize(), QImage::Format_RGB32);
    preview.fill(Qt::yellow);
    CaptureSelectionOverlay& overlay = harness.overlay;
    const QString w1 = QStringLiteral("w1");
    // Each step, and what it must have brought about.
    struct Step {
        // The reached check guards the comparison: a step without effect would leave the picture
        // right and pass for nothing.
        const char* name;
        std::function<void()> act;
        std::function<bool()> reached;
    };
    // The steps build on one another and keep their order: the preview comes before the badge, and
    // the suspension is lifted by the step after it. The image step compares cache keys, which
    // stay equal only while the overlay holds the very same shared image and not a converted copy.
    const Step steps[] = {
        {"exposed over a window", [] {}, [&] { return overlay.state().hoveredWindowId == w1; }},
        {"moved within the window", [&] { harness.move(at(0.27, 0.33)); },
         [&] { return overlay.state().hoveredWindowId == w1; }},
        {"the window's own image", [&] { overlay.setWindowPreview(w1, preview, windows.at(0).logicalFrame); },
         [&] { return overlay.windowPreviewImage(w1).cacheKey() == preview.cacheKey(); }},
        {"a scroll badge", [&] { overlay.setScrollableRegion(w1, true, part(0.15, 0.2, 0.3, 0.35)); },
         [&] { return !overlay.scrollBadgeRect().isEmpty(); }},
        {"onto another window", [&] { harness.move(at(0.65, 0.5)); },
         [&] { return overlay.state().hoveredWindowId == QLatin1String("w2"); }},
        {"off the windows", [&] { harness.move(at(0.95, 0.9)); },
         [&] { return overlay.state().hoveredWindowId.isEmpty(); }},
        {"elsewhere, on another screen if there is one", [&] { harness.move(at(0.8, 0.2)); },
         [&] { return overlay.state().cursorPosition == at(0.8, 0.2); }},
        {"suspended", [&] { overlay.setInteractionSuspended(true); },
         [&] { return overlay.state().interactionSuspended; }},
        {"a dragged region pending",
         [&] {
             // A suspended selection takes no drag, so it is resumed first. The drag runs below
             // the first window and left of the second, over bare desktop.
             overlay.setInteractionSuspended(false);
             harness.drag(at(0.1, 0.75), at(0.3, 0.9));
         },
         [&] { return overlay.isSelectionPending(); }},
    };
    // Generic, because the two arrays of steps differ in length and so in type.
    const auto run = [&](const auto& sequence) {
        for (const Step& step : sequence) {
            step.act();
            QVERIFY2(step.reached(), step.name);
            const QString found = difference(step.name);
            QVERIFY2(found.isEmpty(), qPrintable(found));
        }
    };
    run(steps);
    // The QVERIFY2 inside run leaves the lambda only, so a failure has to be asked for before
    // going on.
    if (QTest::currentTestFailed())
        return;

    // Afresh, into the scroll edges, where the window's own image lies
    // under the dimming too.
    QVERIFY(harness.startExposed(area, windows, SelectionMode::Standard, at(0.25, 0.3), {Qt::red, Qt::blue}));
    surfaces = overlay.surfaceWidgets();
    // The same size in another colour, so that only the content changes and the repaint can't be
    // owed to a new geometry.
    QImage newerPreview(preview.size(), QImage::Format_RGB32);
    newerPreview.fill(Qt::magenta);
    // Begins with preview and scroll region again, since the new start dropped them. The click on
    // the badge enters the edge mode that the last two steps need.
    const Step scrollSteps[] = {
        {"a scroll badge beside the region badge",
         [&] {
             overlay.setWindowPreview(w1, preview, windows.at(0).logicalFrame);
             overlay.setScrollableRegion(w1, true, part(0.15, 0.2, 0.3, 0.35));
         },
         [&] { return !overlay.scrollRegionBadgeRect().isEmpty(); }},
        {"scroll edges chosen", [&] { harness.click(overlay.scrollRegionBadgeRect().center()); },
         [&] { return overlay.state().scrollEdgeMode; }},
        {"an edge dragged", [&] { harness.drag(at(0.2, 0.3), at(0.35, 0.3)); },
         [&] { return overlay.state().scrollEdgeMode && overlay.state().selectionRect != overlay.state().scrollViewport; }},
        {"a new image of the window under the dimming",
         [&] { overlay.setWindowPreview(w1, newerPreview, windows.at(0).logicalFrame); },
         [&] { return overlay.windowPreviewImage(w1).cacheKey() == newerPreview.cacheKey(); }},
    };
    run(scrollSteps);
    // The smaller area lies on one screen, so there is no second surface to move the focus to.
    if (QTest::currentTestFailed() || surfaces.size() < 2)
        return;

    // Moving the focus between the surfaces repaints neither in full.
    struct PaintRegions : QObject {
        // Adds up the regions per surface over all its paint events, so several partial repaints
        // that together cover it count as a full one.
        QHash<QObject*, QRegion> painted;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted[watched] += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } repaints;
    for (QWidget* surface : surfaces)
        surface->installEventFilter(&repaints);
    // First the second surface, then the first, so the focus is sure to move at least once and
    // both gain it.
    for (QWidget* surface : {surfaces.at(1), surfaces.at(0)}) {
        surface->activateWindow();
        QTRY_VERIFY(surface->isActiveWindow());
    }
    // Delivers what is still waiting while the filters are in place; a late full repaint would
    // otherwise go unseen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    for (QWidget* surface : surfaces) {
        surface->removeEventFilter(&repaints);
        // Something of the surface must remain after taking away all that was painted. A surface
        // that wasn't painted at all passes too, and the comparison below shows whether that was
        // right.
        QVERIFY(!QRegion(surface->rect()).subtracted(repaints.painted.value(surface)).isEmpty());
    }
    const QString found = difference("the focus moved");
    QVERIFY2(found.isEmpty(), qPrintable(found));
}

// The screen set has to provide the names A to D that the tests look up. The moc include follows
// because the Q_OBJECT class is defined in this source file.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureSelectionPaintingTest, orvanthelix::test::kSurfaceScreens)
#include "tst_capture_selection_painting.moc"
