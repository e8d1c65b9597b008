/*
 * Keeps one picture of fixed size and repaints it only when the incoming image's cache key differs
 * from the remembered one. reset() has to succeed first: without a canvas, compose() returns and
 * leaves the key as it was.
 */
#include "platform/windows/BlackboxCanvas.h"

#include <QPainter>

namespace orvanthelix::windows {

bool BlackboxCanvas::reset(const QSize& size)
{
    m_key = kNoneYet;
    m_canvas = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
    if (m_canvas.isNull())
        return false;
    m_canvas.fill(Qt::black);
    return true;
}

void BlackboxCanvas::clear()
{
    m_canvas = QImage();
    m_key = kNoneYet;
}

void BlackboxCanvas::compose(const QImage& frame)
{
    const qint64 key = frame.isNull() ? kBlack : frame.cacheKey();
    if (key == m_key || m_canvas.isNull())
        return;
    m_canvas.fill(Qt::black);
    if (!frame.isNull()) {
        // Capping the box at the frame's own size prevents enlargement. A 1000x2000 frame on a
        // 1920x1080 canvas gets the box 1000x1080, shrinks to 540x1080 and lands at x = (1920 -
        // 540) / 2 = 690.
        const QSize bounds(qMin(frame.width(), m_canvas.width()), qMin(frame.height(), m_canvas.height()));
        const QSize target = frame.size().scaled(bounds, Qt::KeepAspectRatio);
        const QPoint offset((m_canvas.width() - target.width()) / 2, (m_canvas.height() - target.height()) / 2);
        QPainter painter(&m_canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(offset, target), frame);
    }
    m_key = key;
}

} // namespace orvanthelix::windows
