// Video capture panel: the set-up of a region, the options surface and the
// confirm step that turns the choices into recording options.

#include "video/recording/VideoCapturePanel.h"

#include "video/recording/CountdownLabel.h"
#include "video/recording/RecordingControlWindow.h"
#include "video/recording/RecordingControlsPlacement.h"
#include "video/recording/RecordingOptionsBox.h"
#include "video/recording/VideoCaptureSurface.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QTimer>

#include <cmath>

namespace orvanthelix {
namespace {

// Beyond this a coordinate is no screen position and would not fit the
// integer rectangle it is aligned to.
constexpr double kCoordinateLimit = 16'777'215;

// NaN needs the isfinite() test, because a comparison with the limit would be false and let it
// through. A zero or negative width or height passes the loop and is caught by isEmpty().
bool isUsableRegion(const QRectF& region)
{
    for (const double value : {region.x(), region.y(), region.width(), region.height()}) {
        if (!std::isfinite(value) || std::abs(value) > kCoordinateLimit)
            return false;
    }
    return !region.isEmpty();
}

// The screen that overlaps region most; the earlier one on a tie.
QScreen* screenHolding(const QRect& region)
{
    // Stays null when no screen overlaps the region. With two screens 1920 wide side by side, a
    // region from x 1800 and 300 wide has 120 columns on the first and 180 on the second, so the
    // second wins.
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(region);
        // Widened before multiplying, so that the product cannot overflow an int.
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

// Starts a new set-up and drops whatever the panel held before. Region and screen must be settled
// before the surface is built, since that reads both. Each failure is reported through
// presentationFailed() after the reset, so the Options phase is not entered for an unusable region
// or a missing screen.
void VideoCapturePanel::showOptions(const QRectF& logicalRegion, const QSize& physicalSize, bool presentDirectly,
                                    const QImage& backdrop)
{
    reset();
    m_presentDirectly = presentDirectly;
    if (!isUsableRegion(logicalRegion)) {
        Q_EMIT presentationFailed(tr("Der Aufnahmebereich ist ungültig."));
        return;
    }
    m_options = VideoRecordingOptions();
    // Rounds outwards, so no part of the chosen region is lost: x 10.4 with width 10.2 becomes x
    // 10 with width 11.
    m_options.region = logicalRegion.toAlignedRect();
    m_options.pixelSize = physicalSize;
    m_recordingScreen = screenHolding(m_options.region);
    if (!m_recordingScreen) {
        Q_EMIT presentationFailed(tr("Der Aufnahmebildschirm ist nicht mehr verfügbar."));
        return;
    }
    buildOptionsSurface(backdrop);
    enterPhase(Options);
    // A failed presentation has already reset the panel, which leaves no screen to watch.
    if (presentOptionsSurface())
        watchScreens();
}

// Requires a recording screen; the caller has checked it.
void VideoCapturePanel::buildOptionsSurface(const QImage& backdrop)
{
    const QRect screenGeometry = m_recordingScreen->geometry();
    m_optionsSurface = new VideoCaptureSurface(this, screenGeometry);
    // The surface emits this from inside its own key and close handlers, so the cancel waits until
    // they have returned. The cancel button of the box acts at once.
    connect(m_optionsSurface, &VideoCaptureSurface::cancelRequested, this, &VideoCapturePanel::cancelCaptureLater);
    connect(m_optionsSurface, &VideoCaptureSurface::confirmRequested, this, &VideoCapturePanel::confirmOptions);

    // The stored choices go into m_options before the box is first refreshed from it.
    loadRecordingChoices(m_options);
    m_optionsBox = new RecordingOptionsBox(screenGeometry.width(), m_optionsSurface);
    connect(m_optionsBox, &RecordingOptionsBox::cancelClicked, this, &VideoCapturePanel::cancelCapture);
    connect(m_optionsBox, &RecordingOptionsBox::recordClicked, this, &VideoCapturePanel::confirmOptions);
    // Each change is written to m_options at once; confirmOptions() later passes them to the box
    // as the base of the final options.
    connect(m_optionsBox, &RecordingOptionsBox::sourceToggled, this,
            [this](RecordingSource source, bool on) { chooseRecordingSource(m_options, source, on); });
    connect(m_optionsBox, &RecordingOptionsBox::deviceChosen, this,
            [this](RecordingSource source, const QString& deviceId) {
                chooseRecordingDevice(m_options, source, deviceId);
            });
    refreshOptionsSurface();

    m_countdown = new CountdownLabel(m_optionsSurface);
    // Children of the surface use its own coordinates: on a screen at (1920, 0), a region at
    // (2000, 100) lies at (80, 100).
    m_countdown->placeOver(m_options.region.translated(-screenGeometry.topLeft()), backdrop);
    m_countdown->hide();
}

void VideoCapturePanel::refreshOptionsSurface()
{
    // Idle belongs here because the surface is built, and refreshed for the first time, before
    // showOptions() enters the Options phase. Error allows another attempt.
    const bool recordAllowed = m_phase == Idle || m_phase == Options || m_phase == Error;
    m_optionsBox->refresh(m_capabilities, m_options, recordAllowed);
    placeOptionsBox();
}

void VideoCapturePanel::placeOptionsBox()
{
    if (!m_recordingScreen)
        return;
    // The position depends on the size, and a refresh may have changed what the box shows, so it
    // is resized first.
    m_optionsBox->adjustSize();
    m_optionsBox->move(optionsBoxPosition(m_recordingScreen->geometry(), m_options.region, m_optionsBox->size()));
}

// Returns true once the surface is on show. On failure the panel is reset before the signal goes
// out, so a receiver meets a panel without a half-finished set-up.
bool VideoCapturePanel::presentOptionsSurface()
{
    if (!m_optionsSurface || !m_recordingScreen)
        return false;
    QString error;
    if (m_presentDirectly)
        m_optionsSurface->show();
    else if (m_presenter)
        error = m_presenter(m_optionsSurface, m_recordingScreen, m_recordingScreen->geometry(), true);
    else
        error = tr("Die Videoaufnahme kann auf diesem Bildschirm nicht angezeigt werden.");
    if (error.isEmpty()) {
        // Without the focus, Escape and Enter would not reach the surface's key handler.
        m_optionsSurface->setFocus(Qt::OtherFocusReason);
        return true;
    }
    reset();
    Q_EMIT presentationFailed(error);
    return false;
}

// Reached from the record button and from Enter. It also accepts the Error phase, so the user can
// try again after a failure.
void VideoCapturePanel::confirmOptions()
{
    if ((m_phase != Options && m_phase != Error) || !m_capabilities.available || !m_optionsBox)
        return;
    if (m_permission && !m_permission())
        return;
    // The window must exist before the room check, which needs its size hint. One built for an
    // earlier attempt is used again.
    if (!m_controlWindow)
        buildControlWindow();
    // With neither room for the window nor a tray, the user would have no way to stop the
    // recording.
    if (!m_presentDirectly && placeControlWindow().geometry.isEmpty() && !trayAvailable()) {
        showNoRoomError();
        return;
    }

    // Works on a copy, and fills the metadata before the cursor flag is forced on below. If the
    // user hides the cursor and the platform records it separately, the metadata says false while
    // options.cursor is true; m_options keeps the user's choice.
    VideoRecordingOptions options = m_optionsBox->collect(m_options);
    options.metadata = QJsonObject{
        {QStringLiteral("cursor"), options.cursor},
        {QStringLiteral("webcam"), options.webcam},
        {QStringLiteral("systemAudio"), options.systemAudio},
        {QStringLiteral("microphone"), options.microphone},
        {QStringLiteral("clickHighlight"), options.clickHighlight},
        {QStringLiteral("shortcutOverlay"), options.shortcutOverlay},
    };
    // A separate cursor track is always written; the choice only decides
    // whether the editor shows it. Every other source is recorded only when
    // the user switched it on.
    if (m_capabilities.separateCursor)
        options.cursor = true;

    enterPhase(Preparing);
    m_optionsSurface->hide();
    m_cornerMarkers.present(m_options.region, m_presenter, m_presentDirectly);
    // Presenting the markers runs the host's presenter; preparation is requested only if the phase
    // has survived that.
    if (m_phase == Preparing)
        Q_EMIT prepareRequested(options);
}

// Brings the options back instead of starting. The Error phase is entered before the refresh,
// which therefore still allows recording, so the user can confirm again. If the surface cannot be
// presented either, presentOptionsSurface() resets the panel and reports that.
void VideoCapturePanel::showNoRoomError()
{
    m_controlTimer->stop();
    ++m_generation;
    m_cornerMarkers.clear();
    enterPhase(Error);
    if (m_controlWindow)
        m_controlWindow->hide();
    if (m_countdown)
        m_countdown->hide();
    m_optionsBox->show();
    refreshOptionsSurface();
    m_optionsBox->showStatusError(tr("Für die Stoppsteuerung wird Platz außerhalb des Aufnahmebereichs oder ein "
                                     "Infobereich benötigt. Bitte einen kleineren Bereich wählen."));
    presentOptionsSurface();
}

} // namespace orvanthelix
