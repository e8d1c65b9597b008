// The editor window's actions, menus and toolbars: their states as one
// function of the action state record, and the whole vocabulary as the
// window offers it.

#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include "app/ActionIcon.h"
#include "archive/CaptureArchive.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/ArrowPreviewIcon.h"

#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// QIcon has no comparison of its own, so icons are compared by the pixels they render at one fixed
// size of 24 by 24.
QImage picture(const QIcon& icon)
{
    return icon.pixmap(QSize(24, 24)).toImage();
}

// The menus and toolbars an action can sit in, by object name ("Ansicht" by title).
QMap<QString, QWidget*> containers(MainWindow& window)
{
    QMap<QString, QWidget*> found;
    // A name that is not found goes into the map with a null widget instead of being left out. The
    // inventory can then fail with the name of the missing container.
    for (const char* name : {"fileMenu", "editMenu", "helpMenu", "shareMenu", "insertImageMenu", "concealmentMenu",
             "arrowStyleMenu", "captureToolbar", "zoomToolbar", "toolsToolbar"})
        found.insert(QLatin1StringView(name), window.findChild<QWidget*>(QLatin1StringView(name)));
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == QLatin1StringView("Ansicht"))
            found.insert(QStringLiteral("Ansicht"), action->menu());
    }
    return found;
}

// Keeps the order and leaves out separators only. Actions that merely hold a widget have an empty
// text and stay in the list, so their positions are checked as well.
QStringList nonSeparatorTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

// Which actions a state record enables and shows: the file commands that
// need an image, undo, paste, text recognition, cancel and the archive's
// own commands.
struct Expected {
    // The data rows fill these fields by position, so a new field belongs at the end or the rows
    // have to be adapted. Rows that stop early take the defaults: "no image" lists ten values and
    // leaves share at false.
    bool saveProject = false;
    bool undo = false;
    bool paste = false;
    bool recognizeText = false;
    bool cancelEnabled = false;
    // Being shown and being enabled are expected separately, but they are not independent. Qt
    // reports a hidden action as disabled, so a row that expects an action to be hidden has to
    // expect it disabled too.
    bool cancelShown = false;
    bool fileInArchiveShown = false;
    bool fileInArchive = false;
    // The one default that is true, because the tags command stays visible in nearly all states.
    // An empty record therefore describes a window in which everything listed is disabled and only
    // this entry is shown.
    bool tagsShown = true;
    bool tags = false;
    bool share = false; // "Teilen" and every entry of its menu
};

// The starting point for the rows: an idle editor with an image, an archive, something to undo and
// an image on the clipboard. Each row changes a few fields, so the difference in its expectation
// can be traced to them.
ActionState imageShown()
{
    ActionState state;
    state.hasImage = true;
    state.free = true;
    state.hasArchive = true;
    state.canUndo = true;
    state.clipboardHasImage = true;
    return state;
}

} // namespace

// Test columns carry these types inside QVariant, which requires them to be known to the meta type
// system. The declarations stand outside the namespaces, as Qt demands.
Q_DECLARE_METATYPE(orvanthelix::ActionState)
Q_DECLARE_METATYPE(Expected)

class EditorActionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and again for each data row, so no window starts with
    // settings that an earlier one left behind.
    void init() { clearSettings(); }

    void statesFollowTheRecord_data();
    void statesFollowTheRecord();
    void inventory_data();
    void inventory();
    void menusAndToolbarsInOrder();
    void saveKeysExportTheImage();
    void concealmentButtonRepeatsTheLastChoice();
    void concealmentToolsShareTheExclusiveGroup();
    void archiveActionOnlyWithAnArchive();
    void commandsNotOfferedStayDisabled();
    void toolbarButtonsFollowTheirActions();
    void canvasCommandsActUnlessBusy();
    void resetCropRemovesTheCrop();
    void refreshCapabilitiesAsksTheService();
    void captureHintsFollowTheTarget();
};

