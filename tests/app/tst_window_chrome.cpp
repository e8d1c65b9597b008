// The chrome of a frameless window on the offscreen platform: which border
// a press resizes, the resize cursors while hovering, and what the title
// area and its drag areas do with presses and double clicks. The moves and
// resizes themselves belong to a window manager (tst_studio_x11).

#include "support/TestMain.h"

#include "app/WindowChrome.h"

#include <QHoverEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

using namespace orvanthelix;

namespace {

// Counts the presses that reach it.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

    // The menu bar places its corner widgets by their size hints.
    QSize sizeHint() const override { return QSize(80, 24); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

// An 800 x 600 frameless window: a menu bar with one menu as the title bar,
// a drag area in its left corner, and a central widget filling the rest.
struct ChromeFixture {
    ChromeFixture()
    {
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.menuBar()->addMenu(QStringLiteral("Datei"));
        brand = new PressCounter(window.menuBar());
        brand->setProperty("windowDragArea", true);
        window.menuBar()->setCornerWidget(brand, Qt::TopLeftCorner);
        central = new PressCounter(&window);
        central->setCursor(Qt::IBeamCursor);
        window.setCentralWidget(central);
        window.resize(800, 600);
        hadHover = window.testAttribute(Qt::WA_Hover);
        chrome = new WindowChrome(&window, window.menuBar());
        window.show();
    }

    void hover(QPoint at)
    {
        QHoverEvent event(QEvent::HoverMove, at, window.mapToGlobal(at), at);
        QCoreApplication::sendEvent(&window, &event);
    }

    // The widget under a window position, as the pointer would meet it.
    QWidget* widgetAt(QPoint at)
    {
        QWidget* child = window.childAt(at);
        return child ? child : &window;
    }

    QMainWindow window;
    PressCounter* brand = nullptr;
    PressCounter* central = nullptr;
    QPointer<WindowChrome> chrome;
    bool hadHover = false;
};

} // namespace

class WindowChromeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resizeEdges_data();
    void resizeEdges();
    void hoverCursors_data();
    void hoverCursors();
    void cursorComesBackInside();
    void maximisedWindowShowsNoResizeCursor();
    void interactiveWidgetsKeepTheirCursor();
    void dragAreaTakesThePress();
    void doubleClickMaximisesAndRestores();
    void destroyedChromeGivesBackCursorAndHover();
};

void WindowChromeTest::resizeEdges_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<int>("edges");
    const QSize window(800, 600);
    QTest::newRow("left") << QPoint(3, 300) << window << false << int(Qt::LeftEdge);
    QTest::newRow("top right") << QPoint(797, 2) << window << false << int(Qt::TopEdge | Qt::RightEdge);
    QTest::newRow("bottom left") << QPoint(0, 599) << window << false << int(Qt::BottomEdge | Qt::LeftEdge);
    QTest::newRow("inside") << QPoint(400, 300) << window << false << 0;
    QTest::newRow("just inside the margin") << QPoint(6, 300) << window << false << 0;
    QTest::newRow("outside") << QPoint(-1, 300) << window << false << 0;
    QTest::newRow("right of the window") << QPoint(800, 300) << window << false << 0;
    QTest::newRow("disabled") << QPoint(3, 300) << window << true << 0;
    QTest::newRow("empty window") << QPoint(0, 0) << QSize(0, 600) << false << 0;
    // Half of 10 is 5: x 4 is on the left, x 5 already on the right.
    QTest::newRow("narrow, x 4") << QPoint(4, 300) << QSize(10, 600) << false << int(Qt::LeftEdge);
    QTest::newRow("narrow, x 5") << QPoint(5, 300) << QSize(10, 600) << false << int(Qt::RightEdge);
    QTest::newRow("one pixel tall") << QPoint(300, 0) << QSize(800, 1) << false << int(Qt::TopEdge);
}

void WindowChromeTest::resizeEdges()
{
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(bool, disabled);
    QFETCH(int, edges);
    QCOMPARE(int(WindowChrome::resizeEdgesAt(at, size, WindowChrome::kResizeMargin, disabled)), edges);
    QCOMPARE(int(WindowChrome::resizeEdgesAt(at, size, 0, disabled)), 0);
}

void WindowChromeTest::hoverCursors_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("shape");
    QTest::newRow("left border") << QPoint(3, 300) << int(Qt::SizeHorCursor);
    QTest::newRow("top right corner") << QPoint(797, 2) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom right corner") << QPoint(797, 597) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom border") << QPoint(400, 598) << int(Qt::SizeVerCursor);
    QTest::newRow("inside") << QPoint(400, 300) << int(Qt::IBeamCursor);
}

