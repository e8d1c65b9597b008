/*
 * Tests the value types behind a video presentation: default values, exact equality, validation
 * messages, rectangle checks, PNG encoding of the background and the default webcam placement. The
 * larger tables are data driven: a row carries a small function that changes one aspect of a
 * presentation, and the test applies it before comparing or validating. An unchanged presentation
 * is valid and equals its copy, so the outcome of a row comes down to its own change. The PNG test
 * instead runs as one sequence, because it observes what earlier calls left in a per-thread cache.
 */
#include "support/TestMain.h"

#include "ImageFixtures.h"
#include "VideoModelFixtures.h"
#include "video/model/VideoPresentation.h"

#include <QThread>

#include <functional>
#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using PresentationChange = std::function<void(VideoPresentation&)>;

// Whole strings are compared, so a reworded message in the model has to be changed here too. Which
// text comes back also tells which group of settings was refused.
const QString InvalidPresentation = QStringLiteral("Ungültige Videodarstellung oder Cursorgröße.");
const QString InvalidZoom = QStringLiteral("Ungültiger oder überlappender Video-Zoombereich.");
const QString InvalidWebcam = QStringLiteral("Ungültige Webcam-Position, Form oder Bildausschnitt.");
const QString BackgroundTooLarge =
    QStringLiteral("Das Hintergrundbild ist zu groß für das Videoprojekt (maximal 2 MiB als PNG).");
const QString InvalidBackground = QStringLiteral("Der Hintergrund enthält ungültige Einstellungen.");


} // namespace

// Lets the function type travel through QTest's data table. The macro specialises a Qt template
// and therefore has to stand at global scope, before the first addColumn or QFETCH that uses the
// type.
Q_DECLARE_METATYPE(PresentationChange)

class VideoPresentationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void equality_data();
    void equality();
    void validate_data();
    void validate();
    void validDurations();
    void normalizedRects_data();
    void normalizedRects();
    void webcamBorder();
    void backgroundPngLimitAndCache();
    void defaultColors();
    void defaultWebcam();
};

void VideoPresentationTest::defaults()
{
    const VideoPresentation p;
    QCOMPARE(p.background, BackgroundStyle());
    QVERIFY(p.zooms.isEmpty() && p.overlayLanes.isEmpty() && p.zoomLanes.isEmpty());
    QCOMPARE(p.cursorScale, 1.0);
    QVERIFY(p.cursorVisible && p.clicksVisible && p.shortcutsVisible);
    // 0.73 + 0.25 = 0.98, which leaves a margin of 2 % to the right and bottom edges.
    QCOMPARE(p.webcam.bounds, QRectF(0.73, 0.73, 0.25, 0.25));
    QCOMPARE(p.webcam.crop, QRectF(0, 0, 1, 1));
    QCOMPARE(p.webcam.shape, int(WebcamRectangle));
    QVERIFY(p.webcam.visible && !p.webcam.fullscreen);
    QCOMPARE(p.webcam.boundsSpace, int(WebcamBoundsSource));
    QCOMPARE(p.webcam.borderWidth, 0);
    QCOMPARE(p.webcam.borderColor, QColor(Qt::white));
    QCOMPARE(p.cursorEffects.shape, int(CursorShapeStandard));
    QCOMPARE(p.cursorEffects.clickStyle, int(ClickRing));
    QCOMPARE(p.cursorEffects.clickScale, 1.0);
    // An invalid QColor means that no colour of its own was chosen, so the defaults have to be
    // invalid and not black or white.
    QVERIFY(!p.cursorEffects.cursorColors.fill.isValid() && !p.cursorEffects.clickColors.outline.isValid());

    const VideoZoom z;
    QCOMPARE(z.transitionMs, 350);
    QCOMPARE(z.scale, 1.5);
    QCOMPARE(z.center, QPointF(0.5, 0.5));
    QVERIFY(!z.followCursor);
}