void EditorActionsTest::statesFollowTheRecord_data()
{
    QTest::addColumn<ActionState>("state");
    QTest::addColumn<Expected>("expected");

    QTest::addRow("image shown") << imageShown() << Expected {true, true, true, true, false, false, false, false, true, false, true};
    // Only hasImage is cleared, and canUndo stays set. Undo is therefore still expected, while
    // saving, text recognition and sharing go away with the image.
    ActionState none = imageShown();
    none.hasImage = false;
    QTest::addRow("no image") << none << Expected {false, true, true, false, false, false, false, false, true, false};
    ActionState locked = imageShown();
    // Clearing this one field disables even undo and paste, whose own conditions are still met.
    locked.free = false;
    QTest::addRow("locked while busy") << locked << Expected {};
    ActionState archiveView = imageShown();
    // An image is still loaded behind the archive view, but its commands are not offered. Paste
    // remains, and the tags command is hidden here, not merely disabled.
    archiveView.archiveViewActive = true;
    QTest::addRow("archive view")
        << archiveView << Expected {false, false, true, false, false, false, false, false, false, false};
    ActionState byHand = imageShown();
    // The filing command is shown only when images are not archived automatically. The base record
    // leaves the field at its default, and the first row accordingly expects the command to be
    // hidden.
    byHand.autoArchiveImages = false;
    QTest::addRow("filed by hand") << byHand << Expected {true, true, true, true, false, false, true, true, true, false, true};
    ActionState writing = byHand;
    // The command stays visible while the archive writes and is only disabled, so the menu does
    // not change its layout for a passing state.
    writing.archiveBusy = true;
    QTest::addRow("archive writing") << writing << Expected {true, true, true, true, false, false, true, false, true, false, true};
    ActionState failedWrite = byHand;
    // The image is already an entry, so its tags can be edited. Since the last write failed,
    // filing is offered as well and the user can try again.
    failedWrite.imageInArchive = true;
    failedWrite.archiveSaveFailed = true;
    QTest::addRow("failed write of an entry")
        << failedWrite << Expected {true, true, true, true, false, false, true, true, true, true, true};
    ActionState filed = failedWrite;
    // With the failure cleared and an archived revision recorded, there is nothing left to file.
    // The filing command disappears and the tags stay editable.
    filed.archiveSaveFailed = false;
    filed.archivedRevision = 0;
    QTest::addRow("filed entry") << filed << Expected {true, true, true, true, false, false, false, false, true, true, true};
    ActionState recognising = imageShown();
    // A running recognition disables its own command and brings up the cancel action. The other
    // editing commands in the record are not affected.
    recognising.recognisingText = true;
    recognising.cancelable = true;
    QTest::addRow("recognising") << recognising << Expected {true, true, true, false, true, true, false, false, true, false, true};
    ActionState capturing = imageShown();
    capturing.cancelable = true;
    capturing.editorStaysUsable = true;
    // Escape cancels there; the hidden action reads as disabled.
    QTest::addRow("capture with the editor kept usable")
        << capturing << Expected {true, true, true, true, false, false, false, false, true, false, true};
    ActionState sharing = imageShown();
    // Only sharing is held back, so a second share dialog cannot be started while the rest of the
    // editor remains usable.
    sharing.shareDialogOpen = true;
    QTest::addRow("share dialog open")
        << sharing << Expected {true, true, true, true, false, false, false, false, true, false, false};
}

// Works on a plain QMainWindow without the editor around it. The record passed to refresh() is
// thus the only input that can explain a state.
void EditorActionsTest::statesFollowTheRecord()
{
    QFETCH(ActionState, state);
    QFETCH(Expected, expected);
    QMainWindow window;
    EditorActions actions(window, true);
    actions.refresh(state);
    QCOMPARE(actions.saveProjectAction->isEnabled(), expected.saveProject);
    QCOMPARE(actions.undoAction->isEnabled(), expected.undo);
    QCOMPARE(actions.pasteImageAction->isEnabled(), expected.paste);
    QCOMPARE(actions.recognizeTextAction->isEnabled(), expected.recognizeText);
    // The label changes while recognition runs, so the action cannot be found by a fixed text
    // during that time.
    QCOMPARE(actions.recognizeTextAction->text(),
        state.recognisingText ? QStringLiteral("Texterkennung läuft …") : QStringLiteral("Text erkennen (OCR)"));
    QCOMPARE(actions.cancelAction->isEnabled(), expected.cancelEnabled);
    QCOMPARE(actions.cancelAction->isVisible(), expected.cancelShown);
    QCOMPARE(actions.saveImageToArchiveAction->isVisible(), expected.fileInArchiveShown);
    QCOMPARE(actions.saveImageToArchiveAction->isEnabled(), expected.fileInArchive);
    QCOMPARE(actions.editCaptureTagsAction->isVisible(), expected.tagsShown);
    QCOMPARE(actions.editCaptureTagsAction->isEnabled(), expected.tags);
    QCOMPARE(actions.shareAction->isEnabled(), expected.share);
    // The menu is walked entry by entry instead of by name. An entry added to it later is checked
    // too and has to follow the same rule as the parent action.
    for (QAction* entry : actions.shareAction->menu()->actions())
        QCOMPARE(entry->isEnabled(), expected.share);
    // The settings follow the busy lock alone.
    actions.setBusyLocked(false);
    // Called after the lock is released to show that it leaves the settings enabled. This holds in
    // the locked row too, where the record itself says that the editor is not free.
    actions.lockUnoffered();
    QVERIFY(actions.settingsAction->isEnabled());
}

