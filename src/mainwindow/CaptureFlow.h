#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QImage;
class QLabel;
class QTimer;
class QWidget;

namespace orvanthelix {

class ArchiveLink;
class AutomaticClipboard;
class CaptureErrorBanner;
class CaptureService;
class DesktopIntegration;
class DocumentFiles;
class TextRecognitionFlow;
class VideoEditor;
struct CaptureCapabilities;
struct CaptureOutcome;

// The capture flows of the editor window, from the request to its result:
// the guards a capture passes, the countdown, getting the window out of the
// way (hidden, minimised, or left on screen and usable for Escape), the
// request to the capture service, cancelling at every stage, what the answer
// becomes (a new image in the editor, a screen recording on the video page, a
// finished image, colour or size on the clipboard, a text recognition of the
// chosen region, or a clear failure), and the window put back as it was. A
// video page left on screen is first brought to its playhead frame; video
// editors that must leave the screen are paused and hidden. Also the capture
// hints and the stored delay.
class CaptureFlow : public QObject {
    Q_OBJECT

public:
    enum class Origin { Editor, Panel, GlobalShortcut };
    // How the window comes back: shown as at the start of the flow, shown
    // only if it was before, or parked out of the way for a clipboard-only
    // capture.
    enum class Restore { Show, ShowIfShownBefore, Park };

    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual void setBusy(bool busy) = 0;
        virtual bool commitPendingEdits() = 0;
        virtual bool isClosing() const = 0;
        virtual bool isQuitRequested() const = 0;
        virtual bool isConfirmingReplace() const = 0;
        virtual bool isShareDialogOpen() const = 0;
        // Gaming mode outside its blackbox mode holds the screen.
        virtual bool gamingHoldsScreen() const = 0;
        virtual bool isCapturePanelOperational() const = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;
        virtual void showQuickStatus(const QString& message) = 0;
        virtual void writeEventLine(const QJsonObject& record) = 0;
        // The embedded video editor while the window is in video mode and
        // shows it as its page; null otherwise.
        virtual VideoEditor* shownVideoEditor() const = 0;
        // Hands a finished screen recording to the video page (filing it in
        // the archive first when recordings are filed automatically); true
        // when the editor started opening it.
        virtual bool openRecordedVideo(const QString& path, const QString& application,
            const QString& website) = 0;
        // Recordings are filed in the archive as soon as they are finished.
        virtual bool filesRecordedVideos() const = 0;

    protected:
        ~Host() = default;
    };

    // The controls the flow reads and keeps current.
    struct Controls {
        QComboBox* target = nullptr;        // "captureTarget"
        QComboBox* delay = nullptr;         // "captureDelay"
        QCheckBox* hideDuringCapture = nullptr;
        QLabel* hint = nullptr;
        QAction* capture = nullptr;         // "Neue Aufnahme"
    };

    struct Collaborators {
        AutomaticClipboard& clipboard;
        TextRecognitionFlow& textRecognition;
        ArchiveLink& archiveLink;
        DocumentFiles& files;
        CaptureErrorBanner& banner;
    };

    CaptureFlow(Host& host, QWidget& window, CaptureService& service, DesktopIntegration* desktop,
        const Controls& controls, const Collaborators& collaborators, QObject* parent);

    // A capture's selection interface is up.
    bool isCaptureUiActive() const { return m_captureUiActive; }
    // The capture hint has something to say: while a capture runs, or why
    // the chosen capture is not available.
    bool wantsHint() const { return m_captureUiActive || !m_captureAvailable; }
    // The editor stays on screen and usable for Escape while the capture runs.
    bool editorStaysVisible() const { return m_editorStaysVisible; }
    bool isGameCapture() const { return m_gameCapture; }
    // The editor is away for a colour pick, measurement or text recognition.
    bool isSelectionToolCapture() const { return m_selectionToolCapture; }
    // A countdown, the transition after hiding or a request is under way.
    bool isCancelable() const;
    bool isTransitionArmed() const { return m_captureTransitionArmed; }
    // A measurement or text recognition waits for the service's answer.
    bool awaitsSelectionResult() const;

    // A video editor of the window: paused and hidden while a capture has
    // it out of the way.
    void addVideoEditor(VideoEditor* editor);

    void startCapture(int mode, Origin origin);
    // The mode chosen in the capture toolbar.
    void startSelectedCapture(Origin origin);
    void requestCapture();
    void cancelCapture();
    // Cancels a running capture (a screen video being recorded keeps the
    // screen and the editor stays away) and shows the editor.
    void showEditor();
    // From now on a capture that ends shows the editor (a quit was asked).
    void markEditorShown() { m_editorWasShown = true; }
    void restoreAfterCapture(Restore how);
    void updateCaptureHints(const CaptureCapabilities& capabilities);
    // From now on the delay chosen is stored.
    void storeDelayChanges();
    // The settings dialog stored the delay: "captureDelayIndex" limited to
    // the entries, below the second one "Sofort". The stored number stays
    // as it is.
    void followStoredCaptureDelay();
    // The window goes: the service no longer reaches this flow and a pending
    // request is cancelled.
    void detach();

Q_SIGNALS:
    // A capture flow started (true) or ended (false).
    void captureUiActiveChanged(bool active);
    // wantsHint may have changed.
    void hintWantedChanged();

private:
    void advanceCountdown();
    void hideForCapture();
    void endCaptureInterface();
    void parkEditor();
    bool hidesDuringCapture() const;
    // The capture's video editor exists and does not yet show the playhead
    // frame.
    bool awaitsVideoPreview() const;
    void storeCaptureDelay(int index);
    void storeHideDuringCapture(bool on);
    // "captureDelayIndex" when it names an entry, else the first ("Sofort").
    int storedCaptureDelayIndex() const;

    void handleCaptureCompleted(const QString& requestId, const CaptureOutcome& outcome);
    void finishScreenCapture(const CaptureOutcome& outcome);
    void finishScreenVideo(const CaptureOutcome& outcome);
    void finishSelectionTool(const CaptureOutcome& outcome);
    void handleClipboardConfirmation(const QString& requestId);
    void applyCapturedImage(QImage image, const QString& archiveId, const QString& message,
        const QString& application, const QString& website);

    Host& m_host;
    QWidget& m_window;
    CaptureService& m_service;
    QPointer<DesktopIntegration> m_desktop;
    Controls m_controls;
    Collaborators m_with;
    QTimer* m_countdown;
    QTimer* m_transition;

    bool m_captureUiActive = false;
    bool m_captureAvailable = true; // the target chosen can be captured
    bool m_editorStaysVisible = false;
    QString m_pendingRequestId;
    bool m_captureTransitionArmed = false;
    bool m_selectionToolCapture = false;
    bool m_gameCapture = false;
    // The running flow: its mode (CaptureMode), the panel click's time,
    // whether the editor was on screen (or minimised instead of hidden) at
    // its start, the window state to put back, the seconds left of the delay
    // and the clipboard generation a selection tool started with.
    int m_pendingMode = 3;
    QDateTime m_requestedAt;
    bool m_editorWasShown = false;
    bool m_minimizedForCapture = false;
    bool m_savedWindowStateValid = false;
    Qt::WindowStates m_savedWindowState;
    QRect m_savedWindowGeometry;
    int m_countdownRemaining = 0;
    quint64 m_selectionToolGeneration = 0;

    QList<QPointer<VideoEditor>> m_videoEditors;
    // The video editor left on screen in the capture, whose preview must be
    // ready before the screen is frozen, and since when (monotonic ms; -1:
    // no wait) the flow waits for it.
    QPointer<VideoEditor> m_captureVideoEditor;
    qint64 m_previewWaitStartMs = -1;
    // Video editors hidden for this capture, shown again afterwards.
    QList<QPointer<QWidget>> m_hiddenForCapture;
};

} // namespace orvanthelix
