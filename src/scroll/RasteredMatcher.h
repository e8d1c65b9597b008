#pragma once

#include <QImage>
#include <QtGlobal>

#include <vector>

namespace orvanthelix {

// The shift between two frames of a page shown at a fractional display scale,
// where scrolling by whole logical pixels moves some rows by n physical
// pixels and others by n + 1: rows are compared exactly, the two shifts may
// alternate only inside plain runs, and the frames are joined at a seam of
// plain rows. All images are QImage::Format_ARGB32.

// One row: an FNV-style hash of its pixels, and whether every pixel equals
// the first one, which is opaque.
struct RowRecord {
    quint64 hash = 0;
    bool uniform = false;
    quint32 colour = 0; // the row's first pixel
};

struct RasteredMatch {
    bool matched = false;
    int shift = 0;
    int seamRow = -1; // -1 = none
    int count = 0;    // rows matched with the larger of the two shifts
};

std::vector<RowRecord> rowRecords(const QImage& image);

// The one shift (with its seam) that explains current as previous scrolled;
// no match when none or more than one does, or the frames exceed the
// 4,000,000-pixel or byteBudget bounds.
RasteredMatch matchRasteredShift(const QImage& previous, const QImage& current, qint64 byteBudget);

// Whether current follows previous with rows shifted by baseShift or
// baseShift + 1, starting and ending with the shift of startLane (0 or 1);
// the match's shift is baseShift + startLane.
RasteredMatch verifyRasteredShift(const QImage& previous, const std::vector<RowRecord>& previousRows,
    const QImage& current, const std::vector<RowRecord>& currentRows, int baseShift, int startLane);

// The first row d > after (d + 1 below both H - shift and limit) where rows
// d - 1 .. d + 1 of current and shift + d - 1 .. shift + d + 1 of previous are
// all of one opaque colour; -1 when there is none.
int findUniformSeam(const QImage& previous, const QImage& current, int shift, int after, int limit);

} // namespace orvanthelix