// Each row is one action with its text, object name, shortcuts, icon and the places it sits in. An
// empty object name is an expectation as well: such an action can be reached by its text only.
void EditorActionsTest::inventory_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QStringList>("shortcuts");
    QTest::addColumn<QIcon>("icon");
    QTest::addColumn<QStringList>("places");
    // The text serves both as the row's name and as the key by which the action is looked up, so
    // it has to be unique among the rows. It is read as UTF-8 because of the umlauts and the
    // ellipsis.
    const auto row = [](const char* text, const char* objectName, const QStringList& shortcuts, const QIcon& icon,
                         const QStringList& places) {
        QTest::newRow(text) << QString::fromUtf8(text) << QString::fromLatin1(objectName) << shortcuts << icon
                            << places;
    };
    // Most icons take the colour of button text. Rows whose icon is drawn differently pass it
    // directly instead of using this helper.
    const auto painted = [](ActionIcon icon) { return actionIcon(icon, QPalette::ButtonText, nullptr); };
    // A null icon means that the action must not have one, not that the icon goes unchecked.
    const QIcon none;
    // Short names for the single places that occur often. Actions that sit in two containers write
    // out their list.
    const QStringList file {"fileMenu"};
    const QStringList edit {"editMenu"};
    const QStringList view {"Ansicht"};
    const QStringList tools {"toolsToolbar"};
    const QStringList concealment {"concealmentMenu"};

    row("Öffnen …", "", {"Ctrl+O"}, painted(ActionIcon::Open), {"fileMenu", "captureToolbar"});
    row("Video öffnen …", "openVideoAction", {}, painted(ActionIcon::OpenVideo), file);
    row("Im Archiv speichern", "saveImageToArchiveAction", {}, painted(ActionIcon::Archive), file);
    row("Projekt öffnen …", "openProjectAction", {}, painted(ActionIcon::Open), file);
    // Saving the project has no shortcut. Ctrl+S belongs to the image export in the row after
    // next, which a separate test confirms with real key events.
    row("Projekt speichern", "saveProjectAction", {}, painted(ActionIcon::Save), file);
    row("Projekt speichern unter …", "saveProjectAsAction", {"Ctrl+Shift+S"}, painted(ActionIcon::SaveProjectAs), file);
    row("Bild speichern …", "exportMediaAction", {"Ctrl+S", "Ctrl+Shift+E"}, painted(ActionIcon::Save),
        {"fileMenu", "captureToolbar"});
    // This is the action of the submenu itself, so it sits in the file menu while the four entries
    // below it sit in the share menu.
    row("Teilen", "shareAction", {}, painted(ActionIcon::CloudShare), file);
    row("Cloud-Link erstellen …", "cloudShareAction", {}, painted(ActionIcon::CloudShare), {"shareMenu"});
    row("Als E-Mail-Anhang …", "emailShareAction", {}, none, {"shareMenu"});
    row("Mit Gmail teilen …", "gmailShareAction", {}, none, {"shareMenu"});
    row("Cloud-Freigabe verwalten …", "cloudShareSettingsAction", {}, none, {"shareMenu"});
    row("Tags bearbeiten …", "editCaptureTagsAction", {"Ctrl+Shift+T"}, painted(ActionIcon::Tags), file);
    row("Zuletzt geöffnet", "", {}, painted(ActionIcon::RecentFiles), file);
    row("Testbild", "", {}, painted(ActionIcon::TestCard), file);
    row("Aktuelles Bild verwerfen", "removeCurrentImageAction", {}, painted(ActionIcon::DeleteObject), file);
    row("Einstellungen …", "settingsAction", {"Ctrl+,"}, painted(ActionIcon::Settings), file);
    row("Beenden", "quitApplicationAction", {"Ctrl+Q"}, painted(ActionIcon::Quit), file);

    // The bindings are compared as an ordered list, and the first one is the shortcut that Qt
    // displays in a menu. Adding or reordering a binding means changing the row.
    row("Rückgängig", "", {"Ctrl+Z", "Alt+Backspace"}, painted(ActionIcon::Undo), {"editMenu", "captureToolbar"});
    row("Wiederholen", "", {"Ctrl+Y", "Alt+Shift+Backspace", "Ctrl+Shift+Z"}, painted(ActionIcon::Redo),
        {"editMenu", "captureToolbar"});
    row("Bild aus Zwischenablage öffnen", "pasteImageAction", {"Ctrl+V", "Shift+Ins"}, painted(ActionIcon::Paste),
        {"editMenu", "captureToolbar"});
    row("Bild kopieren", "copyImageAction", {"Ctrl+C", "Ctrl+Ins"}, painted(ActionIcon::Copy),
        {"editMenu", "captureToolbar"});
    row("Bild einfügen", "insertImageAction", {}, painted(ActionIcon::InsertImage), edit);
    row("Aus Zwischenablage einfügen", "insertClipboardImageAction", {"Ctrl+Shift+V"}, painted(ActionIcon::Paste),
        {"insertImageMenu"});
    row("Aus Datei einfügen …", "insertImageFileAction", {}, painted(ActionIcon::Open), {"insertImageMenu"});
    row("Text erkennen (OCR)", "recognizeTextAction", {}, painted(ActionIcon::RecognizeText), edit);
    row("Objekt löschen", "deleteSelectionAction", {}, painted(ActionIcon::DeleteObject), edit);
    row("In die oberste Ebene", "objectLayerTop", {}, painted(ActionIcon::BringToFront), edit);
    row("In die unterste Ebene", "objectLayerBottom", {}, painted(ActionIcon::SendToBack), edit);
    row("Eine Ebene nach vorne", "objectLayerUp", {}, painted(ActionIcon::BringForward), edit);
    row("Eine Ebene nach hinten", "objectLayerDown", {}, painted(ActionIcon::SendBackward), edit);
    row("Objekt horizontal zentrieren", "centerObjectHorizontalAction", {}, painted(ActionIcon::CenterHorizontal), edit);
    row("Objekt vertikal zentrieren", "centerObjectVerticalAction", {}, painted(ActionIcon::CenterVertical), edit);
    row("Zuschnitt aufheben", "", {}, painted(ActionIcon::ResetCrop), edit);

    row("Screenshot anheften", "pinImageAction", {}, painted(ActionIcon::Pin), view);
    // The four zoom commands are the same action objects in the menu and in the toolbar, so their
    // state and shortcuts cannot drift apart.
    row("Einpassen", "", {"Ctrl+0"}, painted(ActionIcon::ZoomFit), {"Ansicht", "zoomToolbar"});
    row("100 %", "", {"Ctrl+1"}, painted(ActionIcon::ZoomActual), {"Ansicht", "zoomToolbar"});
    row("Vergrößern", "", {"Ctrl++"}, painted(ActionIcon::ZoomIn), {"Ansicht", "zoomToolbar"});
    row("Verkleinern", "", {"Ctrl+-"}, painted(ActionIcon::ZoomOut), {"Ansicht", "zoomToolbar"});
    row("Aufnahme erneut prüfen", "", {}, painted(ActionIcon::RefreshCapabilities), view);

    row("Support FAQ", "supportFaqAction", {}, none, {"helpMenu"});
    row("Auf Updates prüfen", "checkForUpdatesAction", {}, none, {"helpMenu"});
    row("Über Orvanthelix", "aboutOrvanthelixAction", {}, none, {"helpMenu"});

    // Shown by the split capture button, in the colour of highlighted text.
    row("Aufnehmen", "", {}, actionIcon(ActionIcon::Capture, QPalette::HighlightedText, nullptr), {});
    // Places are about membership, not visibility. The cancel action is listed in the toolbar even
    // while it is hidden.
    row("Abbrechen", "", {}, painted(ActionIcon::Cancel), {"captureToolbar"});

    row("Auswählen", "", {}, painted(ActionIcon::Select), tools);
    // The arrow tool and the double head show the arrow head that new arrows get.
    row("Pfeil", "arrowTool", {}, arrowPreviewIcon(0, false), tools);
    row("Linie", "", {}, painted(ActionIcon::Line), tools);
    row("Bemaßung", "dimensionTool", {}, painted(ActionIcon::Dimension), tools);
    row("Rechteck", "", {}, painted(ActionIcon::Rectangle), tools);
    row("Ellipse", "", {}, painted(ActionIcon::Ellipse), tools);
    row("Text", "", {}, painted(ActionIcon::Text), tools);
    row("Marker", "", {}, painted(ActionIcon::Highlight), tools);
    row("Spotlight", "spotlightTool", {}, painted(ActionIcon::Spotlight), tools);
    row("Schwärzen", "", {}, painted(ActionIcon::Redaction), concealment);
    // Of the four concealment tools this one alone is also found in the tools toolbar. The other
    // three are reached through the menu of the button there.
    row("Verpixeln", "", {}, painted(ActionIcon::Pixelate), {"toolsToolbar", "concealmentMenu"});
    row("Blur", "", {}, painted(ActionIcon::Pixelate), concealment);
    row("Blur (smooth)", "", {}, painted(ActionIcon::Pixelate), concealment);
    row("Zuschneiden", "", {}, painted(ActionIcon::Crop), tools);
    row("Nummerierter Marker", "stepTool", {}, painted(ActionIcon::Step), tools);
    row("Hintergrund", "backgroundTool", {}, painted(ActionIcon::Background), tools);

    // The number selects the arrow head and the flag adds a second one. Style 0 without the flag
    // is also the icon expected of the arrow tool, since no other style has been chosen in a fresh
    // window.
    row("Standard", "arrowHeadStyleClassicAction", {}, arrowPreviewIcon(0, false), {"arrowStyleMenu"});
    row("Offene Spitze", "arrowHeadStyleOpenAction", {}, arrowPreviewIcon(1, false), {"arrowStyleMenu"});
    row("Eingekerbte Spitze", "arrowHeadStyleStealthAction", {}, arrowPreviewIcon(2, false), {"arrowStyleMenu"});
    row("Blockpfeil", "arrowHeadStyleBlockAction", {}, arrowPreviewIcon(3, false), {"arrowStyleMenu"});
    row("Doppelpfeil", "doubleHeadedArrowAction", {}, arrowPreviewIcon(0, true), {"arrowStyleMenu"});
}

