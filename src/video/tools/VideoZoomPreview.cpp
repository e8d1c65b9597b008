/*
 * Draws a video frame with the visible area of one zoom section and lets the user move its focus
 * by mouse or arrow keys and step its scale by wheel. The widget stores no edits itself: it emits
 * requests, and its owner answers with setZoom, which supplies the section, scale and centre to
 * draw. A focus gesture starts with gestureStarted, continues with centerRequested and ends with a
 * finished request or gestureCanceled. Positions are fractions of the picture from 0 to 1, which
 * imageRect ties to widget pixels for both painting and hit testing.
 */
#include "video/tools/VideoZoomPreview.h"

#include "video/model/VideoPresentation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

// Leaves room around the picture for the focus ring and for the white handle, which reaches 7
// pixels past the edge when the focus lies on it.
constexpr int kMargin = 9;
constexpr int kMinimumHeight = 100;
constexpr int kMaximumHeight = 210;
// Matches the fallback ratio of heightForWidth at 260 pixels: 242 * 0.625 is 151.25, rounded to
// 151, plus 18 for the margins.
constexpr int kLoadingHeight = 169;
constexpr double kFocusRadius = 7;
constexpr int kPointsPerNotch = 5;
constexpr double kPixelsPerNotch = 30;

QPointF clampedToUnit(QPointF point)
{
    return {std::clamp(point.x(), 0.0, 1.0), std::clamp(point.y(), 0.0, 1.0)};
}

// Takes the height of the picture alone and adds both margins before limiting: 136.1 becomes 136 +
// 18 = 154.
int clampedHeight(double height)
{
    return std::clamp(int(std::lround(height)) + 2 * kMargin, kMinimumHeight, kMaximumHeight);
}

} // namespace

VideoZoomPreview::VideoZoomPreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("videoZoomPreview"));
    setAccessibleName(tr("Zoomausschnitt"));
    setToolTip(tr("Den weißen Fokuspunkt ziehen oder die gewünschte Zoommitte anklicken. Das Mausrad ändert die "
                  "Zoomstufe. Pfeiltasten verschieben den Fokus; Esc bricht das Ziehen ab."));
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(kMinimumHeight);
    setMaximumHeight(kMaximumHeight);
}

void VideoZoomPreview::setFrame(const QImage& frame, qint64 frameMs)
{
    m_frame = frame;
    m_frameMs = frame.isNull() ? -1 : frameMs;
    updateCursorShape();
    update();
}

void VideoZoomPreview::setZoom(QSize sourceSize, const VideoZoom* zoom, QPointF center)
{
    const bool sizeChanged = sourceSize != m_sourceSize;
    // The panel answers each centerRequested with setZoom, so a running drag has to outlive this
    // call as long as section and source size stay the same. Otherwise it would end at its first
    // move.
    const bool dragSurvives = !sizeChanged && zoom && zoom->id == m_zoomId;
    if (!dragSurvives) {
        m_gestureActive = false;
        m_wheelRemainder = 0;
    } else if (zoom->followCursor) {
        m_gestureActive = false;
    }
    m_sourceSize = sourceSize;
    m_zoomId = zoom ? zoom->id : QString();
    m_scale = zoom ? zoom->scale : 1.0;
    m_editable = zoom && !zoom->followCursor;
    m_center = clampedToUnit(center);
    updateCursorShape();
    // The preferred height depends on the aspect ratio, so the layout has to ask again.
    if (sizeChanged)
        updateGeometry();
    update();
}

void VideoZoomPreview::clearDrag()
{
    m_gestureActive = false;
    m_wheelRemainder = 0;
}

