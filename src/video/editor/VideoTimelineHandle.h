#pragma once

#include <QSplitterHandle>

#include <functional>

namespace orvanthelix {

// The handle between the video preview and the timeline pane. The editor
// locks it while it is busy, so that the pane height cannot change under a
// running load or export.
class VideoTimelineHandle : public QSplitterHandle {
    Q_OBJECT

public:
    VideoTimelineHandle(Qt::Orientation orientation, QSplitter* parent);

    // Called after the user moved the handle; may be empty.
    std::function<void()> onMoved;

    bool isLocked() const { return m_locked; }
    // Locking ends a drag in progress.
    void setLocked(bool locked);
    bool isDragging() const { return m_dragging; }
    // Ends a drag as if released where the pointer last was.
    void endDrag();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Arrow keys move the handle by a step, with Shift by a larger one.
    static constexpr int kKeyStep = 16;
    static constexpr int kShiftKeyStep = 48;

    bool m_locked = false;
    bool m_dragging = false;
    int m_pressY = 0;      // the handle's y at the press
    int m_pressOffset = 0; // the press's y inside the handle
};

} // namespace orvanthelix
