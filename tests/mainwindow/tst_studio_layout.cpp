// The studio arrangement of the editor window: the names and roles the
// style sheet selects, the tool strip, the canvas page, the header and
// footer, the capture toolbar with its options and action cluster, and the
// small helpers the window offers (addMenu, the notice, the close tip).

#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include "app/Theme.h"
#include "archive/CaptureArchive.h"
#include "editor/BackgroundPanel.h"
#include "editor/CropControls.h"
#include "mainwindow/EditorStatusBar.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The result holds the text of the bar's own actions in display order. A menu stands in a bar
// through its menu action, whose text is the menu's title, so the list shows where a menu was
// inserted. Entries inside the menus are not included.
QStringList menuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (const QAction* action : bar->actions())
        titles.append(action->text());
    return titles;
}

// The object names of the widgets a layout holds, in order.
QStringList childNames(QLayout* layout)
{
    // QLayoutItem::widget() answers null for spacers and nested layouts, so these are skipped and
    // the list pins the order of widgets alone. Hidden widgets keep their layout item and are
    // therefore listed too. The crop controls are recognised by their type and listed under a
    // fixed word, whatever their object name.
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget* widget = layout->itemAt(i)->widget())
            names.append(qobject_cast<CropControls*>(widget) ? QStringLiteral("CropControls") : widget->objectName());
    }
    return names;
}

} // namespace

// Apart from the second half of archiveBar, each test builds its own WindowFixture and finds
// widgets by object name, so renaming one in the window breaks the lookups here as well as the
// style sheet. Texts are compared in German. Few tests show the window, which is why many checks
// use isHidden(): it reports a child's own hidden state, while isVisible() is false for any child
// of a window that is not shown.
class StudioLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so a value stored by one
    // test, such as captureDelayIndex, does not become the starting state of the next.
    void init() { clearSettings(); }

    void styleSheetContract_data();
    void styleSheetContract();
    void stepSitsAboveRedaction();
    void canvasPageInOrder();
    void mediaSidebarHoldsDockAndBackgroundPanel();
    void addMenuBeforeHelpOrLast();
    void zoomLabel_data();
    void zoomLabel();
    void footerHintGivesWayToMessages();
    void closeButtonFollowsThePanel();
    void captureToolbarAndItsOptions();
    void actionClusterFollowsItsActions();
    void noticeHidesAfterItsTime();
    void archiveBar();
};

// The rows are pairs of a property name and the value it must have. Since objectName is itself a
// Qt property, one test body can serve both the 19 object names and the 3 roles. A row is named
// after what it checks, for example "canvasHeader" or "role muted", so a failure names the missing
// selector.
void StudioLayoutTest::styleSheetContract_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    for (const char* name : {"captureToolbar", "toolsToolbar", "propertiesDock", "editorCanvas", "canvasHeader", "zoomBar",
             "propertiesPanel", "propertyHeading", "propertiesScroll", "mediaSidebar", "archiveBar", "editorFooter",
             "primaryCaptureButton", "captureActionCluster", "shareButton", "editorBrand", "headerControls",
             "windowControls", "windowCloseButton"})
        QTest::addRow("%s", name) << QStringLiteral("objectName") << QString::fromLatin1(name);
    for (const char* role : {"muted", "emptyTitle", "outlinedAction"})
        QTest::addRow("role %s", role) << QStringLiteral("role") << QString::fromLatin1(role);
}

void StudioLayoutTest::styleSheetContract()
{
    QFETCH(QString, property);
    QFETCH(QString, value);
    WindowFixture fixture;
    int found = 0;
    // The search covers all descendants, not just direct children. A widget without the property
    // answers an invalid variant, whose string is empty, so it does not count as a match.
    for (const QWidget* widget : fixture.window->findChildren<QWidget*>()) {
        if (widget->property(property.toLatin1().constData()).toString() == value)
            ++found;
    }
    // A role may be shared by several widgets, as the three cluster buttons share outlinedAction,
    // so one match is enough. An object name must have exactly one bearer: 0 means the style rule
    // selects nothing, 2 means it also hits a second widget.
    if (property == QLatin1StringView("role"))
        QVERIFY(found >= 1);
    else
        QCOMPARE(found, 1);
}