QRectF VideoZoomPreview::imageRect() const
{
    if (!m_sourceSize.isValid())
        return {};
    const QSizeF fitted = QSizeF(m_sourceSize).scaled(
        QSizeF(std::max(width() - 2 * kMargin, 1), std::max(height() - 2 * kMargin, 1)), Qt::KeepAspectRatio);
    return {(width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height()};
}

// Uses the centre as it was given, unlike zoomRect, so the handle can lie near an edge while the
// outlined area stays inside the picture.
QPointF VideoZoomPreview::focusPoint() const
{
    const QRectF image = imageRect();
    return {image.left() + image.width() * m_center.x(), image.top() + image.height() * m_center.y()};
}

QRectF VideoZoomPreview::zoomRect() const
{
    const QRectF image = imageRect();
    if (m_zoomId.isEmpty() || image.isEmpty())
        return {};
    const double scale = std::max(m_scale, 1.0);
    // Half of the visible share, and so the smallest distance of its middle from an edge. At scale
    // 2 it is 0.25: a centre at 0.1 is moved to 0.25 and the area spans 0 to 0.5.
    const double margin = 0.5 / scale;
    // The upper bound first, so that a margin beyond one half still gives the middle.
    const auto clampCoordinate = [margin](double value) { return std::max(std::min(value, 1 - margin), margin); };
    const QSizeF size = image.size() / scale;
    const QPointF middle(image.left() + image.width() * clampCoordinate(m_center.x()),
        image.top() + image.height() * clampCoordinate(m_center.y()));
    return {middle.x() - size.width() / 2, middle.y() - size.height() / 2, size.width(), size.height()};
}

QSize VideoZoomPreview::sizeHint() const
{
    if (!m_sourceSize.isValid())
        return {260, kLoadingHeight};
    // 242 is the hinted width of 260 less both margins.
    return {260, clampedHeight(m_sourceSize.height() * 242.0 / m_sourceSize.width())};
}

int VideoZoomPreview::heightForWidth(int width) const
{
    const double ratio = m_sourceSize.isValid() ? double(m_sourceSize.height()) / m_sourceSize.width() : 0.625;
    return clampedHeight((width - 2 * kMargin) * ratio);
}

bool VideoZoomPreview::acceptsFocusEdits() const
{
    return isEnabled() && m_editable && !m_frame.isNull();
}

void VideoZoomPreview::updateCursorShape()
{
    setCursor(m_editable && !m_frame.isNull() ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void VideoZoomPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !acceptsFocusEdits()) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF pos = event->position();
    const QRectF image = imageRect();
    const QPointF offset = pos - focusPoint();
    const double distance = std::hypot(offset.x(), offset.y());
    // The handle can overhang the picture, so a press just outside still counts when it is close
    // enough to the focus.
    if (!image.contains(pos) && distance > kGrabRadius) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A press near the handle keeps the current centre as anchor, so the focus does not jump by
    // the small offset. A press further away makes the clicked point the anchor.
    m_anchorCenter = m_requestedCenter = m_center;
    m_pressPos = pos;
    if (distance > kGrabRadius && !image.isEmpty())
        m_anchorCenter = clampedToUnit(
            {(pos.x() - image.left()) / image.width(), (pos.y() - image.top()) / image.height()});
    // Emitted before the gesture becomes active: the panel commits pending work in answer, and a
    // setZoom during that cannot end the new drag.
    Q_EMIT gestureStarted();
    m_gestureActive = true;
    setCursor(Qt::ClosedHandCursor);
    // With no distance covered yet this reports the anchor itself, so a plain click already moves
    // the focus.
    dragTo(pos, false);
    event->accept();
}

void VideoZoomPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (m_gestureActive && (event->buttons() & Qt::LeftButton)) {
        dragTo(event->position(), false);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void VideoZoomPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_gestureActive) {
        dragTo(event->position(), true);
        setCursor(Qt::OpenHandCursor);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Adds the distance from the press to the anchor: 20 pixels to the right on a picture 200 wide
// moves the centre by 0.1. The flag is cleared before the signal, so the receiver's answer meets a
// finished drag.
void VideoZoomPreview::dragTo(QPointF pos, bool finished)
{
    const QRectF image = imageRect();
    if (!m_gestureActive || image.isEmpty())
        return;
    m_requestedCenter = m_center = clampedToUnit({m_anchorCenter.x() + (pos.x() - m_pressPos.x()) / image.width(),
        m_anchorCenter.y() + (pos.y() - m_pressPos.y()) / image.height()});
    if (finished)
        m_gestureActive = false;
    update();
    Q_EMIT centerRequested(m_requestedCenter, finished);
}

void VideoZoomPreview::wheelEvent(QWheelEvent* event)
{
    if (!isEnabled() || m_zoomId.isEmpty() || m_frame.isNull() || !imageRect().contains(event->position())) {
        event->ignore();
        return;
    }
    if (event->phase() == Qt::ScrollBegin)
        m_wheelRemainder = 0;
    // A wheel notch is 120 units of angleDelta; devices that report only pixels are converted by
    // kPixelsPerNotch.
    const double notches = event->angleDelta().y() != 0 ? event->angleDelta().y() / 120.0
                                                        : event->pixelDelta().y() / kPixelsPerNotch;
    const double value = notches * kPointsPerNotch + m_wheelRemainder;
    // Only whole points are sent and the rest is carried over. A delta of 40 makes about 1.67
    // points: 1 is sent, and the next equal delta yields 2.
    const int points = int(std::trunc(value));
    m_wheelRemainder = value - points;
    const bool finished = event->phase() == Qt::ScrollEnd;
    // The end of a scroll is passed on even with zero points, because the panel commits on it.
    if (points != 0 || finished) {
        Q_EMIT scaleRequested(points, finished);
        if (finished)
            m_wheelRemainder = 0;
    }
    event->accept();
}

void VideoZoomPreview::keyPressEvent(QKeyEvent* event)
{
    // During a drag all keys are swallowed, so arrow keys cannot interfere; Escape alone has an
    // effect.
    if (m_gestureActive) {
        if (event->key() == Qt::Key_Escape) {
            m_gestureActive = false;
            m_wheelRemainder = 0;
            Q_EMIT gestureCanceled();
            setCursor(Qt::OpenHandCursor);
        }
        event->accept();
        return;
    }
    QPointF step;
    const double length = (event->modifiers() & Qt::ShiftModifier) ? 0.1 : 0.01;
    switch (event->key()) {
    case Qt::Key_Left: step = {-length, 0}; break;
    case Qt::Key_Right: step = {length, 0}; break;
    case Qt::Key_Up: step = {0, -length}; break;
    case Qt::Key_Down: step = {0, length}; break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
    if (!acceptsFocusEdits())
        return;
    // The centre itself moves when the panel answers with setZoom.
    Q_EMIT gestureStarted();
    // Each key press is a complete gesture with a single finished request, and so an edit of its
    // own.
    Q_EMIT centerRequested(clampedToUnit(m_center + step), true);
}

void VideoZoomPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange || isEnabled())
        return;
    // Remembered because clearDrag resets it; the cancel is reported only if a drag was really cut
    // off.
    const bool wasActive = m_gestureActive;
    clearDrag();
    if (wasActive)
        Q_EMIT gestureCanceled();
}

void VideoZoomPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF image = imageRect();
    if (m_frame.isNull() || image.isEmpty()) {
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
            tr("Videovorschau wird geladen …"));
        return;
    }
    QPainterPath clip;
    clip.addRoundedRect(image, 6, 6);
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(image, m_frame);
    const bool hasSection = !m_zoomId.isEmpty();
    if (hasSection) {
        const QRectF shown = zoomRect();
        QPainterPath outside;
        // With the odd-even rule the area covered by both rectangles stays unfilled, so only the
        // part outside the zoom is darkened.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(image);
        outside.addRect(shown);
        painter.fillPath(outside, QColor(0, 0, 0, 125));
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width, so the whole line lies within the visible area.
        painter.drawRoundedRect(shown.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
    }
    // The focus ring and a handle at the edge reach beyond the picture and would be cut off by the
    // clip.
    painter.setClipping(false);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(image.adjusted(-2, -2, 2, 2), 7, 7);
    }
    if (hasSection) {
        painter.setPen(QPen(QColor(0, 0, 0, 90), 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(focusPoint(), kFocusRadius, kFocusRadius);
    }
}

} // namespace orvanthelix
