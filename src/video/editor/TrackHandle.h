#pragma once

#include <QList>
#include <QToolButton>

#include <functional>

namespace orvanthelix {

// The places a row moves when its handle is released delta pixels from the
// press: the slot whose row centre lies nearest to the own centre + delta
// (ties keep the earlier slot, starting with the own one). A delta of ±1 is
// a key press and moves one place. 0: no move, also when ownIndex is -1.
int trackMoveSteps(const QList<int>& centres, int ownIndex, int delta);

// The grip of a timeline row: dragged up or down, or moved with the arrow
// keys, it reports the move to its callback.
class TrackHandle : public QToolButton {
    Q_OBJECT

public:
    explicit TrackHandle(QWidget* parent = nullptr);

    // Receives the pixel distance of a drag (at least the start-drag
    // distance) or ±1 for an arrow key.
    std::function<void(int delta)> onMove;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double m_pressGlobalY = 0;
};

} // namespace orvanthelix
