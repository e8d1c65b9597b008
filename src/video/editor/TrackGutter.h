#pragma once

#include <QWidget>

namespace orvanthelix {

// The narrow column at the left edge of the timeline rows: one rounded tab
// per row in the row's own base colour, under the row's handle and button.
// It follows the viewport's left edge and lets the mouse through.
class TrackGutter : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 12;

    explicit TrackGutter(QWidget* contents);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvanthelix
