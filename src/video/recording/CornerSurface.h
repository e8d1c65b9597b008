#pragma once

#include <QRect>
#include <QWidget>

namespace orvanthelix {

// A click-through window that draws L-shaped marks just outside the corners
// of the recorded region, so the user sees what is recorded. It paints
// nothing until activated. Unless the presenter kept the window out of screen
// captures (the property "videoRecordingCornersExcluded"), nothing is painted
// on the recorded pixels or the 3 px around them.
class CornerSurface : public QWidget {
    Q_OBJECT

public:
    // recordingRect and screenRect (the geometry of the surface's screen) are
    // in the surface's own coordinates.
    CornerSurface(const QRect& recordingRect, const QRect& screenRect);

    bool isActive() const;
    void setActive(bool active);
    QRect recordingRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active = false;
    QRect m_recordingRect;
    QRect m_screenRect;
};

} // namespace orvanthelix
