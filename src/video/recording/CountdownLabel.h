#pragma once

#include <QImage>
#include <QLabel>

namespace orvanthelix {

// The countdown disc: a 132 x 132 circle over the middle of the region,
// showing the blurred desktop beneath it, darkened, with the digit on top.
class CountdownLabel : public QLabel {
    Q_OBJECT

public:
    explicit CountdownLabel(QWidget* parent = nullptr);

    // Centres the disc on region (in the parent's coordinates) over backdrop,
    // the frozen picture of the region; a null backdrop leaves the disc dark
    // only. The part beneath and around the disc is blurred when the disc is
    // first shown, so setting up a recording does not wait for it.
    void placeOver(const QRect& region, const QImage& backdrop);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_region;
    QImage m_backdrop; // until blurred
    QImage m_blurred;
};

} // namespace orvanthelix
