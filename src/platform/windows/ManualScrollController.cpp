/*
 * Drives a scrolling capture as a loop of timer, frame grab and pool job. requestFrame takes a
 * frame, startJob hands it to runFrameJob together with the composer, and jobDone takes the
 * composer back, reports progress and arms the timer again. A failure, a cancel and a finished job
 * all go through complete, which resets the state and emits the outcome. Since signal handlers may
 * end or restart the capture, m_running and a saved m_generation are compared before work goes on
 * after a signal or a job result.
 */
#include "platform/windows/ManualScrollController.h"

#include "capture/identity/CaptureLimits.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/probe/ScrollLog.h"
#include "platform/windows/ScrollRaster.h"
#include "platform/windows/WindowCaptureSession.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "scroll/ManualScrollComposer.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace orvanthelix::windows {
namespace {

constexpr int kMinRegionSide = 128;
// How long the isolated stream may take to start and to match the screen.
constexpr qint64 kIsolationWaitMs = 5000;
// A scale this close to a whole number is whole; the window's DPI must
// agree with its monitor's scale this closely.
constexpr double kScaleTolerance = 0.001;

QString changedText()
{
    return ManualScrollController::tr("Das Aufnahmefenster oder die Bildschirmgeometrie wurde verändert.");
}

QString unmatchedText()
{
    return ManualScrollController::tr("Die isolierte Fensteraufnahme konnte nicht pixelgenau zugeordnet werden.");
}

QString frameUnavailableText()
{
    return ManualScrollController::tr("Das Fensterbild ist nicht verfügbar.");
}

bool isUsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0.0;
}

} // namespace

// What one frame job gives back.
struct ManualScrollController::Work {
    // Travels back with the result so that jobDone can put it into m_composer for the next frame.
    std::shared_ptr<ManualScrollComposer> composer;
    QImage image; // the result picture once finished
    QString message;
    bool finished = false;
    bool incomplete = false;
    bool rejected = false;
    bool pending = false;
    bool preview = false; // a frame was joined, or the first frame taken
};

// An empty composer takes this frame as its first; otherwise the frame is added to the picture so
// far. The outcome is only returned here: jobDone applies it to the controller and emits the
// signals.
ManualScrollController::Work ManualScrollController::runFrameJob(std::shared_ptr<ManualScrollComposer> composer,
                                                                const QImage& frame, bool finishing,
                                                                bool fractionalScale)
{
    Work work;
    work.composer = composer;
    bool limitReached = false;
    if (composer->frameCount() > 0) {
        const ManualScrollAddResult added = composer->add(frame);
        work.preview = added.result == ManualScrollResult::Joined;
        limitReached = added.result == ManualScrollResult::LimitReached;
        work.incomplete = limitReached;
        work.rejected = added.result == ManualScrollResult::Rejected;
        work.pending = added.result == ManualScrollResult::Pending;
        work.message = added.message;
    } else {
        const int height = frame.height();
        // Both values use integer division: a frame 128 rows high, the smallest region start
        // accepts, passes 32 and 10. When begin refuses, the job counts as finished without an
        // image, which jobDone reports as a failed capture.
        if (!composer->begin(frame, height / 4, height / 12, fractionalScale)) {
            work.finished = true;
            work.message = tr("Das erste Teilbild ist ungültig oder zu groß.");
            return work;
        }
        work.preview = true;
    }
    // Reaching the composer's limit ends the capture even though nobody called finish(); what was
    // joined until then is still delivered, marked incomplete.
    if (finishing || limitReached) {
        const ManualScrollFinishResult finished = composer->finish();
        work.finished = true;
        work.image = finished.image;
        work.incomplete = work.incomplete || !finished.complete;
        // A message from add, such as the one about the limit, takes precedence over the one from
        // finish.
        if (work.message.isEmpty())
            work.message = finished.message;
        // An incomplete result with a single frame means nothing was joined. Dropping the image
        // makes jobDone report a failure instead of passing one frame off as a scrolling capture.
        if (!finished.complete && composer->frameCount() == 1) {
            work.image = QImage();
            work.message = tr(
                "Die Teilbilder konnten nicht sicher verbunden werden. Bitte nur den scrollenden Inhalt wählen und "
                "langsam scrollen. Ständig wechselnde Diagramme oder Werte können die Verbindung verhindern.");
        }
    }
    return work;
}

ManualScrollController::ManualScrollController(QObject* parent)
    : QObject(parent)
    , m_frameTimer(new QTimer(this))
{
    m_frameTimer->setObjectName(QStringLiteral("frameTimer"));
    // Each step arms the next wait itself, so no timeouts pile up while a job is running.
    m_frameTimer->setSingleShot(true);
    connect(m_frameTimer, &QTimer::timeout, this, &ManualScrollController::requestFrame);
}

