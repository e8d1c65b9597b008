/*
 * Checks how EditorView changes its scale by buttons, by preference and by the mouse wheel, and
 * which signals and zoom mode follow. The arithmetic of a wheel step is tried alone on
 * wheelZoomStep(); the tests after it send wheel events to the viewport and look at the transform,
 * the scroll bars and the point under the pointer. Mode and scale are checked separately, since a
 * step can end in "fit" or in "custom" and some steps change neither.
 */
#include "support/TestMain.h"

#include "CanvasFixture.h"

#include "editor/WheelZoom.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>
#include <utility>
#include <limits>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

double scaleOf(const EditorView& view)
{
    return view.transform().m11();
}

// Sends one wheel event to the viewport; true when the view accepted it.
bool wheel(EditorView& view, QPoint pos, QPoint pixelDelta, QPoint angleDelta, Qt::MouseButtons buttons = {})
{
    // The event goes to the viewport because a scroll area receives its wheel events there. It
    // needs the position both in viewport and in global coordinates. sendEvent() delivers at once,
    // so the accepted flag can be read right after.
    QWheelEvent event(QPointF(pos), QPointF(view.viewport()->mapToGlobal(pos)), pixelDelta, angleDelta, buttons,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
    return event.isAccepted();
}

} // namespace

class EditorViewZoomTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zoomButtonsAndPreferences_data();
    void zoomButtonsAndPreferences();
    void fittingTwiceReportsThePreferenceOnce();

    void wheelSteps_data();
    void wheelSteps();
    void theWheelZoomsUnderThePointer_data();
    void theWheelZoomsUnderThePointer();
    void aResizeDuringTheWheelZoomDoesNotFit();
    void theWheelDoesNothingWhileAButtonOrSpaceIsHeld_data();
    void theWheelDoesNothingWhileAButtonOrSpaceIsHeld();
    void withoutWheelZoomTheWheelScrolls();
};

void EditorViewZoomTest::zoomButtonsAndPreferences_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("reports");

    // A button step is a factor of 1.25: 15.9 * 1.25 = 19.875. Another step would give about
    // 24.84, beyond the largest scale of 20, so the next row keeps 19.875 and does not move on to
    // 20.
    QTest::addRow("zoom in below the top") << 15.9 << QStringLiteral("in") << notANumber << 19.875 << 1;
    QTest::addRow("zoom in at the top keeps the scale") << 19.875 << QStringLiteral("in") << notANumber << 19.875 << 1;
    // Downwards 0.031 / 1.25 = 0.0248. One more step would give 0.01984, below the lowest scale of
    // 0.02, and is left out.
    QTest::addRow("zoom out above the bottom") << 0.031 << QStringLiteral("out") << notANumber << 0.0248 << 1;
    QTest::addRow("zoom out at the bottom keeps the scale") << 0.0248 << QStringLiteral("out") << notANumber << 0.0248 << 1;
    // A refused preference is not clamped: scale and mode stay, and no signal is sent.
    QTest::addRow("custom 25 is out of range") << 1.0 << QStringLiteral("custom") << 25.0 << 1.0 << 0;
    QTest::addRow("custom NaN") << 1.0 << QStringLiteral("custom") << notANumber << 1.0 << 0;
    QTest::addRow("an unknown mode") << 1.0 << QStringLiteral("zoom") << 1.0 << 1.0 << 0;
    QTest::addRow("custom 0.02 is the lowest") << 1.0 << QStringLiteral("custom") << 0.02 << 0.02 << 1;
    QTest::addRow("custom 20 is the highest") << 1.0 << QStringLiteral("custom") << 20.0 << 20.0 << 1;
}

