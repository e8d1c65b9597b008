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

    // Centres the disc on region (in the parent's coordinates) and blurs the
    // part of backdrop (the frozen picture of the region) that lies beneath
    // and around it; a null backdrop leaves the disc dark only.
    void placeOver(const QRect& region, const QImage& backdrop);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_blurred;
};

} // namespace orvanthelix
