#pragma once

#include "video/recording/SurfacePresenter.h"

#include <QList>
#include <QPointer>
#include <QRect>

namespace orvanthelix {

class CornerSurface;

// The corner marks around a recorded region: one CornerSurface on each
// screen that holds a corner of the region.
class CornerMarkers {
public:
    CornerMarkers() = default;
    ~CornerMarkers();
    CornerMarkers(const CornerMarkers&) = delete;
    CornerMarkers& operator=(const CornerMarkers&) = delete;

    // Puts the surfaces (not painting yet) around region (global logical),
    // shown directly or through the presenter; a screen whose surface
    // cannot be shown goes without. Nothing while surfaces are up.
    void present(const QRect& region, const SurfacePresenter& presenter, bool presentDirectly);
    // present, then every surface starts painting.
    void activate(const QRect& region, const SurfacePresenter& presenter, bool presentDirectly);
    // Deletes the surfaces at once.
    void clear();

    QList<CornerSurface*> surfaces() const;

private:
    QList<QPointer<CornerSurface>> m_surfaces;
};

} // namespace orvanthelix
