#pragma once

#include "gaming/ClipLedger.h"
#include "gaming/GamingRecordingOptions.h"
#include "gaming/GamingWindow.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace orvanthelix {

class CaptureArchive;
class GamingEnvironment;
class GamingRecordingService;

// The controller of the blackbox and full-screen gaming recordings: it drives
// the recorder's rolling history and the environment's save key and game
// watch as one state machine, and hands every saved clip to the archive.
//
// A blackbox run records the active window as soon as its save key is
// taken. A gaming run lets the recorder ask for the game's monitor, then
// waits for a confirmed full-screen game on exactly that monitor; a
// screenshot over the game stops the recording, which restarts on the same
// monitor once the game is back.
//
// Each press of the save key while recording cuts a clip into the clip
// folder, entered in its ledger first. A clip leaves the ledger only when the
// archive holds a copy proved equal to it, and the clip is then deleted, so
// a crash, a full disk or a refused import loses nothing; what stays pending
// is offered again through retryArchiving. GUI thread only.
class GamingController : public QObject {
    Q_OBJECT

public:
    GamingController(GamingRecordingService* recorder, GamingEnvironment* environment, CaptureArchive* archive,
        const QString& clipDirectory, QObject* parent = nullptr);
    // Releases the members only: neither stops a run nor writes the ledger.
    ~GamingController() override;

    // Starts a run of minutes (1..30) of history with the save key shortcut;
    // every refusal is reported through statusChanged or errorOccurred.
    void start(int minutes, const QString& shortcut, const GamingRecordingOptions& options);
    void stop();

    // A run is starting, recording or stopping, or a clip is being cut.
    bool isActive() const;
    // isActive, or a clip is still being archived or verified.
    bool isBusyForQuit() const;
    bool isAvailable() const;
    // The current or last run records the active window, not a game.
    bool isBlackboxMode() const { return m_blackbox; }
    // The ring records and save requests are accepted.
    bool isGameActive() const { return m_gameActive; }
    VideoRecordingCapabilities capabilities() const;
    // The first source of options that cannot be recorded, empty when all can.
    QString sourceError(const GamingRecordingOptions& options) const;
    // The idle status text.
    QString statusText() const;
    QString clipDirectory() const { return m_clipDirectory; }

    // When not active: the recorder probes again. Then statusChanged.
    void refresh();
    // Another capture of the program runs (or the editor is busy): starts are
    // refused meanwhile. No signal.
    void setEditorCaptureActive(bool active) { m_otherCaptureActive = active; }
    bool isEditorCaptureActive() const { return m_otherCaptureActive; }
    // The capture interface is up over the game of a gaming run.
    void setScreenshotActive(bool active);

    // Some clip waits for nothing but a retry, and its file exists.
    bool hasPendingClips() const;

public Q_SLOTS:
    // Archives again every clip whose file exists; busy clips are skipped.
    void retryArchiving();

Q_SIGNALS:
    void activeChanged(bool active);
    void busyForQuitChanged(bool busy);
    void gameActiveChanged(bool active);
    void statusChanged(const QString& message);
    void errorOccurred(const QString& message);
    void clipFeedbackStarted(bool blackbox);
    void clipFeedbackCompleted(bool blackbox);
    void clipSaveStarted(const QString& requestId);
    void clipArchived(const QString& archiveId);

private:
    // How far a gaming run is through a screenshot over its game.
    enum class Phase : int {
        Normal = 0,
        Interrupted = 1,     // the recording is being stopped for the screenshot
        AwaitingRestore = 2, // stopped; waiting for the game to come back
        Restarting = 3,      // the recorder is prepared again on the game's monitor
    };

    // Every failure goes out both ways, errorOccurred first.
    void reportError(const QString& message);
    void setGameActive(bool active);
    void updateActivity();

    void handlePrepared();
    void handleArmed(const QString& actualTrigger);
    void handleGameStarted(const GamingWindow& window);
    void handleGameInterrupted();
    void handleGameRestored(const GamingWindow& window);
    void handleSaveRequested();
    void handleRecordingStarted();
    void handleRecordingCompleted(const VideoRecordingOutcome& outcome);

    // The clip flow (GamingControllerClips.cpp).
    bool writeLedger();
    void handleClipSaveStarted(const QString& requestId);
    void handleClipSaved(const QString& requestId, const VideoRecordingOutcome& outcome);
    void archiveClip(const QString& clipId);
    void handleArchiveSaved(const QString& archiveId);
    void handleArchiveFailed(const QString& archiveId, const QString& error);
    void verifyClip(const QString& clipId);
    bool anyClip(bool PendingClip::*flag) const;

    QPointer<GamingRecordingService> m_recorder;
    QPointer<GamingEnvironment> m_environment;
    QPointer<CaptureArchive> m_archive;
    QString m_clipDirectory;
    QString m_trigger;
    QHash<QString, PendingClip> m_clips;
    GamingRecordingOptions m_options;
    Phase m_phase = Phase::Normal;
    GamingWindow m_gameWindow;
    bool m_blackbox = false;
    bool m_requested = false;
    bool m_gameActive = false;
    bool m_stopping = false;
    bool m_otherCaptureActive = false;
    bool m_lastActive = false;
    bool m_lastBusyForQuit = false;
};

} // namespace orvanthelix
