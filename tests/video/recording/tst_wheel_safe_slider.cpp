/*
 * Checks that a wheel or touchpad turn over a WheelSafeSlider leaves its value alone and scrolls
 * the area around it instead. The events are built by hand and sent through the application, so
 * they take the normal way from the slider up through its parents. ScrollingPanel supplies the
 * slider inside a scroll area, and the tests compare scroll positions before and after a turn. A
 * plain QSlider serves as the counter-check that such events do arrive.
 */
#include "support/TestMain.h"

#include "video/recording/WheelSafeSlider.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using namespace orvanthelix;

namespace {

// Delivers the event as the window system would, so that an ignored event
// travels on to the parent widgets.
void turnWheel(QWidget* target, const QPoint& pixelDelta, const QPoint& angleDelta)
{
    const QPointF position(target->width() / 2.0, target->height() / 2.0);
    // The local and the global position name the same point, the middle of the target. The scroll
    // phase is left out, as with an ordinary mouse wheel.
    QWheelEvent event(position, target->mapToGlobal(position), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

// A scroll area, scrolled to the middle both ways, whose content holds a slider.
struct ScrollingPanel {
    ScrollingPanel(QWidget* parent = nullptr, const QSize& contentSize = QSize(600, 1200))
        : area(parent)
    {
        // setWidget hands the content to the scroll area, which deletes it and the slider with it.
        // The slider pointer is therefore valid only as long as the area is.
        auto* content = new QWidget;
        content->setFixedSize(contentSize);
        slider = new WheelSafeSlider(Qt::Horizontal, content);
        slider->setRange(0, 100);
        slider->setValue(50);
        slider->setGeometry(0, 0, 150, 24);
        area.setWidget(content);
        area.resize(200, 150);
    }

    // Call this after the area is shown, because the scroll bars get their final range from the
    // layout. With a maximum of 1000, slider and view both go to 500, so the slider lies in the
    // visible corner and there is room to scroll either way.
    void centre()
    {
        slider->move(area.horizontalScrollBar()->maximum() / 2, area.verticalScrollBar()->maximum() / 2);
        area.horizontalScrollBar()->setValue(area.horizontalScrollBar()->maximum() / 2);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum() / 2);
    }

    QPoint position() const { return {area.horizontalScrollBar()->value(), area.verticalScrollBar()->value()}; }

    QScrollArea area;
    WheelSafeSlider* slider = nullptr;
};

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

class WheelSafeSliderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The scroll position moves against the delta: a pixel delta of -30 moves it by +30. Where
    // exact is false, expectedMove gives only the direction as -1, 0 or 1.
    void wheelScrollsTheAreaNotTheSlider_data()
    {
        QTest::addColumn<QPoint>("pixelDelta");
        QTest::addColumn<QPoint>("angleDelta");
        QTest::addColumn<QPoint>("expectedMove");
        QTest::addColumn<bool>("exact");
        QTest::newRow("mouse wheel down") << QPoint() << QPoint(0, -120) << QPoint(0, 1) << false;
        QTest::newRow("mouse wheel up") << QPoint() << QPoint(0, 120) << QPoint(0, -1) << false;
        QTest::newRow("mouse wheel reporting pixels too") << QPoint(0, -40) << QPoint(0, -120) << QPoint(0, 1) << false;
        QTest::newRow("touchpad down") << QPoint(0, -30) << QPoint() << QPoint(0, 30) << true;
        QTest::newRow("touchpad sideways") << QPoint(25, 0) << QPoint() << QPoint(-25, 0) << true;
        QTest::newRow("touchpad diagonal") << QPoint(-10, 15) << QPoint() << QPoint(10, -15) << true;
    }

    void wheelScrollsTheAreaNotTheSlider()
    {
        QFETCH(QPoint, pixelDelta);
        QFETCH(QPoint, angleDelta);
        QFETCH(QPoint, expectedMove);
        QFETCH(bool, exact);

        ScrollingPanel panel;
        panel.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel.area));
        panel.centre();
        const QPoint before = panel.position();

        turnWheel(panel.slider, pixelDelta, angleDelta);

        QCOMPARE(panel.slider->value(), 50);
        const QPoint moved = panel.position() - before;
        if (exact) {
            QCOMPARE(moved, expectedMove);
        } else {
            // How far one wheel notch scrolls depends on settings of the system and the scroll
            // bar, so only the sign is compared. Comparing x as well catches a move along the
            // wrong axis.
            QCOMPARE(sign(moved.x()), expectedMove.x());
            QCOMPARE(sign(moved.y()), expectedMove.y());
        }
    }

    void touchpadScrollFallsThroughToAnAreaThatCanMove()
    {
        QWidget window;
        auto* outer = new QScrollArea(&window);
        auto* outerContent = new QWidget;
        outerContent->setFixedSize(180, 1000);
        // Declared after the window and so destroyed before it. The inner area then leaves its
        // parent in time; in the other order the parent would try to delete a member of this local
        // object.
        ScrollingPanel inner(outerContent, QSize(150, 400));
        inner.area.setGeometry(0, 0, 170, 150);
        outer->setWidget(outerContent);
        outer->setGeometry(0, 0, 200, 300);
        window.resize(200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QScrollBar* innerBar = inner.area.verticalScrollBar();
        // Leaves 10 pixels to go. The first turn asks for 30, moves the inner area by those 10 and
        // drops the other 20, so the outer area stays at 0.
        innerBar->setValue(innerBar->maximum() - 10);
        inner.slider->move(0, innerBar->value());

        // The inner area moves as far as it can and takes the event.
        turnWheel(inner.slider, QPoint(0, -30), QPoint());
        QCOMPARE(innerBar->value(), innerBar->maximum());
        QCOMPARE(outer->verticalScrollBar()->value(), 0);

        // At its end it lets the next area scroll.
        turnWheel(inner.slider, QPoint(0, -30), QPoint());
        QCOMPARE(innerBar->value(), innerBar->maximum());
        // The second turn finds the inner area at its end and reaches the outer one whole, hence
        // exactly 30.
        QCOMPARE(outer->verticalScrollBar()->value(), 30);
        QCOMPARE(inner.slider->value(), 50);
    }

    // With no scroll area around it there is nobody to take the event, and the slider must still
    // not use it, in either of its two forms.
    void wheelAloneNeverChangesTheValue()
    {
        WheelSafeSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setValue(50);
        slider.resize(150, 24);
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider));
        turnWheel(&slider, QPoint(), QPoint(0, -120));
        turnWheel(&slider, QPoint(0, -30), QPoint());
        QCOMPARE(slider.value(), 50);

        // A plain slider does move, so the event did arrive.
        QSlider plain(Qt::Horizontal);
        plain.setRange(0, 100);
        plain.setValue(50);
        plain.resize(150, 24);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        turnWheel(&plain, QPoint(), QPoint(0, -120));
        QVERIFY(plain.value() != 50);
    }
};

ORVANTHELIX_TEST_MAIN(WheelSafeSliderTest)
#include "tst_wheel_safe_slider.moc"
