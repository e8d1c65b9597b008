// The video page: the embedded video editor in the central stack, its sidebar
// in the media sidebar, its wiring, and the video facts of the refresh.

#include "mainwindow/MainWindow.h"

#include "archive/CaptureArchive.h"
#include "editor/EditorView.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/StatusIndicator.h"
#include "video/editor/VideoEditor.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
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

    // The archive's answers for the video's entries end at the video session.
    m_video->setArchive(m_archiveLink->archive());
    m_archiveLink->setFirstAnswers(m_video);
    // A frame becomes an image capture of the archive; without one the
    // editor offers no frame capture.
    if (auto* captureFrame = editor->findChild<QAction*>(QStringLiteral("videoCaptureFrame")))
        captureFrame->setVisible(m_archiveLink->archive() != nullptr);
    connect(editor, &VideoEditor::frameCaptured, m_video, &VideoSession::saveVideoFrameToArchive);
    m_videoSaveToArchiveAction = editor->findChild<QAction*>(QStringLiteral("videoSaveToArchive"));
    if (m_videoSaveToArchiveAction) {
        m_videoSaveToArchiveAction->setText(tr("Bearbeitbares Video im Archiv speichern"));
        m_videoSaveToArchiveAction->setToolTip(tr("Originalvideo mit Schnitten, Zooms, Hintergrund und Einblendungen "
                                                  "zum Weiterbearbeiten im Archiv speichern."));
        m_videoSaveToArchiveAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
        if (auto* fileMenu = menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu")))
            fileMenu->insertAction(m_actions->saveImageToArchiveAction, m_videoSaveToArchiveAction);
        connect(m_videoSaveToArchiveAction, &QAction::triggered, m_video, &VideoSession::saveVideoToArchive);
    }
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
    return m_video->openRecordedVideo({path, application, website, QString()});
}

void MainWindow::showArchiveView()
{
    setArchiveViewActive(true);
}

bool MainWindow::filesRecordedVideos() const
{
    return m_video->filesRecordedVideos();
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
    const CaptureArchive* archive = m_archiveLink->archive();
    const bool archiveBusy = archive && archive->isBusy();
    if (m_videoSaveToArchiveAction) {
        const bool offered = archive && state.videoMode && !state.archiveViewActive && m_video->hasVideo();
        m_videoSaveToArchiveAction->setVisible(offered);
        m_videoSaveToArchiveAction->setEnabled(offered && videoReady && !archiveBusy
            && !m_video->isOpeningVideo() && m_video->archivedRevision() < 0);
    }
    if (!state.videoMode)
        return;

    const bool inArchive = archive && !m_video->archiveEntryId().isEmpty();
    const bool archived = inArchive && !m_video->hasUnsavedEdits() && !m_video->archiveSaveFailed()
        && m_video->videoRevision() == m_video->archivedRevision();
    QString text;
    if (archived)
        text = tr("Im Archiv");
    else if (m_video->archiveSaveFailed())
        text = tr("Archivspeicherung fehlgeschlagen");
    else if (inArchive && archiveBusy)
        text = tr("Wird gespeichert …");
    else if (!inArchive && m_video->archivedRevision() >= 0)
        text = tr("Archivstand konnte nicht geladen werden");
    else
        text = m_video->hasUnsavedEdits() ? tr("Schnitt ungespeichert") : tr("Nicht im Archiv");
    setStatusIndicator(m_saveStatus, archived, text);
}

} // namespace orvanthelix
