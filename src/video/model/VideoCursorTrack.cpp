/*
 * Validates a recorded pointer track and looks up the pointer sample in force at a time. isValid
 * runs the per-item checks over both lists and enforces their time order. sampleAt relies on that
 * order for its binary search but does not test it, so a track must have passed isValid before its
 * lookups mean anything.
 */
#include "video/model/VideoCursorTrack.h"

#include "video/model/VideoPresentation.h"
#include "video/model/VideoTime.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

constexpr qsizetype MaxSamples = 4'000'000;
constexpr qsizetype MaxInputEvents = 100'000;
constexpr double MaxCoordinate = 65536;

bool isValidSample(const VideoCursorSample& sample)
{
    if (sample.timeMs < 0 || sample.timeMs > kMaxVideoTimeMs || !isValidCursorPosition(sample.position))
        return false;
    // A missing shape is fine, and its hotspot is then not looked at.
    return sample.shape.isNull() || isValidCursorShape(sample.shape, sample.hotspot);
}

bool isValidEvent(const VideoInputEvent& event, QSize sourceSize)
{
    // An event must lie before the maximum time, while a sample may sit exactly on it.
    if (event.timeMs < 0 || event.timeMs > kMaxVideoTimeMs - 1)
        return false;
    // Key presses are judged by key and modifiers alone; their position is ignored.
    if (event.button == 0)
        return isDisplayableShortcut(event.key, event.modifiers);
    if (event.button != Qt::LeftButton && event.button != Qt::RightButton && event.button != Qt::MiddleButton)
        return false;
    const QPointF p = event.position;
    // The far edges are excluded: in a 1920 wide source x = 1919.5 passes and 1920 fails.
    return isValidCursorPosition(p) && p.x() >= 0 && p.y() >= 0 && p.x() < sourceSize.width()
        && p.y() < sourceSize.height();
}

} // namespace

bool isValidCursorShape(const QImage& shape, QPoint hotspot)
{
    // The hotspot may sit on the far edges of the image.
    return !shape.isNull() && shape.width() <= kMaxCursorShapeSide && shape.height() <= kMaxCursorShapeSide
        && QRect(QPoint(0, 0), shape.size()).contains(hotspot);
}

bool VideoCursorTrack::isValid() const
{
    // An empty track fails here, although it is the normal way to say that there is no pointer
    // data, so callers must tell the two apart.
    if (!isValidVideoSize(sourceSize) || (samples.isEmpty() && inputEvents.isEmpty()))
        return false;
    if (samples.size() > MaxSamples || inputEvents.size() > MaxInputEvents)
        return false;
    // Starting at -1 lets a first sample at 0 pass the strict comparison.
    qint64 previous = -1;
    for (const VideoCursorSample& sample : samples) {
        if (!isValidSample(sample) || sample.timeMs <= previous)
            return false;
        previous = sample.timeMs;
    }
    previous = 0;
    for (const VideoInputEvent& event : inputEvents) {
        if (!isValidEvent(event, sourceSize) || event.timeMs < previous)
            return false;
        previous = event.timeMs;
    }
    return true;
}

const VideoCursorSample* VideoCursorTrack::sampleAt(qint64 sourceTimeMs) const
{
    if (!isValidVideoSize(sourceSize) || samples.isEmpty())
        return nullptr;
    // With samples at 0, 40 and 80, both 40 and 50 give later = 80 and so the sample at 40; a time
    // below 0 gives the first sample and no result.
    const auto later = std::upper_bound(samples.cbegin(), samples.cend(), sourceTimeMs,
        [](qint64 time, const VideoCursorSample& sample) { return time < sample.timeMs; });
    if (later == samples.cbegin())
        return nullptr;
    const VideoCursorSample* sample = &*std::prev(later);
    return isValidCursorPosition(sample->position) ? sample : nullptr;
}

bool isValidCursorPosition(QPointF position)
{
    return std::isfinite(position.x()) && std::isfinite(position.y()) && std::abs(position.x()) <= MaxCoordinate
        && std::abs(position.y()) <= MaxCoordinate;
}

bool isDisplayableShortcut(int key, int modifiers)
{
    constexpr int Allowed = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // One modifier bit outside these four, such as the keypad's, rejects the press.
    if (modifiers & ~Allowed)
        return false;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return true;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Shift alone is not enough: Ctrl+Tab counts, Shift+Tab does not.
        return modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    default:
        break;
    }
    // Printable ASCII needs Ctrl or Meta; Alt alone, enough for the keys above, is refused here.
    if (key >= 32 && key <= 126)
        return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    return false;
}

} // namespace orvanthelix
