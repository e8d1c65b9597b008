// The webcam page of the tools panel and the placement arithmetic behind it.

#include "support/TestMain.h"

#include "ToolsPanelFixture.h"

#include "video/tools/WebcamPlacement.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Checks webcam placement on two levels: the functions that compute new bounds from a shape, a
// size or a canvas, and the webcam page that applies them to the timeline. Bounds are fractions of
// the width and height, so a square in pixels usually has unequal sides in the model. Controls and
// canvas gestures both end in the stored webcam style; a gesture has to begin first, shows its
// steps as pending, and is closed by a last step or a cancel. The page is editable only once the
// panel knows a camera size, which WebcamFixture provides.
constexpr QSize kCamera(640, 480);

// Bounds such as 4/9 have no exact binary form, so each of the four values may be off by up to
// 1e-9.
bool nearlyEqual(const QRectF& a, const QRectF& b)
{
    const auto close = [](double x, double y) { return std::abs(x - y) < 1e-9; };
    return close(a.x(), b.x()) && close(a.y(), b.y()) && close(a.width(), b.width())
        && close(a.height(), b.height());
}

// Text for failure messages only. The numbers are printed with arg()'s default precision, so two
// rectangles that differ very little may look the same.
QString text(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The base constructor has already reset the panel for a 1600 x 900 video when this body runs. The
// camera size then makes the webcam controls usable.
struct WebcamFixture : ToolsPanelFixture {
    WebcamFixture()
        : ToolsPanelFixture(QSize(1600, 900))
    {
        panel->setWebcamSourceSize(kCamera);
        panel->setCurrentSection(VideoToolsPanel::Webcam);
    }
};

} // namespace

class VideoWebcamToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shapeAndSizeKeepThePictureInside_data();
    void shapeAndSizeKeepThePictureInside();
    void resetGivesALowSquareForRoundShapes_data();
    void resetGivesALowSquareForRoundShapes();

    void withoutWebcamStreamEverythingIsDisabled();
    void hiddenWebcamKeepsOnlyTheVisibilitySwitch();
    void fullscreenKeepsThePlacement();
    void borderWidthZeroReadsOff();
    void fullSizeOfATallPictureStopsAtTheCanvasHeight();
    void shapeChoiceFitsTheBounds();
    void resetPositionWithTheCircle();
    void sizeDragIsOneStep();
    void borderColourDialog();
    void centringButtonsAskTheEditor();
    void canvasDragEndsInOneStepInCanvasSpace();
    void canvasRectanglesOutsideAreIgnored_data();
    void canvasRectanglesOutsideAreIgnored();
};

// Worked cases in fractions of 1600 x 900. In the first, a width of 0.25 is 400 px, and 400 px of
// height is 4/9 of 900; the centre stays at 0.625, so the top is 0.625 - 2/9.
void VideoWebcamToolsTest::shapeAndSizeKeepThePictureInside_data()
{
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<int>("shape"); // -1: a size change to percent instead
    QTest::addColumn<int>("percent");
    QTest::addColumn<QRectF>("expected");
    // Base 1600 x 900 and a 4:3 camera.
    QTest::addRow("square in output pixels") << QRectF(0.5, 0.5, 0.25, 0.25) << int(WebcamSquare) << 0
                                             << QRectF(0.5, 0.625 - 2.0 / 9, 0.25, 4.0 / 9);
    // A width of 0.2 is 320 px, which at 4:3 needs 240 px of height, or 0.8/3 of 900. Half of that
    // is taken off the centre at 0.8 to get the top.
    QTest::addRow("rectangle with the camera's aspect")
        << QRectF(0.7, 0.7, 0.2, 0.2) << int(WebcamRectangle) << 0 << QRectF(0.7, 0.8 - 0.4 / 3, 0.2, 0.8 / 3);
    // 0.9 of the width is 1440 px, or 1.6 canvas heights. The height stops at 1, so the width
    // shrinks to 900/1600 = 0.5625, and the left edge moves to 1 - 0.5625 = 0.4375 to stay inside.
    QTest::addRow("square too tall is narrowed, then pushed up")
        << QRectF(0.5, 0.8, 0.9, 0.2) << int(WebcamCircle) << 0 << QRectF(0.4375, 0, 0.5625, 1);
    // The height is four times the width in fractions, so full width would need a height of 4. It
    // stops at 1 with a width of 0.25, centred on 0.45 as before. The row name is a printf format,
    // hence the doubled percent sign.
    QTest::addRow("size 100 %% on a tall rectangle") << QRectF(0.4, 0.1, 0.1, 0.4) << -1 << 100
                                                    << QRectF(0.325, 0, 0.25, 1);
    // Both sides grow from 0.2 to 0.5 around the centre (0.9, 0.2). That would give a left edge of
    // 0.65 and a top of -0.05, which are moved to 0.5 and 0.
    QTest::addRow("size 50 %% beyond the right edge") << QRectF(0.8, 0.1, 0.2, 0.2) << -1 << 50
                                                     << QRectF(0.5, 0, 0.5, 0.5);
}

