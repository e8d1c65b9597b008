// Menus, actions and shortcuts: the window's whole command vocabulary, the
// capture, zoom and tools toolbars with their drop-down menus, and the
// wiring of the commands this window carries out itself.

#include "mainwindow/MainWindow.h"

#include "app/ActionIcon.h"
#include "capture/CaptureRecords.h"
#include "capture/CaptureService.h"
#include "document/DocumentEnums.h"
#include "editor/EditorView.h"
#include "mainwindow/ArrowPreviewIcon.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/ToolbarButtons.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace orvanthelix {
namespace {

// The platform's binding of a standard key, or the usual Linux key where the
// platform binds none (Qt's generic X11 theme leaves SaveAs empty).
QList<QKeySequence> standardShortcuts(QKeySequence::StandardKey key, const char* usualKey)
{
    QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    if (bindings.isEmpty())
        bindings.append(QKeySequence(QLatin1StringView(usualKey), QKeySequence::PortableText));
    return bindings;
}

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
    int tool;
    bool onToolbar;
};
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

constexpr std::array<int, 4> concealmentTools = {
    EditorView::Pixelate, EditorView::Blur, EditorView::BlurSmooth, EditorView::Redaction};

QToolButton* buttonFor(QToolBar* toolbar, QAction* action)
{
    return qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
}

void makeDropdownButton(QToolButton* button, const char* objectName, QMenu* menu)
{
    button->setObjectName(QLatin1StringView(objectName));
    button->setProperty("toolDropdown", true);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

void useToolbarLook(QToolBar* toolbar)
{
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setIconSize(QSize(28, 28));
}

} // namespace

