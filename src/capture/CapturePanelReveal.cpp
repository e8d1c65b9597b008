// Capture panel: sliding the body out of the docked edge and back, on hover
// and for notifications.

#include "capture/CapturePanel.h"

#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

constexpr double kRevealMs = 180;
constexpr QSize kMinimumBodySize(276, 200);
constexpr QSize kWideTab(80, 10);  // on the top and bottom edges
constexpr QSize kUprightTab(10, 80); // on the left and right edges

bool horizontalEdge(PanelEdge edge)
{
    return edge == PanelEdge::Top || edge == PanelEdge::Bottom;
}

} // namespace

// Picks the window's size from m_expanded and m_animating, so callers must set both flags first.
void CapturePanel::updatePanelSize()
{
    const bool bodyShown = m_expanded || m_animating;
    m_body->setVisible(bodyShown);
    if (bodyShown) {
        QSize hint = m_body->sizeHint();
        // A wrapped notification needs the height for the body's width.
        if (m_body->hasHeightForWidth())
            hint.setHeight(std::max(hint.height(), m_body->heightForWidth(hint.width())));
        // Takes the larger value per dimension: a hint of 300 x 150 becomes 300 x 200.
        setFixedSize(hint.expandedTo(kMinimumBodySize));
        // Must follow setFixedSize, because slideOffset and size() read the new dimensions.
        m_body->setGeometry(QRect(slideOffset(), size()));
    } else {
        setFixedSize(horizontalEdge(m_edge) ? kWideTab : kUprightTab);
    }
    update();
}

// The distance still hidden, directed towards the docked edge. At the top edge with height 200 and
// progress 0.25, d is 150 and the body sits at (0, -150).
QPoint CapturePanel::slideOffset() const
{
    const int extent = horizontalEdge(m_edge) ? height() : width();
    const int d = int(std::lround((1 - m_revealProgress) * extent));
    switch (m_edge) {
    case PanelEdge::Top:
        return QPoint(0, -d);
    case PanelEdge::Bottom:
        return QPoint(0, d);
    case PanelEdge::Left:
        return QPoint(-d, 0);
    case PanelEdge::Right:
        break;
    }
    return QPoint(d, 0);
}

void CapturePanel::setExpanded(bool expanded)
{
    if (expanded == m_expanded || !m_enabled || m_suppressed)
        return;
    m_expanded = expanded;
    // Nothing is on screen to slide, so the state changes at once.
    if (!m_operational || !isVisible()) {
        snapExpanded(expanded);
        schedulePlacement();
        return;
    }
    m_revealAnimation->stop();
    // A slide reversed midway goes on from where the body stands instead of jumping to an end.
    const double start = m_revealProgress;
    m_animating = true;
    // snapExpanded enables the handle again when the slide ends or is cut short.
    m_handle->setEnabled(false);
    // The panel takes its expanded size at once, also when collapsing, so
    // the body slides inside it.
    updatePanelSize();
    schedulePlacement();
    const double end = expanded ? 1 : 0;
    {
        // Changing the values and the time can emit valueChanged; blocking it hides these half-set
        // states from receivers.
        const QSignalBlocker quiet(m_revealAnimation);
        // Scaled to the distance left: going back from 0.25 to 0 takes 45 ms. At least 1 keeps the
        // duration above zero.
        m_revealAnimation->setDuration(std::max(1, int(std::lround(std::abs(end - start) * kRevealMs))));
        m_revealAnimation->setStartValue(start);
        m_revealAnimation->setEndValue(end);
        m_revealAnimation->setCurrentTime(0);
    }
    m_revealAnimation->start();
}

// Ends any slide and puts the panel straight into its final state. The flags and the progress are
// set before updatePanelSize, which reads them.
void CapturePanel::snapExpanded(bool expanded)
{
    m_revealAnimation->stop();
    m_animating = false;
    m_expanded = expanded;
    m_revealProgress = expanded ? 1 : 0;
    m_handle->setEnabled(true);
    updatePanelSize();
}

void CapturePanel::finishReveal()
{
    snapExpanded(m_expanded);
    if (!m_expanded)
        schedulePlacement(); // back to the tab, placed anew
}

void CapturePanel::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_collapseTimer->stop();
    setExpanded(true);
}

void CapturePanel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (collapseAllowed())
        m_collapseTimer->start();
}

bool CapturePanel::collapseAllowed() const
{
    return !m_menuOpen && !m_dragging && !m_notificationTimer->isActive() && m_enabled && !m_suppressed;
}

bool CapturePanel::pointerOverPanel() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

void CapturePanel::collapseWhenLeft()
{
    // Checks the real cursor position, since no leave event follows if the pointer left while
    // collapsing was barred.
    if (collapseAllowed() && !pointerOverPanel())
        m_collapseTimer->start();
}

void CapturePanel::collapseTimedOut()
{
    // setExpanded ignores a disabled or suppressed panel either way.
    if (collapseAllowed() && !pointerOverPanel())
        setExpanded(false);
}

void CapturePanel::showNotification(const QString& text)
{
    if (text.isEmpty() || !m_enabled || m_suppressed)
        return;
    m_notificationLabel->setText(text);
    m_notificationLabel->show();
    // Started before setExpanded, so that collapseAllowed already holds the panel open.
    m_notificationTimer->start();
    m_collapseTimer->stop();
    setExpanded(true);
    // setExpanded returns early on an open panel, so the size for the new text is worked out here.
    updatePanelSize();
    schedulePlacement();
}

void CapturePanel::finishNotification()
{
    // Hidden first, so that the size hint no longer counts the label.
    m_notificationLabel->hide();
    updatePanelSize();
    schedulePlacement();
    collapseWhenLeft();
}

} // namespace orvanthelix
