// Workspace modes: image and video mode, the archive view, the background
// mode of the image editor, and which side panels the media sidebar shows for
// them.

#include "mainwindow/MainWindow.h"

#include "archive/views/CaptureArchiveDialog.h"
#include "editor/BackgroundPanel.h"
#include "editor/EditorView.h"
#include "mainwindow/EditorActions.h"
#include "video/editor/VideoEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>

namespace orvanthelix {
namespace {

constexpr int kSidebarWidth = 288;
constexpr int kVideoSidebarWidth = 328;
const QString kVideoToolsStyleSheet = QStringLiteral(
    "QToolBar { spacing: 2px; padding-top: 6px; padding-bottom: 6px; }"
    "QToolButton { min-height: 24px; padding-top: 3px; padding-bottom: 3px; }");

} // namespace

// m_modes.video changes only after the archive view is left, and before updateSidebarWidth and
// editorPage, which read it. Without a workspace stack or a video editor the call changes nothing,
// not even the mode.
void MainWindow::setVideoMode(bool video)
{
    VideoEditor* editor = m_video->editor();
    if (!m_workspaceStack || !editor)
        return;
    setArchiveViewActive(false);
    m_modes.video = video;
    // -1 stands for no open tool section; updateSidePanels tests for 0 and above.
    m_modes.videoToolSection = -1;
    updateSidebarWidth();
    if (video)
        setBackgroundMode(false);
    m_actions->backgroundTool->setVisible(!video);
    m_workspaceStack->setCurrentWidget(editorPage());
    // A stacked widget sizes itself by the hints of all its pages, hidden ones included. Ignored
    // keeps the hidden video editor from forcing its size on the image page.
    const QSizePolicy::Policy sizing = video ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    editor->setSizePolicy(sizing, sizing);
    if (video)
        editor->show();
    else
        editor->pause();
    if (m_videoSplitAction)
        m_videoSplitAction->setVisible(video);
    if (m_videoRemoveAction)
        m_videoRemoveAction->setVisible(video);
    m_properties->autoClipboardCheck()->setVisible(!video);
    m_actions->toolsToolbar->setStyleSheet(video ? kVideoToolsStyleSheet : QString());
    for (QAction* action : m_actions->toolsToolbar->actions()) {
        // Actions without the property yield an invalid value, which reads as false, and keep
        // their visibility.
        if (action->property("imageOnly").toBool())
            action->setVisible(!video);
    }
    if (video) {
        editor->setTool(EditorView::Select);
        m_properties->chooseTool(EditorView::Select);
    }
    refreshActions();
    m_properties->refreshPropertiesPanel();
}

QWidget* MainWindow::editorPage() const
{
    if (m_modes.video && m_video->editor())
        return m_video->editor();
    // Found by object name among the direct children only; null if no page carries that name.
    return m_workspaceStack->findChild<QWidget*>(QStringLiteral("editorCanvas"), Qt::FindDirectChildrenOnly);
}

EditorView* MainWindow::activeCanvas() const
{
    if (m_modes.video && m_video->editor())
        return m_video->editor()->annotationView();
    return m_editorView;
}

QUndoStack* MainWindow::activeUndoStack()
{
    if (m_modes.video && m_video->editor())
        return m_video->editor()->undoStack();
    return m_document.undoStack();
}

void MainWindow::setBackgroundMode(bool on)
{
    const bool wasOn = m_modes.background;
    m_modes.background = on && !m_modes.video;
    // Set from the stored mode rather than from the argument, so a request turned down in video
    // mode also unticks the action.
    m_actions->backgroundTool->setChecked(m_modes.background);
    // The strip shows the chosen tool again.
    if (wasOn && !m_modes.background)
        m_properties->checkToolActions(m_properties->chosenTool());
    updateSidePanels();
}

void MainWindow::chooseBackgroundTool()
{
    if (m_busy) {
        // A click has already toggled a checkable action by now, so a refusal has to put the
        // checks back.
        m_properties->syncToolActionChecks();
        return;
    }
    m_editorView->setTool(EditorView::Select);
    m_editorView->selectAnnotation(QString());
    setBackgroundMode(true);
}

// Works out each panel anew from the modes, the chosen tool and the selection, so it has to run
// after those change. On the video page with Select chosen and section -1, the sidebar shows and
// the dock joins it only if an annotation is selected. With section 0 the sidebar stays and the
// dock is hidden.
void MainWindow::updateSidePanels()
{
    if (!m_videoSidebar)
        return;
    const bool videoPage = m_modes.video && !m_modes.archiveView;
    m_videoSidebar->setVisible(videoPage
        && (m_properties->chosenTool() == EditorView::Select || m_modes.videoToolSection >= 0));
    const bool dockHasContent = m_modes.videoToolSection < 0
        && (m_properties->chosenTool() != EditorView::Select || activeCanvas()->selectedAnnotation());
    // On the image page the dock does not depend on having content; it gives way only to the
    // background mode.
    if (m_propertiesDock)
        m_propertiesDock->setVisible(!m_modes.archiveView && !m_modes.background && (!videoPage || dockHasContent));
    if (m_backgroundPanel)
        m_backgroundPanel->setVisible(!m_modes.archiveView && !m_modes.video && m_modes.background);
    if (QWidget* filters = m_archiveBar ? m_archiveBar->filterPanel() : nullptr)
        filters->setVisible(m_modes.archiveView);
}

void MainWindow::updateSidebarWidth()
{
    const int width = m_modes.video && !m_modes.archiveView ? kVideoSidebarWidth : kSidebarWidth;
    if (m_mediaSidebar)
        m_mediaSidebar->setFixedWidth(width);
    if (m_propertiesDock)
        m_propertiesDock->setFixedWidth(width);
}

void MainWindow::showArchive()
{
    if (!m_archiveLink->archive() || m_busy || isConfirmingReplace())
        return;
    m_capture->showEditor();
    // The same command leads back, from the action and the capture panel alike.
    setArchiveViewActive(!m_modes.archiveView);
}

void MainWindow::showImagePage()
{
    // setVideoMode(false) leaves the archive view itself, so an archive opened from video mode
    // needs no second call.
    if (m_modes.video)
        setVideoMode(false);
    else if (m_modes.archiveView)
        setArchiveViewActive(false);
}

// m_modes.archiveView is set before the sidebar width and the side panels are updated, because
// both read it. m_modes.video stays untouched, so leaving the archive leads back to the image or
// video page that the mode still names.
void MainWindow::setArchiveViewActive(bool active)
{
    CaptureArchiveDialog* workspace = m_archiveBar ? m_archiveBar->workspace() : nullptr;
    if (!workspace || !m_workspaceStack)
        return;
    m_modes.archiveView = active;
    updateSidebarWidth();
    if (active && m_video->editor())
        m_video->editor()->pause();
    m_workspaceStack->setCurrentWidget(active ? workspace : editorPage());

    m_actions->toolsToolbar->setVisible(!active);
    updateSidePanels();
    m_properties->autoClipboardCheck()->setVisible(!active && !m_modes.video);
    m_hintLabel->setVisible(!active && statusBar()->currentMessage().isEmpty());
    m_saveStatus->setVisible(!active);
    m_archiveBar->followArchiveView();

    refreshActions();
    if (active)
        workspace->setFocus(Qt::OtherFocusReason);
    else
        activeCanvas()->setFocus(Qt::OtherFocusReason);
}

} // namespace orvanthelix