void EditorViewZoomTest::zoomButtonsAndPreferences()
{
    QFETCH(double, start);
    QFETCH(QString, operation);
    QFETCH(double, factor);
    QFETCH(double, expected);
    QFETCH(int, reports);
    CanvasFixture canvas;
    // Coming from "fit", every button press reports "custom", even without a step.
    canvas.view.fitToWindow();
    // Changes the scale directly and leaves the mode at "fit", which the refused rows still expect
    // at the end.
    canvas.view.setTransform(QTransform::fromScale(start, start));
    QSignalSpy displayed(&canvas.view, &EditorView::displayedZoomChanged);
    QSignalSpy preferences(&canvas.view, &EditorView::zoomPreferenceChanged);

    if (operation == QLatin1String("in"))
        canvas.view.zoomIn();
    else if (operation == QLatin1String("out"))
        canvas.view.zoomOut();
    else
        canvas.view.setZoomPreference(operation, factor);

    QVERIFY2(std::abs(scaleOf(canvas.view) - expected) < 1e-12, qPrintable(QString::number(scaleOf(canvas.view))));
    QCOMPARE(displayed.count(), reports);
    QCOMPARE(preferences.count(), reports);
    if (reports > 0) {
        QCOMPARE(canvas.view.currentZoomMode(), QStringLiteral("custom"));
        QCOMPARE(preferences.at(0).at(1).toDouble(), expected);
    } else {
        QCOMPARE(canvas.view.currentZoomMode(), QStringLiteral("fit"));
    }
}

void EditorViewZoomTest::fittingTwiceReportsThePreferenceOnce()
{
    CanvasFixture canvas;
    QSignalSpy displayed(&canvas.view, &EditorView::displayedZoomChanged);
    QSignalSpy preferences(&canvas.view, &EditorView::zoomPreferenceChanged);
    canvas.view.fitToWindow();
    canvas.view.fitToWindow();
    // Both fits report the displayed zoom, but the preference is reported only on a change, and
    // the second call finds "fit" already set.
    QCOMPARE(displayed.count(), 2);
    QCOMPARE(preferences.count(), 1);
    QCOMPARE(preferences.at(0).at(0).toString(), QStringLiteral("fit"));
    QCOMPARE(preferences.at(0).at(1).toDouble(), 1.0);
}

// A wheel step multiplies or divides by 1.25 under a ceiling of max(fit, 16), and the fit scale
// catches some steps on their way. The scale of 0.0 in rows without an action is not compared.
void EditorViewZoomTest::wheelSteps_data()
{
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("fit");
    QTest::addColumn<double>("steps");
    QTest::addColumn<bool>("fitMode");
    QTest::addColumn<int>("action");
    QTest::addColumn<double>("scale");

    const int none = int(WheelZoomStep::Action::None);
    const int fit = int(WheelZoomStep::Action::Fit);
    const int scale = int(WheelZoomStep::Action::Scale);
    QTest::addRow("a notch up from the fit scale") << 2.0 << 2.0 << 1.0 << true << scale << 2.5;
    QTest::addRow("a notch up stops at 16") << 14.0 << 2.0 << 1.0 << false << scale << 16.0;
    QTest::addRow("a fit scale above 16 stays fitted") << 20.0 << 20.0 << 1.0 << true << fit << 20.0;
    // 100 steps are cut to 32: 0.001 * 1.25^32 is about 1.26, well under the ceiling of 16, so it
    // is the limit on steps that shows here.
    QTest::addRow("32 steps at the most") << 0.001 << 0.0001 << 100.0 << false << scale << 0.001 * std::pow(1.25, 32);
    QTest::addRow("never beyond max(fit, 16)") << 1.0 << 0.5 << 100.0 << false << scale << 16.0;
    QTest::addRow("below the fit scale no notch down") << 1.0 << 2.0 << -1.0 << false << none << 0.0;
    QTest::addRow("in fit a notch down fits again") << 2.0 << 2.0 << -1.0 << true << fit << 2.0;
    // 2.2 / 1.25 = 1.76 would cross the fit scale of 2, so the step stops there and asks for a
    // fit.
    QTest::addRow("a notch down lands on the fit scale") << 2.2 << 2.0 << -1.0 << false << fit << 2.0;
    // 1 * 1.25 = 1.25 would stay below 2, so the step is extended to the fit scale. From 1.8 the
    // result is 2.25, already past 2, and is taken as it is.
    QTest::addRow("a notch up from below lands on it") << 1.0 << 2.0 << 1.0 << false << fit << 2.0;
    QTest::addRow("a notch up from just below passes it") << 1.8 << 2.0 << 1.0 << false << scale << 2.25;
    QTest::addRow("at 16 a notch up does nothing") << 16.0 << 2.0 << 1.0 << false << none << 0.0;
    QTest::addRow("a broken scale does nothing") << notANumber << 2.0 << 1.0 << false << none << 0.0;
}

