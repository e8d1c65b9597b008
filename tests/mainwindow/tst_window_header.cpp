// The menu bar row of the frameless editor: its height and padding, the
// maximise control and the switch to the system frame.

#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include "mainwindow/WindowHeader.h"

#include <QLabel>
#include <QMenuBar>
#include <QToolButton>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Counts the style changes of the object it watches.
class StyleChangeCounter : public QObject {
public:
    // Tests read this directly. It only grows, so the filter has to be installed after any set-up
    // whose style changes should not count.
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        // Returning false lets the event go on to the watched widget. Returning true would swallow
        // it and change the behaviour being measured.
        return false;
    }
};

} // namespace

class WindowHeaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so settings stored by
    // one case cannot reach the next.
    void init() { clearSettings(); }

    void metrics_data();
    void metrics();
    void metricsApplyOnce();
    void maximizeControlFollowsTheState();
    void decorationSwitch();
};

// Inputs are two font heights, outputs the bar height and the padding around the menu text. In
// each row top + menu + bottom equals the height: 8 + 15 + 9 = 32 in the first, where the uneven
// pixel goes below the text.
void WindowHeaderTest::metrics_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("brand");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("brand sets the height, odd pixel below") << 15 << 24 << 32 << 8 << 9;
    QTest::newRow("small fonts keep 32") << 12 << 14 << 32 << 10 << 10;
    QTest::newRow("menu sets the height") << 20 << 24 << 36 << 8 << 8;
    QTest::newRow("large brand") << 15 << 40 << 48 << 16 << 17;
}

void WindowHeaderTest::metrics()
{
    QFETCH(int, menu);
    QFETCH(int, brand);
    const MenuBarMetrics metrics = menuBarMetrics(menu, brand);
    // QTEST looks up the expected value in the named column of the current row, which is why only
    // the two inputs are fetched above.
    QTEST(metrics.barHeight, "height");
    QTEST(metrics.topPadding, "top");
    QTEST(metrics.bottomPadding, "bottom");
}

void WindowHeaderTest::metricsApplyOnce()
{
    WindowFixture fixture;
    QMenuBar* bar = fixture.window->menuBar();
    const MenuBarMetrics expected = menuBarMetrics(
        bar->fontMetrics().height(), bar->findChild<QLabel*>(QStringLiteral("editorBrand"))->fontMetrics().height());
    QCOMPARE(bar->styleSheet(), QStringLiteral("QMenuBar#editorMenuBar::item { padding: %1px 9px %2px; }")
                                    .arg(expected.topPadding)
                                    .arg(expected.bottomPadding));
    // The cast gives the braced list one element type; without it the QMenuBar pointer and the
    // QWidget pointers would not deduce to a common list.
    for (QWidget* widget : {static_cast<QWidget*>(bar), bar->cornerWidget(Qt::TopLeftCorner), bar->cornerWidget(Qt::TopRightCorner)}) {
        // Equal minimum and maximum pin the height, so the bar and both corner widgets cannot
        // drift apart in a layout.
        QCOMPARE(widget->minimumHeight(), expected.barHeight);
        QCOMPARE(widget->maximumHeight(), expected.barHeight);
    }

    StyleChangeCounter counter;
    // Installed only now, so the styling done while the fixture was built is not counted. The two
    // calls below must then find nothing to change.
    bar->installEventFilter(&counter);
    const QString before = bar->styleSheet();
    applyMenuBarMetrics(fixture.window.get());
    applyMenuBarMetrics(fixture.window.get());
    QCOMPARE(counter.count, 0);
    QCOMPARE(bar->styleSheet(), before);

    // A native menu bar is left to the platform.
    bar->setStyleSheet(QString());
    bar->setNativeMenuBar(true);
    // A platform without its own menu bar ignores the request, so the setting is read back first.
    // The sheet was cleared above, so any text in it afterwards must come from the call.
    if (bar->isNativeMenuBar()) {
        applyMenuBarMetrics(fixture.window.get());
        QVERIFY(bar->styleSheet().isEmpty());
    }
    bar->removeEventFilter(&counter);
}

void WindowHeaderTest::maximizeControlFollowsTheState()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    auto* control = window.findChild<QToolButton*>(QStringLiteral("windowMaximizeButton"));
    // Icons have no equality operator, so the picture of the normal state is kept as an image and
    // compared by pixels later.
    const QImage maximizeIcon = control->icon().pixmap(18, 18).toImage();
    QCOMPARE(control->toolTip(), QStringLiteral("Editor auf die Bildschirmfläche maximieren"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    control->click();
    // Window state changes may arrive asynchronously from the window system, so the test polls
    // instead of checking once.
    QTRY_VERIFY(window.isMaximized());
    QCOMPARE(control->toolTip(), QStringLiteral("Vorherige Fenstergröße wiederherstellen"));
    QCOMPARE(control->accessibleName(), control->toolTip());
    QVERIFY(control->icon().pixmap(18, 18).toImage() != maximizeIcon);
    control->click();
    QTRY_VERIFY(!window.isMaximized());
    QCOMPARE(control->toolTip(), QStringLiteral("Editor auf die Bildschirmfläche maximieren"));
    QCOMPARE(control->icon().pixmap(18, 18).toImage(), maximizeIcon);

    window.showFullScreen();
    QTRY_VERIFY(window.isFullScreen());
    // Full screen counts as an enlarged state too: the control offers to restore, and a click has
    // to leave full screen.
    QCOMPARE(control->toolTip(), QStringLiteral("Vorherige Fenstergröße wiederherstellen"));
    control->click();
    QTRY_VERIFY(!window.isFullScreen());

    window.findChild<QToolButton*>(QStringLiteral("windowMinimizeButton"))->click();
    QTRY_VERIFY(window.isMinimized());
}

void WindowHeaderTest::decorationSwitch()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    window.setWindowDecoration(true, QStringLiteral("Systemrahmen aktiv"));
    QVERIFY(!window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // A property that was never set reads as false or empty. Checking the true state and its text
    // first proves that both are really published before their cleared values are tested.
    QCOMPARE(window.property("nativeWindowDecorationActive").toBool(), true);
    QCOMPARE(window.property("windowDecorationStatus").toString(), QStringLiteral("Systemrahmen aktiv"));
    window.setWindowDecoration(false, QString());
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window.property("nativeWindowDecorationActive").toBool(), false);
    QVERIFY(window.property("windowDecorationStatus").toString().isEmpty());
}

ORVANTHELIX_TEST_MAIN(WindowHeaderTest)
#include "tst_window_header.moc"