void StudioLayoutTest::stepSitsAboveRedaction()
{
    WindowFixture fixture;
    auto* strip = fixture.window->findChild<QToolBar*>(QStringLiteral("toolsToolbar"));
    QCOMPARE(strip->orientation(), Qt::Vertical);
    QCOMPARE(strip->width(), 68);
    QCOMPARE(strip->iconSize(), QSize(21, 21));
    // The strip must not sit in one of the main window's toolbar areas. Qt answers NoToolBarArea
    // for a toolbar that its own layout does not manage.
    QVERIFY(fixture.window->toolBarArea(strip) == Qt::NoToolBarArea);

    // Redaction is offered by the concealment button, whose entry is Pixelate's.
    const QList<QAction*> entries = strip->actions();
    const qsizetype step = entries.indexOf(fixture.toolAction(EditorView::Step));
    // indexOf answers -1 for an action the strip does not hold. Without this check, step + 1 would
    // then be 0 and the next lines would inspect the first entry instead of Step's neighbour.
    QVERIFY(step >= 0);
    // The neighbour must be a tool button. A separator between the two would also have a widget,
    // but the cast would answer null and the next check would fail.
    auto* concealment = qobject_cast<QToolButton*>(strip->widgetForAction(entries.at(step + 1)));
    QVERIFY(concealment);
    QCOMPARE(concealment->objectName(), QStringLiteral("concealmentToolButton"));
    QVERIFY(concealment->menu()->actions().contains(fixture.toolAction(EditorView::Redaction)));
    // The moved button follows its action's text like the others.
    QCOMPARE(strip->widgetForAction(entries.at(step))->accessibleName(), QStringLiteral("Nummerierter Marker"));

    // The video sections sit below the spacer, hidden, in the tool group.
    for (const char* name : {"videoCursorTool", "videoBackgroundTool", "videoZoomTool", "videoWebcamTool"}) {
        // Each section is found twice by one naming rule: the action under the plain name and its
        // button under the same name with "Button" added, so videoZoomTool belongs to
        // videoZoomToolButton. A section missing from the strip has index -1, which is greater
        // than no other index, so the position check fails for it as well.
        auto* section = fixture.window->findChild<QAction*>(QLatin1StringView(name));
        QVERIFY2(section, name);
        QVERIFY(!section->isVisible());
        QCOMPARE(section->actionGroup(), fixture.toolAction(EditorView::Select)->actionGroup());
        QVERIFY(entries.indexOf(section) > entries.indexOf(fixture.window->findChild<QAction*>(QStringLiteral("backgroundTool"))));
        QVERIFY(fixture.window->findChild<QToolButton*>(QLatin1StringView(name) + QStringLiteral("Button")));
    }
}