void WindowChromeTest::hoverCursors()
{
    QFETCH(QPoint, at);
    QFETCH(int, shape);
    ChromeFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    QVERIFY(fixture.window.testAttribute(Qt::WA_Hover));
    fixture.hover(at);
    QCOMPARE(int(fixture.widgetAt(at)->cursor().shape()), shape);
}

void WindowChromeTest::cursorComesBackInside()
{
    ChromeFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    fixture.hover(QPoint(797, 300));
    QCOMPARE(fixture.central->cursor().shape(), Qt::SizeHorCursor);
    fixture.hover(QPoint(400, 300));
    QCOMPARE(fixture.central->cursor().shape(), Qt::IBeamCursor);
    QVERIFY(fixture.central->testAttribute(Qt::WA_SetCursor));

    // A widget without a cursor of its own gets none back.
    fixture.central->unsetCursor();
    fixture.hover(QPoint(2, 300));
    QCOMPARE(fixture.central->cursor().shape(), Qt::SizeHorCursor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&fixture.window, &leave);
    QVERIFY(!fixture.central->testAttribute(Qt::WA_SetCursor));
}

void WindowChromeTest::maximisedWindowShowsNoResizeCursor()
{
    ChromeFixture fixture;
    fixture.window.showMaximized();
    QTRY_VERIFY(fixture.window.isMaximized());
    const QPoint edge(2, fixture.window.height() / 2);
    fixture.hover(edge);
    QCOMPARE(fixture.widgetAt(edge)->cursor().shape(), Qt::IBeamCursor);
}

void WindowChromeTest::interactiveWidgetsKeepTheirCursor()
{
    ChromeFixture fixture;
    auto* layout = new QVBoxLayout(fixture.central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(fixture.central);
    layout->addWidget(edit);
    layout->addStretch();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    const QPoint onEdit = edit->mapTo(&fixture.window, QPoint(2, edit->height() / 2));
    QCOMPARE(fixture.widgetAt(onEdit), edit);
    fixture.hover(onEdit);
    QCOMPARE(edit->cursor().shape(), Qt::IBeamCursor);
    // A press there goes to the line edit, not to a resize.
    QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
    QVERIFY(edit->hasFocus());
}

void WindowChromeTest::dragAreaTakesThePress()
{
    ChromeFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    // A press on a drag area waits for a move (the window manager then moves
    // the window); it never reaches the widget.
    QTest::mousePress(fixture.brand, Qt::LeftButton, {}, QPoint(40, 12));
    QCOMPARE(fixture.brand->presses, 0);
    QTest::mouseRelease(fixture.brand, Qt::LeftButton, {}, QPoint(40, 12));
    // The right button and plain widgets are left alone.
    QTest::mousePress(fixture.brand, Qt::RightButton, {}, QPoint(40, 12));
    QCOMPARE(fixture.brand->presses, 1);
    QTest::mousePress(fixture.central, Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(fixture.central->presses, 1);
}

void WindowChromeTest::doubleClickMaximisesAndRestores()
{
    ChromeFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    QTest::mouseDClick(fixture.brand, Qt::LeftButton, {}, QPoint(40, 12));
    QTRY_VERIFY(fixture.window.isMaximized());
    QTest::mouseDClick(fixture.brand, Qt::LeftButton, {}, QPoint(40, 12));
    QTRY_VERIFY(!fixture.window.isMaximized());
    // Not on a plain widget, and never out of full screen.
    QTest::mouseDClick(fixture.central, Qt::LeftButton, {}, QPoint(400, 300));
    QVERIFY(!fixture.window.isMaximized());
    fixture.window.showFullScreen();
    QTRY_VERIFY(fixture.window.isFullScreen());
    QTest::mouseDClick(fixture.brand, Qt::LeftButton, {}, QPoint(40, 12));
    QVERIFY(fixture.window.isFullScreen());
}

void WindowChromeTest::destroyedChromeGivesBackCursorAndHover()
{
    ChromeFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
    fixture.hover(QPoint(3, 300));
    QCOMPARE(fixture.central->cursor().shape(), Qt::SizeHorCursor);
    delete fixture.chrome;
    QCOMPARE(fixture.central->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(fixture.window.testAttribute(Qt::WA_Hover), fixture.hadHover);
    // Without the chrome the border is plain again.
    fixture.hover(QPoint(3, 300));
    QCOMPARE(fixture.central->cursor().shape(), Qt::IBeamCursor);

    // A window without hover events of its own has them only with a chrome.
    QWidget plain;
    QVERIFY(!plain.testAttribute(Qt::WA_Hover));
    auto* chrome = new WindowChrome(&plain, nullptr);
    QVERIFY(plain.testAttribute(Qt::WA_Hover));
    delete chrome;
    QVERIFY(!plain.testAttribute(Qt::WA_Hover));
}

ORVANTHELIX_TEST_MAIN(WindowChromeTest)
#include "tst_window_chrome.moc"
