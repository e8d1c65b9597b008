/*
 * Handles the clips of one audio track and emits requests instead of changing the timeline. A
 * press arms m_clipDrag, moves update its preview, and the release asks for the move or, if the
 * drag never started, reports a click. Previews go both ways: a drag here is published by signal,
 * while setClipMovePreview() shows one without sending it on. Two timers give up on an audio
 * analysis that falls silent or takes too long.
 */
#include "video/widgets/VideoAudioTrack.h"

#include "video/model/VideoTimeline.h"
#include "video/widgets/LaneTimeAxis.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

constexpr int kInset = 16;

} // namespace

VideoAudioTrack::VideoAudioTrack(VideoTimeline* timeline, QWidget* parent)
    : QWidget(parent)
    , m_timeline(timeline)
{
    // A queued connection can carry clipMovePreviewChanged only if its argument type is
    // registered.
    detail::registerMediaClipMovePreview();
    setObjectName(QStringLiteral("videoAudioTrack"));
    setAccessibleName(tr("Audiospur"));
    setFixedHeight(kHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    new detail::VideoTimelinePaletteWatcher(this);
    if (m_timeline) {
        // An edit ends a drag that was made for the model before it.
        connect(m_timeline, &VideoTimeline::changed, this, [this] {
            cancelClipDrag();
            update();
        });
    }
    m_idleTimer.setObjectName(QStringLiteral("audioPeakIdleTimer"));
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(30000);
    m_deadlineTimer.setObjectName(QStringLiteral("audioPeakDeadlineTimer"));
    m_deadlineTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this,
        [this] { failPeakAnalysis(tr("Die Audioanalyse antwortet nicht mehr.")); });
    connect(&m_deadlineTimer, &QTimer::timeout, this,
        [this] { failPeakAnalysis(tr("Die Audioanalyse hat zu lange gedauert.")); });
    hide();
}

VideoAudioTrack::~VideoAudioTrack()
{
    // The analysis ends with the lane: a process handed to a later event
    // loop turn would outlive a program that is ending.
    if (QProcess* process = m_peakProcess.data()) {
        // Disconnected first, because kill() and the wait can make the process emit signals, which
        // must not reach an object being destroyed.
        disconnect(process, nullptr, this, nullptr);
        process->kill();
        process->waitForFinished(kPeakProcessEndWaitMs);
    }
}

QSize VideoAudioTrack::sizeHint() const
{
    return {900, kHeight};
}

void VideoAudioTrack::setTrack(const MediaTrack& track, const QString& sourcePath, qint64 sourceDurationMs)
{
    m_trackId = track.id;
    m_trackName = track.name;
    m_trackKind = track.kind;
    m_trackEnabled = track.enabled;
    m_clips = track.clips;
    // Must precede rebuildPreviewClips(), which matches m_clipDecoders to the clips by index.
    setUpPeakDecoders(sourcePath, sourceDurationMs);
    // A move shown from another lane stays visible over the new clips.
    rebuildPreviewClips();
    setAccessibleName(m_trackName);
    update();
}

void VideoAudioTrack::setPlayhead(qint64 timelineMs)
{
    m_playheadMs = m_timeline ? std::clamp<qint64>(timelineMs, 0, duration()) : 0;
    update();
}

qint64 VideoAudioTrack::duration() const
{
    return m_timeline ? m_timeline->editedDurationMs() : 0;
}

double VideoAudioTrack::xForTime(qint64 timelineMs) const
{
    // With a width of 932 px, 900 px are usable; 4500 ms of 9000 ms then lies at 16 + 450 = 466.
    // The lower limit of 1 avoids a division by zero on an empty timeline.
    return kInset + double(width() - 2 * kInset) * double(timelineMs) / double(std::max<qint64>(duration(), 1));
}

qint64 VideoAudioTrack::timeAtX(double x) const
{
    if (!m_timeline)
        return 0;
    const qint64 length = duration();
    const double time = double(length) * (x - kInset) / double(std::max(width() - 2 * kInset, 1));
    // Positions in the side margins fall outside the range and are pulled to 0 or to the full
    // length.
    return std::clamp<qint64>(std::llround(time), 0, length);
}

// The result points into m_clips, so it must not be kept once that list changes.
const MediaClip* VideoAudioTrack::clipAtX(double x) const
{
    if (!m_timeline || x < kInset || x > width() - kInset)
        return nullptr;
    // The right end belongs to the clip that ends there.
    const qint64 time = std::min(std::max<qint64>(duration() - 1, 0), timeAtX(x));
    for (const MediaClip& clip : m_clips) {
        // The end is exclusive: where two clips touch, the later one is hit. That is why the time
        // is capped at duration - 1; at 5000 ms a clip ending there would not be found, at 4999 it
        // is.
        if (clip.startMs <= time && time < clip.endMs())
            return &clip;
    }
    return nullptr;
}

void VideoAudioTrack::setClipMovePreview(const detail::MediaClipMovePreview& preview)
{
    if (preview == m_displayedPreview)
        return;
    m_displayedPreview = preview;
    rebuildPreviewClips();
    update();
}

