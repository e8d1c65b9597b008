#pragma once

#include "scroll/RegionMatch.h"
#include "scroll/ScrollStitchState.h"
#include "scroll/ScrollStitchStep.h"

#include <QImage>

namespace orvanthelix {

// The stitching engine: joins the frames of a vertically scrolling area into
// one tall picture. Each call finds how far the content moved, recognises
// what stands still (header, footer, margins, sidebars) and appends the new
// rows; whenever the join is not certain it refuses with a status and a
// German message and leaves the state as it was. Pure functions on any thread.

// Adds one frame. measuredStep: the scroll distance in frame rows measured
// without the pictures (0 = not measured); tolerance 0..8: with a measured
// step also try the steps within ± tolerance; allowUniformSeam: permit the
// rastered-row fallback for fractional display scales.
ScrollStitchStep appendScrollFrame(
    ScrollStitchState& state, const QImage& frame, int measuredStep, int tolerance, bool allowUniformSeam);

// Confirms that nothing fixed is still unconfirmed and, with a final frame,
// that the fixed parts still hold on it. Changes nothing.
ScrollStitchStep finishScrollStitch(const ScrollStitchState& state, const QImage& finalFrame);

} // namespace orvanthelix
