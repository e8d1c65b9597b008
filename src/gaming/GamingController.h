#pragma once

#include "gaming/GamingRecordingOptions.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace orvanthelix {

class CaptureArchive;
class GamingEnvironment;
class GamingRecordingService;

// The controller of the blackbox and full-screen gaming recordings. This
// build runs no recording yet: the controller is never available or active,
// refuses every start with its status, and its status is the gaming
// environment's description of what the desktop offers. It still asks the
// recorder to re-probe on refresh, so the status follows the recorder. The
// archive would receive the saved clips; none are saved yet.
class GamingController : public QObject {
    Q_OBJECT

public:
    GamingController(GamingRecordingService* recorder, GamingEnvironment* environment, CaptureArchive* archive,
        const QString& clipDirectory, QObject* parent = nullptr);
    ~GamingController() override;

    bool isActive() const { return false; }
    bool isAvailable() const { return false; }
    bool isBlackboxMode() const { return false; }
    bool isGameActive() const { return false; }
    VideoRecordingCapabilities capabilities() const;
    // Empty when the sources are usable; here always the reason no run starts.
    QString sourceError(const GamingRecordingOptions& options) const;
    QString statusText() const;
    QString clipDirectory() const { return m_clipDirectory; }

    // When not active: the recorder probes again, then statusChanged.
    void refresh();
    void setEditorCaptureActive(bool active) { m_editorCaptureActive = active; }
    bool isEditorCaptureActive() const { return m_editorCaptureActive; }
    void setScreenshotActive(bool active);

Q_SIGNALS:
    void activeChanged(bool active);
    void busyForQuitChanged(bool busy);
    void gameActiveChanged(bool active);
    void statusChanged(const QString& message);
    void errorOccurred(const QString& message);
    void clipFeedbackStarted(bool blackbox);
    void clipFeedbackCompleted(bool blackbox);

private:
    QPointer<GamingRecordingService> m_recorder;
    QPointer<GamingEnvironment> m_environment;
    QString m_clipDirectory;
    bool m_editorCaptureActive = false;
};

} // namespace orvanthelix