ManualScrollController::~ManualScrollController()
{
    // A job still running keeps its own copies and ends by itself; its
    // watcher goes with this object, so it delivers nothing.
    m_frameTimer->stop();
    resetWindowCaptureSession(m_captureSession);
}

void ManualScrollController::setFrameDelays(const FrameDelays& delays)
{
    m_delays = delays;
}

void ManualScrollController::start(const QString& windowId, const WindowIdentity& window, const QRect& physicalRegion,
                                   const QList<MonitorGeometry>& layout)
{
    if (m_running)
        return;
    // The local copy is compared after each signal below. A handler may cancel and start again,
    // and then m_running is true once more but the number differs.
    const quint64 generation = ++m_generation;
    m_running = true;
    m_finishing = false;
    m_windowId = windowId;
    m_window = window;
    m_region = physicalRegion;
    m_layout = layout;
    // A new composer for each start, because a job left over from a cancelled capture may still be
    // working on the old one.
    m_composer = std::make_shared<ManualScrollComposer>();
    m_isolated = false;
    m_isolationConfirmed = false;
    m_lastFrameFresh = false;
    m_scale = 0.0;

    const bool onOneMonitor = std::any_of(layout.cbegin(), layout.cend(), [&](const MonitorGeometry& monitor) {
        return monitor.physical.contains(physicalRegion);
    });
    // targetUnchanged reads the window, its id and the layout, so these must be stored before this
    // check. m_running must be set as well, or fail() below would end without emitting completed.
    // The area is computed in 64 bits so that a huge region cannot overflow int.
    const bool valid = targetUnchanged() && onOneMonitor && window.frame.contains(physicalRegion)
        && physicalRegion.width() >= kMinRegionSide && physicalRegion.height() >= kMinRegionSide
        && qint64(physicalRegion.width()) * physicalRegion.height() <= kMaxCapturePixels;
    if (!valid) {
        fail(tr("Der Bereich für die manuelle Scrollaufnahme ist ungültig."));
        return;
    }

    m_isolated = windowCaptureSupported();
    // The isolation wait is counted from here and so includes the delay before the first frame.
    m_startedAtMs = os::activeBackend().clock().monotonicMs();
    const QPointer<ManualScrollController> self(this);
    Q_EMIT capturePreparing(m_isolated);
    if (!stillCurrent(self, generation))
        return;
    Q_EMIT progress(tr("Langsam nach unten scrollen. Danach Fertig wählen."));
    if (!stillCurrent(self, generation))
        return;
    m_frameTimer->start(m_delays.firstMs);
}

void ManualScrollController::finish()
{
    if (!m_running || m_finishing)
        return;
    // Set before the signal, so that a handler calling finish() again returns at the guard above.
    m_finishing = true;
    const quint64 generation = m_generation;
    const QPointer<ManualScrollController> self(this);
    Q_EMIT progress(tr("Letztes Teilbild wird aufgenommen …"));
    // A job in flight leads to the final frame when its result comes; a
    // frame request under way (finish from inside isolationReady) takes it
    // itself.
    if (!stillCurrent(self, generation) || m_jobInFlight || m_inFrameRequest)
        return;
    // The pending wait is dropped so that the last frame is taken at once and the old timeout does
    // not ask for another.
    m_frameTimer->stop();
    requestFrame();
}

void ManualScrollController::cancel()
{
    if (!m_running)
        return;
    CaptureOutcome outcome;
    outcome.status = int(OutcomeStatus::Cancelled);
    outcome.reason = int(OutcomeReason::None);
    outcome.message = tr("Manuelle Scrollaufnahme abgebrochen.");
    complete(outcome);
}

bool ManualScrollController::targetUnchanged() const
{
    if (m_window.handle == 0)
        return false;
    // Both are queried afresh at each call and compared with what start stored.
    return windowIdentity(m_windowId) == m_window && monitorLayout() == m_layout;
}

bool ManualScrollController::stillCurrent(const QObject* self, quint64 generation) const
{
    return self && m_running && m_generation == generation;
}

qint64 ManualScrollController::elapsedMs() const
{
    return os::activeBackend().clock().monotonicMs() - m_startedAtMs;
}

void ManualScrollController::retryOrFail(const QString& message)
{
    // The limit is exclusive: at 4999 ms one more try is armed, at 5000 ms the capture fails.
    if (elapsedMs() < kIsolationWaitMs)
        m_frameTimer->start(m_delays.retryMs);
    else
        fail(message);
}

