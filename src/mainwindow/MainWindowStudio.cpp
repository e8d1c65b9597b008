// Studio layout: the window rebuilt around the tool strip, the canvas page,
// the media sidebar, the archive bar and the footer; the notice above the
// canvas, the close button's tip, the decoration switch, the editor settings
// restored at start and the saving of geometry and dock state.

#include "mainwindow/MainWindow.h"

#include "app/ActionIcon.h"
#include "app/AlignFormLayout.h"
#include "app/SettingsKeys.h"
#include "archive/CaptureArchive.h"
#include "archive/views/CaptureArchiveDialog.h"
#include "archive/views/CaptureArchiveStrip.h"
#include "editor/BackgroundPanel.h"
#include "editor/CropControls.h"
#include "editor/EditorView.h"
#include "mainwindow/ArchiveBar.h"
#include "mainwindow/CaptureErrorBanner.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/EditorStatusBar.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/WindowHeader.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace orvanthelix {
namespace {

// Rebuilds an already constructed main window around a new central widget, reusing its toolbars,
// properties dock, editor view, labels and check boxes instead of creating them again.
// buildStudioLayout drives the other builders, and their order counts: the workspace stack must
// exist before its pages, and the sidebar must hold the archive filters before the archive bar
// looks them up. Buttons that mirror a QAction run a small follow function once and again on
// QAction::changed. restoreEditorSettings runs apart from the layout and ends by setting the flag
// without which saveWindowState writes nothing.
QBoxLayout* withoutMargins(QBoxLayout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// QVariant stores the Latin-1 view as a QString, so the property does not depend on the lifetime
// of role.
QLabel* roleLabel(const QString& text, const char* role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QLatin1StringView(role));
    return label;
}

// The strip entry that offers tool: its own action, or the drop-down button
// whose menu holds it; null when the strip has neither.
QAction* stripEntryOffering(QToolBar* strip, const QAction* tool)
{
    for (QAction* entry : strip->actions()) {
        if (entry == tool)
            return entry;
        // For a tool inside a drop-down the result is the action that stands for the button in the
        // strip, not the tool itself, so it can be passed to insertAction as a position.
        // Separators and spacers fail the cast and are passed over.
        auto* button = qobject_cast<QToolButton*>(strip->widgetForAction(entry));
        if (button && button->menu() && button->menu()->actions().contains(tool))
            return entry;
    }
    return nullptr;
}

// Takes widget's row out of form without deleting the widget.
void takeOutOfForm(QFormLayout* form, QWidget* widget)
{
    // takeRow hands the two layout items to the caller. Deleting a widget's item frees the item
    // alone, so the widget lives on under its old parent until another layout adopts it. A row
    // without a label gives a null labelItem, which delete accepts.
    const QFormLayout::TakeRowResult row = form->takeRow(widget);
    delete row.labelItem;
    delete row.fieldItem;
}

} // namespace

