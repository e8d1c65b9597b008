/*
 * Shows an image in a small top-level window that stays above the others and can be resized
 * freely. Two free functions hold the geometry: one picks the first window size in the
 * constructor, the other fits the image into the current size. The fit is computed anew on each
 * paint, so resizing needs no stored layout, and the image itself is kept unscaled.
 */
#include "mainwindow/PinnedImageWindow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace orvanthelix {
namespace {

// Counts every pinned window of the program run (user-interface thread only).
quint64 pinnedWindowCount = 0;

constexpr QSize kSizeWithoutScreen{1200, 800};
constexpr double kScreenShare = 0.65;

} // namespace

PinnedImagePlacement pinnedImagePlacement(QSize image, QSize window)
{
    // A 400x200 image in a 600x600 window gives a 600x300 target at (0, 150), leaving bands above
    // and below.
    const QSize target = image.scaled(window, Qt::KeepAspectRatio);
    const QPoint topLeft((window.width() - target.width()) / 2, (window.height() - target.height()) / 2);
    return {QRect(topLeft, target), target != image};
}

QSize initialPinnedWindowSize(QSize image, QSize availableArea)
{
    const QSize limit(int(std::floor(availableArea.width() * kScreenShare + 0.5)),
        int(std::floor(availableArea.height() * kScreenShare + 0.5)));
    // The scaling also enlarges, so boundedTo brings small images back to their own size. With an
    // available area of 1920x1040 the limit is 1248x676: a 3000x1000 image opens at 1248x416, a
    // 200x100 one at 200x100, and a 40x30 one at the 100x80 minimum.
    return image.scaled(limit, Qt::KeepAspectRatio).boundedTo(image).expandedTo(PinnedImageWindow::kMinimumSize);
}

PinnedImageWindow::PinnedImageWindow(QImage image)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_image(std::move(image))
{
    setObjectName(QStringLiteral("pinnedImageWindow"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    setAttribute(Qt::WA_QuitOnClose, false);
    ++pinnedWindowCount;
    setWindowTitle(tr("Angehefteter Screenshot") + QStringLiteral(" · %1").arg(pinnedWindowCount));
    setToolTip(tr("Zum Vergleichen verschieben oder die Fenstergröße ändern. Esc schließt das Fenster."));
    setMinimumSize(kMinimumSize);
    const QScreen* shown = screen();
    resize(initialPinnedWindowSize(m_image.size(), shown ? shown->availableGeometry().size() : kSizeWithoutScreen));
}

void PinnedImageWindow::markPinUnconfirmed(QWidget* window, const QString& message)
{
    if (!window)
        return;
    // A fixed name, not the application's.
    window->setWindowTitle(tr("Vordergrund konnte nicht bestätigt werden") + QStringLiteral(" · Orvanthelix"));
    window->setToolTip(message);
}

void PinnedImageWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PinnedImageWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background fills the bands that the centred image leaves free.
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    const PinnedImagePlacement placement = pinnedImagePlacement(m_image.size(), size());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, placement.smooth);
    painter.drawImage(placement.target, m_image);
}

} // namespace orvanthelix
