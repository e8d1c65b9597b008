#pragma once

#include <QWidget>

#include <functional>

// The two-handle slider of the GIF range: a track over the whole video with
// the chosen part highlighted. A drag reports the range it asks for to the
// change handler; the handles move only when the owner stores the range it
// applied with setRange.

namespace orvanthelix {

class GifRangeSlider : public QWidget {
    Q_OBJECT

public:
    explicit GifRangeSlider(QWidget* parent = nullptr);

    // Called with (start, end) in milliseconds whenever a drag moves a handle.
    void setChangeHandler(std::function<void(qint64, qint64)> handler);
    void setDuration(qint64 durationMs); // at least 1
    void setRange(qint64 startMs, qint64 endMs);
    qint64 startMs() const { return m_startMs; }
    qint64 endMs() const { return m_endMs; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double trackLength() const;
    double positionOf(qint64 timeMs) const;
    void follow(double x);

    std::function<void(qint64, qint64)> m_changeHandler;
    qint64 m_durationMs = 1;
    qint64 m_startMs = 0;
    qint64 m_endMs = 1;
    bool m_dragging = false;
    bool m_startActive = false;
    double m_grabOffset = 0; // where the handle was grabbed, from its centre
};

} // namespace orvanthelix
