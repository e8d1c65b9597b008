/*
 * Lets a timeline row be moved by mouse or arrow keys and works out how many places that means.
 * TrackHandle reports a signed delta through onMove, and trackMoveSteps turns such a delta into a
 * number of slots, negative for upwards.
 */
#include "video/editor/TrackHandle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <cstdlib>

namespace orvanthelix {

int trackMoveSteps(const QList<int>& centres, int ownIndex, int delta)
{
    if (ownIndex < 0 || ownIndex >= centres.size())
        return 0;
    if (std::abs(delta) == 1)
        return delta;
    // With centres 20, 60, 100, own index 0 and delta 50 the target is 70, nearest to 60, so the
    // result is 1. Delta 20 ties at 40 and stays at 0.
    const int target = centres.at(ownIndex) + delta;
    int best = ownIndex;
    for (int i = 0; i < centres.size(); ++i) {
        if (std::abs(centres.at(i) - target) < std::abs(centres.at(best) - target))
            best = i;
    }
    return best - ownIndex;
}

TrackHandle::TrackHandle(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("videoTrackDragHandle"));
}

void TrackHandle::mousePressEvent(QMouseEvent* event)
{
    m_pressGlobalY = event->globalPosition().y();
    QToolButton::mousePressEvent(event);
}

void TrackHandle::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Global coordinates keep the distance right even if the handle itself moves during the drag.
    const double distance = event->globalPosition().y() - m_pressGlobalY;
    if (std::abs(distance) >= QApplication::startDragDistance() && onMove)
        onMove(int(std::lround(distance)));
}

void TrackHandle::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && onMove) {
        onMove(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace orvanthelix
