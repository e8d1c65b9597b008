#include "video/editor/VideoTimelineHandle.h"

#include <QMouseEvent>
#include <QSplitter>

#include <cmath>

namespace orvanthelix {

VideoTimelineHandle::VideoTimelineHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
    setCursor(Qt::SplitVCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void VideoTimelineHandle::setLocked(bool locked)
{
    m_locked = locked;
    if (locked)
        endDrag();
}

void VideoTimelineHandle::endDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (mouseGrabber() == this)
        releaseMouse();
    update();
    if (onMoved && y() != m_pressY)
        onMoved();
}

void VideoTimelineHandle::mousePressEvent(QMouseEvent* event)
{
    if (m_locked || !isEnabled() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_pressY = y();
    m_pressOffset = int(std::lround(event->position().y()));
    setFocus(Qt::MouseFocusReason);
    update();
    event->accept();
}

void VideoTimelineHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && !(event->buttons() & Qt::LeftButton))
        endDrag();
    if (m_locked || !isEnabled() || !m_dragging) {
        event->ignore();
        return;
    }
    const QPoint inSplitter = mapTo(splitter(), event->position().toPoint());
    moveSplitter(inSplitter.y() - m_pressOffset);
    event->accept();
}

void VideoTimelineHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        event->ignore();
        return;
    }
    endDrag();
    event->accept();
}

} // namespace orvanthelix
