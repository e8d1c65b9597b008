// The desktop's presentation filter of the frameless editor window: the
// compact outlined buttons of the capture toolbar's cluster and the trailing
// gap, on the real editor window and on a toolbar that grows its cluster late.

#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "mainwindow/MainWindowFixture.h"

#include "platform/os/UnavailableBackend.h"
#include "platform/windows/WindowPresentation.h"
#include "platform/windows/WindowsDesktop.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

using namespace orvanthelix;

namespace {

// Compared character for character with the buttons' style sheets, so spacing counts too.
const QString kCompact = QStringLiteral("QToolButton { min-height: 26px; padding-top: 4px; padding-bottom: 4px; }");

// Searches the cluster at any depth. A button without the role property yields an empty string and
// is passed over.
QList<QToolButton*> outlinedButtons(QWidget* cluster)
{
    QList<QToolButton*> buttons;
    for (QToolButton* button : cluster->findChildren<QToolButton*>()) {
        if (button->property("role").toString() == QLatin1StringView("outlinedAction"))
            buttons.append(button);
    }
    return buttons;
}

// Counts by object name at any depth: 0 means the toolbar was not styled, and more than 1 that a
// gap was added again.
int trailingGaps(QToolBar* toolbar)
{
    return int(toolbar->findChildren<QWidget*>(QStringLiteral("windowsCaptureTrailingGap")).size());
}

// A cluster of one outlined and one plain button.
QWidget* makeCluster(QWidget* parent)
{
    // The callers pass no parent, because QToolBar::addWidget() takes the cluster over.
    auto* cluster = new QWidget(parent);
    cluster->setObjectName(QStringLiteral("captureActionCluster"));
    auto* layout = new QHBoxLayout(cluster);
    auto* outlined = new QToolButton(cluster);
    outlined->setProperty("role", QStringLiteral("outlinedAction"));
    layout->addWidget(outlined);
    // Created after the outlined button, so it is the last one findChildren() returns; the late
    // cluster test depends on that order.
    layout->addWidget(new QToolButton(cluster));
    return cluster;
}

} // namespace

class WindowPresentationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { test::installFakeDesktop(); }

    void editorClusterIsCompactAndEndsWithOneGap();
    void lateClusterIsStyledByALaterEvent();
    void otherWindowsAndUnavailableDesktopsAreLeftAlone();
};

void WindowPresentationTest::editorClusterIsCompactAndEndsWithOneGap()
{
    // Declared before the window, so it outlives the window that is given a pointer to it.
    windows::WindowsDesktop desktop;
    // The filter is a child of the desktop object, so creating the desktop is enough and the tests
    // install nothing themselves.
    QVERIFY(desktop.findChild<windows::WindowPresentation*>());
    test::ScriptedCaptureService service;
    MainWindow window(service, nullptr, nullptr, nullptr, &desktop, nullptr, QString());
    auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("captureToolbar"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(toolbar->property("windowsActionsStyled").toBool());
    const QList<QToolButton*> buttons = outlinedButtons(window.findChild<QWidget*>(QStringLiteral("captureActionCluster")));
    QCOMPARE(buttons.size(), 3);
    for (QToolButton* button : buttons) {
        QCOMPARE(button->styleSheet(), kCompact);
        QCOMPARE(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    QCOMPARE(trailingGaps(toolbar), 1);
    // The gap has to be the widget of the toolbar's last action, not merely exist somewhere in it.
    // Its maximum size of 0 x 0 means that it takes up no room of its own.
    QWidget* gap = toolbar->widgetForAction(toolbar->actions().last());
    QCOMPARE(gap->objectName(), QStringLiteral("windowsCaptureTrailingGap"));
    QCOMPARE(gap->maximumSize(), QSize(0, 0));

    // Showing the window a second time sends it through the same events again; the gap count has
    // to stay at 1.
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(trailingGaps(toolbar), 1);
}

void WindowPresentationTest::lateClusterIsStyledByALaterEvent()
{
    windows::WindowsDesktop desktop;
    QMainWindow editor;
    // A bare window under the editor's object names, so the test decides when the cluster becomes
    // the last item.
    editor.setObjectName(QStringLiteral("OrvanthelixEditor"));
    auto* toolbar = editor.addToolBar(QStringLiteral("Aufnahme"));
    toolbar->setObjectName(QStringLiteral("captureToolbar"));
    auto* primary = new QToolButton(toolbar);
    primary->setObjectName(QStringLiteral("primaryCaptureButton"));
    toolbar->addWidget(primary);
    QWidget* cluster = makeCluster(nullptr);
    // The cluster is not last yet.
    toolbar->addWidget(cluster);
    // This action follows the cluster, so at first neither the property, the style sheet nor the
    // gap may appear.
    toolbar->addAction(QStringLiteral("Rückgängig"));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(!toolbar->property("windowsActionsStyled").toBool());
    QVERIFY(outlinedButtons(cluster).first()->styleSheet().isEmpty());
    QCOMPARE(trailingGaps(toolbar), 0);

    // Once the cluster ends the toolbar, its next layout request finds it.
    toolbar->removeAction(toolbar->actions().last());
    // The layout request is handled by the event loop, so the property is polled here instead of
    // being read once.
    QTRY_VERIFY(toolbar->property("windowsActionsStyled").toBool());
    QCOMPARE(outlinedButtons(cluster).first()->styleSheet(), kCompact);
    // The plain button of the cluster has no role and must keep its empty style sheet.
    QVERIFY(cluster->findChildren<QToolButton*>().last()->styleSheet().isEmpty());
    QCOMPARE(trailingGaps(toolbar), 1);
}

void WindowPresentationTest::otherWindowsAndUnavailableDesktopsAreLeftAlone()
{
    // Builds a toolbar whose cluster is already last, so that the window's name and the backend
    // are what differ between the two cases. The window is shown here; the caller waits for its
    // exposure.
    const auto editorLike = [](const QString& name) {
        auto window = std::make_unique<QMainWindow>();
        window->setObjectName(name);
        auto* toolbar = window->addToolBar(QStringLiteral("Aufnahme"));
        toolbar->setObjectName(QStringLiteral("captureToolbar"));
        auto* primary = new QToolButton(toolbar);
        primary->setObjectName(QStringLiteral("primaryCaptureButton"));
        toolbar->addWidget(primary);
        toolbar->addWidget(makeCluster(nullptr));
        window->show();
        return window;
    };
    {
        // The scope destroys this desktop and its filter before the next case, so they cannot act
        // on the window created there.
        windows::WindowsDesktop desktop;
        auto other = editorLike(QStringLiteral("pinnedImageWindow"));
        QVERIFY(QTest::qWaitForWindowExposed(other.get()));
        QVERIFY(!other->findChild<QToolBar*>()->property("windowsActionsStyled").toBool());
    }
    // Replaced before the second desktop is created. That window bears the editor's name, so the
    // unavailable backend is what has to keep it unstyled.
    os::replaceActiveBackend(std::make_unique<os::UnavailableBackend>(QStringLiteral("x11"), QStringLiteral("no X")));
    windows::WindowsDesktop desktop;
    auto editor = editorLike(QStringLiteral("OrvanthelixEditor"));
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    QVERIFY(!editor->findChild<QToolBar*>()->property("windowsActionsStyled").toBool());
}

ORVANTHELIX_TEST_MAIN(WindowPresentationTest)
#include "tst_window_presentation.moc"
