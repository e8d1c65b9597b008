/*
 * Draws a square for the cuts of the timeline and starts clip drags from them. A press finds the
 * strip and clip through hitTest() and asks the strip to begin; from then on m_dragTarget holds
 * the strip, and moves and the release are forwarded to it until the drag is finished or
 * cancelled. Painting and hit testing share the geometry of markerRects(), but preview cuts affect
 * the painting only.
 */
#include "video/editor/CutMarkers.h"

#include "app/ActionIcon.h"
#include "app/Theme.h"
#include "video/model/VideoTimeline.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

CutMarkers::CutMarkers(const VideoTimeline& timeline, QWidget* parent)
    : QWidget(parent)
    , m_timeline(timeline)
    , m_markerIcon(actionIcon(ActionIcon::SplitClip, QPalette::Text, this))
{
    setObjectName(QStringLiteral("videoCutMarkerRow"));
    setFixedHeight(kHeight);
    setAccessibleName(tr("Schnittmarken"));
    // Looked up in the translation context of VideoFilmstrip, so the text needs no second
    // translation for this class.
    setToolTip(QCoreApplication::translate(
        "orvanthelix::VideoFilmstrip", "Clip oder Schnitt ziehen, um den Abschnitt zu verschieben."));
    // A press gives the row the focus, without which Escape would not reach keyPressEvent() during
    // a drag.
    setFocusPolicy(Qt::ClickFocus);
    // Delivers moves with no button held, which the cursor change over a marker needs.
    setMouseTracking(true);
    new detail::VideoTimelinePaletteWatcher(this);
}

void CutMarkers::setCuts(const QList<qint64>& times, const QList<QPointer<VideoFilmstrip>>& filmstrips)
{
    // Compares the strips by address and in order. A strip destroyed since then reads as null and
    // so counts as a change.
    bool sameStrips = filmstrips.size() == m_filmstrips.size();
    for (qsizetype i = 0; sameStrips && i < filmstrips.size(); ++i)
        sameStrips = filmstrips.at(i).data() == m_filmstrips.at(i).data();
    // Setting the same cuts and strips again leaves a running drag alone.
    if (times != m_cuts || !sameStrips)
        cancelDrag();
    m_cuts = times;
    m_filmstrips = filmstrips;
    update();
}

void CutMarkers::setPreviewCuts(const QList<qint64>& times, bool active)
{
    // The flag is kept apart from the list because an active preview may have no cuts at all. When
    // inactive, times is ignored.
    if (active) {
        m_previewCuts = times;
        m_hasPreview = true;
    } else if (m_hasPreview) {
        m_previewCuts.clear();
        m_hasPreview = false;
    }
    update();
}

QList<CutMarkers::Marker> CutMarkers::markerRects(const QList<qint64>& times) const
{
    // At least 1, so that an empty timeline does not divide by zero.
    const double duration = double(std::max<qint64>(m_timeline.editedDurationMs(), 1));
    QList<Marker> markers;
    // Starts left of the row, so that a square for time 0, with its left edge at 8, is kept.
    int lastRight = -16;
    for (qint64 time : times) {
        // The time scale is inset by 16 pixels on both sides. At a width of 1032 and a duration of
        // 10000 ms, a cut at 2500 ms gives x = 250 and a square from 258 to 273, centred on the
        // cut at 266.
        const int x = int(std::llround(double(width() - 32) * double(time) / duration));
        const QRect square(x + 8, 1, 16, 16);
        // Needs ascending times. right() is the last pixel inside the square, so after one ending
        // at 273 the next may start at 274.
        if (square.left() <= lastRight)
            continue;
        markers.append({time, square});
        lastRight = square.right();
    }
    return markers;
}

std::pair<VideoFilmstrip*, QString> CutMarkers::hitTest(QPoint point) const
{
    for (const Marker& marker : markerRects(m_cuts)) {
        if (!marker.square.contains(point))
            continue;
        for (const QPointer<VideoFilmstrip>& strip : m_filmstrips) {
            // Strips may have been destroyed since setCuts(). Among the enabled ones, the first in
            // row order that owns the cut wins.
            if (!strip || !strip->isEnabled())
                continue;
            const QString clipId = strip->clipIdAtCut(marker.timeMs);
            if (!clipId.isEmpty())
                return {strip.data(), clipId};
        }
        // Kept squares do not overlap, so no other marker can contain the point.
        break;
    }
    return {nullptr, QString()};
}

void CutMarkers::cancelDrag()
{
    // Null as well when the strip was destroyed during the drag; there is nothing to reset then.
    if (m_dragTarget)
        m_dragTarget->resetClipDrag();
    m_dragTarget = nullptr;
}

bool CutMarkers::event(QEvent* event)
{
    // Ends the drag when the row changes its scale, disappears or loses the pointer. The event
    // still goes on to QWidget.
    if (m_dragTarget) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
        case QEvent::UngrabMouse:
            cancelDrag();
            break;
        case QEvent::EnabledChange:
            // The event is sent for enabling as well, which must not end a drag.
            if (!isEnabled())
                cancelDrag();
            break;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void CutMarkers::mousePressEvent(QMouseEvent* event)
{
    // Presses with Shift or Ctrl start no drag and go to the base class, which leaves them to the
    // parent widget.
    if (event->button() == Qt::LeftButton && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        const auto [strip, clipId] = hitTest(event->position().toPoint());
        if (strip && strip->beginClipDrag(clipId, event->position().x())) {
            m_dragTarget = strip;
            setCursor(Qt::SizeHorCursor);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void CutMarkers::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragTarget) {
        if (event->buttons() & Qt::LeftButton) {
            m_dragTarget->updateClipDrag(event->position().x(), event->modifiers() & Qt::AltModifier);
            event->accept();
            return;
        }
        // The left button is up although no release arrived here, so the drag is dropped without
        // an edit.
        cancelDrag();
    }
    setCursor(hitTest(event->position().toPoint()).first ? Qt::SizeHorCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void CutMarkers::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragTarget) {
        // Cleared first: the move's edit rebuilds the rows and their cuts.
        const QPointer<VideoFilmstrip> strip = std::exchange(m_dragTarget, nullptr);
        // cancelDrag() does nothing if the edit leads back to it here, as the target is already
        // null.
        strip->finishClipDrag(event->position().x(), event->modifiers() & Qt::AltModifier);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CutMarkers::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_dragTarget) {
        cancelDrag();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CutMarkers::paintEvent(QPaintEvent*)
{
    const detail::VideoTimelinePalette colours = detail::videoTimelinePalette(palette());
    QPainter painter(this);
    // Fills the corners that the rounded body leaves open.
    painter.fillRect(rect(), workspaceBackground(palette()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.base);
    // Beside the gutter the row joins its tab without a rounded left end.
    const QRect body = property("videoTrackWithGutter").toBool() ? rect().adjusted(-5, 0, 0, 0) : rect();
    // The shift of 5 equals the corner radius, so the left curve falls outside the widget and is
    // clipped away.
    painter.drawRoundedRect(body, 5, 5);
    painter.setBrush(colours.raised);
    for (const Marker& marker : markerRects(m_hasPreview ? m_previewCuts : m_cuts)) {
        painter.drawRoundedRect(marker.square, 4, 4);
        // The inset of 2 leaves a 12 by 12 area for the icon in the 16 by 16 square.
        m_markerIcon.paint(&painter, marker.square.adjusted(2, 2, -2, -2), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }
}

} // namespace orvanthelix