void StudioLayoutTest::canvasPageInOrder()
{
    WindowFixture fixture;
    auto* page = fixture.window->findChild<QWidget*>(QStringLiteral("editorCanvas"));
    // The list is the complete content of the page in layout order, including parts that are
    // hidden at the moment. A new widget in this layout has to be added here at its exact place.
    QCOMPARE(childNames(page->layout()),
        (QStringList {"canvasHeader", "captureError", "CropControls", "editorView", "editorEmptyState", "zoomBar"}));
    QCOMPARE(page->layout()->contentsMargins(), QMargins(24, 10, 24, 10));
    auto* header = fixture.window->findChild<QWidget*>(QStringLiteral("canvasHeader"));
    QCOMPARE(childNames(header->layout()), (QStringList {"imageTitle", "imageArchiveStatus", "saveImageToArchiveButton",
                                               "pinImageButton", "trashButton"}));
    auto* trash = fixture.window->findChild<QToolButton*>(QStringLiteral("trashButton"));
    QCOMPARE(trash->accessibleName(), QStringLiteral("Aktuelles Bild ohne Rückfrage löschen"));
    QCOMPARE(trash->size(), QSize(36, 36));
    auto* pin = fixture.window->findChild<QToolButton*>(QStringLiteral("pinImageButton"));
    QCOMPARE(pin->accessibleName(), QStringLiteral("Screenshot anheften"));

    auto* open = fixture.window->findChild<QPushButton*>(QStringLiteral("emptyOpenButton"));
    // The spy listens to the action and not to its outcome, which shows that the button in the
    // empty state runs the same action as the menu. click() delivers directly connected signals
    // before it returns, so the count can be read without waiting.
    QSignalSpy opened(fixture.action(QStringLiteral("Öffnen …")), &QAction::triggered);
    open->click();
    QCOMPARE(opened.count(), 1);
    // The busy state must disable the button and also give it back. Checking both directions
    // catches a window that stays locked after its work is done.
    fixture.window->setBusy(true);
    QVERIFY(!open->isEnabled());
    fixture.window->setBusy(false);
    QVERIFY(open->isEnabled());

    // The zoom toolbar stays a hidden child; its actions are the zoom bar's buttons.
    auto* zoomToolbar = fixture.window->findChild<QToolBar*>(QStringLiteral("zoomToolbar"));
    QVERIFY(zoomToolbar->isHidden());
    QStringList zoomButtons;
    // findChildren() lists the buttons in the order they became children, so this pins their
    // sequence as well as their number. Each button needs a default action, because the text is
    // read from the action and not from the button.
    for (QToolButton* button : fixture.window->findChild<QWidget*>(QStringLiteral("zoomBar"))->findChildren<QToolButton*>())
        zoomButtons.append(button->defaultAction()->text());
    QCOMPARE(zoomButtons, (QStringList {"Verkleinern", "Vergrößern", "Einpassen", "100 %"}));
}

void StudioLayoutTest::mediaSidebarHoldsDockAndBackgroundPanel()
{
    WindowFixture fixture;
    auto* sidebar = fixture.window->findChild<QWidget*>(QStringLiteral("mediaSidebar"));
    auto* dock = fixture.window->findChild<QDockWidget*>(QStringLiteral("propertiesDock"));
    auto* background = fixture.window->findChild<BackgroundPanel*>();
    QCOMPARE(dock->parentWidget(), sidebar);
    QCOMPARE(background->parentWidget(), sidebar);
    // Equal minimum and maximum widths fix the sidebar at 288 pixels. The dock has the same upper
    // limit, so it cannot ask for more room than its parent has.
    QCOMPARE(sidebar->minimumWidth(), 288);
    QCOMPARE(sidebar->maximumWidth(), 288);
    QCOMPARE(dock->maximumWidth(), 288);
    // Without features the dock can be neither closed, moved nor floated by the user. Together
    // with the missing dock area checked below, it is an ordinary child of the sidebar and not a
    // dock that the main window arranges.
    QCOMPARE(dock->features(), QDockWidget::NoDockWidgetFeatures);
    QVERIFY(dock->titleBarWidget());
    QVERIFY(!dock->isHidden());
    QVERIFY(background->isHidden());
    QCOMPARE(fixture.window->dockWidgetArea(dock), Qt::NoDockWidgetArea);
    // The capture options and the automatic copy left the dock.
    QVERIFY(!dock->findChild<QCheckBox*>(QStringLiteral("hideDuringCapture")));
    // Both boxes still exist elsewhere: hideDuringCapture is looked up in the capture options menu
    // and autoClipboard is the footer's trailing widget. The tests for those places check that
    // they arrived there.
    QVERIFY(!dock->findChild<QCheckBox*>(QStringLiteral("autoClipboard")));
    QCOMPARE(dock->findChild<QLabel*>(QStringLiteral("propertyHeading"))->minimumHeight(), 40);
}