void EditorViewZoomTest::wheelSteps()
{
    QFETCH(double, current);
    QFETCH(double, fit);
    QFETCH(double, steps);
    QFETCH(bool, fitMode);
    QFETCH(int, action);
    QFETCH(double, scale);
    const WheelZoomStep step = wheelZoomStep(current, fit, steps, fitMode);
    QCOMPARE(int(step.action), action);
    if (step.action != WheelZoomStep::Action::None)
        QVERIFY2(zoomScalesEqual(step.scale, scale), qPrintable(QString::number(step.scale)));
}

void EditorViewZoomTest::theWheelZoomsUnderThePointer_data()
{
    // Scales are given as multiples of the fit scale, which is known only once the test has fitted
    // the view.
    QTest::addColumn<double>("startOfFit"); // 0: in mode "fit"
    QTest::addColumn<QPoint>("pixelDelta");
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<double>("expectedOfFit"); // 0: the ceiling of 16
    QTest::addColumn<QString>("mode");

    QTest::addRow("a notch up from fit") << 0.0 << QPoint() << QPoint(0, 120) << 1.25 << QStringLiteral("custom");
    // With both deltas present the pixels count: 40 of them make a whole step, while an angle of 3
    // would be just 3 / 120 of a notch.
    QTest::addRow("a touchpad's 40 pixels are one step")
        << 0.0 << QPoint(0, 40) << QPoint(0, 3) << 1.25 << QStringLiteral("custom");
    QTest::addRow("a hundred notches stop at 16") << 0.0 << QPoint() << QPoint(0, 12000) << 0.0 << QStringLiteral("custom");
    QTest::addRow("a notch down below the fit scale")
        << 0.5 << QPoint() << QPoint(0, -120) << 0.5 << QStringLiteral("custom");
    QTest::addRow("a notch down in fit") << 0.0 << QPoint() << QPoint(0, -120) << 1.0 << QStringLiteral("fit");
    // 0.7 * 1.25 = 0.875 is still below the fit scale, so the step goes on to it and the mode
    // returns to "fit".
    QTest::addRow("a notch up from below reaches fit")
        << 0.7 << QPoint() << QPoint(0, 120) << 1.0 << QStringLiteral("fit");
}

void EditorViewZoomTest::theWheelZoomsUnderThePointer()
{
    QFETCH(double, startOfFit);
    QFETCH(QPoint, pixelDelta);
    QFETCH(QPoint, angleDelta);
    QFETCH(double, expectedOfFit);
    QFETCH(QString, mode);
    CanvasFixture canvas;
    canvas.view.fitToWindow();
    const double fit = scaleOf(canvas.view);
    QVERIFY(!canvas.view.verticalScrollBar()->isVisible());
    if (startOfFit > 0)
        canvas.view.setZoomPreference(QStringLiteral("custom"), startOfFit * fit);
    const QPoint pointer(250, 200);
    const QPointF underPointer = canvas.view.mapToScene(pointer);

    QVERIFY(wheel(canvas.view, pointer, pixelDelta, angleDelta));
    const double expected = expectedOfFit > 0 ? expectedOfFit * fit : 16;
    const bool zoomedIn = mode == QLatin1String("custom") && expected > fit;
    // The scroll bars that come with the zoom resize the viewport, which must not fit it again.
    if (zoomedIn)
        QTRY_VERIFY(canvas.view.verticalScrollBar()->isVisible());
    QVERIFY2(zoomScalesEqual(scaleOf(canvas.view), expected), qPrintable(QString::number(scaleOf(canvas.view))));
    QCOMPARE(canvas.view.currentZoomMode(), mode);
    // Up to the fit scale there is nothing to scroll, so the point can be held only after zooming
    // in. The pixel of tolerance allows for scroll positions in whole numbers.
    if (zoomedIn) {
        const QPointF now = canvas.view.mapFromScene(underPointer);
        QVERIFY2(QLineF(now, pointer).length() <= 1, qPrintable(QStringLiteral("%1 %2").arg(now.x()).arg(now.y())));
    }
}

