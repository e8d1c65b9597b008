// Studio header: the capture toolbar with its split capture button, the
// capture options menu and the cluster of outlined actions, and the menu bar
// corners with the brand and the window controls.

#include "mainwindow/MainWindow.h"

#include "app/ActionIcon.h"
#include "app/AlignFormLayout.h"
#include "app/WindowChrome.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/ToolbarButtonCluster.h"
#include "mainwindow/ToolbarButtons.h"
#include "mainwindow/WindowHeader.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace orvanthelix {

// Fills the capture toolbar and the two corners of the menu bar. The target and delay boxes and
// the hide option move into a popup form, which refillCaptureToolbar attaches to the split capture
// button; the toolbar must have been cleared before that. The buttons on the right are made by
// createCaptureActionCluster and copy their state from the actions, while the cluster as a whole
// disappears when none of its actions is visible. The corner widgets carry the brand and the
// buttons that minimise, maximise and close the window.
QMenu* MainWindow::buildCaptureOptionsMenu()
{
    auto* menu = new QMenu(m_actions->captureToolbar);
    menu->setObjectName(QStringLiteral("captureOptionsMenu"));
    auto* options = new QWidget(menu);
    auto* form = new QFormLayout(options);
    form->setContentsMargins(16, 12, 16, 12);
    // The toolbar hid its boxes when it let them go; shown before the form
    // wraps them, so their rows are shown too.
    m_actions->captureTargetCombo->show();
    m_actions->captureDelayCombo->show();
    m_properties->hideDuringCaptureCheck()->show();
    form->addRow(tr("Aufnahme"), m_actions->captureTargetCombo);
    form->addRow(tr("Verzögerung"), m_actions->captureDelayCombo);
    // A row with a single widget spans both columns. Adding the box also makes it a child of this
    // form, which ends its tie to the properties panel.
    form->addRow(m_properties->hideDuringCaptureCheck());
    alignFormLayout(form);
    // A menu takes actions and no plain widgets, so the form is wrapped in a QWidgetAction, which
    // also takes ownership of it.
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(options);
    menu->addAction(holder);
    return menu;
}

// Adds the entries from left to right, with an expanding spacer before the cluster. Menu and
// toolbar have to be prepared by the caller: the menu is built and the old entries are cleared
// beforehand.
void MainWindow::refillCaptureToolbar(QMenu* captureOptions)
{
    QToolBar* toolbar = m_actions->captureToolbar;
    auto* container = new QWidget(toolbar);
    container->setObjectName(QStringLiteral("captureButtonContainer"));
    auto* containerLayout = new QHBoxLayout(container);
    containerLayout->setContentsMargins(10, 4, 0, 4);
    containerLayout->setSpacing(0);
    auto* primary = new QToolButton(container);
    primary->setObjectName(QStringLiteral("primaryCaptureButton"));
    primary->setDefaultAction(m_actions->captureAction);
    primary->setAccessibleName(tr("Aufnahme starten oder Aufnahmeoptionen öffnen"));
    primary->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    primary->setMenu(captureOptions);
    // Splits the button: a click on the main part triggers the capture action, and the arrow opens
    // the options menu.
    primary->setPopupMode(QToolButton::MenuButtonPopup);
    containerLayout->addWidget(primary, 0, Qt::AlignVCenter);
    // Set on the action rather than the button, because the button takes text and icon from its
    // default action. Other places that show this action change with it.
    m_actions->captureAction->setText(tr("Aufnehmen"));
    m_actions->captureAction->setIcon(actionIcon(ActionIcon::Capture, QPalette::HighlightedText));

    toolbar->addWidget(container);
    toolbar->addAction(m_actions->cancelAction);
    toolbar->addSeparator();
    toolbar->addAction(m_actions->openAction);
    if (m_actions->captureArchiveAction)
        toolbar->addAction(m_actions->captureArchiveAction);
    toolbar->addSeparator();
    toolbar->addActions({m_actions->exportMediaAction, m_actions->copyImageAction, m_actions->pasteImageAction});
    toolbar->addSeparator();
    toolbar->addActions({m_actions->undoAction, m_actions->redoAction});
    // Takes up the spare width and so pushes the cluster to the right end of the toolbar.
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);

    // Gets a function instead of a finished widget, so the buttons are created for the parent that
    // is passed in.
    auto* cluster = new ToolbarButtonCluster([this](QWidget* parent) { return createCaptureActionCluster(parent); }, toolbar);
    cluster->setObjectName(QStringLiteral("captureActionClusterAction"));
    toolbar->addAction(cluster);
    // One visible action is enough to keep the cluster: with tags and text recognition hidden but
    // sharing visible it stays, and with all three hidden it goes, leaving no empty area.
    const auto updateCaptureClusterVisibility = [this, cluster] {
        cluster->setVisible(
            m_actions->editCaptureTagsAction->isVisible() || m_actions->recognizeTextAction->isVisible() || m_actions->shareAction->isVisible());
    };
    updateCaptureClusterVisibility();
    for (QAction* action : {m_actions->editCaptureTagsAction, m_actions->recognizeTextAction, m_actions->shareAction})
        connect(action, &QAction::changed, cluster, updateCaptureClusterVisibility);

    toolbar->setIconSize(QSize(20, 20));
    // Has to follow the filling, since the buttons exist only once their actions are in the
    // toolbar. The tool strip is covered here too, so buildToolStrip must have run.
    nameButtonsAfterTheirActions(toolbar);
    nameButtonsAfterTheirActions(m_actions->toolsToolbar);
}