// Builds a complete window for each row, so an action is checked as the user gets it, after all
// parts of the window have been set up.
void EditorActionsTest::inventory()
{
    QFETCH(QString, text);
    QFETCH(QString, objectName);
    QFETCH(QStringList, shortcuts);
    QFETCH(QIcon, icon);
    QFETCH(QStringList, places);

    WindowFixture fixture;
    QAction* action = fixture.action(text);
    QVERIFY(action);
    QCOMPARE(action->objectName(), objectName);
    QStringList bound;
    // Portable text keeps the names of the keys independent of the language of the system, so that
    // they match the rows.
    for (const QKeySequence& shortcut : action->shortcuts())
        bound.append(shortcut.toString(QKeySequence::PortableText));
    QCOMPARE(bound, shortcuts);
    // Two null icons would both render as empty images, so the missing icon is tested for directly
    // and not through its pixels.
    if (icon.isNull())
        QVERIFY(action->icon().isNull());
    else
        QCOMPARE(picture(action->icon()), picture(icon));

    QStringList foundIn;
    const QMap<QString, QWidget*> known = containers(*fixture.window);
    // All known containers are searched, not just the expected ones. An action that turns up in an
    // additional menu or toolbar therefore fails its row.
    for (auto it = known.begin(); it != known.end(); ++it) {
        QVERIFY2(it.value(), qPrintable(it.key()));
        if (it.value()->actions().contains(action))
            foundIn.append(it.key());
    }
    // The order within a row carries no meaning. For example, "editMenu, captureToolbar" becomes
    // "captureToolbar, editMenu" before the comparison.
    foundIn.sort();
    places.sort();
    QCOMPARE(foundIn, places);
}