void VideoWebcamToolsTest::shapeAndSizeKeepThePictureInside()
{
    QFETCH(QRectF, bounds);
    QFETCH(int, shape);
    QFETCH(int, percent);
    QFETCH(QRectF, expected);
    // A shape of 0 or more selects the shape function, -1 the size function. The latter needs no
    // canvas or camera size, because scaling both fractions by the same factor keeps the
    // proportions in pixels.
    const QRectF result = shape >= 0 ? webcamBoundsForShape(bounds, shape, QSize(1600, 900), kCamera)
                                     : webcamBoundsForSize(bounds, percent);
    QVERIFY2(nearlyEqual(result, expected), qPrintable(text(result) + QStringLiteral(" != ") + text(expected)));
}

void VideoWebcamToolsTest::resetGivesALowSquareForRoundShapes_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addRow("16:9") << QSize(1600, 900);
    QTest::addRow("very wide: the height limit binds") << QSize(4000, 500);
    QTest::addRow("portrait") << QSize(900, 1600);
}

// A rectangle gets the standard bounds back unchanged. A circle shares their left edge but becomes
// a square in pixels that ends at 0.98 of the height, is at most 0.96 high, and is no wider than
// the standard.
void VideoWebcamToolsTest::resetGivesALowSquareForRoundShapes()
{
    QFETCH(QSize, canvas);
    const QRectF standard = defaultWebcamStyle(canvas, kCamera).bounds;
    QCOMPARE(resetWebcamBounds(WebcamRectangle, canvas, kCamera), standard);
    const QRectF round = resetWebcamBounds(WebcamCircle, canvas, kCamera);
    QCOMPARE(round.left(), standard.left());
    QVERIFY(std::abs(round.bottom() - 0.98) < 1e-9);
    QVERIFY(round.height() <= 0.96 + 1e-9);
    // Each fraction is multiplied by its own side of the canvas, since only the pixel sizes of a
    // round shape are equal.
    QVERIFY(std::abs(round.width() * canvas.width() - round.height() * canvas.height()) < 1e-6);
    QVERIFY(round.width() <= standard.width());
}

// Uses the plain fixture, which never sets a camera size. The controls are then locked, and the
// canvas gesture is refused by the same condition.
void VideoWebcamToolsTest::withoutWebcamStreamEverythingIsDisabled()
{
    ToolsPanelFixture f;
    f.panel->setCurrentSection(VideoToolsPanel::Webcam);
    QVERIFY(!f.panel->isWebcamEditable());
    for (const char* name : {"videoWebcamVisible", "videoWebcamShape", "videoWebcamBorderColor",
             "videoWebcamBorderWidth", "videoWebcamFullscreen", "videoWebcamSize", "videoWebcamSizeValue",
             "videoWebcamReset", "videoWebcamCenterHorizontal"})
        QVERIFY2(!f.find<QWidget>(QString::fromLatin1(name))->isEnabled(), name);
    QCOMPARE(f.find<QLabel>(QStringLiteral("videoWebcamHelp"))->text(),
        QStringLiteral("Dieses Video enthält keine getrennte Webcamspur. Eine bereits eingebrannte Webcam lässt sich "
                       "nicht nachträglich verschieben."));
    // Nothing reaches the model, not even a canvas drag.
    f.panel->setWebcamCanvasGeometry(QSize(640, 360), QRectF());
    f.panel->beginWebcamGesture();
    f.panel->updateWebcamGesture(QRectF(10, 10, 100, 100), true);
    // Comparing with 0 relies on the fixture starting with an empty undo stack.
    QCOMPARE(f.steps(), 0);
}