QWidget* MainWindow::createCaptureActionCluster(QWidget* parent)
{
    auto* cluster = new QWidget(parent);
    cluster->setObjectName(QStringLiteral("captureActionCluster"));
    cluster->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(cluster);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Ties the cluster's size to its layout's size hint, so it shrinks or grows as buttons are
    // hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const auto outlinedButton = [cluster, layout](const char* name) {
        auto* button = new QToolButton(cluster);
        button->setObjectName(QLatin1StringView(name));
        button->setProperty("role", QStringLiteral("outlinedAction"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(19, 19));
        layout->addWidget(button);
        return button;
    };
    // The button keeps its short text where the action has a longer one.
    const auto addOutlinedActionButton = [&outlinedButton](QAction* action, const QString& shortText, const char* name) {
        QToolButton* button = outlinedButton(name);
        button->setDefaultAction(action);
        // The button takes over the action's text whenever the action changes, so the short text
        // is set again each time, while the full text goes into the accessible name. The captures
        // are copies because the function outlives this call.
        const auto follow = [button, action, shortText] {
            button->setText(shortText);
            button->setAccessibleName(action->text());
            button->setVisible(action->isVisible());
        };
        follow();
        connect(action, &QAction::changed, button, follow);
    };
    addOutlinedActionButton(m_actions->editCaptureTagsAction, tr("Tags"), "tagsButton");
    addOutlinedActionButton(m_actions->recognizeTextAction, tr("Text erkennen"), "ocrButton");

    QToolButton* share = outlinedButton("shareButton");
    // The menu is read from the action once, so it has to be set on the action before the cluster
    // is created.
    share->setMenu(m_actions->shareAction->menu());
    share->setPopupMode(QToolButton::InstantPopup);
    // This button has no default action, as a click should open the menu at once. Text, icon,
    // tooltip, enabled state and visibility therefore have to be copied by hand.
    const auto syncButtonWithAction = [share, action = m_actions->shareAction] {
        share->setText(action->text());
        share->setAccessibleName(action->text());
        share->setToolTip(action->toolTip());
        share->setIcon(action->icon());
        share->setEnabled(action->isEnabled());
        share->setVisible(action->isVisible());
    };
    syncButtonWithAction();
    connect(m_actions->shareAction, &QAction::changed, share, syncButtonWithAction);
    return cluster;
}

