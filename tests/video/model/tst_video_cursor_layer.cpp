/*
 * Draws cursor samples, clicks and shortcut labels onto flat one-colour frames with
 * renderCursorLayer and checks the result by reading single pixels back. Small builders assemble a
 * VideoCursorTrack, a VideoPresentation holds the display settings, and data rows alter both
 * through a SceneChange before the render. Expected colours come from blending by hand, expected
 * positions from bounding boxes and dark spans. Label geometry is checked directly on
 * layoutShortcutLabel, whose result then serves as the yardstick for the label in a rendered
 * frame. A track takes effect only if its source size equals the frame size, so the tests build
 * both from the same value.
 */
#include "support/TestMain.h"

#include "ImageFixtures.h"
#include "video/model/VideoCursorLayer.h"

#include <QGuiApplication>
#include <QKeySequence>

#include <cmath>
#include <functional>
#include <limits>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Both messages are compared word for word in refusals(), so a change of wording in the renderer
// has to be repeated here.
const QString BadFrame = QStringLiteral("Ungültiges Videobild oder Cursorgröße.");
const QString BadShape = QStringLiteral("Ungültige gespeicherte Cursorform.");
// Mid-grey leaves room on both sides: a shadow shows as darker and a bright ring as lighter. White
// is used where only darkening or colour matters.
const QRgb Grey = qRgb(128, 128, 128);
const QRgb White = qRgb(255, 255, 255);

using SceneChange = std::function<void(VideoCursorTrack&, VideoPresentation&)>;

// The shape stays unset, so the renderer falls back to a drawn cursor unless a test assigns a
// captured image afterwards.
VideoCursorSample sampleAt(qint64 timeMs, QPointF position, bool visible = true)
{
    VideoCursorSample sample;
    sample.timeMs = timeMs;
    sample.position = position;
    sample.visible = visible;
    return sample;
}

// Clicks and key presses share one event type. A click sets the button and leaves the key alone;
// keyAt does the reverse, and labelShowsTheLastShortcut relies on button being 0 to tell them
// apart.
VideoInputEvent clickAt(qint64 timeMs, QPointF position, int button = Qt::LeftButton)
{
    VideoInputEvent click;
    click.timeMs = timeMs;
    click.position = position;
    click.button = button;
    return click;
}

VideoInputEvent keyAt(qint64 timeMs, int key, int modifiers)
{
    VideoInputEvent press;
    press.timeMs = timeMs;
    press.key = key;
    press.modifiers = modifiers;
    return press;
}

// The size must be that of the frame to be drawn on. With a different size the renderer hands back
// the bare frame, and a test expecting drawing would fail.
VideoCursorTrack trackOf(QSize size, QList<VideoCursorSample> samples, QList<VideoInputEvent> events = {})
{
    VideoCursorTrack track;
    track.sourceSize = size;
    track.samples = std::move(samples);
    track.inputEvents = std::move(events);
    return track;
}