// Hiding the webcam locks the controls for its look and size but must leave the checkbox usable,
// or the webcam could not be shown again.
void VideoWebcamToolsTest::hiddenWebcamKeepsOnlyTheVisibilitySwitch()
{
    WebcamFixture f;
    QVERIFY(f.panel->isWebcamEditable());
    auto* visible = f.find<QCheckBox>(QStringLiteral("videoWebcamVisible"));
    visible->setChecked(false);
    QVERIFY(!f.committed().webcam.visible);
    QCOMPARE(f.lastStepText(), QStringLiteral("Webcam bearbeiten"));
    QVERIFY(visible->isEnabled());
    for (const char* name : {"videoWebcamShape", "videoWebcamBorderColor", "videoWebcamBorderWidth",
             "videoWebcamFullscreen", "videoWebcamSize", "videoWebcamSizeValue"})
        QVERIFY2(!f.find<QWidget>(QString::fromLatin1(name))->isEnabled(), name);
}

void VideoWebcamToolsTest::fullscreenKeepsThePlacement()
{
    WebcamFixture f;
    // The bounds and the crop are given unusual values, so a switch to fullscreen that overwrote
    // either would be noticed.
    f.commit([](VideoPresentation& p) {
        p.webcam.bounds = QRectF(0.1, 0.2, 0.3, 0.3);
        p.webcam.crop = QRectF(0.1, 0, 0.8, 1);
    });
    // A copy, not a reference: it has to keep the old values while the timeline's presentation
    // changes.
    const VideoWebcamStyle before = f.committed().webcam;
    auto* fullscreen = f.find<QCheckBox>(QStringLiteral("videoWebcamFullscreen"));
    fullscreen->setChecked(true);
    QVERIFY(f.committed().webcam.fullscreen);
    QVERIFY(!f.find<QWidget>(QStringLiteral("videoWebcamShape"))->isEnabled());
    QVERIFY(!f.find<QWidget>(QStringLiteral("videoWebcamSize"))->isEnabled());
    fullscreen->setChecked(false);
    QCOMPARE(f.committed().webcam, before);
    QVERIFY(f.find<QWidget>(QStringLiteral("videoWebcamSize"))->isEnabled());
}

void VideoWebcamToolsTest::borderWidthZeroReadsOff()
{
    WebcamFixture f;
    // Starts from 3 because setting a spin box to the value it already has emits no change, and 0
    // might be that value.
    f.commit([](VideoPresentation& p) { p.webcam.borderWidth = 3; });
    auto* width = f.find<QSpinBox>(QStringLiteral("videoWebcamBorderWidth"));
    QCOMPARE(width->text(), QStringLiteral("3 px"));
    width->setValue(0);
    QCOMPARE(f.committed().webcam.borderWidth, 0);
    QCOMPARE(width->text(), QStringLiteral("Aus"));
}

void VideoWebcamToolsTest::fullSizeOfATallPictureStopsAtTheCanvasHeight()
{
    WebcamFixture f;
    f.commit([](VideoPresentation& p) { p.webcam.bounds = QRectF(0.4, 0.1, 0.1, 0.4); });
    f.find<QSpinBox>(QStringLiteral("videoWebcamSizeValue"))->setValue(100);
    QVERIFY2(nearlyEqual(f.committed().webcam.bounds, QRectF(0.325, 0, 0.25, 1)),
        qPrintable(text(f.committed().webcam.bounds)));
    // The box reports the size that was reached, not the one asked for: the height limit stops the
    // width at 0.25, so the 100 typed in turns into 25.
    QCOMPARE(f.find<QSpinBox>(QStringLiteral("videoWebcamSizeValue"))->value(), 25);
}

// The page has to use the canvas size given to it. A width of 0.25 of 1600 px is 400 px, so the
// height becomes 400/900, with the vertical centre kept at 0.5 + 0.125 = 0.625.
void VideoWebcamToolsTest::shapeChoiceFitsTheBounds()
{
    WebcamFixture f;
    f.commit([](VideoPresentation& p) {
        p.webcam.bounds = QRectF(0.5, 0.5, 0.25, 0.25);
        p.webcam.boundsSpace = WebcamBoundsCanvas;
    });
    f.panel->setWebcamCanvasGeometry(QSize(1600, 900), QRectF());
    auto* shape = f.find<QComboBox>(QStringLiteral("videoWebcamShape"));
    shape->setCurrentIndex(shape->findData(int(WebcamSquare)));
    const QRectF bounds = f.committed().webcam.bounds;
    QCOMPARE(f.committed().webcam.shape, int(WebcamSquare));
    QVERIFY(std::abs(bounds.width() * 1600 - bounds.height() * 900) < 1e-6);
    QVERIFY(std::abs(bounds.center().y() - 0.625) < 1e-9);
}