void MainWindow::createMenusAndActions()
{
    const auto decorated = [this](const QString& text, const char* objectName, ActionIcon icon) {
        QAction* action = newAction(this, text, objectName);
        decorateAction(action, icon);
        return action;
    };
    const auto withHelp = [](QAction* action, const QString& help) {
        action->setProperty("toolHelp", help);
        return action;
    };

    // "Datei"
    QMenu* fileMenu = menuBar()->addMenu(tr("Datei"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    m_openAction = decorated(tr("Öffnen …"), nullptr, ActionIcon::Open);
    m_openAction->setShortcuts(standardShortcuts(QKeySequence::Open, "Ctrl+O"));
    fileMenu->addAction(m_openAction);
    m_openVideoAction = decorated(tr("Video öffnen …"), "openVideoAction", ActionIcon::OpenVideo);
    fileMenu->addAction(m_openVideoAction);
    if (m_archive) {
        m_captureArchiveAction = decorated(tr("Aufnahmearchiv …"), "captureArchiveAction", ActionIcon::Archive);
        m_captureArchiveAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
        fileMenu->addAction(m_captureArchiveAction);
        m_unofferedActions.append(m_captureArchiveAction);
    }
    m_saveImageToArchiveAction = decorated(tr("Im Archiv speichern"), "saveImageToArchiveAction", ActionIcon::Archive);
    withHelp(m_saveImageToArchiveAction, tr("Aktuelles Bild mit Bearbeitungen im Archiv speichern."));
    fileMenu->addAction(m_saveImageToArchiveAction);
    fileMenu->addSeparator();
    m_openProjectAction = withHelp(decorated(tr("Projekt öffnen …"), "openProjectAction", ActionIcon::Open),
        tr("Ein gespeichertes bearbeitbares Orvanthelix-Projekt öffnen."));
    fileMenu->addAction(m_openProjectAction);
    m_saveProjectAction = withHelp(decorated(tr("Projekt speichern"), "saveProjectAction", ActionIcon::Save),
        tr("Bild und Bearbeitungen als weiter bearbeitbares Projekt speichern."));
    fileMenu->addAction(m_saveProjectAction);
    m_saveProjectAsAction = decorated(tr("Projekt speichern unter …"), "saveProjectAsAction", ActionIcon::SaveProjectAs);
    m_saveProjectAsAction->setShortcuts(standardShortcuts(QKeySequence::SaveAs, "Ctrl+Shift+S"));
    fileMenu->addAction(m_saveProjectAsAction);
    fileMenu->addSeparator();
    m_exportMediaAction = withHelp(decorated(tr("Bild speichern …"), "exportMediaAction", ActionIcon::Save),
        tr("Das fertige Bild mit Bearbeitungen als PNG- oder JPEG-Datei speichern."));
    m_exportMediaAction->setShortcuts(standardShortcuts(QKeySequence::Save, "Ctrl+S")
        << QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    fileMenu->addAction(m_exportMediaAction);

    QMenu* shareMenu = fileMenu->addMenu(tr("Teilen"));
    shareMenu->setObjectName(QStringLiteral("shareMenu"));
    m_shareAction = shareMenu->menuAction();
    m_shareAction->setObjectName(QStringLiteral("shareAction"));
    withHelp(m_shareAction, tr("Die fertige Aufnahme als Cloud-Link, E-Mail-Anhang oder Gmail-Entwurf teilen."));
    decorateAction(m_shareAction, ActionIcon::CloudShare);
    shareMenu->addAction(decorated(tr("Cloud-Link erstellen …"), "cloudShareAction", ActionIcon::CloudShare));
    shareMenu->addAction(newAction(this, tr("Als E-Mail-Anhang …"), "emailShareAction"));
    shareMenu->addAction(newAction(this, tr("Mit Gmail teilen …"), "gmailShareAction"));
    shareMenu->addAction(newAction(this, tr("Cloud-Freigabe verwalten …"), "cloudShareSettingsAction"));
    m_unofferedActions.append(m_shareAction);
    m_unofferedActions.append(shareMenu->actions());

    m_editCaptureTagsAction = decorated(tr("Tags bearbeiten …"), "editCaptureTagsAction", ActionIcon::Tags);
    m_editCaptureTagsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    fileMenu->addAction(m_editCaptureTagsAction);
    m_unofferedActions.append(m_editCaptureTagsAction);
    m_recentFilesMenu = fileMenu->addMenu(tr("Zuletzt geöffnet"));
    decorateAction(m_recentFilesMenu->menuAction(), ActionIcon::RecentFiles);
    m_testCardAction = decorated(tr("Testbild"), nullptr, ActionIcon::TestCard);
    fileMenu->addAction(m_testCardAction);
    fileMenu->addSeparator();
    m_removeCurrentImageAction = decorated(tr("Aktuelles Bild verwerfen"), "removeCurrentImageAction", ActionIcon::DeleteObject);
    fileMenu->addAction(m_removeCurrentImageAction);
    m_settingsAction = decorated(tr("Einstellungen …"), "settingsAction", ActionIcon::Settings);
    m_settingsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    fileMenu->addAction(m_settingsAction);
    m_unofferedActions.append(m_settingsAction);
    fileMenu->addSeparator();
    m_quitAction = decorated(tr("Beenden"), "quitApplicationAction", ActionIcon::Quit);
    m_quitAction->setShortcuts(standardShortcuts(QKeySequence::Quit, "Ctrl+Q"));
    fileMenu->addAction(m_quitAction);

    // "Bearbeiten"
    QMenu* editMenu = menuBar()->addMenu(tr("Bearbeiten"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    m_undoAction = decorated(tr("Rückgängig"), nullptr, ActionIcon::Undo);
    m_undoAction->setShortcuts(standardShortcuts(QKeySequence::Undo, "Ctrl+Z"));
    m_redoAction = decorated(tr("Wiederholen"), nullptr, ActionIcon::Redo);
    m_redoAction->setShortcuts(standardShortcuts(QKeySequence::Redo, "Ctrl+Shift+Z"));
    m_pasteImageAction = decorated(tr("Bild aus Zwischenablage öffnen"), "pasteImageAction", ActionIcon::Paste);
    m_pasteImageAction->setShortcuts(standardShortcuts(QKeySequence::Paste, "Ctrl+V"));
    m_copyImageAction = decorated(tr("Bild kopieren"), "copyImageAction", ActionIcon::Copy);
    m_copyImageAction->setShortcuts(standardShortcuts(QKeySequence::Copy, "Ctrl+C"));
    editMenu->addActions({m_undoAction, m_redoAction, m_pasteImageAction, m_copyImageAction});

    QMenu* insertImageMenu = editMenu->addMenu(tr("Bild einfügen"));
    insertImageMenu->setObjectName(QStringLiteral("insertImageMenu"));
    m_insertImageAction = insertImageMenu->menuAction();
    m_insertImageAction->setObjectName(QStringLiteral("insertImageAction"));
    decorateAction(m_insertImageAction, ActionIcon::InsertImage);
    m_insertClipboardImageAction = withHelp(
        decorated(tr("Aus Zwischenablage einfügen"), "insertClipboardImageAction", ActionIcon::Paste),
        tr("Das Zwischenablagebild als verschiebbares Bildobjekt in die aktuelle Bearbeitung einfügen."));
    m_insertClipboardImageAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    m_insertImageFileAction = withHelp(decorated(tr("Aus Datei einfügen …"), "insertImageFileAction", ActionIcon::Open),
        tr("Eine Bilddatei als verschiebbares Bildobjekt in die aktuelle Bearbeitung einfügen."));
    insertImageMenu->addActions({m_insertClipboardImageAction, m_insertImageFileAction});

    m_recognizeTextAction = withHelp(
        decorated(tr("Text erkennen (OCR)"), "recognizeTextAction", ActionIcon::RecognizeText),
        tr("Text oder QR-Codes im aktuellen Bild erkennen und in die Zwischenablage kopieren."));
    m_deleteSelectionAction = decorated(tr("Objekt löschen"), "deleteSelectionAction", ActionIcon::DeleteObject);
    editMenu->addActions({m_recognizeTextAction, m_deleteSelectionAction});
    m_layerActions = {
        decorated(tr("In die oberste Ebene"), "objectLayerTop", ActionIcon::BringToFront),
        decorated(tr("In die unterste Ebene"), "objectLayerBottom", ActionIcon::SendToBack),
        decorated(tr("Eine Ebene nach vorne"), "objectLayerUp", ActionIcon::BringForward),
        decorated(tr("Eine Ebene nach hinten"), "objectLayerDown", ActionIcon::SendBackward),
    };
    editMenu->addActions(m_layerActions);
    const auto centring = [this](const QString& text, const char* objectName, ActionIcon icon, const QString& tip) {
        QAction* action = newAction(this, text, objectName);
        action->setIcon(actionIcon(icon, QPalette::ButtonText, nullptr));
        action->setToolTip(tip);
        return action;
    };
    m_centerActions = {
        centring(tr("Objekt horizontal zentrieren"), "centerObjectHorizontalAction", ActionIcon::CenterHorizontal,
            tr("Objekt horizontal auf der Ausgabefläche zentrieren")),
        centring(tr("Objekt vertikal zentrieren"), "centerObjectVerticalAction", ActionIcon::CenterVertical,
            tr("Objekt vertikal auf der Ausgabefläche zentrieren")),
    };
    editMenu->addActions(m_centerActions);
    m_resetCropAction = decorated(tr("Zuschnitt aufheben"), nullptr, ActionIcon::ResetCrop);
    editMenu->addAction(m_resetCropAction);

    // "Ansicht"
    QMenu* viewMenu = menuBar()->addMenu(tr("Ansicht"));
    m_pinImageAction = withHelp(decorated(tr("Screenshot anheften"), "pinImageAction", ActionIcon::Pin),
        tr("Bearbeitetes Bild als eigenes Fenster immer im Vordergrund zum Vergleichen anzeigen."));
    m_unofferedActions.append(m_pinImageAction);
    m_zoomFitAction = decorated(tr("Einpassen"), nullptr, ActionIcon::ZoomFit);
    m_zoomFitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    m_zoomActualAction = decorated(tr("100 %"), nullptr, ActionIcon::ZoomActual);
    m_zoomActualAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+1")));
    m_zoomInAction = decorated(tr("Vergrößern"), nullptr, ActionIcon::ZoomIn);
    m_zoomInAction->setShortcuts(standardShortcuts(QKeySequence::ZoomIn, "Ctrl++"));
    m_zoomOutAction = decorated(tr("Verkleinern"), nullptr, ActionIcon::ZoomOut);
    m_zoomOutAction->setShortcuts(standardShortcuts(QKeySequence::ZoomOut, "Ctrl+-"));
    m_refreshCapabilitiesAction = decorated(tr("Aufnahme erneut prüfen"), nullptr, ActionIcon::RefreshCapabilities);
    viewMenu->addActions({m_pinImageAction, m_zoomFitAction, m_zoomActualAction, m_zoomInAction, m_zoomOutAction,
        m_refreshCapabilitiesAction});

    // "Hilfe"
    QMenu* helpMenu = menuBar()->addMenu(tr("Hilfe"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    QAction* supportFaq = helpMenu->addAction(tr("Support FAQ"));
    supportFaq->setObjectName(QStringLiteral("supportFaqAction"));
    QAction* checkForUpdates = helpMenu->addAction(tr("Auf Updates prüfen"));
    checkForUpdates->setObjectName(QStringLiteral("checkForUpdatesAction"));
    helpMenu->addSeparator();
    QAction* about = helpMenu->addAction(tr("Über Orvanthelix"));
    about->setObjectName(QStringLiteral("aboutOrvanthelixAction"));
    about->setMenuRole(QAction::AboutRole);
    m_unofferedActions.append({supportFaq, checkForUpdates, about});

    createCaptureToolbar();
    createZoomToolbar();
    addToolBarBreak(Qt::TopToolBarArea);
    createToolsToolbar();
    for (QAction* action : std::as_const(m_unofferedActions))
        action->setEnabled(false);
    connectActions();
}

void MainWindow::createCaptureToolbar()
{
    m_captureToolbar = addToolBar(tr("Aufnahme und Datei"));
    m_captureToolbar->setObjectName(QStringLiteral("captureToolbar"));
    m_captureToolbar->layout()->setSpacing(5);

    m_captureAction = newAction(this, tr("Neue Aufnahme"));
    decorateAction(m_captureAction, ActionIcon::Capture);
    m_cancelAction = newAction(this, tr("Abbrechen"));
    decorateAction(m_cancelAction, ActionIcon::Cancel);
    m_cancelAction->setEnabled(false);

    m_captureTargetCombo = new QComboBox(m_captureToolbar);
    m_captureTargetCombo->setObjectName(QStringLiteral("captureTarget"));
    m_captureTargetCombo->addItem(tr("Fenster / Bereich"), int(CaptureMode::WindowOrRegion));
    m_captureTargetCombo->addItem(tr("Systemauswahl"), int(CaptureMode::SystemPicker));
    m_captureTargetCombo->setToolTip(
        tr("Klicken: Fenster wählen · Ziehen: Bereich wählen. Danach Rahmen anpassen und Aufnahme bestätigen. Esc bricht ab."));
    m_captureDelayCombo = new QComboBox(m_captureToolbar);
    m_captureDelayCombo->setObjectName(QStringLiteral("captureDelay"));
    for (const int seconds : {0, 3, 5, 10})
        m_captureDelayCombo->addItem(seconds == 0 ? tr("Sofort") : tr("%1 s Verzögerung").arg(seconds), seconds);

    m_captureToolbar->addActions({m_captureAction, m_cancelAction});
    m_captureToolbar->addWidget(m_captureTargetCombo);
    m_captureToolbar->addWidget(m_captureDelayCombo);
    m_captureToolbar->addSeparator();
    m_captureToolbar->addAction(m_openAction);
    if (m_captureArchiveAction)
        m_captureToolbar->addAction(m_captureArchiveAction);
    m_captureToolbar->addActions(
        {m_removeCurrentImageAction, m_copyImageAction, m_recognizeTextAction, m_exportMediaAction});
    m_captureToolbar->addSeparator();
    m_captureToolbar->addActions({m_undoAction, m_redoAction});
    useToolbarLook(m_captureToolbar);
    nameButtonsAfterTheirActions(m_captureToolbar);
}

void MainWindow::createZoomToolbar()
{
    m_zoomToolbar = addToolBar(tr("Zoom"));
    m_zoomToolbar->setObjectName(QStringLiteral("zoomToolbar"));
    m_zoomToolbar->addActions({m_zoomFitAction, m_zoomActualAction, m_zoomInAction, m_zoomOutAction});
    useToolbarLook(m_zoomToolbar);
    nameButtonsAfterTheirActions(m_zoomToolbar);
}

QAction* MainWindow::createToolAction(int tool)
{
    QAction* action = newAction(this, toolActionText(tool));
    if (tool == EditorView::Arrow)
        action->setObjectName(QStringLiteral("arrowTool"));
    else if (tool == EditorView::Dimension)
        action->setObjectName(QStringLiteral("dimensionTool"));
    else if (tool == EditorView::Spotlight)
        action->setObjectName(QStringLiteral("spotlightTool"));
    else if (tool == EditorView::Step)
        action->setObjectName(QStringLiteral("stepTool"));

    if (tool == EditorView::Arrow || tool == EditorView::Line)
        action->setProperty("toolHelp", tr("Beim Ziehen Umschalt gedrückt halten: waagerecht oder senkrecht."));
    else if (tool == EditorView::Step)
        action->setProperty("toolHelp", tr("Pro Klick ein Kreis mit fortlaufender Nummer: 1, 2, 3 …"));
    else if (std::find(concealmentTools.begin(), concealmentTools.end(), tool) != concealmentTools.end())
        action->setProperty("toolHelp", tr("Unschärfe und Verdeckung: Verpixeln, Blur, Blur (smooth) oder Schwärzen wählen."));

    action->setCheckable(true);
    action->setProperty("editorTool", tool);
    action->setProperty("imageOnly", tool == EditorView::Crop || tool == EditorView::Dimension);
    decorateAction(action, toolIcon(tool));
    m_toolGroup->addAction(action);
    m_imageDependentActions.append(action);
    connect(action, &QAction::triggered, this, [this, tool] { chooseTool(tool); });
    return action;
}

void MainWindow::createToolsToolbar()
{
    m_toolsToolbar = addToolBar(tr("Werkzeuge"));
    m_toolsToolbar->setObjectName(QStringLiteral("toolsToolbar"));
    m_toolGroup = new QActionGroup(this);
    m_toolGroup->setExclusive(true);

    QMenu* arrowStyleMenu = new QMenu(tr("Pfeilart"), m_toolsToolbar);
    arrowStyleMenu->setObjectName(QStringLiteral("arrowStyleMenu"));
    auto* arrowStyleGroup = new QActionGroup(arrowStyleMenu);
    arrowStyleGroup->setExclusive(true);
    const std::array<std::pair<QString, const char*>, 4> arrowStyles = {{
        {tr("Standard"), "arrowHeadStyleClassicAction"},
        {tr("Offene Spitze"), "arrowHeadStyleOpenAction"},
        {tr("Eingekerbte Spitze"), "arrowHeadStyleStealthAction"},
        {tr("Blockpfeil"), "arrowHeadStyleBlockAction"},
    }};
    for (int style = ArrowHeadClassic; style <= ArrowHeadBlock; ++style) {
        QAction* action = newAction(arrowStyleMenu, arrowStyles[style].first, arrowStyles[style].second);
        action->setToolTip(action->text());
        action->setCheckable(true);
        action->setData(style);
        action->setProperty("arrowHeadStyle", style);
        action->setIcon(arrowPreviewIcon(style, false));
        arrowStyleGroup->addAction(action);
        arrowStyleMenu->addAction(action);
        m_arrowStyleActions.append(action);
    }
    arrowStyleMenu->addSeparator();
    m_doubleHeadedArrowAction = newAction(arrowStyleMenu, tr("Doppelpfeil"), "doubleHeadedArrowAction");
    m_doubleHeadedArrowAction->setCheckable(true);
    m_doubleHeadedArrowAction->setToolTip(tr("Eine Pfeilspitze an beiden Enden anzeigen."));
    arrowStyleMenu->addAction(m_doubleHeadedArrowAction);
    // Choosing a head goes the way of the properties' arrow controls
    // (MainWindowPropertiesDock.cpp), which also keep the entries' states.

    QMenu* concealmentMenu = new QMenu(tr("Unschärfe und Verdeckung"), m_toolsToolbar);
    concealmentMenu->setObjectName(QStringLiteral("concealmentMenu"));

    std::array<QAction*, editorToolCount> toolActions {};
    for (const ToolPlacement& placement : toolOrder) {
        QAction* action = createToolAction(placement.tool);
        toolActions[placement.tool] = action;
        if (placement.onToolbar)
            m_toolsToolbar->addAction(action);
        if (placement.tool == EditorView::Text) {
            auto* insertButton = new QToolButton(m_toolsToolbar);
            insertButton->setObjectName(QStringLiteral("imageInsertionButton"));
            insertButton->setProperty("toolDropdown", true);
            insertButton->setIcon(actionIcon(ActionIcon::InsertImage, QPalette::ButtonText, nullptr));
            insertButton->setIconSize(QSize(21, 21));
            insertButton->setAccessibleName(tr("Bild einfügen"));
            insertButton->setToolTip(tr("Bild aus Zwischenablage oder Datei in die aktuelle Bearbeitung einfügen."));
            insertButton->setMenu(m_insertImageAction->menu());
            insertButton->setPopupMode(QToolButton::InstantPopup);
            const auto follow = [this, insertButton] { insertButton->setEnabled(m_insertImageAction->isEnabled()); };
            follow();
            connect(m_insertImageAction, &QAction::changed, insertButton, follow);
            m_toolsToolbar->addWidget(insertButton);
        }
    }
    toolActions[EditorView::Select]->setChecked(true);
    m_arrowTool = toolActions[EditorView::Arrow];

    QToolButton* arrowButton = buttonFor(m_toolsToolbar, m_arrowTool);
    makeDropdownButton(arrowButton, "arrowToolButton", arrowStyleMenu);
    arrowButton->setToolTip(
        tr("Pfeil zeichnen oder Pfeilart und Doppelpfeil im Menü wählen. Umschalt richtet die Endpunkte aus."));

    QToolButton* concealmentButton = buttonFor(m_toolsToolbar, toolActions[EditorView::Pixelate]);
    makeDropdownButton(concealmentButton, "concealmentToolButton", concealmentMenu);
    for (const int tool : concealmentTools) {
        QAction* action = toolActions[tool];
        concealmentMenu->addAction(action);
        // The button always shows and repeats the last concealment chosen.
        connect(action, &QAction::toggled, concealmentButton, [concealmentButton, action](bool on) {
            if (!on)
                return;
            concealmentButton->setDefaultAction(action);
            concealmentButton->setAccessibleName(action->text());
        });
        if (tool != EditorView::Pixelate)
            nameAfterDefaultAction(concealmentButton, action);
    }

    m_backgroundTool = newAction(this, tr("Hintergrund"), "backgroundTool");
    m_backgroundTool->setCheckable(true);
    decorateAction(m_backgroundTool, ActionIcon::Background);
    m_toolGroup->addAction(m_backgroundTool);
    m_imageDependentActions.append(m_backgroundTool);
    m_toolsToolbar->addAction(m_backgroundTool);
    buttonFor(m_toolsToolbar, m_backgroundTool)->setObjectName(QStringLiteral("backgroundToolButton"));

    useToolbarLook(m_toolsToolbar);
    nameButtonsAfterTheirActions(m_toolsToolbar);
}

void MainWindow::fillActionLists()
{
    m_imageDependentActions.append({m_saveProjectAction, m_saveProjectAsAction, m_exportMediaAction,
        m_copyImageAction, m_removeCurrentImageAction, m_deleteSelectionAction});
    m_imageDependentActions.append(m_layerActions);
    m_imageDependentActions.append(m_resetCropAction);
    m_busyLockedActions = {m_openAction, m_openProjectAction, m_openVideoAction, m_testCardAction,
        m_pasteImageAction, m_undoAction, m_redoAction, m_settingsAction};
}

void MainWindow::connectActions()
{
    connect(m_undoAction, &QAction::triggered, this, [this] { undoOrRedo(false); });
    connect(m_redoAction, &QAction::triggered, this, [this] { undoOrRedo(true); });
    connect(m_deleteSelectionAction, &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.deleteSelection(); }); });
    const std::array<void (EditorView::*)(), 4> layerCommands = {
        &EditorView::bringToFront, &EditorView::sendToBack, &EditorView::bringForward, &EditorView::sendBackward};
    for (qsizetype i = 0; i < m_layerActions.size(); ++i) {
        connect(m_layerActions[i], &QAction::triggered, this, [this, command = layerCommands[i]] {
            onCanvasUnlessBusy([command](EditorView& canvas) { (canvas.*command)(); });
        });
    }
    connect(m_centerActions[0], &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.centerHorizontally(); }); });
    connect(m_centerActions[1], &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.centerVertically(); }); });
    connect(m_resetCropAction, &QAction::triggered, this, [this] {
        // Always the image document's crop, whichever canvas is active.
        if (!m_busy)
            m_document.setCrop(QRect());
    });
    connect(m_zoomFitAction, &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.fitToWindow(); }); });
    connect(m_zoomActualAction, &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.zoomToActualSize(); }); });
    connect(m_zoomInAction, &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.zoomIn(); }); });
    connect(m_zoomOutAction, &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.zoomOut(); }); });
    connect(m_refreshCapabilitiesAction, &QAction::triggered, &m_captureService, &CaptureService::refreshCapabilities);
    connect(m_backgroundTool, &QAction::triggered, this, &MainWindow::chooseBackgroundTool);
}

} // namespace orvanthelix