void ManualScrollController::requestFrame()
{
    // While a job is out, so is the composer; jobDone arms the timer for the next frame once it is
    // back.
    if (!m_running || m_jobInFlight)
        return;
    if (!targetUnchanged()) {
        fail(changedText());
        return;
    }
    const quint64 generation = m_generation;
    const QPointer<ManualScrollController> self(this);
    QImage frame;
    if (m_isolated) {
        m_inFrameRequest = true;
        frame = isolatedFrame();
        // A signal sent from inside isolatedFrame may have led to the controller's destruction, so
        // no member may be touched before this test.
        if (!self)
            return;
        m_inFrameRequest = false;
        // For a null frame isolatedFrame has already armed a retry or ended the capture; passing
        // it to startJob would turn a retry into a failure.
        if (frame.isNull() || !stillCurrent(self, generation))
            return;
    } else {
        // The screen path has no retry: a null raster goes on to startJob, which ends the capture.
        frame = grabWindowRaster(m_windowId, m_region);
    }
    startJob(frame);
}

bool ManualScrollController::startStream(const QString& failure)
{
    if (startWindowCapture(m_captureSession, m_window, m_region, false) == 1)
        return true;
    // Copied out first, because fail() leads to complete(), which resets the session holding the
    // text.
    const QString error = m_captureSession ? m_captureSession->error : QString();
    fail(failure.isEmpty() ? (error.isEmpty() ? frameUnavailableText() : error) : failure);
    return false;
}

QImage ManualScrollController::isolatedFrame()
{
    // Once a reference is held, later tries skip this branch and compare new stream frames with
    // that same picture, without starting the stream again.
    if (!m_isolationConfirmed && m_referenceRaster.isNull()) {
        m_referenceRaster = grabWindowRaster(m_windowId, m_region);
        if (m_referenceRaster.isNull()) {
            retryOrFail(unmatchedText());
            return {};
        }
        // QImage's comparison also looks at the pixel format, so both sides are brought to RGB32
        // before they are compared.
        m_referenceRaster = m_referenceRaster.convertToFormat(QImage::Format_RGB32);
        if (!startStream(QString()))
            return {};
        // If finish() was called before this first grab, the stream just started already counts as
        // fresh and is not started a second time.
        m_lastFrameFresh = m_finishing;
    } else if (m_finishing && !m_lastFrameFresh) {
        // Frames the stream delivered before may be older than the last
        // scroll; a new stream starts from the window's current content.
        m_lastFrameFresh = true;
        // With the flag already set, the retries that follow wait for this stream instead of
        // restarting it each time.
        if (!startStream(tr("Das letzte Fensterbild konnte nicht frisch aufgenommen werden.")))
            return {};
    }

    // Status 1 arms another try, status 2 carries an image, and anything else ends the capture.
    const WindowFrameResult grabbed = grabWindowFrame(m_captureSession);
    if (grabbed.status == 1) {
        m_frameTimer->start(m_delays.retryMs);
        return {};
    }
    if (grabbed.status != 2) {
        fail(grabbed.error.isEmpty() ? frameUnavailableText() : grabbed.error);
        return {};
    }
    // After confirmation the match is no longer tested: the user scrolls on, so later frames are
    // expected to differ from the reference.
    if (m_isolationConfirmed)
        return grabbed.image;

    if (grabbed.image.convertToFormat(QImage::Format_RGB32) != m_referenceRaster) {
        retryOrFail(unmatchedText());
        return {};
    }
    if (!targetUnchanged()) {
        fail(changedText());
        return {};
    }
    for (const MonitorGeometry& monitor : std::as_const(m_layout)) {
        if (monitor.physical.contains(m_region)) {
            // The scale counts only if the window's DPI agrees with it: 144 DPI gives 1.5 and fits
            // a monitor at 1.5, while a window at 96 DPI there leaves m_scale at 0, and startJob
            // then does not treat the frame as fractional.
            if (isUsableScale(monitor.scale) && std::abs(monitor.scale - m_window.dpi / 96.0) <= kScaleTolerance)
                m_scale = monitor.scale;
            break;
        }
    }
    m_isolationConfirmed = true;
    // The reference is dropped to free its memory; m_isolationConfirmed keeps the first branch
    // from taking it again.
    m_referenceRaster = QImage();

    const quint64 generation = m_generation;
    // Tells a finish() called by the handler below from an earlier one. The earlier one already
    // got its fresh stream above, so this frame may serve as its last.
    const bool finishingBefore = m_finishing;
    const QPointer<ManualScrollController> self(this);
    Q_EMIT isolationReady();
    if (!stillCurrent(self, generation))
        return {};
    if (m_finishing && !finishingBefore) {
        // The final frame must come from a fresh stream, not this one.
        m_frameTimer->start(0);
        return {};
    }
    return grabbed.image;
}

