/*
 * Paints the dimmed screen and the region's frame from the panel's current state and turns keys
 * and close requests into signals. It keeps no copy of phase, region or screen: each paint asks
 * the panel, so a change there shows with the next repaint. The panel alone decides whether the
 * window goes away.
 */
#include "video/recording/VideoCaptureSurface.h"

#include "video/recording/VideoCapturePanel.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace orvanthelix {

VideoCaptureSurface::VideoCaptureSurface(VideoCapturePanel* panel, const QRect& screenGeometry)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_panel(panel)
{
    setObjectName(QStringLiteral("videoCaptureSurface"));
    setWindowTitle(tr("Orvanthelix – Videoaufnahme"));
    // Closing this helper window must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(screenGeometry);
}

void VideoCaptureSurface::paintEvent(QPaintEvent*)
{
    // During the countdown nothing is dimmed or framed.
    if (!m_panel || m_panel->phase() == VideoCapturePanel::Countdown)
        return;
    const QScreen* screen = m_panel->recordingScreen();
    if (!screen)
        return;
    const QRect region = m_panel->options().region.translated(-screen->geometry().topLeft());
    QPainter painter(this);
    QPainterPath dimmed;
    // With the odd-even rule the region, covered by both rectangles, stays clear and only the rest
    // is dimmed.
    dimmed.setFillRule(Qt::OddEvenFill);
    dimmed.addRect(rect());
    dimmed.addRect(region);
    painter.fillPath(dimmed, QColor(0, 0, 0, 60));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(QStringLiteral("#FEA42E")), 1.5, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(region);
}

void VideoCaptureSurface::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        Q_EMIT cancelRequested();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // In other phases Enter goes on to the base class.
    if (enter && m_panel && m_panel->phase() == VideoCapturePanel::Options) {
        event->accept();
        Q_EMIT confirmRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VideoCaptureSurface::closeEvent(QCloseEvent* event)
{
    // The window stays open until the panel has handled the cancel.
    event->ignore();
    Q_EMIT cancelRequested();
}

} // namespace orvanthelix