// top drawn over bottom with top's alpha, as 8-bit channels.
QRgb over(const QColor& top, QRgb bottom)
{
    // Rounding per channel gives whole 8-bit values. Black at alpha 95 over grey 128: a = 95 / 255
    // = 0.373, so 128 * 0.627 = 80.3 becomes 80. Nested calls stack layers, innermost first.
    const double a = top.alphaF();
    const auto channel = [a](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return qRgb(channel(top.red(), qRed(bottom)), channel(top.green(), qGreen(bottom)),
        channel(top.blue(), qBlue(bottom)));
}

// Each channel has to be within the tolerance by itself. Alpha is left out, so a pixel that
// differs only in transparency still counts as near.
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// The pixel as straight colour, whatever the image's format.
QRgb pixelAt(const QImage& image, int x, int y)
{
    // pixelColor undoes premultiplication and rgb() sets alpha to opaque, so the result can be
    // compared directly with values made by qRgb.
    return image.pixelColor(x, y).rgb();
}

// The bounding box of the pixels that differ from background.
QRect paintedBox(const QImage& image, QRgb background)
{
    // Starts as a null rectangle, which a union ignores, and stays null if nothing was painted.
    // Differences of up to 2 levels count as background, so rounding in the painter does not
    // enlarge the box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!near(pixelAt(image, x, y), background, 2))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The columns of the row that hold the label's dark fill.
std::pair<int, int> darkSpan(const QImage& image, int y)
{
    // Light text inside the label does not split the span, since only the outermost dark pixels
    // are kept. The label's fill over white has a red value of about 42, well below the limit of
    // 100. A row without dark pixels yields -1 and -1.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qRed(pixelAt(image, x, y)) < 100) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

// QFETCH and addColumn need the meta type of SceneChange. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(SceneChange)

class VideoCursorLayerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row added by its _data partner. Slots without a partner,
    // such as ringClick, run once.
    void nothingToDrawGivesTheFrameItself_data();
    void nothingToDrawGivesTheFrameItself();
    void refusals_data();
    void refusals();
    void ringClick();
    void clickStyles_data();
    void clickStyles();
    void clickFadesOut_data();
    void clickFadesOut();
    void labelGrowsWithTheFrame_data();
    void labelGrowsWithTheFrame();
    void labelShowsTheLastShortcut_data();
    void labelShowsTheLastShortcut();
    void longLabelShrinksToFit_data();
    void longLabelShrinksToFit();
    void capturedCursor_data();
    void capturedCursor();
    void drawnShapesSitOnTheHotspot_data();
    void drawnShapesSitOnTheHotspot();
    void translucentCrosshairCoversEachPixelOnce();
};

// Rows alter the scene built in the test function: a sample at 100 ms, plus a click and an F5
// press at 0 ms. Each leaves a single reason why nothing is drawn.
void VideoCursorLayerTest::nothingToDrawGivesTheFrameItself_data()
{
    QTest::addColumn<SceneChange>("change");
    QTest::addColumn<qint64>("timeMs");

    const QSize size(320, 240);
    QTest::addRow("empty track") << SceneChange([](VideoCursorTrack& track, VideoPresentation&) {
        track = VideoCursorTrack();
    }) << qint64(1000);
    // The sample at 100 ms would apply at 1000 ms, so the mismatch between 640 x 480 and the 320 x
    // 240 frame is what suppresses it.
    QTest::addRow("track of another size") << SceneChange([](VideoCursorTrack& track, VideoPresentation&) {
        track.sourceSize = QSize(640, 480);
    }) << qint64(1000);
    // The empty SceneChange keeps the base scene. At -1 ms the sample and both events still lie
    // ahead.
    QTest::addRow("no cursor data applies") << SceneChange() << qint64(-1);
    // At 50 ms the sample at 100 ms has not begun. The events have to go, because the click at 0
    // ms would be 50 ms old and still visible.
    QTest::addRow("before the first sample, no events") << SceneChange([](VideoCursorTrack& track, VideoPresentation&) {
        track.inputEvents.clear();
    }) << qint64(50);
    QTest::addRow("hidden sample") << SceneChange([size](VideoCursorTrack& track, VideoPresentation&) {
        track = trackOf(size, {sampleAt(0, QPointF(10, 10), false)});
    }) << qint64(1000);
    QTest::addRow("cursor switched off") << SceneChange([size](VideoCursorTrack& track, VideoPresentation& p) {
        track = trackOf(size, {sampleAt(0, QPointF(10, 10))});
        p.cursorVisible = false;
    }) << qint64(1000);
    // The click is 100 ms old, far from the 520 ms at which it would vanish anyway, so its absence
    // is down to the style. The next two rows use the same age for their switches.
    QTest::addRow("hidden click style") << SceneChange([size](VideoCursorTrack& track, VideoPresentation& p) {
        track = trackOf(size, {}, {clickAt(900, QPointF(50, 50))});
        p.cursorEffects.clickStyle = ClickHidden;
    }) << qint64(1000);
    QTest::addRow("clicks switched off") << SceneChange([size](VideoCursorTrack& track, VideoPresentation& p) {
        track = trackOf(size, {}, {clickAt(900, QPointF(50, 50))});
        p.clicksVisible = false;
    }) << qint64(1000);
    QTest::addRow("shortcuts switched off") << SceneChange([size](VideoCursorTrack& track, VideoPresentation& p) {
        track = trackOf(size, {}, {keyAt(900, Qt::Key_C, Qt::ControlModifier)});
        p.shortcutsVisible = false;
    }) << qint64(1000);
}

void VideoCursorLayerTest::nothingToDrawGivesTheFrameItself()
{
    QFETCH(SceneChange, change);
    QFETCH(qint64, timeMs);

    const QImage frame = filledImage(QSize(320, 240), Grey);
    VideoCursorTrack track =
        trackOf(frame.size(), {sampleAt(100, QPointF(10, 10))}, {clickAt(0, QPointF(5, 5)), keyAt(0, Qt::Key_F5, 0)});
    VideoPresentation presentation;
    // Calling an empty std::function throws, so rows without a change skip the call.
    if (change)
        change(track, presentation);
    // Filled beforehand to prove that a successful call clears an old message.
    QString error = QStringLiteral("stale");
    const QImage layer = renderCursorLayer(frame, track, timeMs, presentation, &error);
    // Equal cache keys mean that the returned image shares the frame's data. Equal pixels alone
    // would not show that no copy was made.
    QCOMPARE(layer.cacheKey(), frame.cacheKey());
    QCOMPARE(error, QString());
}

void VideoCursorLayerTest::refusals_data()
{
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<SceneChange>("change");
    QTest::addColumn<QString>("message");

    const QImage frame = filledImage(QSize(64, 64), Grey);
    // Builds a change that touches the cursor scale alone, so the three rows using it differ in
    // nothing else.
    const auto cursorScale = [](double scale) {
        return SceneChange([scale](VideoCursorTrack&, VideoPresentation& p) { p.cursorScale = scale; });
    };
    QTest::addRow("null frame") << QImage() << SceneChange() << BadFrame;
    QTest::addRow("cursor scale 0.4") << frame << cursorScale(0.4) << BadFrame;
    QTest::addRow("cursor scale 5.1") << frame << cursorScale(5.1) << BadFrame;
    // NaN compares false with every bound, so a range check phrased as "too small or too large"
    // would let it pass.
    QTest::addRow("cursor scale NaN") << frame << cursorScale(std::numeric_limits<double>::quiet_NaN()) << BadFrame;
    QTest::addRow("click scale 0") << frame << SceneChange([](VideoCursorTrack&, VideoPresentation& p) {
        p.cursorEffects.clickScale = 0;
    }) << BadFrame;
    QTest::addRow("unknown shape") << frame << SceneChange([](VideoCursorTrack&, VideoPresentation& p) {
        p.cursorEffects.shape = 5;
    }) << BadFrame;
    // Writes to samples[0], so the track must hold a sample before the change runs; refusals()
    // supplies one.
    const auto captured = [](QSize size, QPoint hotspot) {
        return SceneChange([size, hotspot](VideoCursorTrack& track, VideoPresentation&) {
            track.samples[0].shape = filledImage(size, qRgb(255, 0, 0));
            track.samples[0].hotspot = hotspot;
        });
    };
    // The hotspot is valid here, leaving the image size as the reason for the refusal.
    QTest::addRow("captured image of 513 x 8") << frame << captured(QSize(513, 8), QPoint(0, 0)) << BadShape;
    // Columns of a 32-pixel image run from 0 to 31, so 32 is the first one outside. capturedCursor
    // covers 31 as still allowed.
    QTest::addRow("hotspot past the right edge") << frame << captured(QSize(32, 32), QPoint(32, 0)) << BadShape;
    QTest::addRow("hotspot above the image") << frame << captured(QSize(32, 32), QPoint(0, -1)) << BadShape;
}

// A refusal is a null image together with a message, in contrast to the untouched frame returned
// when there is nothing to draw. The sample at 0 ms is in effect at 100 ms, so its stored shape
// gets examined.
void VideoCursorLayerTest::refusals()
{
    QFETCH(QImage, frame);
    QFETCH(SceneChange, change);
    QFETCH(QString, message);

    VideoCursorTrack track = trackOf(QSize(64, 64), {sampleAt(0, QPointF(10, 10))});
    VideoPresentation presentation;
    if (change)
        change(track, presentation);
    QString error;
    QVERIFY(renderCursorLayer(frame, track, 100, presentation, &error).isNull());
    QCOMPARE(error, message);
}

// A left click 260 ms old on a 1440-pixel-high frame (effect scale 2): a ring
// of radius (11 + 8.5) * 2 = 39 and width 5.5, its colour at 75 % alpha, over
// a black shadow of width 10 at half that alpha.
void VideoCursorLayerTest::ringClick()
{
    const QImage frame = filledImage(QSize(2560, 1440), Grey);
    // The half puts the centre in the middle of pixel (1000, 700). A pixel n columns to either
    // side is then exactly n away, and both sides can share one expected colour.
    const QPointF centre(1000.5, 700.5);
    const VideoCursorTrack track = trackOf(frame.size(), {}, {clickAt(1000, centre)});
    const QImage layer = renderCursorLayer(frame, track, 1260, VideoPresentation(), nullptr);
    QVERIFY(!layer.isNull());

    // 75 % of 255 is 191, and half of that is 95 after truncation. The shadow lies beneath the
    // ring, so the ring's expected colour is blended over the already darkened grey.
    const QColor ring(0xFF, 0xBD, 0x4A, 191);
    const QColor shadow(0, 0, 0, 95);
    const QRgb ringPixel = over(ring, over(shadow, Grey));
    const QRgb shadowPixel = over(shadow, Grey);
    // Distances from the centre along the row through it: the ring covers
    // 36.25..41.75, the shadow 34..44.
    const QList<std::pair<int, QRgb>> probes {{0, Grey}, {33, Grey}, {35, shadowPixel}, {37, ringPixel},
        {39, ringPixel}, {41, ringPixel}, {43, shadowPixel}, {45, Grey}};
    // The probes avoid pixels that straddle an edge, where antialiasing would mix two colours.
    // Distance 35 covers 34.5 to 35.5 and lies wholly in the shadow, 37 covers 36.5 to 37.5 and
    // lies wholly in the ring, while 36 would cross the edge at 36.25.
    for (const auto& [distance, expected] : probes) {
        for (const int x : {1000 + distance, 1000 - distance}) {
            const QRgb actual = pixelAt(layer, x, 700);
            QVERIFY2(near(actual, expected, 2),
                qPrintable(QStringLiteral("at distance %1: %2, expected %3")
                               .arg(x - 1000)
                               .arg(describePixel(actual), describePixel(expected))));
        }
    }
}

// Each row names one pixel by its distance to the right of the click centre and the colour it must
// have. Rows come in contrasting pairs where a single pixel would prove little.
void VideoCursorLayerTest::clickStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("distance");
    QTest::addColumn<QRgb>("expected");

    // On a 720-pixel frame at age 0: radius 11, no fading.
    const QColor orange(0xFF, 0xBD, 0x4A);
    const QColor blue(0x49, 0xC6, 0xFF);
    QTest::addRow("ring, right button") << int(ClickRing) << int(Qt::RightButton) << 11 << blue.rgb();
    QTest::addRow("double ring, inner ring") << int(ClickDoubleRing) << int(Qt::LeftButton) << 6 << orange.rgb();
    // Same pixel as in the row before: it is orange with the double ring and must stay white with
    // the plain one, which ties that paint to the inner ring.
    QTest::addRow("ring, no inner ring") << int(ClickRing) << int(Qt::LeftButton) << 6 << White;
    QTest::addRow("double ring, no fill") << int(ClickDoubleRing) << int(Qt::LeftButton) << 0 << White;
    QTest::addRow("filled dot, centre") << int(ClickFilledDot) << int(Qt::LeftButton) << 0 << orange.rgb();
    // The middle button shares the left button's colour; only the right button is expected in
    // blue. With the next row this also places the dot's edge between 5 and 10 pixels.
    QTest::addRow("filled dot, inside its edge") << int(ClickFilledDot) << int(Qt::MiddleButton) << 5 << orange.rgb();
    QTest::addRow("filled dot, outside") << int(ClickFilledDot) << int(Qt::LeftButton) << 10 << White;
}

void VideoCursorLayerTest::clickStyles()
{
    QFETCH(int, style);
    QFETCH(int, button);
    QFETCH(int, distance);
    QFETCH(QRgb, expected);

    const QImage frame = filledImage(QSize(720, 720), White);
    // Clicked and rendered at 500 ms, so the age is 0: an event counts from its own millisecond
    // on, at full strength.
    const VideoCursorTrack track = trackOf(frame.size(), {}, {clickAt(500, QPointF(300.5, 300.5), button)});
    VideoPresentation presentation;
    presentation.cursorEffects.clickStyle = style;
    const QImage layer = renderCursorLayer(frame, track, 500, presentation, nullptr);
    const QRgb actual = pixelAt(layer, 300 + distance, 300);
    QVERIFY2(near(actual, expected, 2), qPrintable(describePixel(actual)));
}

// Brackets the end of a click's life, which excludes 520 ms itself. The last two rows show that
// the colour's own alpha matters too: at 519 ms the default colour still leaves a trace, while
// alpha 100 has faded to nothing.
void VideoCursorLayerTest::clickFadesOut_data()
{
    QTest::addColumn<QColor>("outline");
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<bool>("drawn");

    QTest::addRow("default colour at 519 ms") << QColor() << qint64(519) << true;
    QTest::addRow("exactly 520 ms") << QColor() << qint64(520) << false;
    QTest::addRow("faint colour at 500 ms") << QColor(255, 0, 0, 100) << qint64(500) << true;
    QTest::addRow("faint colour fading to nothing") << QColor(255, 0, 0, 100) << qint64(519) << false;
}

void VideoCursorLayerTest::clickFadesOut()
{
    QFETCH(QColor, outline);
    QFETCH(qint64, ageMs);
    QFETCH(bool, drawn);

    const QImage frame = filledImage(QSize(400, 400), White);
    const VideoCursorTrack track = trackOf(frame.size(), {}, {clickAt(1000, QPointF(200, 200))});
    VideoPresentation presentation;
    // An invalid QColor, as in the first two rows, selects the built-in click colour.
    presentation.cursorEffects.clickColors.outline = outline;
    const QImage layer = renderCursorLayer(frame, track, 1000 + ageMs, presentation, nullptr);
    QVERIFY(!layer.isNull());
    // Comparing images also compares their format, so the layer is converted first; otherwise a
    // mere change of format would pass for drawing. Pixels are compared rather than cache keys
    // because a fully faded click may still yield a new image.
    QCOMPARE(layer.convertToFormat(QImage::Format_ARGB32) != frame, drawn);
}

// The rows fit a scale of height / 720, held between 0.5 and 3, with a 24-pixel font and 16 pixels
// of padding at scale 1. For 1080 lines that is 1.5, hence 36 and 24; 4320 lines would give 6 and
// are cut to 3, hence 72 and 48.
void VideoCursorLayerTest::labelGrowsWithTheFrame_data()
{
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<double>("padding");

    QTest::addRow("320 x 240, scale clamped to 0.5") << QSize(320, 240) << 12 << 8.0;
    QTest::addRow("1920 x 1080, scale 1.5") << QSize(1920, 1080) << 36 << 24.0;
    QTest::addRow("2560 x 1440, scale 2") << QSize(2560, 1440) << 48 << 32.0;
    QTest::addRow("7680 x 4320, scale clamped to 3") << QSize(7680, 4320) << 72 << 48.0;
}

void VideoCursorLayerTest::labelGrowsWithTheFrame()
{
    QFETCH(QSize, frameSize);
    QFETCH(int, pixelSize);
    QFETCH(double, padding);

    const ShortcutLabelLayout layout = layoutShortcutLabel(
        frameSize, keyAt(0, Qt::Key_C, Qt::ControlModifier), cursorEffectScale(frameSize), QGuiApplication::font());
    // The native text depends on platform and language, so it is asked from QKeySequence instead
    // of being written out.
    QCOMPARE(layout.text, QKeySequence(Qt::ControlModifier | Qt::Key_C).toString(QKeySequence::NativeText));
    QCOMPARE(layout.font.pixelSize(), pixelSize);
    QVERIFY(layout.font.bold());
    // The padding doubles as the distance to the lower frame edge. bottom() of a QRectF is the
    // true edge, unlike that of a QRect, so no pixel has to be added.
    QCOMPARE(layout.box.bottom(), frameSize.height() - padding);
    QCOMPARE(layout.box.center().x(), frameSize.width() / 2.0);
    // Measured with the layout's own font, which keeps the check independent of the fonts
    // installed.
    QCOMPARE(layout.box.height(), QFontMetricsF(layout.font).height() + padding);
}

// A label lives for 1450 ms, with the end excluded: pressed at 1000 ms, it shows at 2449 and is
// gone at 2450.
void VideoCursorLayerTest::labelShowsTheLastShortcut_data()
{
    QTest::addColumn<QList<VideoInputEvent>>("events");
    QTest::addColumn<qint64>("timeMs");
    QTest::addColumn<int>("shownKey"); // 0: no label

    const VideoInputEvent copy = keyAt(1000, Qt::Key_C, Qt::ControlModifier);
    const VideoInputEvent save = keyAt(1200, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::addRow("1449 ms after the press") << QList<VideoInputEvent> {copy} << qint64(2449) << int(Qt::Key_C);
    QTest::addRow("1450 ms after the press") << QList<VideoInputEvent> {copy} << qint64(2450) << 0;
    QTest::addRow("before the press") << QList<VideoInputEvent> {copy} << qint64(999) << 0;
    // The click is the newest event in the list but must not push the shortcut off the screen.
    QTest::addRow("a click 100 ms later") << QList<VideoInputEvent> {copy, clickAt(1100, QPointF(5, 5))}
                                          << qint64(2449) << int(Qt::Key_C);
    // At 1300 ms both presses are young enough, 300 and 100 ms old, so the newer one has to win.
    QTest::addRow("a later shortcut") << QList<VideoInputEvent> {copy, save} << qint64(1300) << int(Qt::Key_F12);
}

// The label is found by its dark box, as wide as the layout of the expected
// key sequence.
void VideoCursorLayerTest::labelShowsTheLastShortcut()
{
    QFETCH(QList<VideoInputEvent>, events);
    QFETCH(qint64, timeMs);
    QFETCH(int, shownKey);

    // A height of 720 gives an effect scale of 1, the value passed to layoutShortcutLabel below.
    const QImage frame = filledImage(QSize(1440, 720), White);
    VideoPresentation presentation;
    // Keeps click rings out of the picture, so that the label alone can change the frame.
    presentation.clicksVisible = false;
    const QImage layer = renderCursorLayer(frame, trackOf(frame.size(), {}, events), timeMs, presentation, nullptr);
    QVERIFY(!layer.isNull());
    if (shownKey == 0) {
        QCOMPARE(layer.cacheKey(), frame.cacheKey());
        return;
    }
    // The shown key has to be among the row's events, because the iterator is dereferenced below.
    // Testing the button skips clicks.
    const auto shown = std::find_if(events.cbegin(), events.cend(), [shownKey](const VideoInputEvent& event) {
        return event.button == 0 && event.key == shownKey;
    });
    const ShortcutLabelLayout layout = layoutShortcutLabel(frame.size(), *shown, 1, QGuiApplication::font());
    // The text itself is not read; the box width tells the shortcuts apart, since Ctrl+Shift+F12
    // is wider than Ctrl+C. last is a pixel index, so 1 is added to get the right edge.
    const auto [first, last] = darkSpan(layer, int(layout.box.center().y()));
    // Half the 1-pixel border lies inside the box.
    QVERIFY2(std::abs(first - layout.box.left()) <= 2 && std::abs(last + 1 - layout.box.right()) <= 2,
        qPrintable(QStringLiteral("dark from %1 to %2, box %3 to %4")
                       .arg(first)
                       .arg(last)
                       .arg(layout.box.left())
                       .arg(layout.box.right())));
    // Three pixels in is past the border but still ahead of the text. Alpha 234 over white turns
    // the red value 23 into 23 * 0.918 + 255 * 0.082 = 42.
    const QRgb fill = pixelAt(layer, first + 3, int(layout.box.center().y()));
    QVERIFY2(near(fill, over(QColor(23, 27, 34, 234), White), 2), qPrintable(describePixel(fill)));
}

// Even at the smallest scale of 0.5 the side margins take 4 * 16 * 0.5 = 32 pixels. That leaves at
// most 28 of 60 for the text, and less than nothing in a frame one pixel wide.
void VideoCursorLayerTest::longLabelShrinksToFit_data()
{
    QTest::addColumn<QSize>("frameSize");

    QTest::addRow("narrow frame") << QSize(60, 400);
    QTest::addRow("one pixel wide") << QSize(1, 400);
}

void VideoCursorLayerTest::longLabelShrinksToFit()
{
    QFETCH(QSize, frameSize);

    const VideoInputEvent press =
        keyAt(0, Qt::Key_F24, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const double scale = cursorEffectScale(frameSize);
    const ShortcutLabelLayout layout = layoutShortcutLabel(frameSize, press, scale, QGuiApplication::font());
    QVERIFY(layout.font.pixelSize() >= 1);
    // 12 is the size at the smallest scale, so anything below it proves that the font was shrunk
    // for width.
    QVERIFY(layout.font.pixelSize() < 12);
    QVERIFY(layout.box.left() >= 0);
    QVERIFY(layout.box.width() <= frameSize.width());
    // At one pixel the font cannot shrink further and the text may overflow, so the width is
    // checked only above that. The available width is floored at 1, and one more pixel is allowed
    // for rounding.
    if (layout.font.pixelSize() > 1) {
        QVERIFY(QFontMetricsF(layout.font).horizontalAdvance(layout.text)
            <= std::max(frameSize.width() - 4 * 16 * scale, 1.0) + 1);
    }

    // Rendering as well shows that such a tiny label neither makes the call fail nor disappears.
    const QImage frame = filledImage(frameSize, White);
    const QImage layer = renderCursorLayer(frame, trackOf(frameSize, {}, {press}), 0, VideoPresentation(), nullptr);
    QVERIFY(!layer.isNull());
    QVERIFY(layer.convertToFormat(QImage::Format_ARGB32) != frame);
}

// The image's corner lies at the position minus the scaled hotspot. With the position (100, 60),
// hotspot (16, 8) and scale 2 that gives 100 - 32 = 68 and 60 - 16 = 44, with a size of 64 x 64.
void VideoCursorLayerTest::capturedCursor_data()
{
    QTest::addColumn<QPoint>("hotspot");
    QTest::addColumn<double>("cursorScale");
    QTest::addColumn<QRect>("expected");

    QTest::addRow("hotspot at the corner") << QPoint(0, 0) << 1.0 << QRect(100, 60, 32, 32);
    QTest::addRow("twice the size") << QPoint(0, 0) << 2.0 << QRect(100, 60, 64, 64);
    QTest::addRow("hotspot inside, twice the size") << QPoint(16, 8) << 2.0 << QRect(68, 44, 64, 64);
    QTest::addRow("hotspot on the far edges") << QPoint(31, 31) << 1.0 << QRect(69, 29, 32, 32);
}

void VideoCursorLayerTest::capturedCursor()
{
    QFETCH(QPoint, hotspot);
    QFETCH(double, cursorScale);
    QFETCH(QRect, expected);

    const QImage frame = filledImage(QSize(320, 240), White);
    VideoCursorSample sample = sampleAt(0, QPointF(100, 60));
    sample.shape = filledImage(QSize(32, 32), qRgb(255, 0, 0));
    sample.hotspot = hotspot;
    VideoPresentation presentation;
    presentation.cursorScale = cursorScale;
    const QImage layer = renderCursorLayer(frame, trackOf(frame.size(), {sample}), 10, presentation, nullptr);
    // An exact comparison works because position, hotspot and scale are whole numbers, so the
    // image's edges fall on pixel borders.
    QCOMPARE(paintedBox(layer, White), expected);
    QCOMPARE(pixelAt(layer, expected.center().x(), expected.center().y()), qRgb(255, 0, 0));
}

void VideoCursorLayerTest::drawnShapesSitOnTheHotspot_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("cursorScale");
    QTest::addColumn<QRectF>("extent"); // in cursor units around the hotspot, pen included

    // With no captured image the standard shape is drawn instead, to the same extent as the dark
    // arrow.
    QTest::addRow("standard without a captured image") << int(CursorShapeStandard) << 1.0 << QRectF(-1, -1, 20, 29);
    QTest::addRow("dark arrow, twice the size") << int(CursorShapeDarkArrow) << 2.0 << QRectF(-1, -1, 20, 29);
    QTest::addRow("hand") << int(CursorShapeHand) << 1.0 << QRectF(-7.5, -1, 25.5, 29);
    QTest::addRow("crosshair") << int(CursorShapeCrosshair) << 1.0 << QRectF(-14, -14, 28, 28);
    QTest::addRow("touch dot") << int(CursorShapeTouchDot) << 1.0 << QRectF(-8, -8, 16, 16);
}

void VideoCursorLayerTest::drawnShapesSitOnTheHotspot()
{
    QFETCH(int, shape);
    QFETCH(double, cursorScale);
    QFETCH(QRectF, extent);

    const QImage frame = filledImage(QSize(320, 240), Grey);
    const QPointF hotspot(150, 100);
    VideoPresentation presentation;
    presentation.cursorEffects.shape = shape;
    presentation.cursorScale = cursorScale;
    const QImage layer = renderCursorLayer(frame, trackOf(frame.size(), {sampleAt(0, hotspot)}), 10, presentation, nullptr);
    const QRect box = paintedBox(layer, Grey);
    // For the dark arrow at scale 2 the box starts at (150 - 2, 100 - 2) = (148, 98) and measures
    // 40 x 58, so it ends at (188, 156).
    const QRectF expected(hotspot + extent.topLeft() * cursorScale, extent.size() * cursorScale);
    // Antialiased borders and thin tips may fade into the background, so the allowance grows with
    // the cursor: 1.5 pixels at scale 1, 3 at scale 2.
    const double tolerance = 1.5 * cursorScale;
    // The far edges are computed as x + width because QRect::right() and bottom() name the last
    // pixel inside, one less than the edge.
    QVERIFY2(std::abs(box.left() - expected.left()) <= tolerance && std::abs(box.top() - expected.top()) <= tolerance
            && std::abs(box.x() + box.width() - expected.right()) <= tolerance
            && std::abs(box.y() + box.height() - expected.bottom()) <= tolerance,
        qPrintable(QStringLiteral("painted (%1, %2) to (%3, %4)")
                       .arg(box.left())
                       .arg(box.top())
                       .arg(box.x() + box.width())
                       .arg(box.y() + box.height())));
    if (shape == CursorShapeCrosshair)
        QCOMPARE(pixelAt(layer, 150, 100), Grey); // the gap around the hotspot
}

// Outline and fill in the same translucent colour: were the inner stroke
// drawn over the outer one, the arms' middles would come out darker.
void VideoCursorLayerTest::translucentCrosshairCoversEachPixelOnce()
{
    const QImage frame = filledImage(QSize(100, 100), White);
    VideoPresentation presentation;
    presentation.cursorEffects.shape = CursorShapeCrosshair;
    presentation.cursorEffects.cursorColors = {QColor(0, 0, 0, 128), QColor(0, 0, 0, 128)};
    // Doubling the size makes the arms wide enough to have pixels that are fully covered.
    presentation.cursorScale = 2;
    const QImage layer =
        renderCursorLayer(frame, trackOf(frame.size(), {sampleAt(0, QPointF(50, 50))}), 10, presentation, nullptr);
    // Black at alpha 128 leaves 127 of 255. Covering a pixel twice would leave about 63, far
    // outside the tolerance of 2 used below.
    const int once = qRed(over(QColor(0, 0, 0, 128), White));
    int darkest = 255;
    for (int y = 0; y < layer.height(); ++y) {
        for (int x = 0; x < layer.width(); ++x)
            darkest = std::min(darkest, qRed(pixelAt(layer, x, y)));
    }
    // The bound works both ways: a darker pixel betrays double covering, and a lighter result
    // means the cursor was not drawn in full.
    QVERIFY2(std::abs(darkest - once) <= 2, qPrintable(QStringLiteral("darkest %1, once covered %2").arg(darkest).arg(once)));
    // 14 pixels are 7 cursor units at scale 2, half of the 14 units an arm reaches from the
    // hotspot.
    QVERIFY(near(pixelAt(layer, 50 + 14, 50), qRgb(once, once, once), 2)); // middle of an arm
}

// The class with Q_OBJECT is declared in a source file, so its .moc file has to be included after
// it.
ORVANTHELIX_TEST_MAIN(VideoCursorLayerTest)
#include "tst_video_cursor_layer.moc"
