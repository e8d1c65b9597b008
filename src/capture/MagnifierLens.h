#pragma once

#include <QImage>

namespace orvanthelix {

// The look of the selection's magnifier around a zoom image: the dark ring
// with its ground, the zoom's pixels as sharp blocks inside the circle, the
// grid, the accent cross and the white ring. What never changes is drawn
// once per side and pixel ratio and kept for the next surfaces and
// selections too (a start would otherwise draw it anew for every screen);
// each pointer move only lays the new zoom image between those layers, by
// hand. Painting the ring and the clipped lens anew for every move would go
// through the raster engine's span paths, which hand fills of a few hundred
// spans to a thread pool and cost far more than the few pixels involved.
class MagnifierLens {
public:
    // How far the drawing reaches beyond the magnifier's square (the ring's
    // pen is 7 wide).
    static constexpr double kReach = 5;

    // The magnifier for a square of that logical side, as an image of the
    // square grown by kReach on every side at that pixel ratio. zoom is a
    // small square image (17 x 17); null leaves the ground dark.
    QImage render(double side, double devicePixelRatio, const QImage& zoom);

private:
    // The fixed layers for one side and pixel ratio.
    struct Layers {
        double side = 0;
        double ratio = 0;
        QImage back;  // ring and ground
        QImage front; // grid and cross inside the circle, and the white ring
        QImage mask;  // the circle's coverage, in its alpha channel
    };
    static Layers drawLayers(double side, double devicePixelRatio);
    void prepare(double side, double devicePixelRatio);

    Layers m_layers;
};

} // namespace orvanthelix
