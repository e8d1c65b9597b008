/*
 * Runs the layout callback at once or from a zero-delay timer, and holds it back while an
 * interaction is active. Ending an interaction goes through schedule(), so a layout refused
 * meanwhile is made up for on a later turn.
 */
#include "video/editor/LaneLayoutScheduler.h"

#include <QTimer>

namespace orvanthelix {

LaneLayoutScheduler::LaneLayoutScheduler(std::function<bool()> layout, QObject* parent)
    : QObject(parent)
    , m_layout(std::move(layout))
{
    setObjectName(QStringLiteral("videoLaneLayout"));
}

void LaneLayoutScheduler::layoutNow()
{
    if (m_interactionActive)
        return;
    if (m_layout())
        Q_EMIT laidOut();
}

void LaneLayoutScheduler::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the layout runs, so that a schedule() made from the callback or from a
        // laidOut() slot queues another run instead of being dropped.
        m_pending = false;
        layoutNow();
    });
}

void LaneLayoutScheduler::beginInteraction(QWidget* lane)
{
    m_interactionActive = true;
    m_interactionWidget = lane;
}

void LaneLayoutScheduler::endInteraction()
{
    if (!m_interactionActive)
        return;
    m_interactionActive = false;
    m_interactionWidget = nullptr;
    schedule();
}

void LaneLayoutScheduler::endInteractionLater()
{
    QTimer::singleShot(0, this, &LaneLayoutScheduler::endInteraction);
}

void LaneLayoutScheduler::endInteractionLaterFor(QWidget* lane)
{
    // A guarded copy: a lane deleted meanwhile reads as null on both sides.
    const QPointer<QWidget> pressed(lane);
    QTimer::singleShot(0, this, [this, pressed] {
        if (m_interactionWidget == pressed)
            endInteraction();
    });
}

} // namespace orvanthelix
