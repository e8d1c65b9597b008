/*
 * Turns pointer events of one top-level window into system moves, system resizes and matching
 * cursors. The filter sorts the application's events: hover moves update the cursor, and mouse
 * events go to handleMouse, which tries a resize first and otherwise arms a drag that a later move
 * hands to the window system. Both paths ask the parent chain of the widget whether something
 * there keeps the press. m_dragPending connects the press with the move, and m_cursorWidget with
 * its saved cursor lets restoreCursor undo the single override in force.
 */
#include "app/WindowChrome.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHoverEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace orvanthelix {
namespace {

// Matched by class, so that a button counts even when its focus policy is Qt::NoFocus and the
// focus test in isInteractiveAt would miss it.
bool takesPointerItself(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
           || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget)
           || qobject_cast<const QTabBar*>(widget);
}

// Corners come first, because a corner also carries a left or right flag. Callers pass at least
// one edge; the last return relies on that.
Qt::CursorShape resizeShape(Qt::Edges edges)
{
    const bool left = edges.testFlag(Qt::LeftEdge);
    const bool right = edges.testFlag(Qt::RightEdge);
    const bool top = edges.testFlag(Qt::TopEdge);
    const bool bottom = edges.testFlag(Qt::BottomEdge);
    if ((top && left) || (bottom && right))
        return Qt::SizeFDiagCursor;
    if ((top && right) || (bottom && left))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

WindowChrome::WindowChrome(QWidget* window, QWidget* titleBar)
    : QObject(window)
    , m_window(window)
    , m_titleBar(titleBar)
{
    if (!window)
        return;
    // WA_Hover makes Qt send hover moves with no button held. The earlier value is kept for the
    // destructor.
    m_savedHover = window->testAttribute(Qt::WA_Hover);
    window->setAttribute(Qt::WA_Hover);
    // Mouse events go to the child widgets, so a filter on the window alone would miss them.
    QCoreApplication::instance()->installEventFilter(this);
}

WindowChrome::~WindowChrome()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    restoreCursor();
    // Null when the constructor got no window or the window is itself being destroyed.
    if (m_window)
        m_window->setAttribute(Qt::WA_Hover, m_savedHover);
}

Qt::Edges WindowChrome::resizeEdgesAt(QPoint position, QSize size, int margin, bool disabled)
{
    if (disabled || margin <= 0 || size.isEmpty() || position.x() < 0 || position.y() < 0
        || position.x() >= size.width() || position.y() >= size.height())
        return {};
    // At 800 pixels and margin 6, x 0 to 5 is left and 794 to 799 is right. At 8 pixels the half
    // wins: 0 to 3 is left, 4 to 7 right.
    const int mx = std::min(std::max(size.width() / 2, 1), margin);
    const int my = std::min(std::max(size.height() / 2, 1), margin);
    Qt::Edges edges;
    if (position.x() < mx)
        edges |= Qt::LeftEdge;
    else if (position.x() >= size.width() - mx)
        edges |= Qt::RightEdge;
    if (position.y() < my)
        edges |= Qt::TopEdge;
    else if (position.y() >= size.height() - my)
        edges |= Qt::BottomEdge;
    return edges;
}

bool WindowChrome::canResize() const
{
    return m_window && !m_window->isMaximized() && !m_window->isFullScreen();
}

bool WindowChrome::isOnMenuTitle(QPoint position) const
{
    auto* menuBar = qobject_cast<QMenuBar*>(m_titleBar.data());
    if (!menuBar)
        return false;
    const QPoint inBar = menuBar->mapFrom(m_window.data(), position);
    // actionAt is null on the blank part of the bar, which therefore still drags the window.
    return menuBar->rect().contains(inBar) && menuBar->actionAt(inBar);
}

bool WindowChrome::isInteractiveAt(QWidget* widget, QPoint position) const
{
    // A null or foreign widget counts as interactive, so callers leave its events alone.
    if (!m_window || !widget || widget->window() != m_window)
        return true;
    if (m_titleBar && isOnMenuTitle(position))
        return true;
    // An ancestor can claim the press too: a plain label inside a scroll area is interactive. The
    // walk stops at the window before its own focus policy counts, and the title bar is exempt
    // from the focus test.
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (current == m_window)
            return false;
        if (takesPointerItself(current) || (current != m_titleBar && current->focusPolicy() != Qt::NoFocus))
            return true;
    }
    return false;
}

bool WindowChrome::isDragAreaAt(QWidget* widget, QPoint position) const
{
    if (!m_window || !widget || widget->window() != m_window || isInteractiveAt(widget, position))
        return false;
    // The property also covers children, so a label on a marked panel drags the window.
    for (const QWidget* current = widget; current && current != m_window; current = current->parentWidget()) {
        if (current->property("windowDragArea").toBool())
            return true;
    }
    // The title bar is tested by geometry, which makes sense only while it belongs to this window.
    if (!m_titleBar || m_titleBar->window() != m_window)
        return false;
    return m_titleBar->rect().contains(m_titleBar->mapFrom(m_window.data(), position)) && !isOnMenuTitle(position);
}