// Complements the inventory, which knows where an action sits but not at which position.
void EditorActionsTest::menusAndToolbarsInOrder()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    QCOMPARE(nonSeparatorTexts(window.menuBar()->actions()),
        (QStringList {"Datei", "Bearbeiten", "Ansicht", "Hilfe"}));

    // The end of the menu is checked from the back: the last entry quits, the one before it is a
    // separator and the third from the end opens the settings. Entries added further up do not
    // disturb this.
    const QList<QAction*> file = window.findChild<QMenu*>(QStringLiteral("fileMenu"))->actions();
    QCOMPARE(file.last()->text(), QStringLiteral("Beenden"));
    QVERIFY(file.at(file.size() - 2)->isSeparator());
    QCOMPARE(file.at(file.size() - 3)->text(), QStringLiteral("Einstellungen …"));

    // The capture button, the spacer and the action cluster are widgets.
    QCOMPARE(nonSeparatorTexts(window.findChild<QToolBar*>(QStringLiteral("captureToolbar"))->actions()),
        (QStringList {"", "Abbrechen", "Öffnen …", "Bild speichern …", "Bild kopieren",
            "Bild aus Zwischenablage öffnen", "Rückgängig", "Wiederholen", "", ""}));
    // "Hintergrund" occurs twice in this list. A widget holds a given action only once, so these
    // are two separate actions that share a text.
    const QStringList toolbarTools = nonSeparatorTexts(window.findChild<QToolBar*>(QStringLiteral("toolsToolbar"))->actions());
    QCOMPARE(toolbarTools,
        (QStringList {"Auswählen", "Pfeil", "Linie", "Bemaßung", "Rechteck", "Ellipse", "Text", "", "Marker",
            "Spotlight", "Nummerierter Marker", "Verpixeln", "Zuschneiden", "Hintergrund", "", "Cursor", "Hintergrund",
            "Zoom", "Webcam"}));
    // The order in the menu starts with the tool that the button offers by default. It is not the
    // order of the inventory rows.
    QCOMPARE(nonSeparatorTexts(window.findChild<QMenu*>(QStringLiteral("concealmentMenu"))->actions()),
        (QStringList {"Verpixeln", "Blur", "Blur (smooth)", "Schwärzen"}));

    // This button opens its menu on any click because it has no action of its own to run.
    auto* insertButton = window.findChild<QToolButton*>(QStringLiteral("imageInsertionButton"));
    QVERIFY(insertButton);
    QCOMPARE(insertButton->menu(), window.findChild<QMenu*>(QStringLiteral("insertImageMenu")));
    QCOMPARE(insertButton->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(insertButton->accessibleName(), QStringLiteral("Bild einfügen"));
    auto* arrowButton = window.findChild<QToolButton*>(QStringLiteral("arrowToolButton"));
    QVERIFY(arrowButton);
    QCOMPARE(arrowButton->menu(), window.findChild<QMenu*>(QStringLiteral("arrowStyleMenu")));
    // Unlike the insert button, this one has two parts: its face chooses the arrow tool and only
    // the small arrow beside it opens the styles.
    QCOMPARE(arrowButton->popupMode(), QToolButton::MenuButtonPopup);
    QVERIFY(window.findChild<QToolButton*>(QStringLiteral("backgroundToolButton")));
}

