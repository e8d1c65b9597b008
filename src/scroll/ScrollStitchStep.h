#pragma once

#include <QImage>
#include <QString>

namespace orvanthelix {

// Where a stitching call left the picture.
enum class ScrollStitchPhase : int {
    Appended = 0,
    Finished = 1,
    Failed = 2,
};

// Why a stitching call ended so.
enum class ScrollStitchStatus : int {
    Ok = 0,
    InvalidFrame = 1,   // empty or too small frame, no frames yet, bad arguments
    AreaResized = 2,    // the frame's size differs from the previous frame's
    NoOverlap = 3,      // no overlap found, overlap or band too small
    Ambiguous = 4,      // too little structure, repeated content, equal candidates
    ContentChanged = 5, // a sidebar, margin, edge element or the overlap changed
    LimitReached = 6,   // memory, size or frame-count limit
};

// The figures of one overlap comparison.
struct ScrollMatchDiagnostics {
    double meanDifference = -1.0;
    double structuredMeanDifference = -1.0;
    double outlierShare = -1.0;
    int structuredSamples = -1;
    int samples = -1;
    int stage = -1; // 0 best of the scoring pass, 1 final verification of the chosen step
};

// The best of the steps next to a measured step, when a join failed.
struct ScrollNeighbourDiagnostics {
    int step = -1;
    int matched = -1; // 0 or 1
    double meanDifference = -1.0;
    double structuredMeanDifference = -1.0;
    double outlierShare = -1.0;
};

// What a stitching call found out; -1 (or -1.0) where nothing set a figure.
struct ScrollStitchDiagnostics {
    int measuredStep = -1; // the caller's measured step
    int fixedTop = -1;     // identical rows at the top after refinement
    int fixedBottom = -1;
    int identicalTop = -1; // identical rows at the top before refinement
    int identicalBottom = -1;
    int candidateCount = -1; // overlap candidates (with a tolerance: steps tried)
    int acceptedCount = -1;  // candidates that scored (with a tolerance: steps that joined)
    ScrollMatchDiagnostics best;
    ScrollNeighbourDiagnostics neighbour;
    int leftMargin = 0; // the fixed parts in force after the call
    int rightMargin = 0;
    int unconfirmedEdgeElements = 0;
    int leftSidebar = 0;
    int rightSidebar = 0;
    int unconfirmedSidebars = 0;
    bool uniformSeam = false; // the step came from the rastered-row fallback
    int seamRow = -1;         // that fallback's seam, in frame rows
};

// The result of every stitching call. A default step stands for a caller's
// own failure: Failed with status Ok and nothing else set.
struct ScrollStitchStep {
    ScrollStitchPhase phase = ScrollStitchPhase::Failed;
    ScrollStitchStatus status = ScrollStitchStatus::Ok;
    QString message;   // German, for the user
    int addedRows = 0; // the frame height for the first frame, the step otherwise
    int step = 0;      // 0 for the first frame and on failure
    QImage image;      // the picture after the call; unchanged on failure
    ScrollStitchDiagnostics diagnostics;
};

} // namespace orvanthelix