void StudioLayoutTest::addMenuBeforeHelpOrLast()
{
    WindowFixture fixture;
    QMenuBar* bar = fixture.window->menuBar();
    QMenu* panel = fixture.window->addMenu(QStringLiteral("Aufnahmepanel"));
    // The menu bar is the parent and so owns the menu. The caller gets a pointer it must not keep
    // beyond the life of the bar.
    QCOMPARE(panel->parent(), bar);
    QCOMPARE(menuTitles(bar), (QStringList {"Datei", "Bearbeiten", "Ansicht", "Aufnahmepanel", "Hilfe"}));

    // Deleting the menu also takes its action out of the bar. With no help menu left to insert
    // before, the next menu has to go to the end, behind Aufnahmepanel, so addMenu must not rely
    // on the help menu being there.
    delete bar->findChild<QMenu*>(QStringLiteral("helpMenu"));
    fixture.window->addMenu(QStringLiteral("Tastenkürzel"));
    QCOMPARE(menuTitles(bar), (QStringList {"Datei", "Bearbeiten", "Ansicht", "Aufnahmepanel", "Tastenkürzel"}));
}

void StudioLayoutTest::zoomLabel_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("shown");
    // The factor 0.125 gives 12.5 percent, which tells the rounding rules apart: half up shows 13,
    // rounding half to even would show 12.
    QTest::newRow("an eighth rounds half up") << 0.125 << QStringLiteral("13 %");
    QTest::newRow("double") << 2.0 << QStringLiteral("200 %");
    QTest::newRow("just below a half") << 0.0049 << QStringLiteral("0 %");
    // The factor 20.0 gives 2000 percent. German number formatting with digit grouping would turn
    // this into 2.000, which must not appear in the label.
    QTest::newRow("large, without grouping") << 20.0 << QStringLiteral("2000 %");
}

void StudioLayoutTest::zoomLabel()
{
    QFETCH(double, factor);
    QFETCH(QString, shown);
    WindowFixture fixture;
    auto* label = fixture.window->findChild<QLabel*>(QStringLiteral("zoomValue"));
    QCOMPARE(label->text(), QStringLiteral("100 %"));
    // Emitting the canvas signal by hand tests the path from the signal to the label without an
    // image or real zooming. The check before it proves that the label starts at 100 % and so
    // really changes.
    Q_EMIT fixture.canvas().displayedZoomChanged(factor);
    QCOMPARE(label->text(), shown);
}

void StudioLayoutTest::footerHintGivesWayToMessages()
{
    WindowFixture fixture;
    auto* footer = qobject_cast<EditorStatusBar*>(fixture.window->statusBar());
    QVERIFY(footer);
    QCOMPARE(footer->objectName(), QStringLiteral("editorFooter"));
    QVERIFY(!footer->isSizeGripEnabled());
    QCOMPARE(footer->trailingWidget(), fixture.window->findChild<QCheckBox*>(QStringLiteral("autoClipboard")));
    QLabel* hint = nullptr;
    // The hint is recognised by its full idle text. If that wording changes, hint stays null and
    // the check after the loop ends the test before the pointer is used.
    for (QLabel* label : footer->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Klicken: Fenster wählen · Ziehen: Bereich wählen · Aufnahme im Auswahlpanel bestätigen."))
            hint = label;
    }
    QVERIFY(hint);
    QCOMPARE(hint->property("role").toString(), QStringLiteral("muted"));
    // Between captures it says nothing, also once the greeting is gone.
    QVERIFY(hint->isHidden());
    // A message hides the hint by itself. It has to be cleared before each check that is meant to
    // show the effect of the capture state alone, here and after starting or cancelling a capture.
    footer->clearMessage();
    QVERIFY(hint->isHidden());

    // While a capture runs it shows, and gives way to every message.
    fixture.action(QStringLiteral("Aufnehmen"))->trigger();
    footer->clearMessage();
    QVERIFY(!hint->isHidden());
    // The message would run for 2400 ms. It is cleared by hand below, so the test sees the hint
    // return without waiting for the timeout.
    footer->showMessage(QStringLiteral("Bild kopiert."), 2400);
    QVERIFY(hint->isHidden());
    footer->clearMessage();
    QVERIFY(!hint->isHidden());
    fixture.action(QStringLiteral("Abbrechen"))->trigger();
    footer->clearMessage();
    QVERIFY(hint->isHidden());

    // A target that cannot be captured says why.
    fixture.service.offered.windowOrRegion = int(CaptureAvailability::Unavailable);
    fixture.service.offered.description = QStringLiteral("Nicht auf diesem Bildschirm.");
    // The new availability and its description are both set before the refresh, so the window sees
    // them together. The same label then carries the reason and shows although no capture is
    // running, unlike the idle case above.
    fixture.service.refreshCapabilities();
    QCOMPARE(hint->text(), QStringLiteral("Nicht auf diesem Bildschirm."));
    QVERIFY(!hint->isHidden());
}