void EditorActionsTest::saveKeysExportTheImage()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    fixture.window->show();
    // Shortcuts are delivered to the active window only, so the key events have to wait for the
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
    // Both actions are watched because the point is which of them a key reaches. With an image
    // loaded the project command is enabled too, so its silence cannot come from being disabled.
    QSignalSpy exports(fixture.action(QStringLiteral("Bild speichern …")), &QAction::triggered);
    QSignalSpy projects(fixture.action(QStringLiteral("Projekt speichern")), &QAction::triggered);
    QVERIFY(exports.isValid() && projects.isValid());

    // Uses the platform's standard key for saving, while the second attempt spells out
    // Ctrl+Shift+E. Each must trigger the export once more, which gives the counts 1 and 2.
    QTest::keySequence(fixture.window.get(), QKeySequence(QKeySequence::Save));
    QCOMPARE(exports.count(), 1);
    QTest::keyClick(fixture.window.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(exports.count(), 2);
    QCOMPARE(projects.count(), 0);
}

void EditorActionsTest::concealmentButtonRepeatsTheLastChoice()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    fixture.window->show();
    // The button needs its final geometry before a click can be aimed at it.
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
    auto* button = fixture.window->findChild<QToolButton*>(QStringLiteral("concealmentToolButton"));
    QVERIFY(button);
    // Before any choice is made, the button stands for pixelating.
    QCOMPARE(button->defaultAction(), fixture.toolAction(EditorView::Pixelate));
    QCOMPARE(button->menu(), fixture.window->findChild<QMenu*>(QStringLiteral("concealmentMenu")));

    // Choosing a tool from the menu has to move the button's default action along. Its accessible
    // name changes with it, and its menu has to survive the exchange.
    fixture.toolAction(EditorView::BlurSmooth)->trigger();
    QCOMPARE(button->defaultAction(), fixture.toolAction(EditorView::BlurSmooth));
    QCOMPARE(button->accessibleName(), QStringLiteral("Blur (smooth)"));
    QCOMPARE(fixture.canvas().currentTool(), EditorView::BlurSmooth);
    QCOMPARE(button->menu(), fixture.window->findChild<QMenu*>(QStringLiteral("concealmentMenu")));

    // Leaves the concealment tools without changing what the button remembers. Otherwise the click
    // below could not show that the last choice is repeated.
    fixture.toolAction(EditorView::Select)->trigger();
    QCOMPARE(fixture.window->chosenTool(), int(EditorView::Select));
    // The button face, away from its menu arrow, repeats the last choice.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    QCOMPARE(fixture.window->chosenTool(), int(EditorView::BlurSmooth));
    QVERIFY(fixture.toolAction(EditorView::BlurSmooth)->isChecked());
}