void VideoPresentationTest::equality_data()
{
    QTest::addColumn<PresentationChange>("change");
    QTest::newRow("background padding") << PresentationChange([](VideoPresentation& p) { p.background.padding = 10; });
    // QPointF's own == is fuzzy and would call 0.5 and 0.5 + 1e-15 equal. The row passes only if
    // the coordinates are compared exactly.
    QTest::newRow("zoom centre by a hair") << PresentationChange([](VideoPresentation& p) {
        p.zooms[0].center.setX(0.5 + 1e-15);
    });
    // Stored order counts for equality, although validation accepts the sections in either order.
    QTest::newRow("zoom order") << PresentationChange([](VideoPresentation& p) { std::swap(p.zooms[0], p.zooms[1]); });
    QTest::newRow("cursor scale") << PresentationChange([](VideoPresentation& p) { p.cursorScale = 2; });
    QTest::newRow("webcam bounds by a hair") << PresentationChange([](VideoPresentation& p) {
        p.webcam.bounds.setWidth(0.25 + 1e-15);
    });
    // Differs from the default white in alpha alone, 254 instead of 255.
    QTest::newRow("webcam border colour alpha") << PresentationChange([](VideoPresentation& p) {
        p.webcam.borderColor = QColor(255, 255, 255, 254);
    });
    QTest::newRow("click colour") << PresentationChange([](VideoPresentation& p) {
        p.cursorEffects.clickColors.fill = Qt::red;
    });
    QTest::newRow("shortcuts hidden") << PresentationChange([](VideoPresentation& p) { p.shortcutsVisible = false; });
    QTest::newRow("overlay lanes") << PresentationChange([](VideoPresentation& p) { p.overlayLanes = {{"a"}}; });
    // One empty lane is not the same as no lanes.
    QTest::newRow("zoom lanes") << PresentationChange([](VideoPresentation& p) { p.zoomLanes = {{}}; });
    // NaN is neither less nor greater than 1.0, so a comparison built on ordering alone would take
    // the two for equal.
    QTest::newRow("NaN scale") << PresentationChange([](VideoPresentation& p) { p.cursorScale = qQNaN(); });
}

void VideoPresentationTest::equality()
{
    QFETCH(PresentationChange, change);
    VideoPresentation base;
    // Two sections, because one row swaps them and another changes the first; with an empty list
    // both would index past the end.
    base.zooms = {zoomSection("a", 0, 100), zoomSection("b", 200, 300)};
    VideoPresentation changed = base;
    // The untouched copy has to be equal first, otherwise the inequality below would prove nothing
    // about the change.
    QVERIFY(changed == base);
    change(changed);
    QVERIFY(!(changed == base));
}