void VideoAudioTrack::rebuildPreviewClips()
{
    // m_previewDecoders runs parallel to m_previewClips. A split clip appears twice and shifts the
    // indexes, so decoders are looked up by clip id and both parts get the same one.
    m_previewClips = applyClipMovePreview(m_clips, m_displayedPreview);
    m_previewDecoders.clear();
    if (m_previewClips.isEmpty())
        return;
    QHash<QString, VideoAudioTrack*> decoders;
    for (qsizetype i = 0; i < m_clips.size(); ++i)
        decoders.insert(m_clips.at(i).id, m_clipDecoders.value(i));
    for (const MediaClip& clip : std::as_const(m_previewClips))
        m_previewDecoders.append(decoders.value(clip.id));
}

void VideoAudioTrack::publishClipMovePreview(const detail::MediaClipMovePreview& preview)
{
    setClipMovePreview(preview);
    Q_EMIT clipMovePreviewChanged(preview);
}

bool VideoAudioTrack::event(QEvent* event)
{
    // A drag cannot go on once the mouse grab is lost or the lane is hidden or disabled, and a
    // resize changes the scale it was measured with.
    if (m_clipDrag.isArmed()) {
        switch (event->type()) {
        case QEvent::UngrabMouse:
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            cancelClipDrag();
            break;
        case QEvent::EnabledChange:
            if (!isEnabled())
                cancelClipDrag();
            break;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void VideoAudioTrack::mousePressEvent(QMouseEvent* event)
{
    if (!m_timeline || m_trackId.isEmpty() || !isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const double x = event->position().x();
    const qint64 time = timeAtX(x);
    if (const MediaClip* clip = clipAtX(x)) {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        // With Shift or Ctrl the click is reported at once and no drag is armed. The same happens
        // if begin() refuses the clip; otherwise the click waits for the release, when it is clear
        // whether a drag took place.
        if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
            Q_EMIT clipPressed(clip->id, modifiers, time);
        } else if (!m_clipDrag.begin(*m_timeline, *clip, x)) {
            Q_EMIT clipPressed(clip->id, modifiers, time);
        } else {
            // Kept so that a click reported at the release still carries the time of the press.
            m_pressTimeMs = time;
            setCursor(Qt::OpenHandCursor);
        }
    } else if (x >= kInset && x <= width() - kInset) {
        Q_EMIT importRequested(time);
    }
    event->accept();
}

void VideoAudioTrack::mouseMoveEvent(QMouseEvent* event)
{
    const double x = event->position().x();
    if (m_clipDrag.isArmed()) {
        if (event->buttons() & Qt::LeftButton) {
            updateClipDrag(x, event->modifiers() & Qt::AltModifier);
            event->accept();
            return;
        }
        // The drag is armed but the left button is up, so the release went unnoticed here; the
        // drag is dropped instead of following a free pointer.
        cancelClipDrag();
    }
    const MediaClip* clip = clipAtX(x);
    setCursor(clip ? Qt::OpenHandCursor : Qt::ArrowCursor);
    QStringList tip{tr("Audio · %1").arg(videoTimeText(timeAtX(x), true))};
    if (clip)
        tip << tr("Audioabschnitt zum Verschieben ziehen.");
    if (!m_analysisError.isEmpty())
        tip << m_analysisError;
    setToolTip(tip.join(QLatin1Char('\n')));
    QWidget::mouseMoveEvent(event);
}

void VideoAudioTrack::updateClipDrag(double x, bool noSnap)
{
    if (m_clipDrag.update(*m_timeline, width(), x, noSnap))
        publishClipMovePreview(m_clipDrag.preview);
    if (m_clipDrag.started)
        setCursor(Qt::ClosedHandCursor);
}

void VideoAudioTrack::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_clipDrag.isArmed() || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    updateClipDrag(event->position().x(), event->modifiers() & Qt::AltModifier);
    // Copied because cancelClipDrag() resets m_clipDrag. Cancelling before the signal also takes
    // the preview off the lanes before the move is requested.
    const QString clipId = m_clipDrag.clipId;
    const qint64 delta = m_clipDrag.preview.deltaMs;
    const bool started = m_clipDrag.started;
    cancelClipDrag();
    // Three outcomes: a shift other than 0 requests the move, a drag brought back to 0 does
    // nothing, and one that never started counts as a click.
    if (delta != 0)
        Q_EMIT clipMoveRequested(clipId, delta);
    else if (!started)
        Q_EMIT clipPressed(clipId, event->modifiers(), m_pressTimeMs);
    event->accept();
}

void VideoAudioTrack::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_clipDrag.isArmed()) {
        cancelClipDrag();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VideoAudioTrack::leaveEvent(QEvent* event)
{
    // Replaces the hover text, which names the time under the pointer.
    setToolTip(restingToolTip());
    QWidget::leaveEvent(event);
}

QString VideoAudioTrack::restingToolTip() const
{
    if (!m_analysisError.isEmpty())
        return m_analysisError;
    return isAnalysing() ? tr("Audiospur wird geladen …") : tr("Audio");
}

void VideoAudioTrack::cancelClipDrag()
{
    if (!m_clipDrag.isArmed())
        return;
    // Reset before publishing, so that a call coming back here through the signal finds nothing
    // armed and returns.
    m_clipDrag = MediaClipDrag();
    // The other lanes drop the move they were shown too.
    if (!m_displayedPreview.clipIds.isEmpty())
        publishClipMovePreview({});
    unsetCursor();
}

} // namespace orvanthelix