// One exclusive group spans the ordinary tools and those behind the concealment button. If the
// latter had a group of their own, two tools could appear checked at once.
void EditorActionsTest::concealmentToolsShareTheExclusiveGroup()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QActionGroup* group = fixture.toolAction(EditorView::Select)->actionGroup();
    QVERIFY(group && group->isExclusive());
    for (const int tool : {EditorView::Redaction, EditorView::Blur, EditorView::BlurSmooth, EditorView::Pixelate}) {
        QCOMPARE(fixture.toolAction(tool)->actionGroup(), group);
        QVERIFY(fixture.toolAction(tool)->isCheckable());
    }
    QCOMPARE(fixture.action(QStringLiteral("Hintergrund"))->actionGroup(), group);

    // Goes from one concealment tool to another, the case in which both belong to the same button.
    // Only the second may remain checked.
    fixture.toolAction(EditorView::Pixelate)->trigger();
    fixture.toolAction(EditorView::Blur)->trigger();
    QVERIFY(fixture.toolAction(EditorView::Blur)->isChecked());
    for (const int tool : {EditorView::Pixelate, EditorView::BlurSmooth, EditorView::Redaction, EditorView::Select})
        QVERIFY(!fixture.toolAction(tool)->isChecked());
}

void EditorActionsTest::archiveActionOnlyWithAnArchive()
{
    {
        // Without an archive the action does not exist at all, by name or by text; it is not
        // merely disabled. The enclosing block destroys this window before the next one is built.
        WindowFixture fixture;
        QVERIFY(!fixture.window->findChild<QAction*>(QStringLiteral("captureArchiveAction")));
        QVERIFY(!fixture.action(QStringLiteral("Aufnahmearchiv …")));
    }
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The archive and the service are declared before the window that refers to them, so they are
    // destroyed after it.
    CaptureArchive archive(root.path());
    ScriptedCaptureService service;
    MainWindow window(service, nullptr, &archive, nullptr, nullptr, nullptr, QString());
    auto* action = window.findChild<QAction*>(QStringLiteral("captureArchiveAction"));
    QVERIFY(action);
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    // The action is also placed in the toolbar, which the inventory cannot cover because its
    // windows have no archive.
    QVERIFY(window.findChild<QToolBar*>(QStringLiteral("captureToolbar"))->actions().contains(action));
    QVERIFY(action->isEnabled());
}

void EditorActionsTest::commandsNotOfferedStayDisabled()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    // Locks the window and unlocks it again. The commands checked below have to come back enabled
    // after this round trip.
    fixture.window->setBusy(true);
    fixture.window->setBusy(false);
    for (const char* name : {"openVideoAction", "settingsAction", "supportFaqAction", "checkForUpdatesAction", "aboutOrvanthelixAction"}) {
        auto* action = fixture.window->findChild<QAction*>(QLatin1StringView(name));
        QVERIFY2(action, name);
        QVERIFY2(action->isEnabled(), name);
    }
    QVERIFY(fixture.toolAction(EditorView::Crop)->isEnabled());
    QVERIFY(fixture.window->findChild<QAction*>(QStringLiteral("pinImageAction"))->isEnabled());
    QVERIFY(fixture.window->findChild<QAction*>(QStringLiteral("backgroundTool"))->isEnabled());
    QVERIFY(fixture.action(QStringLiteral("Bild speichern …"))->isEnabled());
}

void EditorActionsTest::toolbarButtonsFollowTheirActions()
{
    WindowFixture fixture;
    QAction* line = fixture.toolAction(EditorView::Line);
    auto* toolbar = fixture.window->findChild<QToolBar*>(QStringLiteral("toolsToolbar"));
    QWidget* button = toolbar->widgetForAction(line);
    QCOMPARE(button->accessibleName(), QStringLiteral("Linie"));
    // The new text has to reach the button's accessible name at once, as a direct result of the
    // change and without running the event loop.
    line->setText(QStringLiteral("Gerade"));
    QCOMPARE(button->accessibleName(), QStringLiteral("Gerade"));

    auto* insertButton = fixture.window->findChild<QToolButton*>(QStringLiteral("imageInsertionButton"));
    QAction* insert = fixture.window->findChild<QAction*>(QStringLiteral("insertImageAction"));
    // This button is a widget of its own and does not get the state from the toolbar, so the
    // action is switched both ways to check the connection.
    insert->setEnabled(false);
    QVERIFY(!insertButton->isEnabled());
    insert->setEnabled(true);
    QVERIFY(insertButton->isEnabled());
}

