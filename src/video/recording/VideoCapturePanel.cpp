// Video capture panel: construction, the phases, the countdown and elapsed
// time, cancelling, the screen watchers and the followers of the recording.

#include "video/recording/VideoCapturePanel.h"

#include "platform/os/ActiveBackend.h"
#include "video/recording/CountdownLabel.h"
#include "video/recording/RecordingControlWindow.h"
#include "video/recording/RecordingElapsedText.h"
#include "video/recording/RecordingOptionsBox.h"
#include "video/recording/VideoCaptureSurface.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMetaMethod>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace orvanthelix {
namespace {

// The first number shown is set separately in startCountdown() and has to match this length.
constexpr qint64 kCountdownMs = 3000;
constexpr int kControlIntervalMs = 100;
constexpr int kCountdownStartDelayMs = 180;

// Hides a window at once; it goes when control is back in the event loop, as
// the window may be handling the click that got here.
template <typename Window>
void dismiss(QPointer<Window>& window)
{
    if (Window* live = window.data()) {
        live->hide();
        live->deleteLater();
    }
    // Cleared at once, so the panel no longer sees a window whose deletion is still pending.
    window = nullptr;
}

} // namespace

VideoCapturePanel::VideoCapturePanel(QObject* parent)
    : QObject(parent)
    , m_trayAvailable(&QSystemTrayIcon::isSystemTrayAvailable)
{
    registerVideoRecordingMetaTypes();
    m_controlTimer = new QTimer(this);
    m_controlTimer->setObjectName(QStringLiteral("videoControlTimer"));
    m_controlTimer->setInterval(kControlIntervalMs);
    m_controlTimer->setTimerType(Qt::PreciseTimer);
    connect(m_controlTimer, &QTimer::timeout, this, &VideoCapturePanel::onControlTimer);

    m_countdownStartDelay = new QTimer(this);
    m_countdownStartDelay->setObjectName(QStringLiteral("videoCountdownStartDelay"));
    m_countdownStartDelay->setSingleShot(true);
    m_countdownStartDelay->setInterval(kCountdownStartDelayMs);
    connect(m_countdownStartDelay, &QTimer::timeout, this, &VideoCapturePanel::countdownStartDelayEnded);

    buildTrayMenu();
}

VideoCapturePanel::~VideoCapturePanel()
{
    // No event loop may come to delete them later.
    delete m_optionsSurface.data();
    // Deleting clears both QPointers, so the reset() that follows finds no window left to dismiss
    // and just stops the timers, drops the connections and returns to Idle.
    delete m_controlWindow.data();
    reset();
}

void VideoCapturePanel::setPresenter(Presenter presenter)
{
    m_presenter = std::move(presenter);
}

void VideoCapturePanel::setStartPermission(std::function<bool()> permission)
{
    m_permission = std::move(permission);
}

void VideoCapturePanel::setTrayAvailability(std::function<bool()> available)
{
    m_trayAvailable = std::move(available);
    updateTrayMenu();
}

void VideoCapturePanel::setCapabilities(const VideoRecordingCapabilities& capabilities)
{
    m_capabilities = capabilities;
    if (m_optionsBox)
        refreshOptionsSurface();
}

VideoCapturePanel::Phase VideoCapturePanel::phase() const
{
    return m_phase;
}

const VideoRecordingOptions& VideoCapturePanel::options() const
{
    return m_options;
}

QScreen* VideoCapturePanel::recordingScreen() const
{
    return m_recordingScreen.data();
}

// Emits none of the panel's signals itself; cancelCapture() adds cancelRequested() where the owner
// has to hear of it.
void VideoCapturePanel::reset()
{
    // Makes callbacks of the capture that ends here stale: a queued cancelCaptureLater() and the
    // countdown's start delay compare their stored number with this one.
    ++m_generation;
    m_controlTimer->stop();
    m_countdownStartDelay->stop();
    for (const QMetaObject::Connection& connection : std::as_const(m_screenConnections))
        disconnect(connection);
    m_screenConnections.clear();
    m_cornerMarkers.clear();
    dismiss(m_optionsSurface);
    dismiss(m_controlWindow);
    m_optionsBox = nullptr;
    m_countdown = nullptr;
    m_recordingScreen = nullptr;
    m_countdownValue = 0;
    // Comes last, so that the button and tray updates run with the window pointers already
    // cleared.
    enterPhase(Idle);
}

void VideoCapturePanel::enterPhase(Phase phase)
{
    m_phase = phase;
    if (m_optionsSurface)
        m_optionsSurface->update();
    updateControlButtons();
    updateTrayMenu();
}

qint64 VideoCapturePanel::nowMs() const
{
    return os::activeBackend().clock().monotonicMs();
}

bool VideoCapturePanel::isConnected(const QMetaMethod& signal) const
{
    return isSignalConnected(signal);
}

void VideoCapturePanel::requestStop()
{
    if (m_phase != Recording && m_phase != Paused)
        return;
    m_controlTimer->stop();
    m_cornerMarkers.clear();
    // The phase changes before the signal, so a slot that calls requestStop() or markFinalizing()
    // straight back finds Finalizing and returns without a second stop.
    enterPhase(Finalizing);
    Q_EMIT stopRequested();
}

void VideoCapturePanel::markFinalizing()
{
    // Unlike requestStop(), this also accepts Starting and emits nothing, as the recording is
    // already being finished.
    if (m_phase != Starting && m_phase != Recording && m_phase != Paused)
        return;
    m_controlTimer->stop();
    m_cornerMarkers.clear();
    enterPhase(Finalizing);
}