void VideoPresentationTest::validate_data()
{
    QTest::addColumn<PresentationChange>("change");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("message"); // empty: valid

    const auto none = PresentationChange([](VideoPresentation&) {});
    // The list is captured by value because the row's function runs after this data function has
    // returned. The same holds for the function captured in the webcam helper.
    const auto zooms = [](QList<VideoZoom> list) {
        return PresentationChange([list](VideoPresentation& p) { p.zooms = list; });
    };
    const auto webcam = [](std::function<void(VideoWebcamStyle&)> f) {
        return PresentationChange([f](VideoPresentation& p) { f(p.webcam); });
    };
    QTest::newRow("default") << none << qint64(10000) << QString();
    QTest::newRow("duration 0") << none << qint64(0) << InvalidPresentation;
    // 24 h are 24 x 60 x 60 x 1000 = 86,400,000 ms; this is one more. The limit itself is
    // accepted, see validDurations.
    QTest::newRow("duration past 24 h") << none << qint64(86'400'001) << InvalidPresentation;
    // Both ends of the range 0.5 to 5 belong to it; 0.49 is already refused.
    QTest::newRow("cursor scale 0.5") << PresentationChange([](VideoPresentation& p) { p.cursorScale = 0.5; })
                                      << qint64(1000) << QString();
    QTest::newRow("cursor scale 5") << PresentationChange([](VideoPresentation& p) { p.cursorScale = 5; })
                                    << qint64(1000) << QString();
    QTest::newRow("cursor scale 0.49") << PresentationChange([](VideoPresentation& p) { p.cursorScale = 0.49; })
                                       << qint64(1000) << InvalidPresentation;
    // Comparisons with NaN are false, so a check that only asks for "below 0.5 or above 5" would
    // let it through.
    QTest::newRow("cursor scale NaN") << PresentationChange([](VideoPresentation& p) { p.cursorScale = qQNaN(); })
                                      << qint64(1000) << InvalidPresentation;
    QTest::newRow("click scale 0.49") << PresentationChange([](VideoPresentation& p) {
        p.cursorEffects.clickScale = 0.49;
    }) << qint64(1000) << InvalidPresentation;
    QTest::newRow("click scale NaN") << PresentationChange([](VideoPresentation& p) {
        p.cursorEffects.clickScale = qQNaN();
    }) << qint64(1000) << InvalidPresentation;
    QTest::newRow("cursor shape 5") << PresentationChange([](VideoPresentation& p) { p.cursorEffects.shape = 5; })
                                    << qint64(1000) << InvalidPresentation;
    QTest::newRow("click style 4") << PresentationChange([](VideoPresentation& p) { p.cursorEffects.clickStyle = 4; })
                                   << qint64(1000) << InvalidPresentation;
    // The sections touch without overlapping, have distinct ids and end at 1290 ms of 10000, so
    // only their number can be refused. That is reported with the general message and not with the
    // zoom one.
    QTest::newRow("129 zoom sections") << PresentationChange([](VideoPresentation& p) {
        for (int i = 0; i < 129; ++i)
            p.zooms.append(zoomSection(QString::number(i), i * 10, i * 10 + 10));
    }) << qint64(10000) << InvalidPresentation;
    QTest::newRow("background padding 1025") << PresentationChange([](VideoPresentation& p) {
        p.background.padding = 1025;
    }) << qint64(1000) << InvalidBackground;
    QTest::newRow("webcam border 64") << webcam([](VideoWebcamStyle& w) { w.borderWidth = 64; }) << qint64(1000)
                                      << QString();
    QTest::newRow("webcam border 65") << webcam([](VideoWebcamStyle& w) { w.borderWidth = 65; }) << qint64(1000)
                                      << InvalidWebcam;
    QTest::newRow("webcam border -1") << webcam([](VideoWebcamStyle& w) { w.borderWidth = -1; }) << qint64(1000)
                                      << InvalidWebcam;
    // 0.75 + 0.25 is exactly 1 in binary floating point, so this row does not lean on a tolerance.
    // The next one ends at 1.01.
    QTest::newRow("webcam right edge at 1")
        << webcam([](VideoWebcamStyle& w) { w.bounds = QRectF(0.75, 0.75, 0.25, 0.25); }) << qint64(1000)
        << QString();
    QTest::newRow("webcam right edge past 1")
        << webcam([](VideoWebcamStyle& w) { w.bounds = QRectF(0.76, 0.75, 0.25, 0.25); }) << qint64(1000)
        << InvalidWebcam;
    QTest::newRow("webcam shape 3") << webcam([](VideoWebcamStyle& w) { w.shape = 3; }) << qint64(1000)
                                    << InvalidWebcam;
    QTest::newRow("webcam bounds space 2") << webcam([](VideoWebcamStyle& w) { w.boundsSpace = 2; })
                                           << qint64(1000) << InvalidWebcam;
    // Unlike the cursor and click colours, where an invalid colour is allowed, the border needs a
    // real one even at width 0.
    QTest::newRow("webcam border colour invalid") << webcam([](VideoWebcamStyle& w) { w.borderColor = QColor(); })
                                                  << qint64(1000) << InvalidWebcam;
    QTest::newRow("webcam crop empty") << webcam([](VideoWebcamStyle& w) { w.crop = QRectF(0, 0, 0, 1); })
                                       << qint64(1000) << InvalidWebcam;
    // Noise hardly compresses: 800 x 700 pixels of 4 bytes are 2,240,000 bytes, more than the
    // 2,097,152 of 2 MiB.
    QTest::newRow("background PNG over 2 MiB") << PresentationChange([](VideoPresentation& p) {
        p.background.image = noiseImage(QSize(800, 700), 1); // small in pixels, 2.2 MB as PNG
    }) << qint64(1000) << BackgroundTooLarge;
    // The end of a section is exclusive, so 1000 may be the end of one and the start of the next.
    // Starting at 999 overlaps by one millisecond.
    QTest::newRow("touching zoom sections") << zooms({zoomSection("a", 0, 1000), zoomSection("b", 1000, 2000)}) << qint64(2000)
                                            << QString();
    QTest::newRow("overlapping zoom sections") << zooms({zoomSection("a", 0, 1000), zoomSection("b", 999, 2000)})
                                               << qint64(2000) << InvalidZoom;
    // Overlap must be judged by time and not by list position. Comparing neighbours as stored
    // would see a start of 0 before an end of 2000 and wrongly refuse this list.
    QTest::newRow("touching, stored in reverse") << zooms({zoomSection("b", 1000, 2000), zoomSection("a", 0, 1000)})
                                                 << qint64(2000) << QString();
    QTest::newRow("overlapping, stored in reverse") << zooms({zoomSection("b", 999, 2000), zoomSection("a", 0, 1000)})
                                                    << qint64(2000) << InvalidZoom;
    QTest::newRow("zoom ending at the duration") << zooms({zoomSection("a", 500, 2000)}) << qint64(2000) << QString();
    QTest::newRow("zoom ending past the duration") << zooms({zoomSection("a", 500, 2001)}) << qint64(2000) << InvalidZoom;
    // Ids must be unique even when the sections lie far apart; the next row shows that case makes
    // them different.
    QTest::newRow("same id, apart") << zooms({zoomSection("a", 0, 100), zoomSection("a", 500, 600)}) << qint64(2000)
                                    << InvalidZoom;
    QTest::newRow("ids differing in case") << zooms({zoomSection("a", 0, 100), zoomSection("A", 500, 600)}) << qint64(2000)
                                           << QString();
    QTest::newRow("id of 128 characters") << zooms({zoomSection(QString(128, 'z'), 0, 100)}) << qint64(2000) << QString();
    QTest::newRow("id of 129 characters") << zooms({zoomSection(QString(129, 'z'), 0, 100)}) << qint64(2000)
                                          << InvalidZoom;
    QTest::newRow("empty id") << zooms({zoomSection(QString(), 0, 100)}) << qint64(2000) << InvalidZoom;
    QTest::newRow("negative start") << zooms({zoomSection("a", -1, 100)}) << qint64(2000) << InvalidZoom;
    QTest::newRow("empty section") << zooms({zoomSection("a", 100, 100)}) << qint64(2000) << InvalidZoom;
    // The scale may reach 5 and may not fall below 1, so a section can enlarge the picture but
    // never shrink it.
    QTest::newRow("scale 5") << PresentationChange([](VideoPresentation& p) {
        p.zooms = {zoomSection("a", 0, 100)};
        p.zooms[0].scale = 5;
    }) << qint64(2000) << QString();
    QTest::newRow("scale below 1") << PresentationChange([](VideoPresentation& p) {
        p.zooms = {zoomSection("a", 0, 100)};
        p.zooms[0].scale = 0.99;
    }) << qint64(2000) << InvalidZoom;
    QTest::newRow("centre outside") << PresentationChange([](VideoPresentation& p) {
        p.zooms = {zoomSection("a", 0, 100)};
        p.zooms[0].center = QPointF(1.01, 0);
    }) << qint64(2000) << InvalidZoom;
    QTest::newRow("negative transition") << PresentationChange([](VideoPresentation& p) {
        p.zooms = {zoomSection("a", 0, 100)};
        p.zooms[0].transitionMs = -1;
    }) << qint64(2000) << InvalidZoom;
}