void EditorActionsTest::canvasCommandsActUnlessBusy()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    // The list of annotations is the stacking order: the first element is at the bottom and the
    // last at the top. This object is added first and therefore starts at the bottom.
    const QString lower = fixture.add(areaOf(AnnotationRectangle, QRectF(10, 10, 50, 50)));
    const QString upper = fixture.add(areaOf(AnnotationEllipse, QRectF(100, 100, 50, 50)));
    fixture.canvas().selectAnnotation(lower);
    QAction* top = fixture.action(QStringLiteral("In die oberste Ebene"));
    QAction* bottom = fixture.action(QStringLiteral("In die unterste Ebene"));
    // A move is offered only if it would change something. The selected object is already lowest,
    // so only the way up is open.
    QVERIFY(top->isEnabled());
    QVERIFY(!bottom->isEnabled());

    fixture.window->setBusy(true);
    top->trigger(); // disabled while busy: nothing happens
    fixture.window->setBusy(false);
    // The order is read after the lock is released. The trigger during the lock must not have been
    // carried out late.
    QCOMPARE(fixture.document().state().annotations.first().id, lower);

    top->trigger();
    QCOMPARE(fixture.document().state().annotations.last().id, lower);
    QVERIFY(!top->isEnabled());
    QVERIFY(bottom->isEnabled());
    // Moving an object between layers is one undoable step: undo puts the other object back on
    // top, and redo raises this one again.
    fixture.action(QStringLiteral("Rückgängig"))->trigger();
    QCOMPARE(fixture.document().state().annotations.last().id, upper);
    fixture.action(QStringLiteral("Wiederholen"))->trigger();
    QCOMPARE(fixture.document().state().annotations.last().id, lower);

    // Selects the object again, so that the deletion does not depend on whether undo and redo keep
    // the selection.
    fixture.canvas().selectAnnotation(lower);
    fixture.action(QStringLiteral("Objekt löschen"))->trigger();
    QCOMPARE(fixture.document().state().annotations.size(), 1);
    QVERIFY(fixture.action(QStringLiteral("Rückgängig"))->isEnabled());
}

void EditorActionsTest::resetCropRemovesTheCrop()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.document().setCrop(QRect(10, 10, 100, 80)));
    const int steps = fixture.document().undoStack()->count();
    fixture.action(QStringLiteral("Zuschnitt aufheben"))->trigger();
    // Removing the crop leaves a null rectangle, not one that covers the whole image.
    QVERIFY(fixture.document().state().crop.isNull());
    // The reset adds exactly one step to the undo stack and does not take back the step that set
    // the crop, so it can itself be undone.
    QCOMPARE(fixture.document().undoStack()->count(), steps + 1);
}

void EditorActionsTest::refreshCapabilitiesAsksTheService()
{
    WindowFixture fixture;
    fixture.action(QStringLiteral("Aufnahme erneut prüfen"))->trigger();
    // The count covers the whole life of the window. One therefore also means that building the
    // window did not ask for a refresh in this way.
    QCOMPARE(fixture.service.refreshes, 1);
}

void EditorActionsTest::captureHintsFollowTheTarget()
{
    ScriptedCaptureService service;
    // The service is prepared before the window exists, because the window shows the hint and the
    // state of the capture action from the start.
    service.offered.windowOrRegion = int(CaptureAvailability::Unavailable);
    // The description contains markup on purpose. The label has to be set to plain text, so that
    // words from the service are displayed as they are and not interpreted.
    service.offered.description = QStringLiteral("<b>Keine Fensterauswahl</b>");
    MainWindow window(service, nullptr, nullptr, nullptr, nullptr, nullptr, QString());
    QLabel* hint = nullptr;
    // The label is found by its current text and then kept as a pointer. The later checks can thus
    // follow the same label while its text changes.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text() == service.offered.description)
            hint = label;
    }
    QVERIFY(hint);
    QCOMPARE(hint->textFormat(), Qt::PlainText);
    QAction* capture = nullptr;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == QLatin1StringView("Aufnehmen"))
            capture = action;
    }
    QVERIFY(!capture->isEnabled());

    // Switches to the target that depends on the system's own picker, which is available at this
    // point. The hint changes and capturing becomes possible, although windows and regions remain
    // unavailable.
    window.findChild<QComboBox*>(QStringLiteral("captureTarget"))->setCurrentIndex(1);
    QCOMPARE(hint->text(), QStringLiteral("Die Systemauswahl bestimmt die verfügbaren Aufnahmeziele."));
    QVERIFY(capture->isEnabled());

    // An unknown availability is treated like an unavailable one: capturing is disabled and the
    // service's description returns. The refresh is started at the service, so the window has to
    // react to the news without any action by the user.
    service.offered.systemPicker = int(CaptureAvailability::Unknown);
    service.refreshCapabilities();
    QCOMPARE(hint->text(), service.offered.description);
    QVERIFY(!capture->isEnabled());
}

ORVANTHELIX_TEST_MAIN(EditorActionsTest)
#include "tst_editor_actions.moc"
