#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace orvanthelix {

// Where a pinned image is drawn inside a window of that size: scaled to fit
// with its aspect ratio kept and centred; smooth unless drawn at its own size.
struct PinnedImagePlacement {
    QRect target;
    bool smooth = false;
};
PinnedImagePlacement pinnedImagePlacement(QSize image, QSize window);

// The first size of a pinned window for an image on a screen whose available
// area has that size: at most 65 % of it per axis, never larger than the
// image, never smaller than the window's minimum.
QSize initialPinnedWindowSize(QSize image, QSize availableArea);

// A finished screenshot floating above the other windows, for comparing it
// with what is on the screen: a top-level window of its own that deletes
// itself when closed (Esc or the frame's close button) and never keeps the
// program running. Windows are numbered in the title, 1 for the first of the
// program run; numbers are not reused.
class PinnedImageWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kMinimumSize{100, 80};

    explicit PinnedImageWindow(QImage image);

    // The desktop could not confirm that the window stays in the foreground.
    static void markPinUnconfirmed(QWidget* window, const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

} // namespace orvanthelix