void StudioLayoutTest::closeButtonFollowsThePanel()
{
    WindowFixture fixture;
    auto* close = fixture.window->findChild<QToolButton*>(QStringLiteral("windowCloseButton"));
    QCOMPARE(close->toolTip(), QStringLiteral("Editor schließen und Orvanthelix beenden"));
    // The button has two meanings: without a working capture panel, closing the editor ends the
    // program; with one, it hides the editor and leaves the panel in use. The tip is checked after
    // switching on and off again, so the change has to work in both directions.
    fixture.window->setCapturePanelOperational(true);
    QCOMPARE(close->toolTip(), QStringLiteral("Editor ausblenden und Aufnahmepanel weiterverwenden"));
    QCOMPARE(close->accessibleName(), close->toolTip());
    fixture.window->setCapturePanelOperational(false);
    QCOMPARE(close->toolTip(), QStringLiteral("Editor schließen und Orvanthelix beenden"));

    QStringList controls;
    for (QToolButton* button : fixture.window->findChild<QWidget*>(QStringLiteral("windowControls"))->findChildren<QToolButton*>())
        controls.append(button->objectName());
    QCOMPARE(controls, (QStringList {"windowMinimizeButton", "windowMaximizeButton", "windowCloseButton"}));
    QCOMPARE(fixture.window->menuBar()->cornerWidget(Qt::TopRightCorner)->objectName(), QStringLiteral("headerControls"));
    QWidget* brand = fixture.window->menuBar()->cornerWidget(Qt::TopLeftCorner);
    QCOMPARE(brand->objectName(), QStringLiteral("editorBrandGroup"));
    QVERIFY(brand->property("windowDragArea").toBool());
    QVERIFY(!brand->findChild<QLabel*>(QStringLiteral("editorBrandIcon"))->pixmap().isNull());
}

