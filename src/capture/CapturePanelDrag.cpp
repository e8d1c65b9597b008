// Capture panel: dragging it by its handle to another edge or monitor, and
// the panel menu.

#include "capture/CapturePanel.h"

#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanthelix {
namespace {

// The value is limited before rounding because converting a number outside the int range has no
// defined result. 1e12 gives 2147483647, and 2.5 rounds to 3.
int clampedToInt(double value)
{
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return int(std::lround(std::clamp(value, low, high)));
}

// Adds the horizontal and vertical travel instead of taking the straight line. With a start
// distance of 10, a move by (6, 4) already counts as a drag.
bool beyondDragDistance(const QPointF& travel)
{
    return std::abs(travel.x()) + std::abs(travel.y()) >= QApplication::startDragDistance();
}

} // namespace

// Returning true keeps the event from the handle button, so a drag does not also press it. Events
// the drag code declines take the normal path.
bool CapturePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_handle && handleDragEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

// With the panel placed at (800, 0), the handle at (12, 12) in it and the pointer at (5, 5) in the
// handle, the result is (817, 17).
QPointF CapturePanel::dragPoint(const QPointF& handlePosition) const
{
    // The window stays put during a drag, so the handle's own coordinates
    // measure the pointer against where the panel was placed.
    return QPointF(m_dragStartGeometry.topLeft()) + QPointF(m_handle->mapTo(this, QPoint(0, 0))) + handlePosition;
}

// A left press starts the drag, moves only note whether it went far enough, and the release docks
// the panel. Moves and releases without a started drag are passed on.
bool CapturePanel::handleDragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Without a valid placement there is no rectangle to measure the drag from, so the press
        // is left to the button.
        if (mouse->button() != Qt::LeftButton || !m_placedGeometry.isValid())
            return false;
        m_dragStartGeometry = m_placedGeometry;
        m_dragging = true;
        m_dragMoved = false;
        m_pressPoint = dragPoint(mouse->position());
        m_grabOffset = m_pressPoint - (QPointF(m_dragStartGeometry.topLeft()) + QPointF(width() / 2.0, height() / 2.0));
        // A collapse already pending would otherwise fold the panel away under the pointer during
        // the drag.
        m_collapseTimer->stop();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        // Once set, the flag stays set until the drag ends, so dragging out and back to the start
        // still counts as a drop.
        if (beyondDragDistance(dragPoint(static_cast<QMouseEvent*>(event)->position()) - m_pressPoint))
            m_dragMoved = true;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_dragging)
            return false;
        const QPointF point = dragPoint(mouse->position());
        m_dragging = false;
        // Checked again because the release position may lie beyond the last move event. A plain
        // click stays below the distance and moves nothing.
        if (beyondDragDistance(point - m_pressPoint))
            m_dragMoved = true;
        if (m_dragMoved)
            dropAt(point);
        collapseWhenLeft();
        return true;
    }
    // The mouse grab was lost without a release, so the drag ends without a drop. After a normal
    // release m_dragging is already false and this does nothing.
    case QEvent::UngrabMouse:
        if (m_dragging) {
            m_dragging = false;
            m_dragMoved = false;
            collapseWhenLeft();
        }
        return false;
    default:
        return false;
    }
}

