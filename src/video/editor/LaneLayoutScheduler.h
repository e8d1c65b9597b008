#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvanthelix {

// When the video editor lays out its timeline lanes: at once, or folded into
// one zero-delay run for any number of requests in one event-loop turn, and
// never while the mouse holds a lane (a lane interaction), so that no lane is
// rebuilt under a pressed button. The end of an interaction schedules the
// layout that it held back.
class LaneLayoutScheduler : public QObject {
    Q_OBJECT

public:
    // layout lays the lanes out and returns whether it could (the widgets it
    // needs may not exist yet).
    LaneLayoutScheduler(std::function<bool()> layout, QObject* parent);

    // Lays out now unless a lane interaction is active.
    void layoutNow();
    // One deferred layout for every request made before it runs.
    void schedule();
    bool isPending() const { return m_pending; }

    bool isInteractionActive() const { return m_interactionActive; }
    QWidget* interactionWidget() const { return m_interactionWidget; }
    void beginInteraction(QWidget* lane);
    // Ends an active interaction and schedules a layout.
    void endInteraction();
    // Ends it on the next turn when it is still active then.
    void endInteractionLater();
    // Ends it on the next turn when it is still bound to that lane.
    void endInteractionLaterFor(QWidget* lane);

Q_SIGNALS:
    // After every layout that ran.
    void laidOut();

private:
    std::function<bool()> m_layout;
    bool m_pending = false;
    bool m_interactionActive = false;
    QPointer<QWidget> m_interactionWidget;
};

} // namespace orvanthelix
