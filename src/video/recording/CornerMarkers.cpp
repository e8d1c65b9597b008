/*
 * Puts a CornerSurface on each screen that holds a corner of the region and keeps them in one list
 * until clear. activate goes through present first, which leaves existing surfaces alone, so marks
 * presented earlier are merely switched on. A new region therefore needs clear before it. The list
 * holds QPointers, so a surface deleted elsewhere reads as null.
 */
#include "video/recording/CornerMarkers.h"

#include "video/recording/CornerSurface.h"

#include <QGuiApplication>
#include <QScreen>

namespace orvanthelix {
namespace {

// How far the surfaces reach beyond the region.
constexpr int kReach = 10;

// A screen crossed only by an edge or the middle of the region has no mark to show and gets no
// surface.
bool holdsACorner(const QRect& screen, const QRect& region)
{
    return screen.contains(region.topLeft()) || screen.contains(region.topRight())
        || screen.contains(region.bottomLeft()) || screen.contains(region.bottomRight());
}

} // namespace

CornerMarkers::~CornerMarkers()
{
    clear();
}

void CornerMarkers::present(const QRect& region, const SurfacePresenter& presenter, bool presentDirectly)
{
    // Entries whose surface has died still count here; only clear makes room for new ones.
    if (!m_surfaces.isEmpty() || region.isEmpty() || (!presenter && !presentDirectly))
        return;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect screenGeometry = screen->geometry();
        if (!holdsACorner(screenGeometry, region))
            continue;
        // Cut to the screen, so at its edge the surface reaches less far. A region at (100, 100)
        // well inside a screen gives an area from (90, 90), and in the surface's own coordinates
        // the region then starts at (10, 10).
        const QRect area = region.adjusted(-kReach, -kReach, kReach, kReach).intersected(screenGeometry);
        const QPoint origin = area.topLeft();
        auto* surface = new CornerSurface(region.translated(-origin), screenGeometry.translated(-origin));
        surface->setFixedSize(area.size());
        if (presentDirectly) {
            surface->setGeometry(area);
            surface->show();
        } else if (!presenter(surface, screen, area, false).isEmpty()) {
            delete surface;
            continue;
        }
        m_surfaces.append(surface);
    }
}

void CornerMarkers::activate(const QRect& region, const SurfacePresenter& presenter, bool presentDirectly)
{
    present(region, presenter, presentDirectly);
    for (const QPointer<CornerSurface>& surface : std::as_const(m_surfaces)) {
        if (surface)
            surface->setActive(true);
    }
}

void CornerMarkers::clear()
{
    // The list is emptied before the first delete, so m_surfaces holds no surface that is being
    // destroyed. Deleting a null pointer does nothing.
    const QList<QPointer<CornerSurface>> surfaces = std::exchange(m_surfaces, {});
    for (const QPointer<CornerSurface>& surface : surfaces)
        delete surface.data();
}

QList<CornerSurface*> CornerMarkers::surfaces() const
{
    QList<CornerSurface*> live;
    for (const QPointer<CornerSurface>& surface : m_surfaces) {
        if (surface)
            live.append(surface.data());
    }
    return live;
}

} // namespace orvanthelix