void StudioLayoutTest::captureToolbarAndItsOptions()
{
    WindowFixture fixture;
    auto* toolbar = fixture.window->findChild<QToolBar*>(QStringLiteral("captureToolbar"));
    QCOMPARE(fixture.window->toolBarArea(toolbar), Qt::TopToolBarArea);
    QCOMPARE(toolbar->iconSize(), QSize(20, 20));
    auto* primary = toolbar->findChild<QToolButton*>(QStringLiteral("primaryCaptureButton"));
    QCOMPARE(primary->defaultAction()->text(), QStringLiteral("Aufnehmen"));
    QCOMPARE(primary->accessibleName(), QStringLiteral("Aufnahme starten oder Aufnahmeoptionen öffnen"));
    // MenuButtonPopup splits the button: its main part triggers the default action and its arrow
    // opens the menu. That is why the accessible name mentions both uses.
    QCOMPARE(primary->popupMode(), QToolButton::MenuButtonPopup);
    QMenu* options = primary->menu();
    QCOMPARE(options->objectName(), QStringLiteral("captureOptionsMenu"));
    // What the user sees once the menu opens: each row with its label and
    // its control, usable.
    QVERIFY(fixture.show());
    // popup() returns at once, whereas exec() would block the test in the menu's own event loop.
    // The menu has to be really open, because isVisible() below is true only when all parents up
    // to the window are shown.
    options->popup(primary->mapToGlobal(QPoint(0, primary->height())));
    QVERIFY(QTest::qWaitForWindowExposed(options));
    for (const char* name : {"captureTarget", "captureDelay", "hideDuringCapture"}) {
        auto* control = options->findChild<QWidget*>(QLatin1StringView(name));
        QVERIFY2(control, name);
        QVERIFY2(control->isVisible() && control->isEnabled(), name);
    }
    // The labelled rows are wrapped like every aligned form.
    for (const auto& [row, label] : {std::pair {"captureTargetRow", "Aufnahme"}, std::pair {"captureDelayRow", "Verzögerung"}}) {
        auto* container = options->findChild<QWidget*>(QLatin1StringView(row));
        QVERIFY2(container && container->isVisible(), row);
        const QList<QLabel*> labels = options->findChildren<QLabel*>();
        // The labels have no fixed object name here, so any visible label of the menu with the
        // right text will do. The text is read as UTF-8 because the ö in "Verzögerung" takes two
        // bytes, which Latin-1 would read as two characters.
        QVERIFY2(std::any_of(labels.cbegin(), labels.cend(),
                     [label](const QLabel* text) { return text->text() == QString::fromUtf8(label) && text->isVisible(); }),
            label);
    }
    auto* delay = options->findChild<QComboBox*>(QStringLiteral("captureDelay"));
    delay->setCurrentIndex(2);
    // A missing setting would read as 0, so index 2 proves that the choice was really written, and
    // written at once rather than when the menu closes.
    QCOMPARE(QSettings().value(QStringLiteral("captureDelayIndex")).toInt(), 2);
    // The target chosen is the one the capture button now stands for.
    fixture.service.offered.systemPicker = int(CaptureAvailability::Unavailable);
    auto* target = options->findChild<QComboBox*>(QStringLiteral("captureTarget"));
    // The button is still enabled here although the system picker has just become unavailable,
    // because another target is selected. Choosing the picker then makes the window judge the
    // button again, with no explicit refresh. The entry is found by its mode value, so the order
    // of the list does not matter.
    QVERIFY(fixture.window->findChild<QToolButton*>(QStringLiteral("primaryCaptureButton"))->isEnabled());
    target->setCurrentIndex(target->findData(int(CaptureMode::SystemPicker)));
    QVERIFY(!primary->isEnabled());
    options->hide();

    // The cancel button hides while nothing can be cancelled.
    QAction* cancel = fixture.action(QStringLiteral("Abbrechen"));
    // The action stays in the toolbar at all times and is only made invisible, so its place does
    // not change when a capture makes it available.
    QVERIFY(toolbar->actions().contains(cancel));
    QVERIFY(!cancel->isVisible());
    QVERIFY(!cancel->isEnabled());
    // The last entry is the cluster.
    QWidget* last = toolbar->widgetForAction(toolbar->actions().last());
    QCOMPARE(last->objectName(), QStringLiteral("captureActionCluster"));
    QCOMPARE(toolbar->actions().last()->objectName(), QStringLiteral("captureActionClusterAction"));
}

