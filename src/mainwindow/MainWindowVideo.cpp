// The video page: the embedded video editor in the central stack, its sidebar
// in the media sidebar, its wiring, and the video facts of the refresh.

#include "mainwindow/MainWindow.h"

#include "editor/EditorView.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/StatusIndicator.h"
#include "video/editor/VideoEditor.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>

namespace orvanthelix {

void MainWindow::buildVideoPage()
{
    auto* editor = new VideoEditor(m_workspaceStack);
    // The editor's minimum size counts only while its page is shown (see
    // setVideoMode), so the image page keeps the window's smaller minimum.
    editor->setObjectName(QStringLiteral("embeddedVideoEditor"));
    editor->setEmbedded(true);
    editor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_workspaceStack->addWidget(editor);
    m_video->setEditor(editor);
    m_capture->addVideoEditor(editor);

    // The window shows them in video mode only and decides when they work.
    m_videoSplitAction = editor->splitAction();
    m_videoRemoveAction = editor->removeAction();
    m_videoSplitAction->setVisible(false);
    m_videoRemoveAction->setVisible(false);
    // The window's "Bild speichern …" key stays the window's.
    if (auto* exportAction = editor->findChild<QAction*>(QStringLiteral("videoExport")))
        exportAction->setShortcuts(QList<QKeySequence>());
}

void MainWindow::connectVideoPage()
{
    VideoEditor* editor = m_video->editor();
    m_videoSidebar = editor->sidebar();
    if (m_videoSidebar) {
        m_videoSidebar->setParent(m_mediaSidebar);
        m_videoSidebar->hide();
        static_cast<QBoxLayout*>(m_mediaSidebar->layout())->insertWidget(0, m_videoSidebar, 1);
    }
    connect(editor, &VideoEditor::videoToolSectionChanged, this, [this](int section) {
        m_modes.videoToolSection = section;
        m_properties->syncToolActionChecks();
        m_properties->refreshPropertiesPanel();
    });
    connect(editor, &VideoEditor::propertiesChanged, m_properties, &ToolProperties::refreshPropertiesPanel);
    // What can be deleted follows the selection on the video page.
    connect(editor, &VideoEditor::propertiesChanged, this, [this] {
        if (m_modes.video)
            refreshActions();
    });
    m_properties->connectVideoCanvas(*editor->annotationView());
    // An export keeps the editor's sidebar, where its progress shows.
    connect(editor, &VideoEditor::editingBusyChanged, this, &MainWindow::updateSidePanels);
    connect(m_actions->openVideoAction, &QAction::triggered, this, &MainWindow::chooseOpenVideo);
}

void MainWindow::openVideo(const QString& path)
{
    m_video->openVideo(path);
}

void MainWindow::chooseOpenVideo()
{
    m_video->chooseOpenVideo();
}

VideoEditor* MainWindow::shownVideoEditor() const
{
    VideoEditor* editor = m_video->editor();
    return m_modes.video && editor && m_workspaceStack && m_workspaceStack->currentWidget() == editor ? editor : nullptr;
}

bool MainWindow::openRecordedVideo(const QString& path, const QString& application, const QString& website)
{
    return m_video->openRecordedVideo({path, application, website});
}

void MainWindow::clearStatus(const QString& message)
{
    if (statusBar()->currentMessage() == message)
        statusBar()->clearMessage();
}

void MainWindow::addRecentFile(const QString& path)
{
    m_files->addRecentFile(path);
}

// The video editor's actions, and the save status of the video page.
void MainWindow::refreshVideoActions(const ActionState& state)
{
    const bool videoReady = state.videoMode && state.free && !state.archiveViewActive && m_video->isVideoIdle();
    if (m_videoSplitAction)
        m_videoSplitAction->setEnabled(videoReady);
    if (m_videoRemoveAction)
        m_videoRemoveAction->setEnabled(videoReady && m_video->editor()->canRemoveMarkedSegments());
    if (!state.videoMode)
        return;

    setStatusIndicator(
        m_saveStatus, false, m_video->hasUnsavedEdits() ? tr("Schnitt ungespeichert") : tr("Nicht im Archiv"));
}

} // namespace orvanthelix
