#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QSize;

namespace orvanthelix {

class VideoEditor;

// The length of the edited video in ms; 0 without a video.
qint64 videoDurationMs(const VideoEditor* editor);

// The video shown on the window's video page: the embedded editor the window
// built, whether a video is being opened from a file, and what follows the
// editor's answers. An open succeeds when the editor reports videoOpened; only
// then does the window switch to the video page. The editor's failures and
// the texts of its own status bar, which is hidden while it is embedded,
// reach the window's status bar.
class VideoSession : public QObject {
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

    protected:
        ~Host() = default;
    };

    VideoSession(Host& host, QObject* parent);

    // The page the window built; the session follows its signals from here on.
    void setEditor(VideoEditor* editor);
    VideoEditor* editor() const;

    // A finished screen recording, kept with where it was recorded until the
    // editor has opened it or refused it.
    struct RecordedVideo {
        QString path;
        QString application;
        QString website;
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

    // Empties the editor (the file stays untouched) and returns to the image
    // page; nothing while busy.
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

    Host& m_host;
    QPointer<VideoEditor> m_editor;
    bool m_openingVideo = false;
    RecordedVideo m_incoming;
    // The editor's status text the window's status bar shows now.
    QString m_mirroredStatus;
};

} // namespace orvanthelix
