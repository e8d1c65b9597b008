// When the timeline lanes are laid out, and the lane interactions that hold
// a layout back while the mouse is down on a lane.

#include "video/editor/VideoEditor.h"

#include "video/editor/LaneLayoutScheduler.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoZoomTrack.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace orvanthelix {

void VideoEditor::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    scheduleLaneLayout();
}

void VideoEditor::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    scheduleLaneLayout();
}

// Leaves the moment to the scheduler, whereas relayoutTimeline() asks for the layout at once.
void VideoEditor::scheduleLaneLayout()
{
    m_laneLayout->schedule();
}

void VideoEditor::relayoutTimeline()
{
    m_laneLayout->layoutNow();
}

// Returns false, with nothing touched, as long as one of the needed widgets is missing.
bool VideoEditor::layOutLanes()
{
    if (!m_filmstripScroll || !m_timelineContents || !m_trackZoomSlider)
        return false;
    arrangeTracks();
    applyTimelineHeight();
    // Comes last, because it reads the scroll position and the viewport height that the steps
    // before may change.
    pinVideoLane();
    return true;
}

void VideoEditor::endLaneInteraction()
{
    m_laneLayout->endInteraction();
}

void VideoEditor::pinVideoLane()
{
    if (!m_filmstrip || !m_filmstripScroll)
        return;
    // The top row stays at the top of the visible part while the others
    // scroll beneath it.
    QScrollBar* scrollBar = m_filmstripScroll->verticalScrollBar();
    QWidget* top = m_videoLaneRow ? m_videoLaneRow : m_filmstrip;
    // Using the scroll value as y cancels the scrolling: at a value of 40 the row moves to 40 and
    // stays where it was on screen.
    top->move(12, scrollBar->value());
    top->raise();
    positionTrackControls();
    // The pinned lane covers part of the viewport, so a page is only the rest: 200 less 60 gives
    // 140. Results below 2, negative ones included, become 1.
    const int pageStep = m_filmstripScroll->viewport()->height() - m_filmstrip->height();
    scrollBar->setPageStep(pageStep < 2 ? 1 : pageStep);
}

// Dialogs are windows of their own and fail the comparison. Null gives false, which
// followLaneEvent() relies on for objects that are no widgets.
bool VideoEditor::isWidgetOfWindow(const QWidget* widget) const
{
    return widget && isVisible() && widget->window() == window();
}

// The widget must not be null; callers test it with isWidgetOfWindow() first.
bool VideoEditor::isLaneWidget(QWidget* widget) const
{
    if (widget == m_filmstrip || m_filmstrip->isAncestorOf(widget))
        return true;
    return widget->property("mediaTrackId").isValid() || widget->objectName() == QLatin1String("videoCutMarkerRow")
        || widget == m_zoomTrack || widget == m_overlayTrack;
}

void VideoEditor::followLaneEvent(QObject* watched, QEvent* event)
{
    // The filter sees every event of the program: cheap tests first.
    QWidget* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    QWidget* lane = m_laneLayout->interactionWidget();
    const bool interacting = m_laneLayout->isInteractionActive();
    // Ancestors count as well, because hiding or disabling a parent takes the lane with it.
    const auto onLane = [&] { return lane && widget && (widget == lane || widget->isAncestorOf(lane)); };
    const auto leftButton = [event] { return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton; };

    switch (event->type()) {
    case QEvent::KeyPress:
        if (interacting && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isWidgetOfWindow(widget))
            m_laneLayout->endInteractionLaterFor(lane);
        break;
    case QEvent::MouseButtonPress:
        if (leftButton() && isWidgetOfWindow(widget) && isLaneWidget(widget) && !isBlocked()) {
            // Open edits are committed before the interaction begins, so they do not mix with what
            // the drag changes.
            commitPendingEdits();
            m_laneLayout->beginInteraction(widget);
        }
        break;
    case QEvent::MouseButtonRelease:
        // No test of the receiver here: the release may arrive at another widget than the press.
        if (interacting && leftButton())
            endLaneInteraction();
        break;
    case QEvent::UngrabMouse:
    case QEvent::Hide:
        if (interacting && onLane())
            m_laneLayout->endInteractionLater();
        break;
    case QEvent::WindowDeactivate:
        if (interacting && isWidgetOfWindow(widget))
            m_laneLayout->endInteractionLater();
        break;
    case QEvent::EnabledChange:
        // The event is also sent on enabling, so the lane's present state decides.
        if (interacting && onLane() && !lane->isEnabled())
            m_laneLayout->endInteractionLater();
        break;
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Show:
        // The filter runs before the contents handle the event themselves, so the pinning waits
        // for the event loop. A resized or newly shown viewport needs the full layout instead.
        if (watched == m_timelineContents && event->type() != QEvent::Show)
            QTimer::singleShot(0, this, &VideoEditor::pinVideoLane);
        else if (watched == m_filmstripScroll->viewport() && event->type() != QEvent::LayoutRequest)
            scheduleLaneLayout();
        break;
    default:
        break;
    }
}

} // namespace orvanthelix