void StudioLayoutTest::actionClusterFollowsItsActions()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    auto* cluster = fixture.window->findChild<QWidget*>(QStringLiteral("captureActionCluster"));
    auto* tags = cluster->findChild<QToolButton*>(QStringLiteral("tagsButton"));
    auto* ocr = cluster->findChild<QToolButton*>(QStringLiteral("ocrButton"));
    auto* share = cluster->findChild<QToolButton*>(QStringLiteral("shareButton"));
    QVERIFY(tags && ocr && share);
    QCOMPARE(tags->text(), QStringLiteral("Tags"));
    QCOMPARE(tags->accessibleName(), QStringLiteral("Tags bearbeiten …"));
    QCOMPARE(ocr->text(), QStringLiteral("Text erkennen"));
    QCOMPARE(ocr->accessibleName(), QStringLiteral("Text erkennen (OCR)"));
    QCOMPARE(share->text(), QStringLiteral("Teilen"));
    QCOMPARE(share->menu(), fixture.window->findChild<QMenu*>(QStringLiteral("shareMenu")));
    // InstantPopup opens the menu on a click anywhere on the button. Unlike the primary capture
    // button, sharing has no default choice that a plain click could run.
    QCOMPARE(share->popupMode(), QToolButton::InstantPopup);
    for (QToolButton* button : {tags, ocr, share})
        QCOMPARE(button->property("role").toString(), QStringLiteral("outlinedAction"));
    QVERIFY(ocr->isEnabled());

    // A longer action text leaves the short button text alone.
    QAction* recognise = fixture.action(QStringLiteral("Text erkennen (OCR)"));
    recognise->setText(QStringLiteral("Texterkennung läuft …"));
    // A QToolButton normally takes over its default action's text whenever the action changes. The
    // cluster has to keep the short label in spite of that, while the accessible name follows the
    // action's full text.
    QCOMPARE(ocr->text(), QStringLiteral("Text erkennen"));
    QCOMPARE(ocr->accessibleName(), QStringLiteral("Texterkennung läuft …"));

    QAction* clusterAction = fixture.window->findChild<QAction*>(QStringLiteral("captureActionClusterAction"));
    QAction* tagsAction = fixture.action(QStringLiteral("Tags bearbeiten …"));
    QAction* shareAction = fixture.window->findChild<QAction*>(QStringLiteral("shareAction"));
    QVERIFY(clusterAction->isVisible());
    // With all three actions hidden, the cluster's own toolbar action must disappear too, so that
    // no empty box is left in the toolbar. A single visible action brings the cluster back, and
    // the other buttons stay hidden.
    for (QAction* action : {recognise, tagsAction, shareAction})
        action->setVisible(false);
    QVERIFY(!clusterAction->isVisible());
    QVERIFY(share->isHidden());
    shareAction->setVisible(true);
    QVERIFY(clusterAction->isVisible());
    QVERIFY(!share->isHidden());
    QVERIFY(tags->isHidden());
}

void StudioLayoutTest::noticeHidesAfterItsTime()
{
    WindowFixture fixture;
    auto* notice = fixture.window->findChild<QLabel*>(QStringLiteral("captureError"));
    auto* timer = notice->findChild<QTimer*>(QStringLiteral("captureErrorTimer"));
    QCOMPARE(timer->interval(), 6000);
    QVERIFY(timer->isSingleShot());
    fixture.window->showCaptureError(QStringLiteral("Aufnahme fehlgeschlagen."));
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->text(), QStringLiteral("Aufnahme fehlgeschlagen."));
    QVERIFY(timer->isActive());

    // The property is set by hand to prove that hiding the notice resets it along with the text. A
    // dynamic property that has been removed reads back as an invalid variant.
    notice->setProperty("errorSource", QStringLiteral("archive"));
    // The next notice has to start the timer with the interval it finds. If it set 6000 ms again,
    // the notice would outlast the 5 seconds that QTRY_VERIFY waits by default and the test would
    // fail.
    timer->setInterval(1);
    fixture.window->showCaptureError(QStringLiteral("Noch einmal."));
    QTRY_VERIFY(notice->isHidden());
    QVERIFY(notice->text().isEmpty());
    QVERIFY(!notice->property("errorSource").isValid());
}