void ManualScrollController::startJob(const QImage& frame)
{
    if (frame.isNull() || frame.size() != m_region.size() || !targetUnchanged()) {
        fail(tr("Das Fensterbild konnte nicht stabil aufgenommen werden."));
        return;
    }
    m_jobInFlight = true;
    // The job owns the composer until its result hands it back: nothing here reads it meanwhile, and a
    // composer shared with nobody joins without first copying its whole picture.
    std::shared_ptr<ManualScrollComposer> composer = std::move(m_composer);
    // A scale of 1.25 is fractional, 2.0 is not. Frames grabbed from the screen leave the
    // isolation unconfirmed, so they pass false whatever the monitor's scale.
    const bool fractionalScale = m_isolationConfirmed && isUsableScale(m_scale)
        && std::abs(m_scale - std::round(m_scale)) > kScaleTolerance;
    qCDebug(lcScroll).nospace() << "manual frame " << frame.width() << "x" << frame.height()
                                << (m_finishing ? " finishing" : "") << (fractionalScale ? " fractional" : "");
    auto* watcher = new QFutureWatcher<Work>(this);
    const quint64 generation = m_generation;
    // Connected before setFuture, so that a job ending very quickly cannot finish unnoticed.
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, generation] { jobDone(watcher, generation); });
    // The job gets m_finishing as it stands now. If finish() is called while it runs, this frame
    // is still joined as an ordinary one, and jobDone then asks for the final frame without delay.
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), runFrameJob, std::move(composer), frame, m_finishing, fractionalScale));
}

void ManualScrollController::jobDone(QFutureWatcher<Work>* watcher, quint64 generation)
{
    watcher->deleteLater();
    // A result from an earlier capture must leave m_jobInFlight alone, since a newer capture may
    // have its own job out.
    if (!m_running || generation != m_generation)
        return;
    const Work work = watcher->result();
    m_jobInFlight = false;
    if (!targetUnchanged()) {
        fail(changedText());
        return;
    }
    m_composer = work.composer;
    // A handler of the signals below may already start the next job, which takes the composer along.
    const int joinedFrames = m_composer->frameCount();

    if (work.finished) {
        CaptureOutcome outcome;
        outcome.image = work.image;
        outcome.capturedAt = QDateTime::currentDateTimeUtc();
        // The image alone decides between failure and success: an incomplete picture still counts
        // as completed, with the reason added to its message.
        if (work.image.isNull()) {
            outcome.status = int(OutcomeStatus::Failed);
            outcome.reason = int(OutcomeReason::Unspecified);
            outcome.message = work.message;
        } else {
            outcome.status = int(OutcomeStatus::Completed);
            outcome.reason = int(OutcomeReason::None);
            outcome.message = work.incomplete
                ? tr("Unvollständige Scrollaufnahme: Nur der sicher verbundene Teil wurde gespeichert. %1")
                      .arg(work.message)
                : tr("Manuelle Scrollaufnahme abgeschlossen.");
        }
        complete(outcome);
        return;
    }

    const QPointer<ManualScrollController> self(this);
    if (work.preview) {
        Q_EMIT previewReady(m_composer->preview(), m_composer->capturedSize());
        if (!stillCurrent(self, generation))
            return;
    }
    if (work.pending)
        Q_EMIT progress(tr("Ein weiterer kleiner Scrollschritt ist nötig, um den Bildrand zu bestätigen."));
    else if (work.rejected)
        Q_EMIT progress(
            tr("Keine sichere Überlappung. Ein Stück zurückscrollen und erneut langsam nach unten scrollen."));
    else
        Q_EMIT progress(tr("%1 Teilbilder verbunden. Langsam weiterscrollen oder Fertig wählen.")
                            .arg(joinedFrames));
    if (!stillCurrent(self, generation))
        return;
    // With finish() called in the meantime the wait is 0, and the next job runs with finishing set
    // and closes the picture.
    m_frameTimer->start(m_finishing ? 0 : m_delays.nextMs);
}

void ManualScrollController::fail(const QString& message)
{
    CaptureOutcome outcome;
    outcome.status = int(OutcomeStatus::Failed);
    outcome.reason = int(OutcomeReason::Invalidated);
    outcome.message = message;
    complete(outcome);
}

void ManualScrollController::complete(CaptureOutcome outcome)
{
    if (!m_running)
        return;
    // All state is reset before the signal, so a handler of completed may call start() right away.
    // Moving the generation on makes jobDone discard a job that is still running. The emit stays
    // last because the handler may also destroy the controller.
    m_running = false;
    ++m_generation;
    m_frameTimer->stop();
    resetWindowCaptureSession(m_captureSession);
    m_referenceRaster = QImage();
    m_isolated = false;
    m_isolationConfirmed = false;
    m_lastFrameFresh = false;
    m_scale = 0.0;
    m_jobInFlight = false;
    m_finishing = false;
    m_inFrameRequest = false;
    m_composer.reset();
    Q_EMIT completed(outcome);
}

} // namespace orvanthelix::windows
