// The editor window's actions, menus and toolbars: the whole command
// vocabulary built once, the toolbars with their drop-down menus, and the
// refresh of every action's state.

#include "mainwindow/EditorActions.h"

#include "app/ActionIcon.h"
#include "app/ProductInfo.h"
#include "capture/CaptureRecords.h"
#include "document/DocumentEnums.h"
#include "editor/EditorView.h"
#include "mainwindow/ArrowPreviewIcon.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/ToolbarButtons.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace orvanthelix {
namespace {

// Six seconds in the status bar for a page that could not be opened.
constexpr int kWebsiteFailureMs = 6000;

// The platform's binding of a standard key, or the usual Linux key where the
// platform binds none (Qt's generic X11 theme leaves SaveAs empty).
QList<QKeySequence> standardShortcuts(QKeySequence::StandardKey key, const char* usualKey)
{
    // A platform that binds the key keeps its own list untouched, even if the usual key is not in
    // it. The fallback is parsed as portable text, so "Ctrl+O" means the same in every interface
    // language.
    QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    if (bindings.isEmpty())
        bindings.append(QKeySequence(QLatin1StringView(usualKey), QKeySequence::PortableText));
    return bindings;
}

// The parent owns the action, so callers keep plain pointers. Without an object name the action
// simply stays unnamed.
QAction* newAction(QObject* parent, const QString& text, const char* objectName = nullptr)
{
    auto* action = new QAction(text, parent);
    if (objectName)
        action->setObjectName(QLatin1StringView(objectName));
    return action;
}

// The tools in the order of the tools toolbar and whether they get a button
// there; the others are reached through the concealment menu.
struct ToolPlacement {
    // An EditorView tool value. createToolsToolbar() also uses it as the index under which it
    // keeps the action.
    int tool;
    // With false the action is still created, joins the tool group and is refreshed like the
    // others; only the button of its own is left out.
    bool onToolbar;
};
// The array size is written out, so it has to change together with the rows: a row too few would
// be filled with zeros. Select, Arrow and the four concealment tools must stay listed, because
// createToolsToolbar() fetches their actions by tool value afterwards and uses them directly.
constexpr std::array<ToolPlacement, 15> toolOrder = {{
    {EditorView::Select, true},
    {EditorView::Arrow, true},
    {EditorView::Line, true},
    {EditorView::Dimension, true},
    {EditorView::Rectangle, true},
    {EditorView::Ellipse, true},
    {EditorView::Text, true},
    {EditorView::Highlight, true},
    {EditorView::Spotlight, true},
    {EditorView::Redaction, false},
    {EditorView::Pixelate, true},
    {EditorView::Blur, false},
    {EditorView::BlurSmooth, false},
    {EditorView::Crop, true},
    {EditorView::Step, true},
}};

// The order of the entries in the concealment menu. Pixelate is the one of them that has a toolbar
// button, and that button carries the menu for all four.
constexpr std::array<int, 4> concealmentTools = {
    EditorView::Pixelate, EditorView::Blur, EditorView::BlurSmooth, EditorView::Redaction};

QToolButton* buttonFor(QToolBar* toolbar, QAction* action)
{
    // The action must already be on the toolbar, since the button is made when the action is
    // added. Before that, or for a widget that is no QToolButton, the result is null.
    return qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
}

void makeDropdownButton(QToolButton* button, const char* objectName, QMenu* menu)
{
    button->setObjectName(QLatin1StringView(objectName));
    button->setProperty("toolDropdown", true);
    button->setMenu(menu);
    // The main part of the button still triggers its action; only the arrow beside it opens the
    // menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

void useToolbarLook(QToolBar* toolbar)
{
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setIconSize(QSize(28, 28));
}

} // namespace

EditorActions::EditorActions(QMainWindow& window, bool withArchive)
    : QObject(&window)
    , m_window(window)
{
    // The order matters. The toolbars place actions that createMenus() makes, and
    // fillActionLists() comes last because it appends to the list the tool actions have already
    // entered. The toolbar break puts the tools on a row below the capture and zoom toolbars.
    createMenus(withArchive);
    createCaptureToolbar();
    createZoomToolbar();
    m_window.addToolBarBreak(Qt::TopToolBarArea);
    createToolsToolbar();
    fillActionLists();
}

// Creates the actions the menus show, with the window as their parent, and fills the menus in
// display order. The toolbars later place the same action objects, so a change of text, icon or
// state made in refresh() shows in both places at once.
void EditorActions::createMenus(bool withArchive)
{
    const auto decorated = [this](const QString& text, const char* objectName, ActionIcon icon) {
        QAction* action = newAction(&m_window, text, objectName);
        decorateAction(action, icon);
        return action;
    };
    // Returns the action it was given, so that it can be wrapped around decorated() within one
    // assignment.
    const auto withHelp = [](QAction* action, const QString& help) {
        action->setProperty("toolHelp", help);
        return action;
    };

    // "Datei"
    QMenu* fileMenu = m_window.menuBar()->addMenu(tr("Datei"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    openAction = decorated(tr("Öffnen …"), nullptr, ActionIcon::Open);
    openAction->setShortcuts(standardShortcuts(QKeySequence::Open, "Ctrl+O"));
    fileMenu->addAction(openAction);
    openVideoAction = decorated(tr("Video öffnen …"), "openVideoAction", ActionIcon::OpenVideo);
    fileMenu->addAction(openVideoAction);
    // Without an archive the entry is not created at all, which is why createCaptureToolbar()
    // tests the pointer before placing it.
    if (withArchive) {
        captureArchiveAction = decorated(tr("Aufnahmearchiv …"), "captureArchiveAction", ActionIcon::Archive);
        captureArchiveAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
        fileMenu->addAction(captureArchiveAction);
    }
    // Created with or without an archive, unlike the entry above; refresh() hides it when there is
    // no archive to save into.
    saveImageToArchiveAction = decorated(tr("Im Archiv speichern"), "saveImageToArchiveAction", ActionIcon::Archive);
    withHelp(saveImageToArchiveAction, tr("Aktuelles Bild mit Bearbeitungen im Archiv speichern."));
    fileMenu->addAction(saveImageToArchiveAction);
    fileMenu->addSeparator();
    openProjectAction = withHelp(decorated(tr("Projekt öffnen …"), "openProjectAction", ActionIcon::Open),
        tr("Ein gespeichertes bearbeitbares Orvanthelix-Projekt öffnen."));
    fileMenu->addAction(openProjectAction);
    saveProjectAction = withHelp(decorated(tr("Projekt speichern"), "saveProjectAction", ActionIcon::Save),
        tr("Bild und Bearbeitungen als weiter bearbeitbares Projekt speichern."));
    fileMenu->addAction(saveProjectAction);
    saveProjectAsAction = decorated(tr("Projekt speichern unter …"), "saveProjectAsAction", ActionIcon::SaveProjectAs);
    saveProjectAsAction->setShortcuts(standardShortcuts(QKeySequence::SaveAs, "Ctrl+Shift+S"));
    fileMenu->addAction(saveProjectAsAction);
    fileMenu->addSeparator();
    // Text and help are those of the image page. refresh() replaces both while a video is open, as
    // it does for removeCurrentImageAction.
    exportMediaAction = withHelp(decorated(tr("Bild speichern …"), "exportMediaAction", ActionIcon::Save),
        tr("Das fertige Bild mit Bearbeitungen als PNG- oder JPEG-Datei speichern."));
    // The platform's Save keys, or Ctrl+S where it has none, write the finished picture; saving
    // the project gets no shortcut here. Ctrl+Shift+E is appended to that list, so both ways work.
    exportMediaAction->setShortcuts(standardShortcuts(QKeySequence::Save, "Ctrl+S")
        << QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    fileMenu->addAction(exportMediaAction);

    QMenu* shareMenu = fileMenu->addMenu(tr("Teilen"));
    shareMenu->setObjectName(QStringLiteral("shareMenu"));
    // The submenu's own entry serves as the share action, so disabling it also closes the way into
    // the submenu. refresh() finds the entries again through this action's menu.
    shareAction = shareMenu->menuAction();
    shareAction->setObjectName(QStringLiteral("shareAction"));
    withHelp(shareAction, tr("Die fertige Aufnahme als Cloud-Link, E-Mail-Anhang oder Gmail-Entwurf teilen."));
    decorateAction(shareAction, ActionIcon::CloudShare);
    cloudShareAction = decorated(tr("Cloud-Link erstellen …"), "cloudShareAction", ActionIcon::CloudShare);
    emailShareAction = newAction(&m_window, tr("Als E-Mail-Anhang …"), "emailShareAction");
    gmailShareAction = newAction(&m_window, tr("Mit Gmail teilen …"), "gmailShareAction");
    cloudShareSettingsAction = newAction(&m_window, tr("Cloud-Freigabe verwalten …"), "cloudShareSettingsAction");
    // refresh() walks over whatever this menu holds, so a new entry added here is enabled and
    // disabled by the same sharing rule without further code.
    shareMenu->addActions({cloudShareAction, emailShareAction, gmailShareAction, cloudShareSettingsAction});

    editCaptureTagsAction = decorated(tr("Tags bearbeiten …"), "editCaptureTagsAction", ActionIcon::Tags);
    editCaptureTagsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    fileMenu->addAction(editCaptureTagsAction);
    recentFilesMenu = fileMenu->addMenu(tr("Zuletzt geöffnet"));
    decorateAction(recentFilesMenu->menuAction(), ActionIcon::RecentFiles);
    testCardAction = decorated(tr("Testbild"), nullptr, ActionIcon::TestCard);
    fileMenu->addAction(testCardAction);
    fileMenu->addSeparator();
    removeCurrentImageAction = decorated(tr("Aktuelles Bild verwerfen"), "removeCurrentImageAction", ActionIcon::DeleteObject);
    fileMenu->addAction(removeCurrentImageAction);
    settingsAction = decorated(tr("Einstellungen …"), "settingsAction", ActionIcon::Settings);
    settingsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    fileMenu->addAction(settingsAction);
    fileMenu->addSeparator();
    quitAction = decorated(tr("Beenden"), "quitApplicationAction", ActionIcon::Quit);
    quitAction->setShortcuts(standardShortcuts(QKeySequence::Quit, "Ctrl+Q"));
    fileMenu->addAction(quitAction);

    // "Bearbeiten"
    QMenu* editMenu = m_window.menuBar()->addMenu(tr("Bearbeiten"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    undoAction = decorated(tr("Rückgängig"), nullptr, ActionIcon::Undo);
    undoAction->setShortcuts(standardShortcuts(QKeySequence::Undo, "Ctrl+Z"));
    redoAction = decorated(tr("Wiederholen"), nullptr, ActionIcon::Redo);
    redoAction->setShortcuts(standardShortcuts(QKeySequence::Redo, "Ctrl+Shift+Z"));
    // Opens the clipboard picture as the document, while insertClipboardImageAction further down
    // adds it as an object to the current one. The two therefore have separate shortcuts, Ctrl+V
    // and Ctrl+Shift+V, and separate conditions in refresh().
    pasteImageAction = decorated(tr("Bild aus Zwischenablage öffnen"), "pasteImageAction", ActionIcon::Paste);
    pasteImageAction->setShortcuts(standardShortcuts(QKeySequence::Paste, "Ctrl+V"));
    copyImageAction = decorated(tr("Bild kopieren"), "copyImageAction", ActionIcon::Copy);
    copyImageAction->setShortcuts(standardShortcuts(QKeySequence::Copy, "Ctrl+C"));
    editMenu->addActions({undoAction, redoAction, pasteImageAction, copyImageAction});

    QMenu* insertImageMenu = editMenu->addMenu(tr("Bild einfügen"));
    insertImageMenu->setObjectName(QStringLiteral("insertImageMenu"));
    // Again the entry of a submenu. The insert button on the tools toolbar opens the same menu and
    // copies this action's enabled state, so refresh() has to set the state here only.
    insertImageAction = insertImageMenu->menuAction();
    insertImageAction->setObjectName(QStringLiteral("insertImageAction"));
    decorateAction(insertImageAction, ActionIcon::InsertImage);
    insertClipboardImageAction = withHelp(
        decorated(tr("Aus Zwischenablage einfügen"), "insertClipboardImageAction", ActionIcon::Paste),
        tr("Das Zwischenablagebild als verschiebbares Bildobjekt in die aktuelle Bearbeitung einfügen."));
    insertClipboardImageAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    insertImageFileAction = withHelp(decorated(tr("Aus Datei einfügen …"), "insertImageFileAction", ActionIcon::Open),
        tr("Eine Bilddatei als verschiebbares Bildobjekt in die aktuelle Bearbeitung einfügen."));
    insertImageMenu->addActions({insertClipboardImageAction, insertImageFileAction});

    recognizeTextAction = withHelp(
        decorated(tr("Text erkennen (OCR)"), "recognizeTextAction", ActionIcon::RecognizeText),
        tr("Text oder QR-Codes im aktuellen Bild erkennen und in die Zwischenablage kopieren."));
    deleteSelectionAction = decorated(tr("Objekt löschen"), "deleteSelectionAction", ActionIcon::DeleteObject);
    editMenu->addActions({recognizeTextAction, deleteSelectionAction});
    // Kept as one list so that the menu takes them in this order and fillActionLists() can add
    // them together to the actions that need an image.
    layerActions = {
        decorated(tr("In die oberste Ebene"), "objectLayerTop", ActionIcon::BringToFront),
        decorated(tr("In die unterste Ebene"), "objectLayerBottom", ActionIcon::SendToBack),
        decorated(tr("Eine Ebene nach vorne"), "objectLayerUp", ActionIcon::BringForward),
        decorated(tr("Eine Ebene nach hinten"), "objectLayerDown", ActionIcon::SendBackward),
    };
    editMenu->addActions(layerActions);
    const auto centring = [this](const QString& text, const char* objectName, ActionIcon icon, const QString& tip) {
        QAction* action = newAction(&m_window, text, objectName);
        // Icon and tool tip are set directly here, because these actions do not pass through
        // decorateAction().
        action->setIcon(actionIcon(icon, QPalette::ButtonText, nullptr));
        action->setToolTip(tip);
        return action;
    };
    centerActions = {
        centring(tr("Objekt horizontal zentrieren"), "centerObjectHorizontalAction", ActionIcon::CenterHorizontal,
            tr("Objekt horizontal auf der Ausgabefläche zentrieren")),
        centring(tr("Objekt vertikal zentrieren"), "centerObjectVerticalAction", ActionIcon::CenterVertical,
            tr("Objekt vertikal auf der Ausgabefläche zentrieren")),
    };
    // fillActionLists() does not take these two in, so refresh() leaves their enabled state alone.
    editMenu->addActions(centerActions);
    resetCropAction = decorated(tr("Zuschnitt aufheben"), nullptr, ActionIcon::ResetCrop);
    editMenu->addAction(resetCropAction);

    // "Ansicht"
    QMenu* viewMenu = m_window.menuBar()->addMenu(tr("Ansicht"));
    pinImageAction = withHelp(decorated(tr("Screenshot anheften"), "pinImageAction", ActionIcon::Pin),
        tr("Bearbeitetes Bild als eigenes Fenster immer im Vordergrund zum Vergleichen anzeigen."));
    zoomFitAction = decorated(tr("Einpassen"), nullptr, ActionIcon::ZoomFit);
    zoomFitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    zoomActualAction = decorated(tr("100 %"), nullptr, ActionIcon::ZoomActual);
    zoomActualAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+1")));
    zoomInAction = decorated(tr("Vergrößern"), nullptr, ActionIcon::ZoomIn);
    // The second plus is the key itself: "Ctrl++" stands for Ctrl with the plus key.
    zoomInAction->setShortcuts(standardShortcuts(QKeySequence::ZoomIn, "Ctrl++"));
    zoomOutAction = decorated(tr("Verkleinern"), nullptr, ActionIcon::ZoomOut);
    zoomOutAction->setShortcuts(standardShortcuts(QKeySequence::ZoomOut, "Ctrl+-"));
    refreshCapabilitiesAction = decorated(tr("Aufnahme erneut prüfen"), nullptr, ActionIcon::RefreshCapabilities);
    viewMenu->addActions({pinImageAction, zoomFitAction, zoomActualAction, zoomInAction, zoomOutAction,
        refreshCapabilitiesAction});

    // "Hilfe"
    QMenu* helpMenu = m_window.menuBar()->addMenu(tr("Hilfe"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    supportFaqAction = addWebsiteAction(helpMenu, tr("Support FAQ"), QStringLiteral("supportFaqAction"),
        QStringLiteral("support"));
    checkForUpdatesAction = newAction(&m_window, tr("Auf Updates prüfen"), "checkForUpdatesAction");
    helpMenu->addAction(checkForUpdatesAction);
    helpMenu->addSeparator();
    aboutAction = newAction(&m_window, tr("Über Orvanthelix"), "aboutOrvanthelixAction");
    // The role lets Qt move the entry into the application menu on macOS; elsewhere it stays in
    // the help menu.
    aboutAction->setMenuRole(QAction::AboutRole);
    helpMenu->addAction(aboutAction);

}

// Makes a menu entry that opens a page in the user's browser. The address travels in the action's
// data, so the handler needs no table of pages and reads the address at the moment of the click.
QAction* EditorActions::addWebsiteAction(
    QMenu* menu, const QString& text, const QString& objectName, const QString& page)
{
    auto* action = new QAction(text, &m_window);
    action->setObjectName(objectName);
    action->setData(websiteUrl(page));
    menu->addAction(action);
    connect(action, &QAction::triggered, this, [this, action] {
        // A false result means the system did not accept the request. A page that fails to load
        // later in the browser is not noticed here.
        if (!QDesktopServices::openUrl(action->data().toUrl()))
            m_window.statusBar()->showMessage(tr("Die Webseite konnte nicht geöffnet werden."), kWebsiteFailureMs);
    });
    return action;
}

// Needs createMenus() to have run, because apart from the capture and cancel actions made here the
// buttons belong to menu entries.
void EditorActions::createCaptureToolbar()
{
    captureToolbar = m_window.addToolBar(tr("Aufnahme und Datei"));
    captureToolbar->setObjectName(QStringLiteral("captureToolbar"));
    captureToolbar->layout()->setSpacing(5);

    captureAction = newAction(&m_window, tr("Neue Aufnahme"));
    decorateAction(captureAction, ActionIcon::Capture);
    cancelAction = newAction(&m_window, tr("Abbrechen"));
    decorateAction(cancelAction, ActionIcon::Cancel);
    // Nothing can be cancelled at the start. refresh() enables the action while its state says
    // that something is cancelable.
    cancelAction->setEnabled(false);

    captureTargetCombo = new QComboBox(captureToolbar);
    captureTargetCombo->setObjectName(QStringLiteral("captureTarget"));
    // Each item carries its capture mode as an integer in the item data. Read the data rather than
    // the index or the text, which depend on order and translation.
    captureTargetCombo->addItem(tr("Fenster / Bereich"), int(CaptureMode::WindowOrRegion));
    captureTargetCombo->addItem(tr("Systemauswahl"), int(CaptureMode::SystemPicker));
    captureTargetCombo->setToolTip(
        tr("Klicken: Fenster wählen · Ziehen: Bereich wählen. Danach Rahmen anpassen und Aufnahme bestätigen. Esc bricht ab."));
    captureDelayCombo = new QComboBox(captureToolbar);
    captureDelayCombo->setObjectName(QStringLiteral("captureDelay"));
    // The data holds the plain seconds and only the label differs: 0 gives "Sofort" and 3 gives "3
    // s Verzögerung" with 3 as data. The index is not the delay, as index 2 means 5 seconds.
    for (const int seconds : {0, 3, 5, 10})
        captureDelayCombo->addItem(seconds == 0 ? tr("Sofort") : tr("%1 s Verzögerung").arg(seconds), seconds);

    captureToolbar->addActions({captureAction, cancelAction});
    captureToolbar->addWidget(captureTargetCombo);
    captureToolbar->addWidget(captureDelayCombo);
    captureToolbar->addSeparator();
    captureToolbar->addAction(openAction);
    if (captureArchiveAction)
        captureToolbar->addAction(captureArchiveAction);
    captureToolbar->addActions(
        {removeCurrentImageAction, copyImageAction, recognizeTextAction, exportMediaAction});
    captureToolbar->addSeparator();
    captureToolbar->addActions({undoAction, redoAction});
    useToolbarLook(captureToolbar);
    nameButtonsAfterTheirActions(captureToolbar);
}

void EditorActions::createZoomToolbar()
{
    zoomToolbar = m_window.addToolBar(tr("Zoom"));
    zoomToolbar->setObjectName(QStringLiteral("zoomToolbar"));
    zoomToolbar->addActions({zoomFitAction, zoomActualAction, zoomInAction, zoomOutAction});
    useToolbarLook(zoomToolbar);
    nameButtonsAfterTheirActions(zoomToolbar);
}

// Builds the action of one tool and registers it in the exclusive group and in the list refresh()
// walks over. toolGroup must exist by then, and the caller decides whether the action gets a
// toolbar button.
QAction* EditorActions::createToolAction(int tool)
{
    QAction* action = newAction(&m_window, toolActionText(tool));
    // Only these four tools get an object name; the other tool actions are found through their
    // "editorTool" property.
    if (tool == EditorView::Arrow)
        action->setObjectName(QStringLiteral("arrowTool"));
    else if (tool == EditorView::Dimension)
        action->setObjectName(QStringLiteral("dimensionTool"));
    else if (tool == EditorView::Spotlight)
        action->setObjectName(QStringLiteral("spotlightTool"));
    else if (tool == EditorView::Step)
        action->setObjectName(QStringLiteral("stepTool"));

    // Arrow and Line share one hint and the four concealment tools another, whereas Step has its
    // own. For the remaining tools the property stays unset.
    if (tool == EditorView::Arrow || tool == EditorView::Line)
        action->setProperty("toolHelp", tr("Beim Ziehen Umschalt gedrückt halten: waagerecht oder senkrecht."));
    else if (tool == EditorView::Step)
        action->setProperty("toolHelp", tr("Pro Klick ein Kreis mit fortlaufender Nummer: 1, 2, 3 …"));
    else if (std::find(concealmentTools.begin(), concealmentTools.end(), tool) != concealmentTools.end())
        action->setProperty("toolHelp", tr("Unschärfe und Verdeckung: Verpixeln, Blur, Blur (smooth) oder Schwärzen wählen."));

    action->setCheckable(true);
    // More than a label: refresh() takes the presence of this property as the sign of a drawing
    // tool. The background tool and the video sections sit in the same list without it and are
    // treated differently on the video page.
    action->setProperty("editorTool", tool);
    // True for Crop and Dimension, which refresh() therefore disables on the video page while the
    // other drawing tools stay usable there.
    action->setProperty("imageOnly", tool == EditorView::Crop || tool == EditorView::Dimension);
    decorateAction(action, toolIcon(tool));
    // The group is exclusive, so checking this tool unchecks the previous one without any code of
    // its own.
    toolGroup->addAction(action);
    imageDependentActions.append(action);
    return action;
}

void EditorActions::createToolsToolbar()
{
    toolsToolbar = m_window.addToolBar(tr("Werkzeuge"));
    toolsToolbar->setObjectName(QStringLiteral("toolsToolbar"));
    // Made before the loop below, because createToolAction() adds to it. The background tool and
    // the video sections join the same group, so one of them being checked releases the drawing
    // tool.
    toolGroup = new QActionGroup(&m_window);
    toolGroup->setExclusive(true);

    QMenu* arrowStyleMenu = new QMenu(tr("Pfeilart"), toolsToolbar);
    arrowStyleMenu->setObjectName(QStringLiteral("arrowStyleMenu"));
    auto* arrowStyleGroup = new QActionGroup(arrowStyleMenu);
    arrowStyleGroup->setExclusive(true);
    // The loop below uses the arrow head value itself as the index. The rows must therefore keep
    // the order of the enumeration, whose values have to run from 0 for the classic head to 3 for
    // the block arrow.
    const std::array<std::pair<QString, const char*>, 4> arrowStyles = {{
        {tr("Standard"), "arrowHeadStyleClassicAction"},
        {tr("Offene Spitze"), "arrowHeadStyleOpenAction"},
        {tr("Eingekerbte Spitze"), "arrowHeadStyleStealthAction"},
        {tr("Blockpfeil"), "arrowHeadStyleBlockAction"},
    }};
    // A new style needs a row above and, if it comes after the block arrow, a new upper bound
    // here.
    for (int style = ArrowHeadClassic; style <= ArrowHeadBlock; ++style) {
        QAction* action = newAction(arrowStyleMenu, arrowStyles[style].first, arrowStyles[style].second);
        action->setToolTip(action->text());
        action->setCheckable(true);
        action->setData(style);
        action->setProperty("arrowHeadStyle", style);
        action->setIcon(arrowPreviewIcon(style, false));
        arrowStyleGroup->addAction(action);
        arrowStyleMenu->addAction(action);
        arrowStyleActions.append(action);
    }
    arrowStyleMenu->addSeparator();
    // Stays outside the style group, so it can be switched on together with whichever head is
    // chosen instead of replacing it.
    doubleHeadedArrowAction = newAction(arrowStyleMenu, tr("Doppelpfeil"), "doubleHeadedArrowAction");
    doubleHeadedArrowAction->setCheckable(true);
    doubleHeadedArrowAction->setToolTip(tr("Eine Pfeilspitze an beiden Enden anzeigen."));
    arrowStyleMenu->addAction(doubleHeadedArrowAction);
    // Choosing a head goes the way of the properties' arrow controls
    // (ToolPropertiesDock.cpp), which also keep the entries' states.

    QMenu* concealmentMenu = new QMenu(tr("Unschärfe und Verdeckung"), toolsToolbar);
    concealmentMenu->setObjectName(QStringLiteral("concealmentMenu"));

    // Indexed by tool value, not by position in toolOrder, and null where no tool has been
    // entered. editorToolCount must be larger than the highest tool value.
    std::array<QAction*, editorToolCount> toolActions {};
    for (const ToolPlacement& placement : toolOrder) {
        QAction* action = createToolAction(placement.tool);
        toolActions[placement.tool] = action;
        // Redaction, Blur and BlurSmooth are skipped here. Their actions reach the user through
        // the concealment menu, which is filled after the loop.
        if (placement.onToolbar)
            toolsToolbar->addAction(action);
        // The toolbar is filled from left to right during this loop, so adding the insert button
        // here puts it directly behind the text tool. It is no tool: it is not checkable and does
        // not join the group.
        if (placement.tool == EditorView::Text) {
            auto* insertButton = new QToolButton(toolsToolbar);
            insertButton->setObjectName(QStringLiteral("imageInsertionButton"));
            insertButton->setProperty("toolDropdown", true);
            insertButton->setIcon(actionIcon(ActionIcon::InsertImage, QPalette::ButtonText, nullptr));
            // The toolbar passes its icon size on to the buttons it makes for actions. This one is
            // added as a finished widget and so needs a size of its own.
            insertButton->setIconSize(QSize(21, 21));
            insertButton->setAccessibleName(tr("Bild einfügen"));
            insertButton->setToolTip(tr("Bild aus Zwischenablage oder Datei in die aktuelle Bearbeitung einfügen."));
            insertButton->setMenu(insertImageAction->menu());
            // The button has no action of its own to trigger, so a click anywhere on it opens the
            // menu.
            insertButton->setPopupMode(QToolButton::InstantPopup);
            // The button only borrows the action's menu and would not notice when the action is
            // disabled. The state is copied once at the start and again on every change; with the
            // button as context the connection ends when the button is destroyed.
            const auto follow = [this, insertButton] { insertButton->setEnabled(insertImageAction->isEnabled()); };
            follow();
            connect(insertImageAction, &QAction::changed, insertButton, follow);
            toolsToolbar->addWidget(insertButton);
        }
    }
    // An exclusive group starts with nothing checked, so the first tool has to be chosen
    // explicitly.
    toolActions[EditorView::Select]->setChecked(true);
    arrowTool = toolActions[EditorView::Arrow];

    // Only possible after the loop, when the toolbar has made its button for the arrow action.
    QToolButton* arrowButton = buttonFor(toolsToolbar, arrowTool);
    makeDropdownButton(arrowButton, "arrowToolButton", arrowStyleMenu);
    arrowButton->setToolTip(
        tr("Pfeil zeichnen oder Pfeilart und Doppelpfeil im Menü wählen. Umschalt richtet die Endpunkte aus."));

    QToolButton* concealmentButton = buttonFor(toolsToolbar, toolActions[EditorView::Pixelate]);
    makeDropdownButton(concealmentButton, "concealmentToolButton", concealmentMenu);
    for (const int tool : concealmentTools) {
        QAction* action = toolActions[tool];
        concealmentMenu->addAction(action);
        // The button always shows and repeats the last concealment chosen.
        connect(action, &QAction::toggled, concealmentButton, [concealmentButton, action](bool on) {
            // A tool is also toggled off when another one takes its place. Ignoring that keeps the
            // button as it was: after Blur and then Arrow it still shows Blur, and a click on it
            // returns to Blur.
            if (!on)
                return;
            // This passes the action's text, icon and tool tip on to the button, but no accessible
            // name, so the next line sets that by hand.
            concealmentButton->setDefaultAction(action);
            concealmentButton->setAccessibleName(action->text());
        });
        // The toolbar made this button for Pixelate in the first place; the other three only
        // become its default action later.
        if (tool != EditorView::Pixelate)
            nameAfterDefaultAction(concealmentButton, action);
    }

    backgroundTool = newAction(&m_window, tr("Hintergrund"), "backgroundTool");
    backgroundTool->setCheckable(true);
    decorateAction(backgroundTool, ActionIcon::Background);
    // Shares the exclusive group with the drawing tools but has no "editorTool" property, so
    // refresh() turns it off on the video page.
    toolGroup->addAction(backgroundTool);
    imageDependentActions.append(backgroundTool);
    toolsToolbar->addAction(backgroundTool);
    buttonFor(toolsToolbar, backgroundTool)->setObjectName(QStringLiteral("backgroundToolButton"));

    useToolbarLook(toolsToolbar);
    nameButtonsAfterTheirActions(toolsToolbar);
}

void EditorActions::fillActionLists()
{
    // Appended, not assigned: the tool actions and the background tool are already in the list,
    // and an assignment would take them out of refresh().
    imageDependentActions.append({saveProjectAction, saveProjectAsAction, exportMediaAction,
        copyImageAction, removeCurrentImageAction, deleteSelectionAction});
    imageDependentActions.append(layerActions);
    imageDependentActions.append(resetCropAction);
    // The actions setBusyLocked() switches. Undo, redo and paste also have finer conditions in
    // refresh(), so both methods write their state and the later call wins.
    busyLockedActions = {openAction, openProjectAction, openVideoAction, testCardAction,
        pasteImageAction, undoAction, redoAction, settingsAction};
}

// Adds the four video sections behind the image tools. It is not part of the constructor and needs
// the tools toolbar and the tool group from there. It should run once, since a second call would
// append another four buttons.
void EditorActions::createVideoToolActions()
{
    struct Section {
        const char* name;
        QString text;
        ActionIcon icon;
        QString help;
    };
    // The position of a row becomes its section number: the cursor is 0, the background 1, the
    // zoom 2 and the webcam 3. Reordering the rows changes what the number stored below refers to.
    const std::array<Section, 4> sections = {{
        {"videoCursorTool", tr("Cursor"), ActionIcon::VideoCursor, QString()},
        {"videoBackgroundTool", tr("Hintergrund"), ActionIcon::Background,
            tr("Hintergrund, Abstand, Schatten und Rundungen des Videos einstellen.")},
        {"videoZoomTool", tr("Zoom"), ActionIcon::ZoomIn, tr("Zoomabschnitte, Zoomstufe und Fokus des Videos einstellen.")},
        {"videoWebcamTool", tr("Webcam"), ActionIcon::VideoWebcam, QString()},
    }};
    for (std::size_t section = 0; section < sections.size(); ++section) {
        const Section& entry = sections[section];
        auto* action = new QAction(entry.text, &m_window);
        action->setObjectName(QLatin1StringView(entry.name));
        action->setCheckable(true);
        action->setProperty("videoToolSection", int(section));
        // An empty help text leaves the property unset.
        if (!entry.help.isEmpty())
            action->setProperty("toolHelp", entry.help);
        decorateAction(action, entry.icon);
        // Starts hidden. refresh() touches only the enabled state of these actions, so showing
        // them is a separate step.
        action->setVisible(false);
        toolGroup->addAction(action);
        videoToolActions.append(action);
        // Without the "editorTool" property refresh() disables these actions in video mode.
        // Whoever enables them has to do so after refresh().
        imageDependentActions.append(action);
        toolsToolbar->addAction(action);
        // The toolbar makes the button while adding the action, so this cannot move above the line
        // before it.
        toolsToolbar->widgetForAction(action)->setObjectName(QLatin1StringView(entry.name) + QStringLiteral("Button"));
    }
}

// A dynamic property announces every write, changed or not.
void EditorActions::setToolHelp(QAction* action, const QString& help)
{
    // An unset property reads as an empty string, so an empty help text is not written to an
    // action that never had one.
    if (action->property("toolHelp").toString() != help)
        action->setProperty("toolHelp", help);
}

// Derives the actions' states from one snapshot. The broad rule for the whole list comes first,
// narrower rules follow and the last write wins, so the blocks cannot be reordered freely: with
// the archive view's block above the loop, the loop would enable the tools again.
void EditorActions::refresh(const ActionState& s)
{
    // Share: a video is shared from the video page, an image from the canvas;
    // one share dialog at a time.
    const bool shareable =
        s.free && !s.archiveViewActive && !s.shareDialogOpen && (s.videoMode ? s.videoEditable : s.hasImage);
    shareAction->setEnabled(shareable);
    // The entries are disabled as well as the submenu, because each is an action in its own right
    // that could be triggered without opening the menu.
    for (QAction* action : shareAction->menu()->actions())
        action->setEnabled(shareable);

    // On the video page the drawing tools the video canvas takes stay, the
    // video can be discarded and exported and the image's crop still reset;
    // the arrangement, the video sections and deleting follow below and in
    // the properties' refresh. Each state is written once per refresh: every
    // change reaches the action's buttons.
    const bool imageEditing = s.hasImage && s.free && !s.videoMode;
    for (QAction* action : std::as_const(imageDependentActions)) {
        // This value stands on the image page; in video mode one of the branches below replaces
        // it.
        bool enabled = imageEditing;
        if (s.videoMode) {
            bool isTool = false;
            // The flag tells whether the property exists. The number could not, because a missing
            // property also converts to 0. With s.free set, Arrow stays enabled in video mode,
            // Crop fails the "imageOnly" test, and copying the image is off because it is no tool.
            action->property("editorTool").toInt(&isTool);
            // s.hasImage is not asked here: in video mode these two act on the video.
            if (action == removeCurrentImageAction || action == exportMediaAction)
                enabled = s.free;
            else if (action == resetCropAction)
                enabled = s.hasImage && s.free;
            else
                enabled = isTool && s.free && !action->property("imageOnly").toBool();
        }
        action->setEnabled(enabled);
    }
    backgroundTool->setEnabled(imageEditing && !s.archiveViewActive);

    const bool offerArchiveSave = s.hasArchive && s.hasImage && !s.videoMode && !s.archiveViewActive
        && !s.autoArchiveImages && s.archivedRevision < 0;
    // Hidden rather than greyed out whenever the offer makes no sense, for example with automatic
    // archiving on or once archivedRevision is 0 or more.
    saveImageToArchiveAction->setVisible(offerArchiveSave);
    // While the entry is visible, a running task or a busy archive only greys it out. An image
    // already in the archive can be saved again only after a failed save.
    saveImageToArchiveAction->setEnabled(
        offerArchiveSave && s.free && !s.archiveBusy && (!s.imageInArchive || s.archiveSaveFailed));

    // The same two action objects serve both pages, so both branches must set every text and help
    // the other one sets; otherwise video wording would remain on the image page. setText()
    // ignores an unchanged text by itself, while help goes through setToolHelp() for that.
    if (s.videoMode) {
        removeCurrentImageAction->setText(
            s.videoInArchive ? tr("Aktuelles Video aus dem Archiv löschen") : tr("Aktuelles Video verwerfen"));
        setToolHelp(removeCurrentImageAction, s.videoInArchive
                ? tr("Aktuelles Video einschließlich Bearbeitungen aus dem Archiv löschen. Externe Originaldateien "
                     "bleiben erhalten.")
                : tr("Video aus dem Editor entfernen. Die Originaldatei bleibt erhalten."));
        exportMediaAction->setText(tr("Video speichern …"));
        setToolHelp(exportMediaAction, tr("Video mit Schnitten und Einblendungen als MP4 oder animiertes GIF speichern."));
    } else {
        // The wording follows what discarding will do: an archived capture is deleted along with
        // its edits, whereas an image outside the archive merely leaves the editor.
        removeCurrentImageAction->setText(
            s.imageInArchive ? tr("Aktuelle Aufnahme löschen") : tr("Aktuelles Bild verwerfen"));
        setToolHelp(removeCurrentImageAction, s.imageInArchive
                ? tr("Aktuelle Aufnahme einschließlich Bearbeitungen aus dem Archiv löschen. Andere Dateien bleiben "
                     "erhalten.")
                : tr("Aktuelles Bild ohne Rückfrage aus dem Editor entfernen. Gespeicherte Dateien bleiben erhalten."));
        exportMediaAction->setText(tr("Bild speichern …"));
        setToolHelp(exportMediaAction, tr("Das fertige Bild mit Bearbeitungen als PNG- oder JPEG-Datei speichern."));
    }

    // Disabled during a running recognition, so a second one cannot be started from here; the
    // changed text shows why.
    recognizeTextAction->setEnabled(imageEditing && !s.recognisingText);
    recognizeTextAction->setText(s.recognisingText ? tr("Texterkennung läuft …") : tr("Text erkennen (OCR)"));

    pinImageAction->setEnabled(imageEditing && !s.archiveViewActive);

    // Escape cancels while a capture keeps the editor on screen.
    cancelAction->setVisible(s.cancelable && !s.editorStaysUsable);
    // Depends on s.cancelable alone, so the enabled state stays the same where the line above
    // hides the action.
    cancelAction->setEnabled(s.cancelable);

    undoAction->setEnabled(s.free && s.canUndo);
    redoAction->setEnabled(s.free && s.canRedo);

    // On the video page the tags are the video entry's own.
    editCaptureTagsAction->setVisible(!s.archiveViewActive);
    // The flag of the current page decides: an image in the archive does not enable tags while a
    // video is open.
    editCaptureTagsAction->setEnabled(
        (s.videoMode ? s.videoInArchive : s.imageInArchive) && s.free && !s.archiveBusy);
    // The tool tip adds the shortcut itself.
    editCaptureTagsAction->setProperty("toolHelp", s.tags.isEmpty()
            ? tr("Bestehende Tags wählen oder neue erstellen")
            : tr("Tags: %1").arg(s.tags.join(QStringLiteral(", "))));

    // Overrides what was set above while the archive covers the canvas. Undo, redo and text
    // recognition are named separately because they are not in the list.
    if (s.archiveViewActive) {
        for (QAction* action : std::as_const(imageDependentActions))
            action->setEnabled(false);
        for (QAction* action : {undoAction, redoAction, recognizeTextAction, removeCurrentImageAction})
            action->setEnabled(false);
    }

    // Written after the archive view's block and without asking for that view, so a clipboard
    // picture can still be opened from there.
    pasteImageAction->setEnabled(s.free && s.clipboardHasImage);
    // Inserting needs something to insert into: an editable video on the video page, otherwise an
    // image. This is the sharing rule without the condition about the open dialog.
    const bool insertable = s.free && !s.archiveViewActive && (s.videoMode ? s.videoEditable : s.hasImage);
    insertImageAction->setEnabled(insertable);
    insertImageFileAction->setEnabled(insertable);
    // The submenu stays usable with an empty clipboard, since inserting from a file does not need
    // one.
    insertClipboardImageAction->setEnabled(insertable && s.clipboardHasImage);

    // The loop above has switched this off in video mode, as deleting is no drawing tool. Here it
    // gets its real value from the video selection; on the image page the loop's result stands.
    if (s.videoMode)
        deleteSelectionAction->setEnabled(!s.archiveViewActive && s.free && s.canDeleteVideoSelection);
}

// A coarse switch for the controls that would begin something new or change the document during a
// task. Apart from the two capture boxes it touches only busyLockedActions.
void EditorActions::setBusyLocked(bool locked)
{
    captureDelayCombo->setEnabled(!locked);
    captureTargetCombo->setEnabled(!locked);
    // Unlocking enables the whole list without looking at conditions. A refresh() has to follow
    // for undo to be grey again with nothing to undo, or paste with no picture in the clipboard.
    for (QAction* action : std::as_const(busyLockedActions))
        action->setEnabled(!locked);
}

} // namespace orvanthelix