void MainWindow::buildHeaderCorners()
{
    QMenuBar* bar = menuBar();
    auto* brandGroup = new QWidget(bar);
    brandGroup->setObjectName(QStringLiteral("editorBrandGroup"));
    // Child widgets do not inherit dynamic properties, so the icon and the text label are marked
    // separately from their group.
    brandGroup->setProperty("windowDragArea", true);
    auto* brandLayout = new QHBoxLayout(brandGroup);
    brandLayout->setContentsMargins(18, 4, 16, 4);
    brandLayout->setSpacing(9);
    auto* brandIcon = new QLabel(brandGroup);
    brandIcon->setObjectName(QStringLiteral("editorBrandIcon"));
    brandIcon->setProperty("windowDragArea", true);
    brandIcon->setFixedSize(24, 24);
    brandIcon->setAlignment(Qt::AlignCenter);
    // Fits the picture into 24 by 24 without distortion: a 48 by 96 source would become 12 by 24
    // and be centred by the label.
    brandIcon->setPixmap(QPixmap(QStringLiteral(":/branding/orvanthelix-3d.png"))
                             .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    brandLayout->addWidget(brandIcon, 0, Qt::AlignVCenter);
    auto* brand = new QLabel(tr("Orvanthelix"), brandGroup);
    brand->setObjectName(QStringLiteral("editorBrand"));
    brand->setProperty("windowDragArea", true);
    brandLayout->addWidget(brand, 0, Qt::AlignVCenter);
    bar->setCornerWidget(brandGroup, Qt::TopLeftCorner);

    auto* header = new QWidget(bar);
    header->setObjectName(QStringLiteral("headerControls"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(4, 1, 6, 1);
    headerLayout->setSpacing(8);
    auto* controls = new QWidget(header);
    controls->setObjectName(QStringLiteral("windowControls"));
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->setSpacing(6);
    headerLayout->addWidget(controls, 0, Qt::AlignVCenter);

    // The object names serve as lookup keys: setCapturePanelOperational finds the close button by
    // its name, so renaming it there or here alone would break the link.
    const auto windowControlButton = [controls, controlsLayout](const char* name, const QString& text, ActionIcon icon) {
        auto* button = new QToolButton(controls);
        button->setObjectName(QLatin1StringView(name));
        button->setToolTip(text);
        button->setAccessibleName(text);
        button->setIcon(actionIcon(icon, QPalette::ButtonText, nullptr));
        button->setIconSize(QSize(18, 18));
        button->setFixedSize(30, 30);
        controlsLayout->addWidget(button);
        return button;
    };
    QToolButton* minimize = windowControlButton(
        "windowMinimizeButton", tr("Editor in die Taskleiste minimieren"), ActionIcon::WindowMinimize);
    connect(minimize, &QToolButton::clicked, this, &QWidget::showMinimized);
    QToolButton* maximize = windowControlButton("windowMaximizeButton", tr("Maximieren"), ActionIcon::WindowMaximize);
    // Leaves full screen as well as the maximised state for the normal size; from the normal size
    // it maximises.
    connect(maximize, &QToolButton::clicked, this, [this] {
        if (isMaximized() || isFullScreen())
            showNormal();
        else
            showMaximized();
    });
    QToolButton* close = windowControlButton(
        "windowCloseButton", tr("Editor schließen und Orvanthelix beenden"), ActionIcon::Cancel);
    // Goes through QWidget::close, so the window gets a close event and can refuse or hide
    // instead. The tip set here is replaced when setCapturePanelOperational reports a working
    // panel.
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    bar->setCornerWidget(header, Qt::TopRightCorner);

    // Runs after both corner widgets are in place, so the menu bar and the maximise button are
    // adjusted with all controls present.
    applyMenuBarMetrics(this);
    updateMaximizeButton(this);
    new WindowChrome(this, bar);
}

} // namespace orvanthelix