// Reset replaces the bounds and the crop but leaves the shape and the border alone. On 4000 x 500
// the height limit of 0.96 gives 480 px, so the width is 480/4000 = 0.12 and the top is 0.02.
void VideoWebcamToolsTest::resetPositionWithTheCircle()
{
    WebcamFixture f;
    f.panel->setWebcamCanvasGeometry(QSize(4000, 500), QRectF());
    f.commit([](VideoPresentation& p) {
        p.webcam.shape = WebcamCircle;
        p.webcam.bounds = QRectF(0, 0, 0.1, 0.1);
        p.webcam.crop = QRectF(0.2, 0.2, 0.5, 0.5);
        p.webcam.borderWidth = 7;
    });
    f.find<QPushButton>(QStringLiteral("videoWebcamReset"))->click();
    const VideoWebcamStyle& style = f.committed().webcam;
    QCOMPARE(f.lastStepText(), QStringLiteral("Webcam bearbeiten"));
    QCOMPARE(style.boundsSpace, int(WebcamBoundsCanvas));
    QCOMPARE(style.crop, QRectF(0, 0, 1, 1));
    QVERIFY(std::abs(style.bounds.height() - 0.96) < 1e-9);
    QVERIFY(std::abs(style.bounds.bottom() - 0.98) < 1e-9);
    QVERIFY(std::abs(style.bounds.width() * 4000 - style.bounds.height() * 500) < 1e-6);
    QCOMPARE(style.shape, int(WebcamCircle));
    QCOMPARE(style.borderWidth, 7);
}

// The percentage is the width as a share of the picture, so 50 gives 0.5. Both moves belong to one
// held slider and are stored as one step on release.
void VideoWebcamToolsTest::sizeDragIsOneStep()
{
    WebcamFixture f;
    const int before = f.steps();
    auto* slider = f.find<QSlider>(QStringLiteral("videoWebcamSize"));
    slider->setSliderDown(true);
    slider->setValue(40);
    slider->setValue(50);
    QVERIFY(f.panel->hasPendingPresentation());
    QCOMPARE(f.panel->displayedPresentation().webcam.bounds.width(), 0.5);
    QCOMPARE(f.steps(), before);
    slider->setSliderDown(false);
    QCOMPARE(f.steps(), before + 1);
    // A drag is stored under the general text for pending presentations, whereas a direct change
    // such as the visibility switch carries the webcam's own text.
    QCOMPARE(f.lastStepText(), QStringLiteral("Videodarstellung bearbeiten"));
    QCOMPARE(f.committed().webcam.bounds.width(), 0.5);
}

void VideoWebcamToolsTest::borderColourDialog()
{
    WebcamFixture f;
    auto* button = f.find<QPushButton>(QStringLiteral("videoWebcamBorderColor"));
    button->click();
    auto* dialog = f.panel->findChild<QColorDialog*>(QStringLiteral("videoWebcamBorderDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Farbe des Webcamrahmens"));
    QCOMPARE(dialog->currentColor(), QColor(Qt::white));
    dialog->setCurrentColor(QColor(200, 20, 20));
    dialog->accept();
    QCOMPARE(f.committed().webcam.borderColor, QColor(200, 20, 20));
    // processEvents() leaves deferred deletes alone, so they are sent explicitly. The first dialog
    // must be gone before the button is clicked again, or the search by name could find the old
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.panel->findChild<QColorDialog*>());

    // A new video closes an open dialog without a colour.
    button->click();
    dialog = f.panel->findChild<QColorDialog*>(QStringLiteral("videoWebcamBorderDialog"));
    QVERIFY(dialog && dialog->isVisible());
    // Set up before the reset, so that a colour reported while the dialog closes would be counted.
    QSignalSpy selected(dialog, &QColorDialog::colorSelected);
    f.panel->resetForVideo(QSize(1600, 900));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(selected.count(), 0);
}

