#pragma once

namespace orvanthelix {

// Renders a small document with one object of each costly kind off screen, so
// that the first real render of the process finds the font database loaded,
// the glyphs and text engines made, the pool's threads started and the
// raster engine's tables built. Meant for start-up idle time, on any thread;
// false when the small render fails (nothing else depends on it).
bool warmUpRendering();

} // namespace orvanthelix
