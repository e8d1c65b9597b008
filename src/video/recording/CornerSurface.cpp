/*
 * Paints the corner marks of one screen into a transparent window that takes neither input nor
 * focus. paintEvent works in the window's own coordinates: it clips away the region unless the
 * window is excluded from captures, collects an L for each corner on this screen in one path, and
 * strokes that path twice. setActive only flips the flag that paintEvent checks and asks for a
 * repaint.
 */
#include "video/recording/CornerSurface.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr int kArmLength = 20;
// The elbow lies 7 px out and the wider pen reaches 2.5 px from its line, so an unclamped mark
// stays outside the 3 px margin.
constexpr int kElbowOffset = 7;
constexpr int kClearMargin = 3;

} // namespace

CornerSurface::CornerSurface(const QRect& recordingRect, const QRect& screenRect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                           | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , m_recordingRect(recordingRect)
    , m_screenRect(screenRect)
{
    setObjectName(QStringLiteral("videoRecordingCorners"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing this window does not count towards the application quitting with its last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
}

bool CornerSurface::isActive() const
{
    return m_active;
}

void CornerSurface::setActive(bool active)
{
    m_active = active;
    // The repaint is needed in both directions: once inactive, paintEvent draws nothing and the
    // marks vanish.
    update();
}

QRect CornerSurface::recordingRect() const
{
    return m_recordingRect;
}

void CornerSurface::paintEvent(QPaintEvent*)
{
    if (!m_active)
        return;
    // Read at each paint, so the property may be set after construction. While it is unset it
    // reads as false, the case that keeps the region clear.
    const bool excluded = property("videoRecordingCornersExcluded").toBool();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!excluded) {
        const QRect kept = m_recordingRect.adjusted(-kClearMargin, -kClearMargin, kClearMargin, kClearMargin);
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(kept)));
    }

    // Half the side at most, so the two arms along a short side do not meet. A region 30 wide and
    // 200 high gives min(20, 15, 100) = 15.
    const int arm = std::min({kArmLength, m_recordingRect.width() / 2, m_recordingRect.height() / 2});
    const QRect inner = rect().adjusted(kClearMargin, kClearMargin, -kClearMargin, -kClearMargin);
    QPainterPath marks;
    for (const int v : {1, -1}) {
        for (const int h : {1, -1}) {
            const QPoint corner(h > 0 ? m_recordingRect.left() : m_recordingRect.right(),
                                v > 0 ? m_recordingRect.top() : m_recordingRect.bottom());
            if (!m_screenRect.contains(corner))
                continue;
            // h and v point from the corner into the region. For the top-left corner at (10, 10)
            // the elbow is (3, 3) and the arms end at (23, 3) and (3, 23).
            QPoint elbow(corner.x() - kElbowOffset * h, corner.y() - kElbowOffset * v);
            // A window kept out of captures may pull a mark at the screen's
            // edge back into view; one that is recorded must stay clear of
            // the region instead.
            if (excluded) {
                // With the region at the screen's left edge the elbow would be at -7 and is pulled
                // to 3, which leaves room for the pen. The std::max keeps the upper bound from
                // falling below the lower one in a tiny window, which std::clamp does not allow.
                elbow.setX(std::clamp(elbow.x(), inner.left(), std::max(inner.left(), inner.right())));
                elbow.setY(std::clamp(elbow.y(), inner.top(), std::max(inner.top(), inner.bottom())));
            }
            marks.moveTo(elbow.x() + h * arm, elbow.y());
            marks.lineTo(elbow);
            marks.lineTo(elbow.x(), elbow.y() + v * arm);
        }
    }
    painter.setBrush(Qt::NoBrush);
    // The wide dark stroke goes first; the narrower white one leaves 1 px of it on either side, so
    // the mark shows on light and dark desktops.
    painter.setPen(QPen(QColor(16, 20, 28, 210), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(marks);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(marks);
}

} // namespace orvanthelix