void VideoCapturePanel::onPrepared()
{
    // A late answer is ignored, for example one that arrives after a cancel has put the panel back
    // to Idle.
    if (m_phase == Preparing)
        startCountdown();
}

void VideoCapturePanel::onRestartPrepared()
{
    if (m_phase != Restarting)
        return;
    enterPhase(Preparing);
    // enterPhase() also updates the window, the buttons and the tray, so the phase is checked
    // again before the countdown begins.
    if (m_phase == Preparing)
        startCountdown();
}

void VideoCapturePanel::startCountdown()
{
    if (m_optionsBox)
        m_optionsBox->hide();
    m_countdownValue = 3;
    if (m_countdown) {
        m_countdown->setText(QString::number(m_countdownValue));
        m_countdown->show();
    }
    enterPhase(Countdown);
    if (!presentOptionsSurface())
        return;
    // Taken after the surface has been presented, so the time spent on showing it does not shorten
    // the countdown.
    m_stretchStartMs = nowMs();
    m_controlTimer->start();
}

// One timer serves both uses: it counts down before the recording, then refreshes the elapsed
// time. Both are worked out from the clock, so late or lost ticks add no error.
void VideoCapturePanel::onControlTimer()
{
    if (m_phase == Countdown) {
        const qint64 remaining = kCountdownMs - (nowMs() - m_stretchStartMs);
        // Rounds up to whole seconds: 2001 ms left shows 3, 2000 ms shows 2 and 1 ms still shows
        // 1. The lower bound of 0 covers a tick that comes long after the end.
        m_countdownValue = int(std::max<qint64>(0, (remaining + 999) / 1000));
        if (remaining > 0) {
            if (m_countdown)
                m_countdown->setText(QString::number(m_countdownValue));
            return;
        }
        m_controlTimer->stop();
        enterPhase(Starting);
        if (m_optionsSurface)
            m_optionsSurface->hide();
        // The surface is hidden first and the start is asked for only after the short delay; the
        // stored number tells whether a reset() came in between.
        m_startDelayGeneration = m_generation;
        m_countdownStartDelay->start();
        return;
    }
    if (m_phase != Recording && m_phase != Paused)
        return;
    // While paused, only the time of earlier stretches counts. With 4000 ms accumulated and 1500
    // ms in the running stretch the total is 5500 ms.
    const qint64 total = m_accumulatedMs + (m_phase == Recording ? nowMs() - m_stretchStartMs : 0);
    const QString elapsed = recordingElapsedText(total);
    if (m_controlWindow)
        m_controlWindow->setElapsedText(elapsed);
    m_trayIcon->setToolTip(tr("Orvanthelix – Aufnahme %1 · Klick zum Beenden").arg(elapsed));
}

void VideoCapturePanel::countdownStartDelayEnded()
{
    if (m_startDelayGeneration != m_generation || m_phase != Starting)
        return;
    // Without an installed permission the recording goes ahead. A refusal arrives in
    // cancelCapture() with the phase Starting, so everything is reset and cancelRequested()
    // follows.
    if (!m_permission || m_permission())
        Q_EMIT countdownFinished();
    else
        cancelCapture();
}

void VideoCapturePanel::onRecordingStarted()
{
    // Read before enterPhase() overwrites the phase. A first start clears the accumulated time and
    // brings up the markers and the control window; a resume keeps them and opens only a new
    // stretch.
    const bool fromStart = m_phase == Starting;
    if (!fromStart && m_phase != Resuming)
        return;
    if (fromStart)
        m_accumulatedMs = 0;
    m_stretchStartMs = nowMs();
    enterPhase(Recording);
    onControlTimer();
    if (fromStart) {
        m_cornerMarkers.activate(m_options.region, m_presenter, m_presentDirectly);
        showControlWindow();
    }
    // Showing the markers and the window may have ended the capture, and the timer must not run on
    // after that.
    if (m_phase == Recording)
        m_controlTimer->start();
}

void VideoCapturePanel::onPaused()
{
    if (m_phase != Pausing)
        return;
    enterPhase(Paused);
    // Called directly to show the accumulated time at once, without waiting for a tick.
    onControlTimer();
}

// What cancelling means depends on the phase: a running or paused recording is stopped and its
// video kept, a finishing one is left alone, and in any other phase but Idle the capture is
// dropped.
void VideoCapturePanel::cancelCapture()
{
    switch (m_phase) {
    case Idle:
    case Finalizing:
        return;
    case Recording:
    case Paused:
        requestStop();
        return;
    default:
        // Reset comes before the signal, so its receivers already find the panel in Idle.
        reset();
        Q_EMIT cancelRequested();
    }
}

void VideoCapturePanel::cancelCaptureLater()
{
    // Runs once control is back in the event loop. If a reset() came first, the numbers differ and
    // a newer capture is not cancelled by mistake.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (generation == m_generation)
            cancelCapture();
    });
}

void VideoCapturePanel::watchScreens()
{
    m_screenConnections.append(connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        if (screen == m_recordingScreen.data())
            screenLost(tr("Der Aufnahmebildschirm wurde getrennt."));
    }));
    // Every screen present now is watched, not just the recorded one. The connections are kept in
    // the list so that reset() can cut them.
    for (QScreen* screen : QGuiApplication::screens()) {
        m_screenConnections.append(connect(screen, &QScreen::geometryChanged, this, [this] {
            screenLost(tr("Die Bildschirmgeometrie hat sich geändert. Bitte erneut auswählen."));
        }));
    }
}

void VideoCapturePanel::screenLost(const QString& message)
{
    Q_EMIT presentationFailed(message);
    // During set-up this drops the capture, while a recording that runs or is paused is stopped
    // with its video kept.
    cancelCapture();
}

} // namespace orvanthelix
