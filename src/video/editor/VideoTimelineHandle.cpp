/*
 * Turns mouse drags and arrow keys into splitter moves. A press records where the handle and
 * pointer were, moves follow the pointer from there, and release, hiding, locking, disabling or a
 * lost grab all finish in endDrag. Both input paths call onMoved once per finished move, and only
 * when the handle's y really changed.
 */
#include "video/editor/VideoTimelineHandle.h"

#include "app/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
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
    // Set before endDrag, so an onMoved callback already sees the handle as locked.
    m_locked = locked;
    if (locked)
        endDrag();
}

void VideoTimelineHandle::endDrag()
{
    if (!m_dragging)
        return;
    // Cleared before the release, so that an ungrab event arriving through event() meanwhile finds
    // no drag and onMoved is not called twice.
    m_dragging = false;
    if (mouseGrabber() == this)
        releaseMouse();
    update();
    if (onMoved && y() != m_pressY)
        onMoved();
}

bool VideoTimelineHandle::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
        endDrag();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled())
            endDrag();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Enter:
    case QEvent::Leave:
        update();
        break;
    default:
        break;
    }
    return QSplitterHandle::event(event);
}

void VideoTimelineHandle::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (m_locked || !isEnabled() || (key != Qt::Key_Up && key != Qt::Key_Down)
        || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        event->ignore();
        return;
    }
    const int step = (modifiers & Qt::ShiftModifier) ? kShiftKeyStep : kKeyStep;
    const int before = y();
    // The splitter may stop the move at a pane's limit, hence the comparison of y afterwards. From
    // y 200, Up asks for 184, and Shift+Up for 152.
    moveSplitter(before + (key == Qt::Key_Up ? -step : step));
    if (onMoved && y() != before)
        onMoved();
    event->accept();
}

void VideoTimelineHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), workspaceBackground(palette()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool active = underMouse() || m_dragging || hasFocus();
    painter.setBrush(palette().color(active ? QPalette::Highlight : QPalette::Mid));
    painter.drawRoundedRect(QRectF(width() * 0.5 - 22, height() * 0.5 - 1.5, 44, 3), 1.5, 1.5);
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
    // A move without the left button means the release went elsewhere; the drag ends here instead
    // of sticking to the pointer.
    if (m_dragging && !(event->buttons() & Qt::LeftButton))
        endDrag();
    if (m_locked || !isEnabled() || !m_dragging) {
        event->ignore();
        return;
    }
    // Measured in the splitter because the handle itself moves under the pointer. With a press
    // offset of 3, a pointer at 203 puts the handle at 200.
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
