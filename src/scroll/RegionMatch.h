#pragma once

#include <QImage>
#include <QtGlobal>

#include <array>
#include <vector>

namespace orvanthelix {

// How well rows [top, bandEnd - step) of current, columns [left, right),
// show previous's rows moved up by step. Only structured samples (next to an
// edge) can tell a right step from a wrong one, so a match needs enough of
// them besides small differences.
struct RegionMatch {
    bool matched = false;
    bool structured = false;
    double score = 0; // lower is better
    double meanDifference = 255;
    double structuredMeanDifference = 255;
    double outlierShare = 1; // share of samples differing by more than 24
    int structuredSamples = 0;
    int samples = 0;
};

// verify compares every pixel; otherwise up to 160 rows × 256 columns are
// sampled evenly. right -1 means the width.
RegionMatch matchRegion(
    const QImage& previous, const QImage& current, int top, int bandEnd, int step, bool verify, int left, int right);

// matchRegion in verify mode, stopping as soon as the differences alone
// refuse the match: a match carries the complete figures, a refusal those of
// the rows compared until then.
RegionMatch verifyRegion(
    const QImage& previous, const QImage& current, int top, int bandEnd, int step, int left, int right);

// 16 segment means × (red, green, blue, alpha) per row, for the fast overlap search.
using RowSignature = std::array<quint8, 64>;
std::vector<RowSignature> rowSignatures(const QImage& frame);

} // namespace orvanthelix
