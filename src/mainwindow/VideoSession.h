#pragma once

#include "mainwindow/ArchiveLink.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QImage;
class QSize;

namespace orvanthelix {

class CaptureArchive;
class VideoEditor;

// The length of the edited video in ms; 0 without a video.
qint64 videoDurationMs(const VideoEditor* editor);

// The video shown on the window's video page: the embedded editor the window
// built, whether a video is being opened from a file, and what follows the
// editor's answers. An open succeeds when the editor reports videoOpened; only
// then does the window switch to the video page. The editor's failures and
// the texts of its own status bar, which is hidden while it is embedded,
// reach the window's status bar.
//
// The session also keeps the shown video in step with the capture archive:
// the entry it is filed as, every edit handed over as a new revision, and
// the archive's answers for it, for a recording on its way in and for frames
// filed as image captures. Answers for any other entry go on to the image's
// archive link.
class VideoSession : public QObject, public ArchiveLink::FirstAnswers {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual void setBusy(bool busy) = 0;
        // Switches the window's workspace to the video page or back.
        virtual void setVideoMode(bool video) = 0;
        virtual bool isVideoMode() const = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;
        // Clears the status bar only while it shows message.
        virtual void clearStatus(const QString& message) = 0;
        virtual void addRecentFile(const QString& path) = 0;
        virtual void refreshActions() = 0;
        virtual QString openFileName(const QString& title, const QString& directory, const QString& filter) = 0;
        // Finishes an open edit on the active canvas; false when it refused.
        virtual bool commitPendingEdits() = 0;
        virtual bool isArchiveViewActive() const = 0;
        // Shows the archive workspace again after the page changed under it.
        virtual void showArchiveView() = 0;
        virtual QMessageBox::StandardButton ask(const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) = 0;

    protected:
        ~Host() = default;
    };

    VideoSession(Host& host, QObject* parent);

    // The page the window built; the session follows its signals from here on.
    void setEditor(VideoEditor* editor);
    VideoEditor* editor() const;
    // The archive the video is filed in; null for none (every archive step
    // is then skipped).
    void setArchive(CaptureArchive* archive);

    // The archive entry of the shown video; empty when it is none.
    QString archiveEntryId() const { return m_entryId; }
    // The newest revision the archive reported written; -1 for none.
    int archivedRevision() const { return m_archivedRevision; }
    int videoRevision() const { return m_revision; }
    bool archiveSaveFailed() const { return m_saveFailed; }
    // Automatic filing of recordings and exported edits.
    bool autoArchiveVideos() const { return m_autoArchiveVideos; }
    void setAutoArchiveVideos(bool on) { m_autoArchiveVideos = on; }
    // Hands the shown video's edit to its entry as a new revision.
    void updateArchivedVideo();
    // Files the shown video, or its edit when it is filed already; nothing
    // once the archive holds a revision of it.
    void saveVideoToArchive();
    // Filing by hand is offered: a video that is not filed yet, or whose
    // first write has not been confirmed.
    bool canSaveVideoToArchive() const;
    // Files the editor's captured frame as a new image capture with the
    // video entry's origin; the window's own image stays as it is.
    void saveVideoFrameToArchive(const QImage& frame);

    bool takeSaved(const QString& id, int revision) override;
    bool takeFailed(const QString& id, int revision, const QString& error) override;
    // The shown video's entry was deleted elsewhere: the editor is emptied.
    bool takeRemoved(const QString& id) override;

    // A finished screen recording, kept with where it was recorded until the
    // editor has opened it or refused it.
    struct RecordedVideo {
        QString path;
        QString application;
        QString website;
        // The entry the recording was filed as; empty when it was not.
        QString archiveId;
    };

    // A video handed over from a file waits for the editor's answer.
    bool isOpeningVideo() const { return m_openingVideo; }
    // Hands path to the editor; nothing while busy, for an empty path or
    // without an editor.
    void openVideo(const QString& path);
    // Opens a finished screen recording; false when the editor does not take
    // it (busy, or the user keeps the video open now), and then nothing of it
    // is kept.
    bool openRecordedVideo(const RecordedVideo& recording);
    // Finished recordings are filed at once: an archive and the setting.
    bool filesRecordedVideos() const { return m_archive && m_autoArchiveVideos; }
    // The recording being opened; empty once the editor opened or refused it.
    const RecordedVideo& incomingRecording() const { return m_incoming; }
    // The "Video öffnen" dialog, in the user's movies folder; no folder is
    // remembered.
    void chooseOpenVideo();

    // The editor holds a video.
    bool hasVideo() const;
    // The editor holds a video it is neither loading nor exporting.
    bool isVideoIdle() const;
    // The edit has steps not exported or stored yet.
    bool hasUnsavedEdits() const;
    // The shown picture's size with the presentation's background; empty
    // without a video.
    QSize canvasSize() const;

    // The editor's export dialog, GIF offered; true when an export started.
    bool exportVideo();

    // Empties the editor and returns to the image page; nothing while busy.
    // A filed video's entry is deleted with it (after the question, when the
    // setting asks for one); the file of a video that is no entry stays.
    void removeCurrentVideo();

    // The close of a quit: the editor asks about a running export or
    // unexported cuts itself; false when it stays open. An export chosen
    // there keeps the page: the editor's page is shown again when it would
    // close after the export.
    bool closeEditor();
    // A close the user cancelled afterwards: the page is shown again.
    void showEditorAgain();

    // The window goes: nothing of the editor reaches it any more, and the
    // player stops.
    void detach();

private:
    void handleVideoOpened(const QString& path);
    void handleOperationFailed(const QString& message);
    void mirrorEditorStatus(const QString& message);
    // The edits stored with entry id; false, with the reason shown, when they
    // cannot be read or do not fit the video.
    bool restoreStoredEdits(const QString& id);

    Host& m_host;
    QPointer<VideoEditor> m_editor;
    bool m_openingVideo = false;
    RecordedVideo m_incoming;
    // The editor's status text the window's status bar shows now.
    QString m_mirroredStatus;

    CaptureArchive* m_archive = nullptr;
    bool m_autoArchiveVideos = true;
    QString m_entryId;
    QString m_originApplication;
    QString m_originWebsite;
    // Never reset: the archive refuses an older revision of an entry.
    int m_revision = 0;
    int m_archivedRevision = -1;
    bool m_saveFailed = false;
    // Frames filed as image captures, still being written.
    QSet<QString> m_frameIds;
};

} // namespace orvanthelix