void EditorViewZoomTest::aResizeDuringTheWheelZoomDoesNotFit()
{
    CanvasFixture canvas;
    canvas.view.fitToWindow();
    const double fit = scaleOf(canvas.view);
    // Something that reacts to the scrolling at once changes the size of the view.
    bool resized = false;
    // The slot runs in the middle of the wheel zoom, while the bar is being moved. The flag is set
    // before resize(), because the resize may move the bar again and would otherwise start another
    // one.
    QObject::connect(canvas.view.horizontalScrollBar(), &QScrollBar::valueChanged, &canvas.view, [&] {
        if (!std::exchange(resized, true))
            canvas.view.resize(780, 580);
    });
    QVERIFY(wheel(canvas.view, QPoint(250, 200), QPoint(), QPoint(0, 120)));
    // If the bar had not moved, the slot would not have run and the checks below would prove
    // nothing.
    QVERIFY(resized);
    QVERIFY(zoomScalesEqual(scaleOf(canvas.view), 1.25 * fit));
    QCOMPARE(canvas.view.currentZoomMode(), QStringLiteral("custom"));
}

void EditorViewZoomTest::theWheelDoesNothingWhileAButtonOrSpaceIsHeld_data()
{
    QTest::addColumn<bool>("space");
    QTest::addRow("a button") << false;
    QTest::addRow("Space") << true;
}

void EditorViewZoomTest::theWheelDoesNothingWhileAButtonOrSpaceIsHeld()
{
    QFETCH(bool, space);
    // Scale 4 leaves room to scroll, so both an unwanted zoom and an unwanted scroll would show.
    CanvasFixture canvas(QSize(400, 300), 4);
    QScrollBar* vertical = canvas.view.verticalScrollBar();
    const int scrolled = vertical->value();
    if (space)
        canvas.driver.keyPress(Qt::Key_Space);
    // A held button travels in the wheel event itself, whereas Space has to be pressed beforehand
    // because the event has no field for it.
    const Qt::MouseButtons buttons = space ? Qt::NoButton : Qt::RightButton;
    // The event is accepted although neither the scale nor the scroll position changes.
    QVERIFY(wheel(canvas.view, QPoint(300, 300), QPoint(), QPoint(0, -120), buttons));
    QCOMPARE(scaleOf(canvas.view), 4.0);
    QCOMPARE(vertical->value(), scrolled);
}

void EditorViewZoomTest::withoutWheelZoomTheWheelScrolls()
{
    CanvasFixture canvas(QSize(400, 300), 4);
    canvas.view.wheelZoomEnabled = false;
    QScrollBar* vertical = canvas.view.verticalScrollBar();
    const int scrolled = vertical->value();
    wheel(canvas.view, QPoint(300, 300), QPoint(), QPoint(0, -120));
    QCOMPARE(scaleOf(canvas.view), 4.0);
    // A negative angle scrolls down, which raises the value of the vertical bar.
    QVERIFY(vertical->value() > scrolled);
}

ORVANTHELIX_TEST_MAIN(EditorViewZoomTest)
#include "tst_editor_view_zoom.moc"