void VideoPresentationTest::validate()
{
    QFETCH(PresentationChange, change);
    QFETCH(qint64, duration);
    QFETCH(QString, message);
    VideoPresentation presentation;
    change(presentation);
    // Filled beforehand, so the valid rows also prove that success clears an old message.
    QString error = QStringLiteral("stale");
    QCOMPARE(presentation.validate(duration, &error), message.isEmpty());
    QCOMPARE(error, message);
    // The message is optional: without a place for it the verdict has to stay the same.
    QCOMPARE(presentation.validate(duration, nullptr), message.isEmpty());
}

void VideoPresentationTest::validDurations()
{
    const VideoPresentation presentation;
    // The shortest and the longest accepted duration with their neighbours; 0 and 86,400,001 are
    // refused in the table above.
    for (const qint64 duration : {qint64(1), qint64(2), qint64(60'000), qint64(86'399'999), qint64(86'400'000)})
        QVERIFY2(presentation.validate(duration), qPrintable(QString::number(duration)));
}

void VideoPresentationTest::normalizedRects_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("normalized");
    QTest::newRow("whole") << QRectF(0, 0, 1, 1) << true;
    // 0.5 + 0.500000001 exceeds 1 by 1e-9 and is forgiven as rounding; the next row exceeds it by
    // 1e-8 and is not.
    QTest::newRow("right edge within the tolerance") << QRectF(0.5, 0, 0.500000001, 1) << true;
    QTest::newRow("right edge past the tolerance") << QRectF(0.5, 0, 0.50000001, 1) << false;
    // A millionth is the least accepted width. Anything narrower counts as empty, which keeps
    // later divisions by the width away from zero.
    QTest::newRow("smallest width") << QRectF(0, 0, 0.000001, 1) << true;
    QTest::newRow("narrower") << QRectF(0, 0, 0.0000009, 1) << false;
    QTest::newRow("negative x") << QRectF(-0.1, 0, 0.5, 0.5) << false;
    QTest::newRow("NaN height") << QRectF(0, 0, 0.5, qQNaN()) << false;
    QTest::newRow("infinite x") << QRectF(qInf(), 0, 0.5, 0.5) << false;
}

void VideoPresentationTest::normalizedRects()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, normalized);
    QCOMPARE(isNormalizedRect(rect), normalized);
}

