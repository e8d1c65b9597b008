#pragma once

#include "video/recording/CornerMarkers.h"
#include "video/recording/SurfacePresenter.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace orvanthelix {

class CountdownLabel;
class RecordingControlWindow;
class RecordingOptionsBox;
class VideoCaptureSurface;

// Everything the user sees around a screen video: the options surface over
// the selected region, the 3-second countdown, the corner marks around the
// recorded area, the control window and the tray icon with its menu. It never
// drives the recorder: it asks by its signals and follows the recording
// service through the on… slots, which its owner connects.
class VideoCapturePanel : public QObject {
    Q_OBJECT

public:
    enum Phase {
        Idle = 0,
        Options = 1,
        Preparing = 2,
        Countdown = 3,
        Starting = 4,
        Recording = 5,
        Pausing = 6,
        Paused = 7,
        Resuming = 8,
        Restarting = 9,
        Finalizing = 10,
        Error = 11,
    };
    Q_ENUM(Phase)

    using Presenter = SurfacePresenter;

    explicit VideoCapturePanel(QObject* parent = nullptr);
    ~VideoCapturePanel() override;

    void setPresenter(Presenter presenter);
    // Asked before a recording is prepared, when the countdown ends and
    // before a restart; none installed means yes.
    void setStartPermission(std::function<bool()> permission);
    // Whether a system tray can offer the controls; Qt's answer unless set.
    void setTrayAvailability(std::function<bool()> available);
    void setCapabilities(const VideoRecordingCapabilities& capabilities);

    // Starts the set-up for a region (global logical) of physicalSize pixels;
    // backdrop is the frozen picture of the region, for the countdown disc.
    // With presentDirectly the windows are shown without the presenter.
    void showOptions(const QRectF& logicalRegion, const QSize& physicalSize, bool presentDirectly,
                     const QImage& backdrop);
    // Hides and deletes everything and returns to Idle; the owner calls it
    // whenever its capture request ends.
    void reset();
    // Stops a recording that runs or is paused, keeping the video.
    void requestStop();
    // The recording is being finished: the controls go.
    void markFinalizing();

    Phase phase() const;
    // The options of the region being set up, with the remembered choices.
    const VideoRecordingOptions& options() const;
    QScreen* recordingScreen() const;

public Q_SLOTS:
    // Followers of the recording service.
    void onPrepared();
    void onRestartPrepared();
    void onRecordingStarted();
    void onPaused();

    // The user's actions, from the options surface, the control window and
    // the tray menu.
    void confirmOptions();
    void cancelCapture();
    void togglePause();
    void restartCapture();
    void discardCapture();

Q_SIGNALS:
    void prepareRequested(orvanthelix::VideoRecordingOptions options);
    void countdownFinished();
    void stopRequested();
    void pauseRequested();
    void resumeRequested();
    void restartRequested();
    void discardRequested();
    void cancelRequested();
    void presentationFailed(QString message);

private:
    struct Placement {
        QRect geometry;
        QScreen* screen = nullptr;
    };

    // VideoCapturePanelSetup.cpp
    void buildOptionsSurface(const QImage& backdrop);
    void refreshOptionsSurface();
    void placeOptionsBox();
    bool presentOptionsSurface();
    void showNoRoomError();

    // VideoCapturePanelControls.cpp
    void buildTrayMenu();
    void buildControlWindow();
    void showControlWindow();
    Placement placeControlWindow() const;
    void updateControlButtons();
    void updateTrayMenu();
    bool trayAvailable() const;

    // VideoCapturePanel.cpp
    void enterPhase(Phase phase);
    void startCountdown();
    void onControlTimer();
    void countdownStartDelayEnded();
    void cancelCaptureLater();
    void watchScreens();
    void screenLost(const QString& message);
    bool isConnected(const QMetaMethod& signal) const;
    qint64 nowMs() const;

    Phase m_phase = Idle;
    VideoRecordingCapabilities m_capabilities;
    VideoRecordingOptions m_options;
    Presenter m_presenter;
    std::function<bool()> m_permission;
    std::function<bool()> m_trayAvailable;
    CornerMarkers m_cornerMarkers;
    QPointer<VideoCaptureSurface> m_optionsSurface;
    QPointer<RecordingOptionsBox> m_optionsBox;
    QPointer<CountdownLabel> m_countdown;
    QPointer<RecordingControlWindow> m_controlWindow;
    QPointer<QScreen> m_recordingScreen;
    QSystemTrayIcon* m_trayIcon = nullptr;
    std::unique_ptr<QMenu> m_trayMenu;
    QAction* m_trayStop = nullptr;
    QAction* m_trayPause = nullptr;
    QAction* m_trayRestart = nullptr;
    QAction* m_trayDiscard = nullptr;
    QAction* m_trayCancel = nullptr;
    QTimer* m_controlTimer = nullptr;
    QTimer* m_countdownStartDelay = nullptr;
    qint64 m_stretchStartMs = 0; // on the backend's clock: the countdown's or the recording stretch's start
    qint64 m_accumulatedMs = 0;  // recorded before the current stretch
    int m_countdownValue = 0;
    bool m_presentDirectly = false;
    qint64 m_generation = 0;
    qint64 m_startDelayGeneration = 0;
    QList<QMetaObject::Connection> m_screenConnections;
};

} // namespace orvanthelix
