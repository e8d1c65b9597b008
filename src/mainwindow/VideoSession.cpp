/*
 * Ties the video editor, the archive and the host window together around one open video. Opening
 * sets m_openingVideo, and the editor's answer in handleVideoOpened or handleOperationFailed
 * clears it; while it is set, undo steps and thumbnails file nothing. Once the video is linked
 * through m_entryId, edits go to the archive under a rising m_revision, and takeSaved and
 * takeFailed match the archive's answers to that id and number. m_incoming holds a recording's
 * origin and archive id from the request to open until the editor answers.
 */
#include "mainwindow/VideoSession.h"

#include "app/SettingsKeys.h"
#include "archive/CaptureArchive.h"
#include "document/BackgroundGeometry.h"
#include "mainwindow/StatusDuration.h"
#include "video/editor/VideoEditor.h"

#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QUuid>
#include <QUndoStack>

namespace orvanthelix {
namespace {

constexpr int kUnreadableEditsStatusMs = 15000;
constexpr int kFrameSavedStatusMs = 8000;
constexpr int kGifSavedStatusMs = 15000;

} // namespace

VideoSession::VideoSession(Host& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_autoArchiveVideos(readBoolSetting(QSettings(), settingKeys::autoArchiveVideos))
{
}

void VideoSession::setArchive(CaptureArchive* archive)
{
    m_archive = archive;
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
    // Every edit and every new thumbnail of a filed video is a new revision.
    connect(editor->undoStack(), &QUndoStack::indexChanged, this, [this] {
        if (!m_openingVideo && !m_entryId.isEmpty())
            updateArchivedVideo();
        if (m_host.isVideoMode())
            m_host.refreshActions();
    });
    connect(editor, &VideoEditor::thumbnailReady, this, [this] {
        if (!m_openingVideo && !m_entryId.isEmpty())
            updateArchivedVideo();
    });
    // Embedded, the editor's own status bar is hidden: what it says there
    // (saved, cancelled, checking) goes to the window's.
    connect(editor->statusBar(), &QStatusBar::messageChanged, this, &VideoSession::mirrorEditorStatus);
    // An export chosen in the close question closes the editor once it is
    // written; embedded, that would leave an empty workspace.
    connect(editor, &VideoEditor::gifExported, this, [this](const QString& path) {
        m_host.showStatus(tr("GIF gespeichert: %1").arg(path), kGifSavedStatusMs);
    });
    connect(editor, &VideoEditor::exported, this, [this] {
        // An export files the source with its cuts, never the exported file.
        if (m_autoArchiveVideos)
            saveVideoToArchive();
        // Looked at on the next turn of the event loop, so that a close following this signal has
        // had its chance to hide the editor.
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
    // Set before the call, since the editor may already signal from inside it and the handlers
    // rely on the flag. A refused file takes it back.
    m_openingVideo = true;
    if (!m_editor->openVideo(path))
        m_openingVideo = false;
}

bool VideoSession::openRecordedVideo(const RecordedVideo& recording)
{
    m_incoming = recording;
    if (filesRecordedVideos() && !recording.path.isEmpty()) {
        // Filed before it opens: the first revision follows with the edit.
        m_incoming.archiveId = m_archive->addVideo(
            recording.path, QImage(), 0, QJsonObject(), 0, QString(), recording.application, recording.website);
    }
    openVideo(recording.path);
    // When the opening did not start, the recording is forgotten, so that a later opening of the
    // same path is not taken for it.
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
    // The size includes the background around the video, not just the media's own frame.
    return backgroundGeometry(m_editor->mediaInfo().size, m_editor->timeline().presentation().background).canvasSize;
}

bool VideoSession::exportVideo()
{
    return m_editor && m_editor->exportVideo(true);
}

void VideoSession::removeCurrentVideo()
{
    // Decided once, before the question, and used for the rest of the removal. A video without an
    // archive entry is closed without asking, and no file is deleted.
    const bool filed = m_archive && !m_entryId.isEmpty();
    if (!m_host.isBusy() && filed && readBoolSetting(QSettings(), settingKeys::confirmArchiveDelete)) {
        const auto answer = m_host.ask(tr("Archivdatei löschen"), tr("Diese Archivdatei endgültig löschen?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // Checked again because the question may have been open while another operation started.
    if (m_host.isBusy() || !m_editor)
        return;
    // A delete during the entry's write would race it; the user tries again.
    if (filed && m_archive->isBusy()) {
        m_host.showStatus(tr("Diese Aufnahme wird noch gespeichert. Bitte kurz warten."), kPassingStatusMs);
        return;
    }
    m_editor->pause();
    if (filed) {
        QString error;
        // The archive goes first: if it refuses, the return leaves the editor and its link to the
        // entry as they were. The link is cut only after the entry is gone, and before clear(), so
        // signals from the emptied editor find no entry to update.
        if (!m_archive->remove(m_entryId, &error)) {
            m_host.showStatus(error, kPassingStatusMs);
            return;
        }
    }
    m_entryId.clear();
    // A negative value means that no revision is known to be filed, which canSaveVideoToArchive
    // requires.
    m_archivedRevision = -1;
    m_saveFailed = false;
    m_editor->clear();
    m_host.setVideoMode(false);
}

// Lets go of the open video when its archive entry was removed. The result tells the caller
// whether the id was the one shown here; an empty id is refused first, since it would equal the
// m_entryId of an unfiled video.
bool VideoSession::takeRemoved(const QString& id)
{
    if (id.isEmpty() || id != m_entryId)
        return false;
    // Read before setVideoMode, which may change the view, so that the archive view can be brought
    // back afterwards.
    const bool wasActive = m_host.isArchiveViewActive();
    m_entryId.clear();
    m_archivedRevision = -1;
    m_saveFailed = false;
    if (m_editor) {
        m_editor->pause();
        m_editor->clear();
    }
    m_host.setVideoMode(false);
    if (wasActive)
        m_host.showArchiveView();
    return true;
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
    // The undo stack and the status bar are senders of their own, so disconnecting the editor does
    // not cover them.
    disconnect(m_editor->undoStack(), nullptr, this, nullptr);
    disconnect(m_editor->statusBar(), nullptr, this, nullptr);
    m_editor->pause();
}

void VideoSession::updateArchivedVideo()
{
    if (!m_archive || m_entryId.isEmpty() || m_openingVideo || !hasVideo())
        return;
    m_saveFailed = false;
    const qint64 duration = videoDurationMs(m_editor);
    const QImage thumbnail = m_editor->thumbnailImage();
    // Each update gets a higher number, by which takeSaved and takeFailed tell the newest state
    // from one that edits have since overtaken.
    ++m_revision;
    m_archive->updateVideo(
        m_entryId, m_editor->editState(), m_revision, thumbnail, m_originApplication, m_originWebsite, duration);
}

bool VideoSession::canSaveVideoToArchive() const
{
    // An entry whose stored edits could not be read stays unlinked but holds
    // a revision: filing it again would make a second copy of it.
    return m_archive && m_host.isVideoMode() && !m_host.isBusy() && !m_host.isArchiveViewActive()
        && !m_openingVideo && isVideoIdle() && !m_editor->isEditingBusy() && m_archivedRevision < 0;
}

// Files the open video on request or after an export. An entry that has its media, or whose import
// still runs, only gets its edits updated; otherwise the video is added, with the id of an entry
// whose import failed if there is one.
void VideoSession::saveVideoToArchive()
{
    // Pending edits of the host are committed first, because the conditions are meant for the
    // state after that.
    if (!m_host.commitPendingEdits() || !canSaveVideoToArchive())
        return;
    m_editor->commitPendingEdits();

    // A busy archive counts as this entry's import only while no failure is recorded. After a
    // failure it may be busy with something else, and an update would then have no media to attach
    // to.
    const bool importing = m_archive->isBusy() && !m_saveFailed;
    if (!m_entryId.isEmpty() && (!m_archive->mediaPath(m_entryId).isEmpty() || importing)) {
        updateArchivedVideo();
        m_host.showStatus(tr("Videobearbeitungen werden im Archiv gespeichert …"), 0);
        m_host.refreshActions();
        return;
    }
    m_saveFailed = false;
    ++m_revision;
    const QString id = m_archive->addVideo(m_editor->videoPath(), m_editor->thumbnailImage(),
        videoDurationMs(m_editor), m_editor->editState(), m_revision, QString(), m_originApplication,
        m_originWebsite, m_entryId);
    // An empty id leaves m_entryId unchanged and shows no message.
    if (!id.isEmpty()) {
        m_entryId = id;
        m_host.showStatus(tr("Video wird im Archiv gespeichert …"), 0);
    }
    m_host.refreshActions();
}

void VideoSession::saveVideoFrameToArchive(const QImage& frame)
{
    if (!m_archive || frame.isNull() || !m_host.isVideoMode() || m_host.isBusy() || m_host.isArchiveViewActive())
        return;
    // The entry's origin; while its import still runs it is not listed yet,
    // and the session holds what the import writes.
    QString application = m_entryId.isEmpty() ? QString() : m_originApplication;
    QString website = m_entryId.isEmpty() ? QString() : m_originWebsite;
    if (!m_entryId.isEmpty()) {
        for (const CaptureArchiveEntry& entry : m_archive->entries()) {
            if (entry.id == m_entryId && entry.kind == CaptureArchiveEntryKind::Video) {
                application = entry.application;
                website = entry.website;
                break;
            }
        }
    }
    DocumentState state;
    state.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    state.baseImage = frame;
    // The id is kept so that takeSaved and takeFailed recognise the answer as a frame's and leave
    // the video's own revision state alone.
    m_frameIds.insert(m_archive->addImage(std::move(state), 0, application, website));
    m_host.showStatus(tr("Frame wird als neue Bildaufnahme im Archiv gespeichert …"), 0);
}

// Handles the archive's report of a finished write and answers whether it concerned a frame or a
// video. Besides the video shown, it accepts a recording that is still opening and any id for
// which the archive has a media path.
bool VideoSession::takeSaved(const QString& id, int revision)
{
    if (m_frameIds.remove(id)) {
        m_host.showStatus(tr("Frame als neue Bildaufnahme im Archiv gespeichert."), kFrameSavedStatusMs);
        return true;
    }
    const bool shown = !id.isEmpty() && id == m_entryId;
    if (!shown && id != m_incoming.archiveId && (!m_archive || m_archive->mediaPath(id).isEmpty()))
        return false;
    if (shown) {
        // The larger number is kept, so a late report of an older revision cannot set it back.
        m_archivedRevision = std::max(m_archivedRevision, revision);
        // With revisions 4 and 5 under way, the report for 4 leaves the undo stack unclean because
        // m_revision is 5; the report for 5 marks it clean. setClean does not move the stack's
        // index, so it causes no further revision.
        if (revision == m_revision) {
            m_saveFailed = false;
            if (m_editor) {
                m_editor->setArchiveNotice(QString());
                m_editor->undoStack()->setClean();
            }
        }
        m_host.refreshActions();
    }
    m_host.showStatus(tr("Video im Archiv gespeichert."), kPassingStatusMs);
    return true;
}

bool VideoSession::takeFailed(const QString& id, int revision, const QString& error)
{
    const bool frame = m_frameIds.remove(id);
    const bool shown = !id.isEmpty() && id == m_entryId;
    // Unlike takeSaved, this does not ask for a media path, so a failed id must be a frame, the
    // video shown or the recording being opened.
    if (!frame && !shown && (id.isEmpty() || id != m_incoming.archiveId))
        return false;
    if (frame) {
        m_host.showStatus(
            tr("Frame konnte nicht im Archiv gespeichert werden: %1. Bitte die Frame-Aufnahme erneut versuchen.")
                .arg(error),
            kPassingStatusMs);
        return true;
    }
    m_host.showStatus(tr("Archivspeicherung fehlgeschlagen: %1").arg(error), kPassingStatusMs);
    if (shown) {
        // A failure of an older revision does not count, since a newer one has been sent after it.
        if (revision == m_revision)
            m_saveFailed = true;
        if (m_editor)
            m_editor->setArchiveNotice(tr("Video konnte nicht im Archiv gespeichert werden: %1").arg(error));
        m_host.refreshActions();
    }
    return true;
}

// Puts an entry's stored edits back into the editor. On false, handleVideoOpened leaves the video
// unlinked, so later edits do not replace the stored ones that could not be read.
bool VideoSession::restoreStoredEdits(const QString& id)
{
    QString error;
    const QJsonObject project = m_archive->videoProject(id, &error);
    if (!error.isEmpty()) {
        m_host.showStatus(error, kUnreadableEditsStatusMs);
        return false;
    }
    // The editor explains a refusal in its own notice.
    return m_editor->restoreEditState(project);
}

// Links the newly opened video to its archive entry and switches the window to it. The previous
// video's link is dropped first; the entry then comes from the recording's archiveId or is looked
// up by path.
void VideoSession::handleVideoOpened(const QString& path)
{
    m_entryId.clear();
    m_archivedRevision = -1;
    m_saveFailed = false;
    if (m_editor)
        m_editor->setArchiveNotice(QString());

    const bool fromRecording = !m_incoming.path.isEmpty() && path == m_incoming.path;
    m_originApplication = fromRecording ? m_incoming.application : QString();
    m_originWebsite = fromRecording ? m_incoming.website : QString();
    QString id;
    if (m_archive)
        id = fromRecording ? m_incoming.archiveId : m_archive->idForPath(path);
    // Noted even if restoring the edits fails below, which is what keeps such a video from being
    // filed a second time.
    if (!id.isEmpty() && !m_archive->mediaPath(id).isEmpty())
        m_archivedRevision = m_revision;
    // A new recording has no stored edits yet.
    if (!id.isEmpty() && (fromRecording || restoreStoredEdits(id)))
        m_entryId = id;

    // Cleared only after the stored edits are restored, so the undo steps this may cause file no
    // revision, and before updateArchivedVideo, which returns early while it is set.
    m_openingVideo = false;
    m_host.setVideoMode(true);
    if (fromRecording) {
        m_incoming = RecordedVideo();
        // The recording's first revision carries the editor's edit state,
        // thumbnail and length.
        updateArchivedVideo();
    }
    m_host.addRecentFile(path);
}

void VideoSession::handleOperationFailed(const QString& message)
{
    // Other failures (an export) leave a recording being opened alone.
    if (std::exchange(m_openingVideo, false))
        m_incoming = RecordedVideo();
    m_host.showStatus(message, kPassingStatusMs);
}

void VideoSession::mirrorEditorStatus(const QString& message)
{
    if (message.isEmpty()) {
        // An empty message means the editor's status bar was cleared. The host is given the text
        // mirrored last, and the exchange forgets it, so a second empty message does nothing.
        if (!m_mirroredStatus.isEmpty())
            m_host.clearStatus(std::exchange(m_mirroredStatus, QString()));
        return;
    }
    m_mirroredStatus = message;
    m_host.showStatus(message, 0);
}

// The length after the cuts, not that of the source file; 0 without an editor or an open video.
qint64 videoDurationMs(const VideoEditor* editor)
{
    return editor && !editor->videoPath().isEmpty() ? editor->timeline().editedDurationMs() : 0;
}

} // namespace orvanthelix