// The panel does not centre anything itself. It only emits a request whose flag is true for
// horizontal and false for vertical.
void VideoWebcamToolsTest::centringButtonsAskTheEditor()
{
    WebcamFixture f;
    QSignalSpy centring(f.panel.get(), &VideoToolsPanel::webcamCenterRequested);
    f.find<QToolButton>(QStringLiteral("videoWebcamCenterHorizontal"))->click();
    f.find<QToolButton>(QStringLiteral("videoWebcamCenterVertical"))->click();
    QCOMPARE(centring.count(), 2);
    QCOMPARE(centring.at(0).at(0).toBool(), true);
    QCOMPARE(centring.at(1).at(0).toBool(), false);
}

// Gesture rectangles arrive in canvas pixels and are divided by the canvas size: (100, 50, 250,
// 150) on 1000 x 500 becomes (0.1, 0.1, 0.25, 0.3). The stored bounds are then marked as relative
// to the canvas.
void VideoWebcamToolsTest::canvasDragEndsInOneStepInCanvasSpace()
{
    WebcamFixture f;
    f.panel->setWebcamCanvasGeometry(QSize(1000, 500), QRectF(700, 300, 250, 150));
    const int before = f.steps();
    QSignalSpy previews(f.panel.get(), &VideoToolsPanel::previewChanged);
    f.panel->beginWebcamGesture();
    f.panel->updateWebcamGesture(QRectF(600, 250, 250, 150), false);
    f.panel->updateWebcamGesture(QRectF(100, 50, 200, 100), false);
    QCOMPARE(previews.count(), 2);
    QCOMPARE(f.steps(), before);
    // The last step carries its own rectangle, and that one is stored, not the 200 x 100 of the
    // preview before it.
    f.panel->updateWebcamGesture(QRectF(100, 50, 250, 150), true);
    QCOMPARE(f.steps(), before + 1);
    QCOMPARE(f.lastStepText(), QStringLiteral("Videodarstellung bearbeiten"));
    QCOMPARE(f.committed().webcam.boundsSpace, int(WebcamBoundsCanvas));
    QVERIFY(nearlyEqual(f.committed().webcam.bounds, QRectF(0.1, 0.1, 0.25, 0.3)));
    // The gesture is over: later steps change nothing.
    f.panel->updateWebcamGesture(QRectF(0, 0, 100, 100), true);
    QCOMPARE(f.steps(), before + 1);

    f.panel->beginWebcamGesture();
    f.panel->updateWebcamGesture(QRectF(0, 0, 100, 100), false);
    // Cancelling drops the pending bounds and adds no step, so the placement from the first
    // gesture stays in force.
    f.panel->cancelWebcamGesture();
    QVERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(f.steps(), before + 1);
}

void VideoWebcamToolsTest::canvasRectanglesOutsideAreIgnored_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("taken");
    // A 1000 x 500 canvas: 1e-6 of it is 0.001 px across and 0.0005 px down.
    QTest::addRow("within the tolerance") << QRectF(-0.0009, -0.0004, 200, 100) << true;
    // 0.0011 px of 1000 is 1.1e-6, just over the limit; the row before it has 0.9e-6 and is
    // accepted.
    QTest::addRow("past the left edge") << QRectF(-0.0011, 0, 200, 100) << false;
    // The bottom edge lies at 500.0006 px, which is 1.2e-6 of the height too far, although the top
    // left corner is inside.
    QTest::addRow("past the bottom edge") << QRectF(0, 400.0006, 200, 100) << false;
    // This one lies well inside the canvas and is refused only because its width is zero.
    QTest::addRow("empty") << QRectF(100, 100, 0, 50) << false;
}

void VideoWebcamToolsTest::canvasRectanglesOutsideAreIgnored()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, taken);
    WebcamFixture f;
    f.panel->setWebcamCanvasGeometry(QSize(1000, 500), QRectF());
    f.panel->beginWebcamGesture();
    // Not marked as the last step, so an accepted rectangle stays pending and can be read from the
    // displayed presentation.
    f.panel->updateWebcamGesture(rect, false);
    QCOMPARE(f.panel->hasPendingPresentation(), taken);
    // An accepted rectangle is also moved onto the canvas: the corner at -0.0009 px must become
    // exactly 0, so the tolerance never puts bounds outside the canvas into the model.
    if (taken)
        QCOMPARE(f.panel->displayedPresentation().webcam.bounds.topLeft(), QPointF(0, 0));
}

ORVANTHELIX_TEST_MAIN(VideoWebcamToolsTest)
#include "tst_video_webcam_tools.moc"
