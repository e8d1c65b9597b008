#pragma once

#include <QObject>
#include <QString>

class QCloseEvent;
class QTimer;
class QWidget;

namespace orvanthelix {

class AutomaticClipboard;
class CaptureArchive;
class CaptureFlow;
class CaptureService;
class DocumentFiles;
class DocumentSession;
class TextRecognitionFlow;

// Closing the editor window and quitting the program: whether a close hides
// the window (the capture panel goes on without it), waits for the archive,
// asks about unsaved changes or ends the program, and the quit that asks
// gaming mode to stop and retries every 100 ms until running work is done.
// The window's close event is handed to handleClose.
class QuitFlow : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual void setBusy(bool busy) = 0;
        virtual bool commitPendingEdits() = 0;
        virtual bool isGamingActive() const = 0;
        virtual bool isCapturePanelOperational() const = 0;
        virtual bool isShareDialogOpen() const = 0;
        virtual void saveWindowState() = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;
        // The embedded video editor asks about a running export or unexported
        // cuts itself: false when it stays open. Shown again when the close
        // is cancelled later.
        virtual bool closeVideoEditor() = 0;
        virtual void showVideoEditorAgain() = 0;

    protected:
        ~Host() = default;
    };

    struct Collaborators {
        CaptureService& service;
        CaptureFlow& capture;
        TextRecognitionFlow& textRecognition;
        DocumentFiles& files;
        DocumentSession& session;
        AutomaticClipboard& clipboard;
    };

    QuitFlow(Host& host, QWidget& window, CaptureArchive* archive, const Collaborators& collaborators,
        QObject* parent);

    // The close flow runs: the window closes for good.
    bool isClosing() const { return m_closing; }
    bool isQuitRequested() const { return m_quitRequested; }

    // The window's close event: accepted only when the window may close.
    void handleClose(QCloseEvent* event);
    // A close that waits for gaming mode, running work and the save prompt.
    void requestQuit();
    void setGamingBusyForQuit(bool busy);
    // A quit that waits is tried again shortly.
    void scheduleQuitRetry();
    // The archive went idle: a close that waited for it goes on; false when
    // none waited.
    bool continueCloseAfterArchiveIdle();
    // The window goes: no retry runs any more.
    void stop();

Q_SIGNALS:
    // The window closed for good; start-up then quits the application.
    void shutdownAccepted();
    void shutdownCancelled();
    // A quit was requested: gaming mode must stop.
    void gamingStopRequested();

private:
    void acceptClose(QCloseEvent* event);
    void cancelQuit();
    void retryQuit();

    Host& m_host;
    QWidget& m_window;
    CaptureArchive* m_archive;
    Collaborators m_with;
    QTimer* m_retryTimer;
    bool m_closing = false;
    bool m_shutdownAcceptedSent = false;
    bool m_quitRequested = false;
    bool m_gamingBusyForQuit = false;
    bool m_closeAfterArchive = false;
};

} // namespace orvanthelix
