/*
 * Draws the track and handles and turns left-button drags into range requests. A press chooses the
 * handle and its grab offset; press, move and release then go through follow, which turns the
 * pointer position into a time and passes the wanted range to the handler without storing it.
 * Painting and the next drag step read the range last stored by setRange, so an owner that ignores
 * a request leaves the handles where they are.
 */
#include "video/export/GifRangeSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

constexpr double kTrackInset = 10;
constexpr double kHandleRadius = 7;

} // namespace

GifRangeSlider::GifRangeSlider(QWidget* parent)
    : QWidget(parent)
{
}

void GifRangeSlider::setChangeHandler(std::function<void(qint64, qint64)> handler)
{
    m_changeHandler = std::move(handler);
}

void GifRangeSlider::setDuration(qint64 durationMs)
{
    // Kept at 1 or more because positionOf divides by it.
    m_durationMs = std::max<qint64>(durationMs, 1);
    update();
}

void GifRangeSlider::setRange(qint64 startMs, qint64 endMs)
{
    m_startMs = startMs;
    m_endMs = endMs;
    update();
}

QSize GifRangeSlider::sizeHint() const
{
    return {224, 30};
}

double GifRangeSlider::trackLength() const
{
    // At least 1 pixel, so that follow can divide by it in a very narrow widget.
    return std::max(width() - 2 * kTrackInset, 1.0);
}

double GifRangeSlider::positionOf(qint64 timeMs) const
{
    // In a widget 224 wide the track is 204 long, so 5000 ms of 10000 lies at 102 + 10 = 112.
    return double(timeMs) / double(m_durationMs) * trackLength() + kTrackInset;
}

void GifRangeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    const double start = positionOf(m_startMs);
    const double end = positionOf(m_endMs);

    QPen track(palette().color(QPalette::Mid), 4, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(track);
    painter.drawLine(QPointF(kTrackInset, middle), QPointF(kTrackInset + trackLength(), middle));
    track.setColor(palette().color(QPalette::Highlight));
    painter.setPen(track);
    painter.drawLine(QPointF(start, middle), QPointF(end, middle));

    painter.setPen(QPen(palette().color(QPalette::Base), 2, Qt::SolidLine, Qt::SquareCap));
    painter.setBrush(palette().color(QPalette::Highlight));
    for (const double x : {start, end})
        painter.drawEllipse(QPointF(x, middle), kHandleRadius, kHandleRadius);
}

void GifRangeSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const double x = event->position().x();
    const double start = positionOf(m_startMs);
    const double end = positionOf(m_endMs);
    // The midpoint decides, so a press anywhere takes the nearer handle; exactly in the middle it
    // is the start.
    m_startActive = x <= (start + end) / 2;
    // Grabbed on the handle: it keeps its place under the pointer.
    const double fromCentre = x - (m_startActive ? start : end);
    m_grabOffset = std::abs(fromCentre) <= kHandleRadius ? fromCentre : 0;
    m_dragging = true;
    follow(x);
    event->accept();
}

void GifRangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The button is up although no release ended the drag here; the drag stops without moving the
    // handle.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_dragging = false;
        return;
    }
    follow(event->position().x());
    event->accept();
}

void GifRangeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    follow(event->position().x());
    m_dragging = false;
    event->accept();
}

void GifRangeSlider::follow(double x)
{
    const double fraction = std::clamp((x - m_grabOffset - kTrackInset) / trackLength(), 0.0, 1.0);
    const qint64 time = std::llround(fraction * double(m_durationMs));
    qint64 start = m_startMs;
    qint64 end = m_endMs;
    // The active handle stops 1 ms short of the other, so the range is never empty: with 3000 to
    // 5000, dragging the start to 6000 asks for 4999.
    if (m_startActive)
        start = std::min(time, m_endMs - 1);
    else
        end = std::max(time, m_startMs + 1);
    if ((start == m_startMs && end == m_endMs) || !m_changeHandler)
        return;
    m_changeHandler(start, end);
}

} // namespace orvanthelix
