// Capture panel: placing the window through the owner's callback, the
// docking position and its settings, and the screens it watches.

#include "capture/CapturePanel.h"

#include "app/SettingsKeys.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace orvanthelix {

void CapturePanel::setPlacementHandler(PlacementHandler handler)
{
    ++m_generation;
    snapExpanded(m_expanded);
    m_placementHandler = std::move(handler);
    schedulePlacement();
}

void CapturePanel::showAtEdge()
{
    if (!m_enabled) {
        hide();
        setOperational(false);
        return;
    }
    if (m_suppressed) {
        hide();
        return;
    }
    if (m_dragging)
        return;

    const quint64 generation = ++m_generation;
    updatePanelSize();
    QScreen* screen = targetScreen();
    const QPointer<CapturePanel> guard(this);
    QString message;
    if (!screen) {
        message = tr("Kein Bildschirm für das Aufnahmepanel verfügbar.");
    } else if (!m_placementHandler) {
        message = tr("Das Aufnahmepanel wird auf dieser Plattform nicht unterstützt.");
    } else {
        const QRect expected = expectedGeometry(screen, size(), m_edge, m_offset);
        // A copy: the callback may replace the panel's own.
        const PlacementHandler handler = m_placementHandler;
        message = handler(this, screen, m_edge, m_offset);
        // The callback may have destroyed, disabled or suppressed the panel,
        // or placed it anew; then this result is stale. A panel turned off
        // meanwhile stays hidden even when the callback went on to show it.
        if (!guard)
            return;
        if (!m_enabled || m_suppressed) {
            hide();
            return;
        }
        if (m_generation != generation)
            return;
        if (message.isEmpty())
            m_placedGeometry = expected;
    }

    if (message.isEmpty()) {
        m_lastPresentationError.clear();
        setOperational(true);
        return;
    }
    hide();
    setOperational(false);
    // The same reason is reported once until a placement succeeds.
    if (guard && message != m_lastPresentationError) {
        m_lastPresentationError = message;
        Q_EMIT presentationError(message);
    }
}

void CapturePanel::schedulePlacement()
{
    if (m_placementPending)
        return;
    m_placementPending = true;
    QTimer::singleShot(0, this, [this] {
        m_placementPending = false;
        showAtEdge();
    });
}

QScreen* CapturePanel::targetScreen() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!m_screenName.isEmpty()) {
        for (QScreen* screen : screens) {
            if (screen->name() == m_screenName)
                return screen;
        }
    }
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    return screens.value(0);
}

void CapturePanel::setPlacement(int edge, double offset, const QString& screenName)
{
    if (!isValidPanelEdge(edge) || !isValidPanelOffset(offset) || !isValidPanelScreenName(screenName))
        return;
    if (PanelEdge(edge) == m_edge && offset == m_offset && screenName == m_screenName)
        return;
    ++m_generation;
    m_edge = PanelEdge(edge);
    m_offset = offset;
    m_screenName = screenName;
    snapExpanded(m_expanded);
    QSettings settings;
    settings.setValue(settingKeys::capturePanelEdge, edge);
    settings.setValue(settingKeys::capturePanelOffset, offset);
    settings.setValue(settingKeys::capturePanelScreen, screenName);
    updatePanelSize();
    schedulePlacement();
}

void CapturePanel::setOperational(bool operational)
{
    if (operational == m_operational)
        return;
    m_operational = operational;
    Q_EMIT operationalChanged(operational);
}

void CapturePanel::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &CapturePanel::handleScreenGeometryChange);
    connect(screen, &QScreen::availableGeometryChanged, this, &CapturePanel::handleScreenGeometryChange);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &CapturePanel::schedulePlacement);
}

void CapturePanel::handleScreenGeometryChange()
{
    // A drag measured against the old layout would drop in the wrong place.
    m_dragging = false;
    m_dragMoved = false;
    snapExpanded(m_expanded);
    schedulePlacement();
}

} // namespace orvanthelix