// Takes the old arrangement apart, then fills the body from left to right with tool strip,
// workspace stack and sidebar, and puts the archive bar below it. The capture toolbar and the menu
// bar corners come last.
void MainWindow::buildStudioLayout()
{
    // Taking the widget passes its ownership to this method and keeps setCentralWidget from
    // disposing of it while parts of it may still be needed.
    QWidget* oldCentral = takeCentralWidget();
    // A break belongs to the toolbar that follows it, so it has to go while that toolbar is still
    // in the window's layout. The capture toolbar stays in the window, and without its break it no
    // longer starts a new line.
    if (toolBarBreak(m_actions->toolsToolbar))
        removeToolBarBreak(m_actions->toolsToolbar);
    if (toolBarBreak(m_actions->captureToolbar))
        removeToolBarBreak(m_actions->captureToolbar);
    // removeToolBar hides a toolbar but does not delete it, so both can be used further: the tool
    // strip is shown again in its new place, and the zoom toolbar serves as the source of the zoom
    // bar's actions.
    removeToolBar(m_actions->toolsToolbar);
    removeToolBar(m_actions->zoomToolbar);
    // The dock is looked up by object name, so the name has to be set before this runs.
    // removeDockWidget hides the dock, which is why it is shown explicitly once it sits in the
    // sidebar.
    m_propertiesDock = findChild<QDockWidget*>(QStringLiteral("propertiesDock"));
    removeDockWidget(m_propertiesDock);

    auto* central = new QWidget(this);
    auto* centralLayout = withoutMargins(new QVBoxLayout(central));
    auto* body = new QWidget(central);
    auto* bodyLayout = withoutMargins(new QHBoxLayout(body));
    buildToolStrip(body);
    bodyLayout->addWidget(m_actions->toolsToolbar);

    // The stack is created before its pages because buildCanvasPage and buildArchiveWorkspace use
    // it as parent. The first page added becomes the current one, so the window starts on the
    // canvas.
    m_workspaceStack = new QStackedWidget(body);
    m_workspaceStack->setObjectName(QStringLiteral("mediaWorkspace"));
    m_workspaceStack->addWidget(buildCanvasPage());
    buildVideoPage();
    m_actions->zoomToolbar->hide();
    bodyLayout->addWidget(m_workspaceStack, 1);

    m_actions->createVideoToolActions();
    // A section opens only on the video page; elsewhere the strip returns to
    // the real tool.
    for (QAction* action : std::as_const(m_actions->videoToolActions)) {
        // The section number is read from the property once, while connecting; changing the
        // property later has no effect on this connection. An action without the property would
        // yield 0.
        connect(action, &QAction::triggered, m_properties,
            [this, section = action->property("videoToolSection").toInt()] {
                m_properties->chooseVideoSection(section);
            });
    }
    // The index moves on push, undo and redo alike, so one connection keeps the actions in step
    // with the document's history.
    connect(m_document.undoStack(), &QUndoStack::indexChanged, this, &MainWindow::refreshActions);

    stylePropertiesDock();
    m_mediaSidebar = buildMediaSidebar(body);
    connectVideoPage();
    // Comes after buildMediaSidebar because the archive's filter panel moves into that sidebar.
    // The result is null without an archive, and buildArchiveBar accepts that.
    CaptureArchiveDialog* workspace = buildArchiveWorkspace(m_mediaSidebar);
    bodyLayout->addWidget(m_mediaSidebar);
    updateSidebarWidth();
    m_propertiesDock->show();
    centralLayout->addWidget(body, 1);

    buildArchiveBar(central, centralLayout, workspace);
    buildStatusFooter();
    setCentralWidget(central);

    // The toolbar lets its widgets go before they move into the options menu.
    m_actions->captureToolbar->clear();
    refillCaptureToolbar(buildCaptureOptionsMenu());

    buildHeaderCorners();
    // Last on purpose: widgets that were to survive have been adopted by new parents by now, and
    // whatever is still inside the old central widget is destroyed with it. A widget to be kept
    // from there must be moved above this line.
    delete oldCentral;
}

void MainWindow::buildToolStrip(QWidget* body)
{
    QToolBar* strip = m_actions->toolsToolbar;
    // Changing the parent hides the strip, hence the show() at the end of this method.
    strip->setParent(body);
    strip->setOrientation(Qt::Vertical);
    strip->setFixedWidth(68);
    strip->setIconSize(QSize(21, 21));
    strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // Numbered markers sit with the concealment tools.
    const QList<QAction*> tools = m_actions->toolGroup->actions();
    // The step tool has to be a direct entry of the strip to be moved. Redaction is searched in
    // the whole tool group instead, because it may sit in the menu of a drop-down button and then
    // is no entry of the strip itself.
    QAction* step = actionOfTool(strip->actions(), EditorView::Step);
    QAction* redaction = actionOfTool(tools, EditorView::Redaction);
    QAction* before = redaction ? stripEntryOffering(strip, redaction) : nullptr;
    // Entries A, Step, B, Redaction become A, B, Step, Redaction. If step and before were the same
    // entry, removing it would leave insertAction without its reference, and the tool would land
    // at the end. When one of the two is not found, the order stays as it was.
    if (step && before && step != before) {
        strip->removeAction(step);
        strip->insertAction(before, step);
    }

    // The spacer takes the spare height, so the tools stay together at the top.
    auto* spacer = new QWidget(strip);
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    strip->addWidget(spacer);
    strip->show();
}

