// Selection surface: construction, the live guard, and Qt input handed to
// the overlay in global logical coordinates.

#include "capture/CaptureSelectionSurface.h"

#include "capture/CaptureSelectionOverlay.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace orvanthelix {
namespace {

constexpr int kButtonTooltipDelayMs = 500;

} // namespace

CaptureSelectionSurface::CaptureSelectionSurface(CaptureSelectionOverlay* overlay, const QRect& screenGeometry,
                                                 QScreen* screen)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_overlay(overlay)
    , m_screenGeometry(screenGeometry)
    , m_generation(overlay->state().generation)
    , m_screen(screen)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_MouseTracking, true);
    setWindowTitle(translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Orvanthelix – Aufnahmeauswahl")));
    setObjectName(QStringLiteral("captureSelectionSurface"));
    setFocusPolicy(Qt::StrongFocus);
    // The crosshair is painted in its place.
    setCursor(Qt::BlankCursor);
    m_tooltipTimer = new QTimer(this);
    m_tooltipTimer->setSingleShot(true);
    m_tooltipTimer->setInterval(kButtonTooltipDelayMs);
    connect(m_tooltipTimer, &QTimer::timeout, this, [this] { showButtonTooltip(); });
}

QString CaptureSelectionSurface::translated(const char* source)
{
    return QCoreApplication::translate("orvanthelix::CaptureSelectionSurface", source);
}

CaptureSelectionSurface::~CaptureSelectionSurface() = default;

QRectF CaptureSelectionSurface::mapRect(const QRectF& r, const QRectF& from, const QRectF& to)
{
    return QRectF(to.left() + to.width() * (r.left() - from.left()) / from.width(),
                  to.top() + to.height() * (r.top() - from.top()) / from.height(),
                  r.width() * to.width() / from.width(), r.height() * to.height() / from.height());
}

QRect CaptureSelectionSurface::screenGeometry() const
{
    return m_screenGeometry;
}

QScreen* CaptureSelectionSurface::coveredScreen() const
{
    return m_screen;
}

bool CaptureSelectionSurface::isRetired() const
{
    return m_retired;
}

void CaptureSelectionSurface::markRetired()
{
    m_retired = true;
}

bool CaptureSelectionSurface::isLive() const
{
    return !m_retired && m_overlay && m_overlay->state().active && m_overlay->state().generation == m_generation;
}

QPointF CaptureSelectionSurface::mapToGlobalLogical(const QPointF& local) const
{
    return QPointF(m_screenGeometry.left() + m_screenGeometry.width() * local.x() / width(),
                   m_screenGeometry.top() + m_screenGeometry.height() * local.y() / height());
}

bool CaptureSelectionSurface::hasDevicePixelRatioChanged(double current)
{
    const double before = m_lastDevicePixelRatio;
    m_lastDevicePixelRatio = current;
    return before > 0 && !qFuzzyCompare(before, current);
}

bool CaptureSelectionSurface::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isLive()) {
        // Frame cycling comes before Qt's focus chain sees Tab.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            const int step = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) ? -1 : 1;
            if (m_overlay->cycleFrames(step)) {
                event->accept();
                return true;
            }
        }
    } else if (event->type() == QEvent::ScreenChangeInternal && isLive()) {
        // Qt 6.4 tells a widget of a new screen or scale this way (the
        // dedicated device-pixel-ratio event arrived with Qt 6.6).
        if (hasDevicePixelRatioChanged(devicePixelRatio()))
            m_overlay->handleScreenChange();
    } else if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        // QWidget repaints all of a window that gains or loses the focus when
        // the palette's active and inactive colours differ; nothing the
        // surface paints depends on them, and a whole 4K frame each time the
        // focus moves between the screens' surfaces would cost more than the
        // start itself. The children are told as QWidget tells them.
        for (QObject* child : children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && widget->isVisible() && !widget->isWindow())
                QCoreApplication::sendEvent(widget, event);
        }
        return true;
    }
    return QWidget::event(event);
}

void CaptureSelectionSurface::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    hideButtonTooltip();
    if (!isLive())
        return;
    if (event->button() == Qt::RightButton)
        m_overlay->cancel();
    else if (event->button() == Qt::LeftButton)
        m_overlay->handlePress(mapToGlobalLogical(event->position()));
}

void CaptureSelectionSurface::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && isLive())
        m_overlay->handleRelease(mapToGlobalLogical(event->position()));
}

void CaptureSelectionSurface::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (isLive())
        m_overlay->handleMove(mapToGlobalLogical(event->position()));
}

void CaptureSelectionSurface::keyPressEvent(QKeyEvent* event)
{
    if (isLive()) {
        if (event->key() == Qt::Key_Escape) {
            m_overlay->cancel();
            event->accept();
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_overlay->handleEnterKey()) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void CaptureSelectionSurface::focusInEvent(QFocusEvent*)
{
    // No repaint: the surface shows no focus (QWidget would repaint all of it).
}

void CaptureSelectionSurface::focusOutEvent(QFocusEvent*)
{
    // No repaint, as above.
}

void CaptureSelectionSurface::closeEvent(QCloseEvent* event)
{
    // The window system closing a surface of the running selection ends it.
    if (isLive())
        m_overlay->cancel();
    event->accept();
}

} // namespace orvanthelix