void StudioLayoutTest::archiveBar()
{
    {
        // The button is switched off and not checkable in this window. The second half passes a
        // CaptureArchive to the window and expects a checkable button. The inner block ends this
        // window before the other is built.
        WindowFixture fixture;
        auto* button = fixture.window->findChild<QToolButton*>(QStringLiteral("archiveButton"));
        QVERIFY(!button->isEnabled());
        QVERIFY(!button->isCheckable());
        QCOMPARE(button->text(), QStringLiteral("Archiv ▾"));
        QCOMPARE(button->toolTip(), QStringLiteral("Vorschau der letzten Aufnahmen (noch nicht verfügbar)"));
        // It looks disabled: the look gives it the muted text of every
        // disabled button of the window.
        for (const bool dark : {false, true}) {
            applyTheme(dark);
            QVERIFY(fixture.show());
            auto* undo = qobject_cast<QToolButton*>(fixture.window->findChild<QToolBar*>(QStringLiteral("captureToolbar"))
                    ->widgetForAction(fixture.action(QStringLiteral("Rückgängig"))));
            // The undo button serves as the reference. The colours are asked for by palette group,
            // so it does not matter whether undo is enabled at the moment. The check that its
            // disabled and active colours differ keeps the comparison meaningful.
            const QColor muted = undo->palette().color(QPalette::Disabled, QPalette::ButtonText);
            QVERIFY(muted != undo->palette().color(QPalette::Active, QPalette::ButtonText));
            QCOMPARE(button->palette().color(QPalette::Disabled, QPalette::ButtonText), muted);
        }
        // The application's style sheet outlives this window. It is reset so that the theme from
        // the last pass of the loop does not affect the second half or later tests.
        qApp->setStyleSheet(QString());
        QVERIFY(!fixture.window->findChild<QWidget*>(QStringLiteral("manageArchiveButton")));
        auto* bar = fixture.window->findChild<QWidget*>(QStringLiteral("archiveBar"));
        QStringList names;
        // Labels without an object name are listed by their text, so the expected list mixes both:
        // "Kein Bild" is a text, the other two are names.
        for (QLabel* label : bar->findChildren<QLabel*>())
            names.append(label->objectName().isEmpty() ? label->text() : label->objectName());
        QCOMPARE(names, (QStringList {"Kein Bild", "saveStatus", "archiveStorageUsage"}));
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("archiveStorageUsage"))->text(), QStringLiteral("Archiv: 0 Bytes"));
    }

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The declaration order matters: objects are destroyed in reverse, so the window goes before
    // the service and the archive it refers to, and the folder is removed last.
    CaptureArchive archive(root.path());
    ScriptedCaptureService service;
    MainWindow window(service, nullptr, &archive, nullptr, nullptr, nullptr, QString());
    QVERIFY(window.findChild<QToolButton*>(QStringLiteral("archiveButton"))->isCheckable());
    auto* usage = window.findChild<QLabel*>(QStringLiteral("archiveStorageUsage"));
    QCOMPARE(usage->text(), QStringLiteral("Archiv: 0 Bytes"));
    DocumentState capture;
    capture.id = QStringLiteral("capture");
    capture.baseImage = QImage(64, 48, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before it is handed over for writing.
    capture.baseImage.fill(Qt::red);
    archive.addImage(capture, 1, QString(), QString());
    // The written entry's size, as the listing reports it.
    QTRY_VERIFY(!archive.isBusy());
    // The expected text is built from the size the archive reports, so it does not depend on how
    // well the image compresses. The format uses units of 1024 with two decimals; 1536 bytes would
    // read "1,50 KiB" in German.
    QCOMPARE(usage->text(), QStringLiteral("Archiv: %1")
                                .arg(QLocale().formattedDataSize(archive.entries().value(0).sizeBytes, 2,
                                    QLocale::DataSizeIecFormat)));
    // If the listing were empty, value(0) would answer a default entry and the comparison above
    // might match on zero bytes. This line rules that out.
    QVERIFY(usage->text() != QStringLiteral("Archiv: 0 Bytes"));
}

ORVANTHELIX_TEST_MAIN(StudioLayoutTest)
#include "tst_studio_layout.moc"