// Stacks header, error notice, crop controls, editor view, empty state and zoom bar. Editor view
// and empty state both have stretch 1, so when one of them is hidden the other gets the spare
// height.
QWidget* MainWindow::buildCanvasPage()
{
    auto* page = new QWidget(m_workspaceStack);
    page->setObjectName(QStringLiteral("editorCanvas"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 10, 24, 10);
    layout->setSpacing(8);

    auto* header = new QWidget(page);
    header->setObjectName(QStringLiteral("canvasHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_imageTitle = new QLabel(header);
    m_imageTitle->setObjectName(QStringLiteral("imageTitle"));
    // File names or other titles with markup characters show up literally instead of being read as
    // rich text.
    m_imageTitle->setTextFormat(Qt::PlainText);
    // With the horizontal size hint ignored, a long title is cut off rather than widening the
    // window; the stretch of 1 gives the label the space the buttons leave.
    m_imageTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerLayout->addWidget(m_imageTitle, 1);
    m_imageArchiveStatus = roleLabel(QString(), "muted", header);
    m_imageArchiveStatus->setObjectName(QStringLiteral("imageArchiveStatus"));
    headerLayout->addWidget(m_imageArchiveStatus);

    const auto headerButton = [header, headerLayout](QAction* action, const char* name) {
        auto* button = new QToolButton(header);
        button->setObjectName(QLatin1StringView(name));
        // The default action supplies text, icon, tooltip and enabled state and keeps them
        // current. Visibility and the accessible name are not covered by it, which is why they are
        // handled separately below.
        button->setDefaultAction(action);
        button->setIconSize(QSize(19, 19));
        headerLayout->addWidget(button);
        return button;
    };
    QToolButton* archiveSave = headerButton(m_actions->saveImageToArchiveAction, "saveImageToArchiveButton");
    archiveSave->setAccessibleName(m_actions->saveImageToArchiveAction->text());
    archiveSave->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The changed signal reports later changes and not the present state, so the function also
    // runs once by hand. With the button as context object, the connection ends when the button is
    // destroyed.
    const auto followVisibility = [this, archiveSave] { archiveSave->setVisible(m_actions->saveImageToArchiveAction->isVisible()); };
    followVisibility();
    connect(m_actions->saveImageToArchiveAction, &QAction::changed, archiveSave, followVisibility);
    headerLayout->addSpacing(12);
    QToolButton* pin = headerButton(m_actions->pinImageAction, "pinImageButton");
    pin->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pin->setFixedSize(36, 36);
    // The button shows an icon alone, so the action's current text is what assistive tools get to
    // read. It is copied again on change because a name set once would go stale.
    const auto followPin = [this, pin] {
        pin->setAccessibleName(m_actions->pinImageAction->text());
        pin->setToolTip(m_actions->pinImageAction->toolTip());
    };
    followPin();
    connect(m_actions->pinImageAction, &QAction::changed, pin, followPin);
    QToolButton* trash = headerButton(m_actions->removeCurrentImageAction, "trashButton");
    trash->setFixedSize(36, 36);
    trash->setAccessibleName(tr("Aktuelles Bild ohne Rückfrage löschen"));
    layout->addWidget(header);

    // Adding the existing notice and the editor view to this layout makes them children of the
    // page, which takes them out of reach of the old central widget's deletion.
    layout->addWidget(m_captureError);
    layout->addWidget(new CropControls(m_editorView, page));
    layout->addWidget(m_editorView, 1);

    m_emptyState = new QWidget(page);
    m_emptyState->setObjectName(QStringLiteral("editorEmptyState"));
    auto* emptyLayout = new QVBoxLayout(m_emptyState);
    emptyLayout->addStretch();
    QLabel* emptyTitle = roleLabel(tr("Platz für deine nächste Idee"), "emptyTitle", m_emptyState);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyTitle);
    QLabel* emptyText = roleLabel(
        tr("Nimm ein Fenster auf, ziehe einen Bereich auf") + QLatin1Char('\n') + tr("oder öffne ein Bild zum Bearbeiten."),
        "muted", m_emptyState);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addSpacing(16);
    auto* openButton = new QPushButton(tr("Bild öffnen …"), m_emptyState);
    openButton->setObjectName(QStringLiteral("emptyOpenButton"));
    emptyLayout->addWidget(openButton, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();
    // This button has its own text and no default action, so the click is forwarded and the
    // enabled state is mirrored by hand. trigger() does nothing while the action is disabled.
    connect(openButton, &QPushButton::clicked, m_actions->openAction, &QAction::trigger);
    const auto followOpen = [this, openButton] { openButton->setEnabled(m_actions->openAction->isEnabled()); };
    followOpen();
    connect(m_actions->openAction, &QAction::changed, openButton, followOpen);
    layout->addWidget(m_emptyState, 1);

    auto* zoomBar = new QWidget(page);
    zoomBar->setObjectName(QStringLiteral("zoomBar"));
    auto* zoomLayout = new QHBoxLayout(zoomBar);
    zoomLayout->setContentsMargins(0, 4, 0, 0);
    zoomLayout->setSpacing(8);
    const auto zoomBarButton = [zoomBar, zoomLayout](QAction* action) {
        auto* button = new QToolButton(zoomBar);
        button->setDefaultAction(action);
        button->setAccessibleName(action->text());
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(36, 36);
        zoomLayout->addWidget(button);
    };
    // Compares contents and order with what the bar expects: fit, actual, in, out. If the zoom
    // toolbar holds anything else, the bar shows the percentage without buttons. On screen the
    // order differs: out, value, in, fit, actual.
    const bool zoomActionsComplete = m_actions->zoomToolbar->actions()
        == QList<QAction*> {m_actions->zoomFitAction, m_actions->zoomActualAction, m_actions->zoomInAction, m_actions->zoomOutAction};
    zoomLayout->addStretch();
    if (zoomActionsComplete)
        zoomBarButton(m_actions->zoomOutAction);
    // Shows 100 % until the view reports its first zoom; the minimum width keeps the neighbouring
    // buttons from shifting with short values.
    auto* zoomValue = new QLabel(tr("%1 %").arg(100), zoomBar);
    zoomValue->setObjectName(QStringLiteral("zoomValue"));
    zoomValue->setMinimumWidth(58);
    zoomValue->setAlignment(Qt::AlignCenter);
    zoomLayout->addWidget(zoomValue);
    if (zoomActionsComplete) {
        zoomBarButton(m_actions->zoomInAction);
        zoomLayout->addSpacing(12);
        zoomBarButton(m_actions->zoomFitAction);
        zoomBarButton(m_actions->zoomActualAction);
    }
    zoomLayout->addStretch();
    // The factor 1 stands for 100 %, so 0.667 gives 66.7 and is shown as 67 %.
    connect(m_editorView, &EditorView::displayedZoomChanged, zoomValue,
        [zoomValue](double factor) { zoomValue->setText(tr("%1 %").arg(std::lround(factor * 100))); });
    layout->addWidget(zoomBar);
    return page;
}

void MainWindow::stylePropertiesDock()
{
    QDockWidget* dock = m_propertiesDock;
    // An empty widget replaces the dock's title bar, and without features the dock can be neither
    // closed, moved nor floated. It then behaves like an ordinary panel of the sidebar.
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_properties->panel()->setObjectName(QStringLiteral("propertiesPanel"));
    // Lets the panel become as narrow as the sidebar demands; the scroll area gets the same
    // treatment at the end.
    m_properties->panel()->setMinimumWidth(0);

    auto* form = qobject_cast<QFormLayout*>(m_properties->panel()->layout());
    // The capture options and the automatic copy live in the capture menu
    // and the footer.
    takeOutOfForm(form, m_properties->hideDuringCaptureCheck());
    // Both boxes stay children of the panel for now. buildStatusFooter adopts this one and
    // buildCaptureOptionsMenu the other, so both must run after this method.
    takeOutOfForm(form, m_properties->autoClipboardCheck());
    form->setContentsMargins(20, 22, 20, 18);
    form->setVerticalSpacing(18);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setSizeConstraint(QLayout::SetDefaultConstraint);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    struct CompactField {
        const char* name;
        int width;
        bool rightAligned;
    };
    // Fields are found by object name, and a name the panel does not have is skipped. Right
    // alignment takes effect on spin boxes alone: strokeWidth becomes 104 wide and right-aligned,
    // while fontFamily becomes 138 wide and keeps its alignment.
    for (const CompactField& compact : {CompactField {"strokeWidth", 104, true}, CompactField {"opacity", 104, true},
             CompactField {"fontPixelSize", 104, true}, CompactField {"textLineHeight", 104, false},
             CompactField {"sequenceValue", 104, true}, CompactField {"fontFamily", 138, false},
             CompactField {"stepDiameter", 104, true}}) {
        auto* field = m_properties->panel()->findChild<QWidget*>(QLatin1StringView(compact.name));
        if (!field)
            continue;
        field->setFixedWidth(compact.width);
        if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(field); spinBox && compact.rightAligned)
            spinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        wrapFormField(form, field);
    }
    alignFormLayout(form);
    m_properties->heading()->setObjectName(QStringLiteral("propertyHeading"));
    m_properties->heading()->setMinimumHeight(40);
    if (auto* scroll = dock->findChild<QScrollArea*>(QStringLiteral("propertiesScroll")))
        scroll->setMinimumWidth(0);
}

QWidget* MainWindow::buildMediaSidebar(QWidget* body)
{
    auto* sidebar = new QWidget(body);
    sidebar->setObjectName(QStringLiteral("mediaSidebar"));
    auto* layout = withoutMargins(new QVBoxLayout(sidebar));
    // Dock, background panel and, with an archive, the filter panel share this column with stretch
    // 1. The latter two start hidden, so the dock fills the height at first.
    layout->addWidget(m_propertiesDock, 1);
    // An empty preset file: the user's shared presets.
    m_backgroundPanel = new BackgroundPanel(m_document, sidebar);
    m_backgroundPanel->hide();
    layout->addWidget(m_backgroundPanel, 1);
    // The panel does not touch the view itself: a preview request goes to the view as a signal,
    // and previewFinished ends that preview.
    connect(m_backgroundPanel, &BackgroundPanel::previewRequested, m_editorView, &EditorView::previewBackground);
    connect(m_backgroundPanel, &BackgroundPanel::previewFinished, m_editorView, &EditorView::endBackgroundPreview);
    return sidebar;
}

CaptureArchiveDialog* MainWindow::buildArchiveWorkspace(QWidget* sidebar)
{
    CaptureArchive* archive = m_archiveLink->archive();
    if (!archive)
        return nullptr;
    auto* workspace = new CaptureArchiveDialog(archive, m_workspaceStack);
    m_workspaceStack->addWidget(workspace);
    // Pairs of object name and icon. A button the dialog does not have is left out without an
    // error.
    const std::pair<const char*, ActionIcon> icons[] = {{"archiveBack", ActionIcon::Back},
        {"captureArchiveOpen", ActionIcon::Open}, {"archiveProperties", ActionIcon::Properties},
        {"archiveTags", ActionIcon::Tags}, {"archiveOpenWith", ActionIcon::Export},
        {"captureArchiveDelete", ActionIcon::DeleteObject}};
    for (const auto& [name, icon] : icons) {
        if (auto* button = workspace->findChild<QToolButton*>(QLatin1StringView(name)))
            button->setIcon(actionIcon(icon, QPalette::ButtonText, button));
    }
    // The filters leave the dialog and become children of the sidebar, so searching the dialog for
    // them no longer finds them; buildArchiveBar looks in the sidebar for that reason.
    if (auto* filters = workspace->findChild<QWidget*>(QStringLiteral("archiveFilters"))) {
        filters->setParent(sidebar);
        filters->hide();
        // The cast relies on buildMediaSidebar having given the sidebar a QVBoxLayout.
        static_cast<QBoxLayout*>(sidebar->layout())->addWidget(filters, 1);
    }
    connect(workspace, &CaptureArchiveDialog::backRequested, this, [this] { setArchiveViewActive(false); });
    connect(workspace, &CaptureArchiveDialog::openRequested, this, [this](const QString& path) { loadImage(path, false); });
    connect(workspace, &CaptureArchiveDialog::openWithRequested, m_workingCopies, &ArchiveWorkingCopies::open);
    return workspace;
}

// Expects the sidebar to be complete. Without an archive the bar still gets its toggle, the size
// label, the save status and the storage label, but no manage or delete button and no strip.
void MainWindow::buildArchiveBar(QWidget* central, QBoxLayout* centralLayout, CaptureArchiveDialog* workspace)
{
    auto* bar = new QWidget(central);
    bar->setObjectName(QStringLiteral("archiveBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(18, 8, 18, 8);
    CaptureArchive* archive = m_archiveLink->archive();

    auto* archiveButton = new QToolButton(bar);
    archiveButton->setObjectName(QStringLiteral("archiveButton"));
    archiveButton->setText(tr("Archiv ▾"));
    archiveButton->setIcon(actionIcon(ActionIcon::Archive));
    archiveButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    archiveButton->setToolTip(tr("Vorschau der letzten Aufnahmen ein- oder ausklappen"));
    layout->addWidget(archiveButton);
    ArchiveBar::Widgets widgets;
    widgets.toggle = archiveButton;
    if (archive) {
        widgets.manageButton = new QToolButton(bar);
        widgets.manageButton->setObjectName(QStringLiteral("manageArchiveButton"));
        widgets.manageButton->setToolTip(tr("Das vollständige Archiv öffnen und verwalten (Strg+L)"));
        layout->addWidget(widgets.manageButton);
        connect(widgets.manageButton, &QToolButton::clicked, this, &MainWindow::showArchive);
        widgets.deleteButton = new QToolButton(bar);
        widgets.deleteButton->setObjectName(QStringLiteral("deleteArchiveSelection"));
        widgets.deleteButton->setIcon(actionIcon(ActionIcon::DeleteObject));
        widgets.deleteButton->setAccessibleName(tr("Ausgewählte Archivaufnahmen löschen (Entf)"));
        layout->addWidget(widgets.deleteButton);
    }
    layout->addStretch();

    // removeWidget hides the label without deleting it, so it can move from the status bar to this
    // bar and has to be shown again afterwards.
    statusBar()->removeWidget(m_sizeLabel);
    m_sizeLabel->setParent(bar);
    m_sizeLabel->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(m_sizeLabel);
    m_sizeLabel->show();
    layout->addSpacing(12);
    m_saveStatus = roleLabel(QString(), "muted", bar);
    m_saveStatus->setObjectName(QStringLiteral("saveStatus"));
    layout->addWidget(m_saveStatus);
    layout->addSpacing(16);
    widgets.storageUsage = new QLabel(bar);
    widgets.storageUsage->setObjectName(QStringLiteral("archiveStorageUsage"));
    widgets.storageUsage->setToolTip(
        tr("Gesamter Speicherplatz des Archivs einschließlich Videos, Bildern, Projekten und Vorschaubildern"));
    layout->addWidget(widgets.storageUsage);
    centralLayout->addWidget(bar);

    if (archive) {
        widgets.strip = new CaptureArchiveStrip(archive, central);
        centralLayout->addWidget(widgets.strip);
        // Queued, so the image is loaded from the event loop, after the strip has finished the
        // handler that emitted the signal.
        connect(widgets.strip, &CaptureArchiveStrip::openRequested, this,
            [this](const QString& path) { loadImage(path, false); }, Qt::QueuedConnection);
    }
    widgets.workspace = workspace;
    // Finds the panel that buildArchiveWorkspace moved here; null when there is none.
    widgets.filterPanel = m_mediaSidebar->findChild<QWidget*>(QStringLiteral("archiveFilters"));
    m_archiveLink->listArchive();
    m_archiveBar = new ArchiveBar(*this, *m_archiveLink, widgets, this);
    if (archive) {
        // The archive is listed before selection status and actions are refreshed, so both work
        // after the new listing. m_archiveBar is already assigned when the signals are connected.
        const auto archiveChanged = [this] {
            m_archiveLink->listArchive();
            m_archiveBar->updateSelectionStatus();
            refreshActions();
        };
        connect(archive, &CaptureArchive::entriesChanged, this, archiveChanged);
        connect(archive, &CaptureArchive::idleChanged, this, archiveChanged);
    }
}

void MainWindow::buildStatusFooter()
{
    // The unchecked cast requires that an EditorStatusBar was installed earlier; statusBar() would
    // otherwise create a plain QStatusBar.
    auto* footer = static_cast<EditorStatusBar*>(statusBar());
    footer->setObjectName(QStringLiteral("editorFooter"));
    footer->setSizeGripEnabled(false);
    m_hintLabel->setObjectName(QStringLiteral("statusLabel"));
    m_hintLabel->setWordWrap(false);
    m_hintLabel->setMargin(0);
    // A long hint must not impose its width on the window, so its size hint is ignored and it
    // takes the space left over.
    m_hintLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_hintLabel->setProperty("role", QStringLiteral("muted"));
    footer->addWidget(m_hintLabel, 1);
    // Permanent widgets are not covered by temporary status messages, so the box stays reachable.
    footer->addPermanentWidget(m_properties->autoClipboardCheck());
    footer->setTrailingWidget(m_properties->autoClipboardCheck());
}

QMenu* MainWindow::addMenu(const QString& title)
{
    auto* menu = new QMenu(title, menuBar());
    // Keeps the help menu last: with File and Help present, a new Edit menu goes between them.
    // Without a help menu the new one is appended. The menu bar owns the menu either way.
    if (auto* help = menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"), Qt::FindDirectChildrenOnly))
        menuBar()->insertMenu(help->menuAction(), menu);
    else
        menuBar()->addMenu(menu);
    return menu;
}

void MainWindow::setWindowDecoration(bool native, const QString& status)
{
    // Changing a window flag hides a visible window, so a caller that wants it on screen has to
    // show it again.
    setWindowFlag(Qt::FramelessWindowHint, !native);
    setProperty("nativeWindowDecorationActive", native);
    setProperty("windowDecorationStatus", status);
    applyMenuBarMetrics(this);
}

void MainWindow::showCaptureError(const QString& text)
{
    m_captureError->showError(text);
}

// The order matters: stored values are applied first, then changes are connected for saving, and
// the flag that allows saveWindowState to write is set at the end.
void MainWindow::restoreEditorSettings()
{
    m_properties->restoreChosenTool();
    m_clipboard->restoreSetting();
    m_capture->storeDelayChanges();

    m_windowStateTimer = new QTimer(this);
    m_windowStateTimer->setObjectName(QStringLiteral("windowStateTimer"));
    m_windowStateTimer->setSingleShot(true);
    // A running timer starts over, so several dock moves end in one save: moves at 0, 200 and 300
    // ms are written at 650 ms.
    m_windowStateTimer->setInterval(350);
    connect(m_windowStateTimer, &QTimer::timeout, this, &MainWindow::saveWindowState);
    for (QDockWidget* dock : findChildren<QDockWidget*>()) {
        // start is overloaded, and qOverload<> picks the form without arguments, which uses the
        // interval set above and drops the signal's argument.
        connect(dock, &QDockWidget::dockLocationChanged, m_windowStateTimer, qOverload<>(&QTimer::start));
        connect(dock, &QDockWidget::topLevelChanged, m_windowStateTimer, qOverload<>(&QTimer::start));
    }

    const QSettings settings;
    const double factor = readDoubleSetting(settings, settingKeys::zoomFactor, 1, EditorView::minimumZoomFactor,
        EditorView::maximumZoomFactor);
    // Applied before the connection below, so restoring the preference does not write it straight
    // back.
    m_editorView->setZoomPreference(readSetting(settings, settingKeys::zoomMode).toString(), factor);
    connect(m_editorView, &EditorView::zoomPreferenceChanged, this, [](const QString& mode, double zoom) {
        QSettings settings;
        settings.setValue(settingKeys::zoomMode, mode);
        settings.setValue(settingKeys::zoomFactor, zoom);
    });

    m_settingsRestored = true;
}

void MainWindow::saveWindowState()
{
    // A hidden, minimised or busy window, or one in a capture transition, is not in a state worth
    // restoring. Returning here leaves the values stored last untouched.
    if (!m_settingsRestored || !isVisible() || isMinimized() || m_busy || m_capture->isTransitionArmed())
        return;
    QSettings settings;
    settings.setValue(settingKeys::windowGeometry, saveGeometry());
    // The 1 is a version number: restoreState must be given the same one, otherwise it rejects the
    // data.
    settings.setValue(settingKeys::windowState, saveState(1));
}

void MainWindow::setCapturePanelOperational(bool operational)
{
    // Must be computed before the member is overwritten. Only the change from true to false counts
    // as lost, so repeated false calls do not bring the window back again.
    const bool lost = m_capturePanelOperational && !operational;
    m_capturePanelOperational = operational;
    // The button is the one buildHeaderCorners names; its initial tip matches the text for a panel
    // that is not operational. Before the header exists, just the flag is stored.
    if (auto* close = findChild<QToolButton*>(QStringLiteral("windowCloseButton"))) {
        const QString tip = operational ? tr("Editor ausblenden und Aufnahmepanel weiterverwenden")
                                        : tr("Editor schließen und Orvanthelix beenden");
        close->setToolTip(tip);
        close->setAccessibleName(tip);
    }
    // Without the panel a hidden idle editor would be out of reach; one that
    // a colour pick, measurement or text recognition hid stays hidden.
    if (lost && !isVisible() && !m_capture->isCaptureUiActive() && !m_quit->isClosing()
        && !m_capture->isSelectionToolCapture())
        m_capture->restoreAfterCapture(CaptureFlow::Restore::Show);
}

} // namespace orvanthelix