void CapturePanel::dropAt(const QPointF& point)
{
    QScreen* screen = QGuiApplication::screenAt(QPoint(clampedToInt(point.x()), clampedToInt(point.y())));
    if (!screen)
        return; // outside every screen: the panel stays where it is
    const QRectF area(screen->geometry());
    // The order matches the PanelEdge values, so the index of the smallest distance is the edge.
    // On a 1920 x 1080 screen at (0, 0), a drop at (1900, 500) gives 500, 580, 1900 and 20, hence
    // index 3, Right. With a grab offset of (-100, -40) the centre is at y 540, which makes the
    // offset 0.5.
    const double distances[] = {std::abs(point.y() - area.top()), std::abs(point.y() - (area.top() + area.height())),
                                std::abs(point.x() - area.left()), std::abs(point.x() - (area.left() + area.width()))};
    // The nearest edge, the first in Top, Bottom, Left, Right on ties.
    const int edge = int(std::min_element(std::begin(distances), std::end(distances)) - std::begin(distances));
    const QPointF centre = point - m_grabOffset;
    const double offset = edge == int(PanelEdge::Top) || edge == int(PanelEdge::Bottom)
        ? (centre.x() - area.left()) / area.width()
        : (centre.y() - area.top()) / area.height();
    // The pointer is on the screen but the panel's centre may lie outside it, hence the limit to 0
    // to 1. The screen is stored by name, even when it is the primary one.
    setPlacement(edge, std::clamp(offset, 0.0, 1.0), screen->name());
}

// A call while the menu exists closes it, so the options button works as a toggle. The menu
// deletes itself on closing, and m_menu, a QPointer, then becomes null.
void CapturePanel::showPanelMenu()
{
    if (m_menu) {
        m_menu->close();
        return;
    }
    m_collapseTimer->stop();
    m_menuOpen = true;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("capturePanelMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    m_menu = menu;

    QMenu* edges = menu->addMenu(tr("Bildschirmrand"));
    auto* edgeGroup = new QActionGroup(edges);
    const QString edgeNames[] = {tr("Oben"), tr("Unten"), tr("Links"), tr("Rechts")};
    for (int edge = 0; edge < 4; ++edge) {
        QAction* action = edges->addAction(edgeNames[edge]);
        action->setCheckable(true);
        action->setChecked(edge == int(m_edge));
        edgeGroup->addAction(action);
        // The edge is captured by value, while offset and monitor are read when the entry is
        // chosen, so the latest ones are kept.
        connect(action, &QAction::triggered, this, [this, edge] { setPlacement(edge, m_offset, m_screenName); });
    }

    QMenu* monitors = menu->addMenu(tr("Monitor"));
    auto* monitorGroup = new QActionGroup(monitors);
    const auto addMonitor = [&](const QString& text, const QString& name) {
        // A screen's name is shown as it is, never as a shortcut marker.
        QAction* action = monitors->addAction(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setCheckable(true);
        action->setChecked(name == m_screenName);
        monitorGroup->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, name] { setPlacement(int(m_edge), m_offset, name); });
        return action;
    };
    addMonitor(tr("Primärer Bildschirm"), QString());
    bool connected = m_screenName.isEmpty();
    for (const QScreen* screen : QGuiApplication::screens()) {
        addMonitor(screen->name(), screen->name());
        connected = connected || screen->name() == m_screenName;
    }
    // A stored monitor that is unplugged still gets a ticked entry, so the menu shows the real
    // setting; it is disabled because it cannot be chosen now.
    if (!connected) {
        QAction* missing = addMonitor(tr("%1 (derzeit nicht verbunden)").arg(m_screenName), m_screenName);
        missing->setEnabled(false);
    }

    menu->addSeparator();
    if (m_blackboxActive)
        connect(menu->addAction(tr("Blackbox stoppen")), &QAction::triggered, this, &CapturePanel::stopBlackboxRequested);
    connect(menu->addAction(tr("Aufnahmepanel ausblenden")), &QAction::triggered, this,
            [this] { setPanelEnabled(false); });
    connect(menu->addAction(tr("Orvanthelix beenden")), &QAction::triggered, this, &CapturePanel::quitRequested);
    // Runs however the menu closes, by a choice, a click elsewhere or endTransientState(), so
    // m_menuOpen does not stay set.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        m_menuOpen = false;
        collapseWhenLeft();
    });
    // popup() returns at once, which is why the menu lives on the heap and cleans up through
    // signals.
    menu->popup(m_options->mapToGlobal(m_options->rect().bottomLeft()));
}

} // namespace orvanthelix
