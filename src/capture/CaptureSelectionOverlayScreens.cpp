// Selection overlay: watching the screens while a selection runs, and
// suspending it until the owner has checked the monitor layout.

#include "capture/CaptureSelectionOverlay.h"

#include "capture/CaptureSelectionSurface.h"
#include "capture/SelectionGeometry.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QTimer>

namespace orvanthelix {

void CaptureSelectionOverlay::watchScreenChanges()
{
    auto* application = qGuiApp;
    m_screenConnections.append(
        connect(application, &QGuiApplication::screenAdded, this, [this](QScreen*) { handleScreenChange(); }));
    m_screenConnections.append(connect(application, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        retireScreenSurfaces(screen);
        handleScreenChange();
    }));
    // Every screen, covered or not: a change anywhere may move the covered
    // ones. Screens added later need no watcher; their arrival is the change.
    const auto changed = [this] { handleScreenChange(); };
    for (QScreen* screen : QGuiApplication::screens())
        m_screenConnections.append(trackScreen(screen, this, changed, changed));
}

void CaptureSelectionOverlay::handleScreenChange()
{
    if (!m_state.active || m_state.layoutCheckQueued)
        return;
    setInteractionSuspended(true);
    m_state.layoutCheckQueued = true;
    // One check for a burst of notifications, after they have all arrived.
    QTimer::singleShot(0, this, [this, generation = m_state.generation] {
        if (!m_state.active || m_state.generation != generation)
            return;
        m_state.layoutCheckQueued = false;
        writeDiagnostic(QJsonObject{{QStringLiteral("event"), QStringLiteral("capture-diagnostic")},
                                    {QStringLiteral("reason"), QStringLiteral("qt_layout_check_requested")}});
        Q_EMIT displayScaleChanged();
    });
}

void CaptureSelectionOverlay::retireScreenSurfaces(QScreen* screen)
{
    if (!m_state.active)
        return;
    setInteractionSuspended(true);
    for (qsizetype i = m_surfaces.size() - 1; i >= 0; --i) {
        CaptureSelectionSurface* surface = m_surfaces.at(i);
        if (!surface || surface->coveredScreen() != screen)
            continue;
        surface->markRetired();
        m_surfaces.removeAt(i);
        m_retiredSurfaces.append(surface);
        // Taken down from the event loop: the screen is going away right now.
        QTimer::singleShot(0, this, [this, guarded = QPointer<CaptureSelectionSurface>(surface),
                                     generation = m_state.generation] {
            if (guarded) {
                guarded->hide();
                guarded->close();
                guarded->deleteLater();
            }
            if (!m_state.active || m_state.generation != generation || !m_surfaceActivator)
                return;
            const QList<CaptureSelectionSurface*> remaining = liveSurfaces();
            if (!remaining.isEmpty())
                m_surfaceActivator(remaining.first());
        });
    }
}

} // namespace orvanthelix
