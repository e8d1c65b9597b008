#include "mainwindow/VideoSession.h"

#include "document/BackgroundGeometry.h"
#include "video/editor/VideoEditor.h"

#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>

namespace orvanthelix {
namespace {

constexpr int kFailureStatusMs = 6000;

} // namespace

VideoSession::VideoSession(Host& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
}

void VideoSession::setEditor(VideoEditor* editor)
{
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    if (!editor)
        return;
    connect(editor, &VideoEditor::videoOpened, this, &VideoSession::handleVideoOpened);
    connect(editor, &VideoEditor::operationFailed, this, &VideoSession::handleOperationFailed);
    connect(editor, &VideoEditor::errorNoticeCleared, this,
        [this](const QString& message) { m_host.clearStatus(message); });
    connect(editor, &VideoEditor::editingBusyChanged, this, [this](bool busy) { m_host.setBusy(busy); });
    connect(editor, &VideoEditor::editorStateChanged, this, [this] {
        if (m_host.isVideoMode())
            m_host.refreshActions();
    });
    connect(editor->undoStack(), &QUndoStack::indexChanged, this, [this] {
        if (m_host.isVideoMode())
            m_host.refreshActions();
    });
    // Embedded, the editor's own status bar is hidden: what it says there
    // (saved, cancelled, checking) goes to the window's.
    connect(editor->statusBar(), &QStatusBar::messageChanged, this, &VideoSession::mirrorEditorStatus);
    // An export chosen in the close question closes the editor once it is
    // written; embedded, that would leave an empty workspace.
    connect(editor, &VideoEditor::exported, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_editor && m_host.isVideoMode() && m_editor->isHidden())
                showEditorAgain();
        });
    });
}

VideoEditor* VideoSession::editor() const
{
    return m_editor;
}

void VideoSession::openVideo(const QString& path)
{
    if (m_host.isBusy() || path.isEmpty() || !m_editor)
        return;
    m_openingVideo = true;
    if (!m_editor->openVideo(path))
        m_openingVideo = false;
}

bool VideoSession::openRecordedVideo(const RecordedVideo& recording)
{
    m_incoming = recording;
    openVideo(recording.path);
    if (!m_openingVideo)
        m_incoming = RecordedVideo();
    return m_openingVideo;
}

void VideoSession::chooseOpenVideo()
{
    if (m_host.isBusy() || !m_editor)
        return;
    const QString path = m_host.openFileName(tr("Video öffnen"),
        QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
        tr("Videos (*.mp4 *.mkv *.webm *.mov *.avi *.m4v);;Alle Dateien (*)"));
    // The dialog may have outlasted a busy spell that started meanwhile.
    if (!path.isEmpty() && !m_host.isBusy())
        openVideo(path);
}

bool VideoSession::hasVideo() const
{
    return m_editor && !m_editor->videoPath().isEmpty();
}

bool VideoSession::isVideoIdle() const
{
    return hasVideo() && !m_editor->isLoading() && !m_editor->isExporting();
}

bool VideoSession::hasUnsavedEdits() const
{
    return m_editor && !m_editor->undoStack()->isClean();
}

QSize VideoSession::canvasSize() const
{
    if (!hasVideo())
        return {};
    return backgroundGeometry(m_editor->mediaInfo().size, m_editor->timeline().presentation().background).canvasSize;
}

void VideoSession::removeCurrentVideo()
{
    if (m_host.isBusy() || !m_editor)
        return;
    m_editor->pause();
    m_editor->clear();
    m_host.setVideoMode(false);
}

bool VideoSession::closeEditor()
{
    if (!m_editor)
        return true;
    return m_editor->close();
}

void VideoSession::showEditorAgain()
{
    if (m_editor && m_host.isVideoMode())
        m_editor->show();
}

void VideoSession::detach()
{
    if (!m_editor)
        return;
    disconnect(m_editor, nullptr, this, nullptr);
    disconnect(m_editor->undoStack(), nullptr, this, nullptr);
    disconnect(m_editor->statusBar(), nullptr, this, nullptr);
    m_editor->pause();
}

void VideoSession::handleVideoOpened(const QString& path)
{
    m_openingVideo = false;
    if (path == m_incoming.path)
        m_incoming = RecordedVideo();
    m_host.setVideoMode(true);
    m_host.addRecentFile(path);
}

void VideoSession::handleOperationFailed(const QString& message)
{
    // Other failures (an export) leave a recording being opened alone.
    if (std::exchange(m_openingVideo, false))
        m_incoming = RecordedVideo();
    m_host.showStatus(message, kFailureStatusMs);
}

void VideoSession::mirrorEditorStatus(const QString& message)
{
    if (message.isEmpty()) {
        if (!m_mirroredStatus.isEmpty())
            m_host.clearStatus(std::exchange(m_mirroredStatus, QString()));
        return;
    }
    m_mirroredStatus = message;
    m_host.showStatus(message, 0);
}

qint64 videoDurationMs(const VideoEditor* editor)
{
    return editor && !editor->videoPath().isEmpty() ? editor->timeline().editedDurationMs() : 0;
}

} // namespace orvanthelix