// hasBorder tells whether the border settings differ from opaque white at width 0, not whether
// anything is drawn: a changed colour counts even while the width is 0.
void VideoPresentationTest::webcamBorder()
{
    VideoWebcamStyle style;
    QVERIFY(!style.hasBorder());
    style.borderColor = QColor(255, 255, 255, 200);
    QVERIFY(style.hasBorder());
    style.borderColor = Qt::red;
    QVERIFY(style.hasBorder());
    // Back to the default colour, so that the width alone has to answer the next check.
    style.borderColor = Qt::white;
    style.borderWidth = 2;
    QVERIFY(style.hasBorder());
    QCOMPARE(webcamShapeName(WebcamSquare), QStringLiteral("square"));
    QCOMPARE(webcamShapeName(WebcamCircle), QStringLiteral("circle"));
    // Numbers on either side of the known shapes give an empty name.
    QVERIFY(webcamShapeName(-1).isEmpty() && webcamShapeName(3).isEmpty());
}

void VideoPresentationTest::backgroundPngLimitAndCache()
{
    QByteArray png("stale");
    // No picture is not an error: the call succeeds and empties the output. A refusal also leaves
    // it empty, so callers have to look at the return value to tell the two apart.
    QVERIFY(encodeBackgroundPng(QImage(), png));
    QVERIFY(png.isEmpty());

    const QImage picture = noiseImage(QSize(600, 600), 2); // about 1.4 MB as PNG
    QByteArray first;
    QVERIFY(encodeBackgroundPng(picture, first));
    // 2,097,152 is 2 x 1024 x 1024. The lower bound makes sure the fixture really is a large
    // picture that still fits.
    QVERIFY(first.size() > 1'000'000 && first.size() <= 2'097'152);
    QCOMPARE(QImage::fromData(first, "PNG"), picture);

    // The same image again, and a copy of it, hand back the remembered bytes.
    QByteArray second;
    QVERIFY(encodeBackgroundPng(picture, second));
    // Equal bytes would also come from encoding twice; only a shared buffer proves that the
    // remembered result was handed out.
    QVERIFY(second.isSharedWith(first));
    const QImage copy = picture;
    QVERIFY(encodeBackgroundPng(copy, second));
    QVERIFY(second.isSharedWith(first));

    // A changed pixel is another image.
    QImage changed = picture;
    // Writing a pixel detaches this image from the original, which keeps its content and its cache
    // identity.
    changed.setPixel(0, 0, 0xff000000);
    QVERIFY(encodeBackgroundPng(changed, second));
    QVERIFY(!second.isSharedWith(first));
    QCOMPARE(QImage::fromData(second, "PNG"), changed);

    // Over 2 MiB: refused, and the refusal is remembered as well.
    const QImage large = noiseImage(QSize(800, 700), 3);
    QVERIFY(!encodeBackgroundPng(large, png));
    QVERIFY(png.isEmpty());
    // The remembered refusal must still be a refusal and not turn into a success with empty bytes.
    QVERIFY(!encodeBackgroundPng(large, png));

    // Another thread keeps its own entry.
    QByteArray inThread;
    // QThread::create leaves ownership with the caller. The lambda writes through a reference, so
    // the result may be read only after wait() has returned.
    std::unique_ptr<QThread> thread(QThread::create([&] { encodeBackgroundPng(picture, inThread); }));
    thread->start();
    QVERIFY(thread->wait(30'000));
    QCOMPARE(inThread, first);
    // Same bytes in a different buffer: the thread encoded the picture itself instead of taking
    // this thread's entry.
    QVERIFY(!inThread.isSharedWith(first));
}

void VideoPresentationTest::defaultColors()
{
    QCOMPARE(defaultCursorColors(CursorShapeDarkArrow), (VideoEffectColors{Qt::black, Qt::white}));
    QCOMPARE(defaultCursorColors(CursorShapeTouchDot), (VideoEffectColors{QColor(255, 255, 255, 210), Qt::black}));
    QCOMPARE(defaultCursorColors(CursorShapeStandard), (VideoEffectColors{Qt::white, Qt::black}));
    QCOMPARE(defaultCursorColors(CursorShapeHand), (VideoEffectColors{Qt::white, Qt::black}));

    // Only the right button has a colour of its own; left and middle share the other one. Rings
    // pair it with transparent, the filled dot with half-transparent black.
    const QColor right(0x49, 0xc6, 0xff);
    const QColor other(0xff, 0xbd, 0x4a);
    QCOMPARE(defaultClickColors(ClickRing, Qt::LeftButton), (VideoEffectColors{Qt::transparent, other}));
    QCOMPARE(defaultClickColors(ClickDoubleRing, Qt::RightButton), (VideoEffectColors{Qt::transparent, right}));
    QCOMPARE(defaultClickColors(ClickFilledDot, Qt::RightButton), (VideoEffectColors{right, QColor(0, 0, 0, 127)}));
    QCOMPARE(defaultClickColors(ClickFilledDot, Qt::MiddleButton), (VideoEffectColors{other, QColor(0, 0, 0, 127)}));
}

void VideoPresentationTest::defaultWebcam()
{
    // Canvas and camera are both 16:9, so a quarter of the width is also a quarter of the height.
    // The values are calculated, hence the fuzzy comparisons.
    const VideoWebcamStyle style = defaultWebcamStyle(QSize(1920, 1080), QSize(1280, 720));
    QVERIFY(qFuzzyCompare(style.bounds.x(), 0.73) && qFuzzyCompare(style.bounds.y(), 0.73));
    QVERIFY(qFuzzyCompare(style.bounds.width(), 0.25) && qFuzzyCompare(style.bounds.height(), 0.25));
    // A webcam placed this way starts with a border of 3, while a plain VideoWebcamStyle has 0.
    QCOMPARE(style.borderWidth, 3);
    QCOMPARE(style.borderColor, QColor(Qt::white));
    QCOMPARE(style.shape, int(WebcamRectangle));
    QVERIFY(style.visible && !style.fullscreen);
    QVERIFY(style.validate());

    // A tall camera picture: 96 % of the canvas height, the width shrinks with it.
    const VideoWebcamStyle tall = defaultWebcamStyle(QSize(1000, 1000), QSize(100, 1000));
    // A quarter of the width would be 250 pixels and need a height of 2500 on a canvas of 1000.
    // Limited to 960 pixels, the 1:10 picture is 96 wide, which is 0.096.
    QVERIFY(qFuzzyCompare(tall.bounds.height(), 0.96));
    QVERIFY(qFuzzyCompare(tall.bounds.width(), 0.096));
    QVERIFY(qFuzzyCompare(tall.bounds.right(), 0.98) && qFuzzyCompare(tall.bounds.bottom(), 0.98));

    // Without a camera size there is no aspect ratio to keep, so the standard rectangle is used.
    const VideoWebcamStyle fallback = defaultWebcamStyle(QSize(1920, 1080), QSize());
    QCOMPARE(fallback.bounds, QRectF(0.73, 0.73, 0.25, 0.25));
    QCOMPARE(fallback.borderWidth, 3);
}

// The class with Q_OBJECT lives in this source file, so its moc output has to be included here,
// after the class.
ORVANTHELIX_TEST_MAIN(VideoPresentationTest)
#include "tst_video_presentation.moc"
