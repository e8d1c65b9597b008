#pragma once

#include <QSlider>

namespace orvanthelix {

// A slider whose value the mouse wheel never changes, so that turning the
// wheel over a scrolling panel scrolls the panel. Wheel events go on to the
// enclosing widgets; a touchpad scroll that carries only a pixel delta moves
// the nearest enclosing scroll area that can still move by that delta.
class WheelSafeSlider : public QSlider {
    Q_OBJECT

public:
    explicit WheelSafeSlider(QWidget* parent = nullptr);
    explicit WheelSafeSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace orvanthelix