void WindowChrome::updateResizeCursor(QWidget* widget, QPoint position)
{
    const Qt::Edges edges = resizeEdgesAt(position, m_window->size(), kResizeMargin, !canResize());
    if (!edges || isInteractiveAt(widget, position)) {
        restoreCursor();
        return;
    }
    // Saved only when the widget changes; on a second hover over the same widget the resize cursor
    // would be saved as the original.
    if (widget != m_cursorWidget) {
        restoreCursor();
        m_cursorWidget = widget;
        // cursor() also reports an inherited cursor, so this flag records whether the widget had
        // its own. Without one, restoreCursor unsets it and inheritance works again.
        m_savedHadCursor = widget->testAttribute(Qt::WA_SetCursor);
        m_savedCursor = widget->cursor();
    }
    widget->setCursor(resizeShape(edges));
}

void WindowChrome::restoreCursor()
{
    if (m_cursorWidget) {
        if (m_savedHadCursor)
            m_cursorWidget->setCursor(m_savedCursor);
        else
            m_cursorWidget->unsetCursor();
    }
    m_cursorWidget = nullptr;
}

bool WindowChrome::eventFilter(QObject* watched, QEvent* event)
{
    // Most events of the application concern no pointer; they pass at once.
    switch (event->type()) {
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
        if (m_window && watched == m_window) {
            m_dragPending = false;
            restoreCursor();
        }
        return false;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        // The pointer can leave the overridden child and still be inside the window, so both are
        // watched.
        if (m_window && (watched == m_window || watched == m_cursorWidget))
            restoreCursor();
        return false;
    case QEvent::HoverMove:
        // While a press waits to become a drag, the cursor stays as it is.
        if (m_window && watched == m_window && !m_dragPending) {
            const QPoint position = static_cast<QHoverEvent*>(event)->position().toPoint();
            QWidget* child = m_window->childAt(position);
            updateResizeCursor(child ? child : m_window.data(), position);
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        // Mouse events also pass through QWindow objects, for which the cast below would be
        // invalid.
        if (!m_window || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        return widget->window() == m_window && handleMouse(widget, event);
    }
    default:
        return false;
    }
}

// Returning true consumes the event. The caller has checked that m_window exists and contains
// widget.
bool WindowChrome::handleMouse(QWidget* widget, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint position = widget->mapTo(m_window.data(), mouse->position().toPoint());
    QWindow* handle = m_window->windowHandle();
    // During a button grab the receiver need not be the widget under the pointer, so the cursor
    // update looks it up anew.
    const auto widgetAt = [this](QPoint at) {
        QWidget* child = m_window->childAt(at);
        return child ? child : m_window.data();
    };

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        m_dragPending = false;
        if (mouse->button() != Qt::LeftButton)
            return false;
        const Qt::Edges edges = resizeEdgesAt(position, m_window->size(), kResizeMargin, !canResize());
        // A refused resize leaves the press to the drag below.
        if (edges && !isInteractiveAt(widget, position) && handle && handle->startSystemResize(edges)) {
            restoreCursor();
            return true;
        }
        // The move waits for the drag distance, so that a plain click or a double click does not
        // start one.
        if (isDragAreaAt(widget, position)) {
            m_pressPosition = mouse->globalPosition().toPoint();
            m_dragPending = true;
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton) {
            m_dragPending = false;
            updateResizeCursor(widgetAt(position), position);
        }
        return false;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_dragPending = false;
        restoreCursor();
        if (m_window->isFullScreen() || !isDragAreaAt(widget, position))
            return false;
        if (m_window->isMaximized())
            m_window->showNormal();
        else
            m_window->showMaximized();
        return true;
    default: // MouseMove
        // A move without the left button means its release was not seen here; the old press must
        // not start a drag.
        if (!mouse->buttons().testFlag(Qt::LeftButton))
            m_dragPending = false;
        if (m_dragPending) {
            // With a drag distance of 10, an offset of (6, 3) sums to 9 and waits, while (6, 4)
            // starts the move.
            if ((mouse->globalPosition().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
                return false;
            // Cleared first, since the system takes over the pointer and the release may not
            // arrive here. A refused move needs a new press.
            m_dragPending = false;
            restoreCursor();
            return handle && handle->startSystemMove();
        }
        if (mouse->buttons() == Qt::NoButton)
            updateResizeCursor(widgetAt(position), position);
        return false;
    }
}

} // namespace orvanthelix
