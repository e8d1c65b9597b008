/*
 * Finds how far a page scrolled between two frames when rows moved by either of two neighbouring
 * shifts. matchRasteredShift hashes the rows, derives a few base shifts from three probe rows and
 * has verifyRasteredShift test each one with both starting lanes. The verification searches a
 * LaneGraph for paths through the whole overlap and then looks for a plain seam. Row records must
 * come from the very images passed with them, because they are indexed together. findUniformSeam
 * stands apart: it reads pixels directly and needs a shift that is already known.
 */
#include "scroll/RasteredMatcher.h"

#include "scroll/StitchPixels.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

namespace orvanthelix {
namespace {

constexpr int kMinRows = 128;

bool rowsEqual(const QImage& a, const std::vector<RowRecord>& aRows, int aRow, const QImage& b,
    const std::vector<RowRecord>& bRows, int bRow)
{
    // The hash rejects most unequal rows cheaply; the byte comparison then rules out collisions.
    // It reads a's width at 4 bytes per pixel from both images, so they must share width and
    // format.
    return aRows[aRow].hash == bRows[bRow].hash
        && std::memcmp(a.constScanLine(aRow), b.constScanLine(bRow), size_t(a.width()) * 4) == 0;
}

// Rows [from, to] all uniform with colour.
bool runOfColour(const std::vector<RowRecord>& rows, int from, int to, quint32 colour)
{
    for (int r = from; r <= to; ++r) {
        if (!rows[r].uniform || rows[r].colour != colour)
            return false;
    }
    return true;
}

// Rows [from, to] all uniform with one colour.
bool uniformRun(const std::vector<RowRecord>& rows, int from, int to)
{
    return runOfColour(rows, from, to, rows[from].colour);
}

// The alignment graph of one verification: nodes (r, lane) for r = 0..L,
// lane 0 pairing current row r with previous row r + base, lane 1 with
// r + base + 1.
class LaneGraph {
public:
    // Keeps references to both record vectors, which must outlive the graph. The length makes the
    // end node (L, start) pair with previous row height, just past the last one: height 1000, base
    // 40, start 0 gives 960 rows.
    LaneGraph(const QImage& previous, const std::vector<RowRecord>& previousRows, const QImage& current,
        const std::vector<RowRecord>& currentRows, int base, int start)
        : m_previousRows(previousRows)
        , m_currentRows(currentRows)
        , m_height(current.height())
        , m_base(base)
        , m_start(start)
        , m_length(m_height - base - start)
    {
        for (int lane = 0; lane < 2; ++lane) {
            m_match[lane].assign(size_t(m_length), false);
            for (int r = 0; r < m_length; ++r) {
                const int a = paired(r, lane);
                // The bound matters for lane 1 when the start lane is 0: its last row would pair
                // with previous row height, which does not exist.
                m_match[lane][r] = a < m_height && rowsEqual(current, currentRows, r, previous, previousRows, a);
            }
        }
    }

    int length() const { return m_length; }

    int paired(int r, int lane) const { return r + m_base + lane; }

    bool match(int r, int lane) const { return r < m_length && m_match[lane][r]; }

    // Lane 1 to lane 0 inside a plain run of current.
    bool dropsToLane0(int r) const { return r >= 3 && r + 3 < m_length && uniformRun(m_currentRows, r - 3, r + 3); }

    // Lane 0 to lane 1 inside a plain run of previous.
    bool risesToLane1(int r) const
    {
        const int a = paired(r, 0);
        return r < m_length && a - 3 >= m_base + m_start && a + 3 < m_height
            && uniformRun(m_previousRows, a - 3, a + 3);
    }

    // A thin line between two plain runs, one row high in one frame and two
    // in the other: (r, lane) → (r + 2, lane).
    bool resampledEdge(int r, int lane) const
    {
        // The comparison reads rows -3 to +4 around the edge in both frames, so these bounds must
        // be checked before any record is read. They also keep r + 2 inside the node arrays for
        // solve().
        const int a = paired(r, lane);
        if (a - 3 < m_base + m_start || r <= 2 || a + 4 >= m_height || r + 4 >= m_length)
            return false;
        const auto& p = m_previousRows;
        const auto& c = m_currentRows;
        const quint32 e = p[a - 1].colour;
        const quint32 f = p[a].colour;
        const quint32 g = p[a + 2].colour;
        if (e == f || g == f)
            return false;
        for (int i = -3; i <= 4; ++i) {
            if (!p[a + i].uniform || !c[r + i].uniform)
                return false;
        }
        if (!runOfColour(p, a - 3, a - 1, e) || !runOfColour(c, r - 3, r - 1, e) || !runOfColour(p, a + 2, a + 4, g)
            || !runOfColour(c, r + 2, r + 4, g) || c[r].colour != f)
            return false;
        // Exactly one frame repeats the line colour f in its second row while the other is back to
        // e there: white, black, black, white against white, black, white, white. Equal second
        // rows are left to ordinary match edges.
        const quint32 previousNext = p[a + 1].colour;
        const quint32 currentNext = c[r + 1].colour;
        return (previousNext == f && currentNext == e) || (previousNext == e && currentNext == f);
    }

    // Marks the nodes reachable from (0, start) and those reaching (L, start).
    void solve()
    {
        const size_t nodes = size_t(m_length) + 1;
        for (int lane = 0; lane < 2; ++lane) {
            m_forward[lane].assign(nodes, false);
            m_backward[lane].assign(nodes, false);
        }
        m_forward[m_start][0] = true;
        for (int r = 0; r <= m_length; ++r) {
            // A rise stays on row r and skips one row of previous: with base 40, (100, 0) pairs
            // with 140 and (100, 1) with 141. It has to come before the lane loop, so that lane 1
            // is extended from this row too.
            if (m_forward[0][r] && risesToLane1(r))
                m_forward[1][r] = true;
            for (int lane = 0; lane < 2; ++lane) {
                if (!m_forward[lane][r])
                    continue;
                if (match(r, lane))
                    m_forward[lane][r + 1] = true;
                if (resampledEdge(r, lane))
                    m_forward[lane][r + 2] = true;
                // A drop skips one row of current instead: with base 40, (100, 1) and (101, 0)
                // both pair with previous row 141.
                if (lane == 1 && dropsToLane0(r))
                    m_forward[0][r + 1] = true;
            }
        }
        m_backward[m_start][m_length] = true;
        for (int r = m_length - 1; r >= 0; --r) {
            // Lane 1 goes first because a rise makes lane 0 depend on lane 1 of the same row.
            m_backward[1][r] = (match(r, 1) && m_backward[1][r + 1]) || (resampledEdge(r, 1) && m_backward[1][r + 2])
                || (dropsToLane0(r) && m_backward[0][r + 1]);
            m_backward[0][r] = (match(r, 0) && m_backward[0][r + 1]) || (resampledEdge(r, 0) && m_backward[0][r + 2])
                || (risesToLane1(r) && m_backward[1][r]);
        }
    }

    // The match edge from (r, lane) lies on a path from start to end.
    bool onCompletePath(int r, int lane) const
    {
        return match(r, lane) && m_forward[lane][r] && m_backward[lane][r + 1];
    }

private:
    const std::vector<RowRecord>& m_previousRows;
    const std::vector<RowRecord>& m_currentRows;
    int m_height;
    int m_base;
    int m_start;
    int m_length;
    std::vector<bool> m_match[2];
    std::vector<bool> m_forward[2];
    std::vector<bool> m_backward[2];
};

} // namespace

std::vector<RowRecord> rowRecords(const QImage& image)
{
    std::vector<RowRecord> records(size_t(std::max(0, image.height())));
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = stitchRow(image, y);
        quint64 hash = 0x14650FB0739D0383ull;
        bool uniform = true;
        for (int x = 0; x < width; ++x) {
            hash = (hash ^ row[x]) * 0x100000001B3ull;
            uniform = uniform && row[x] == row[0];
        }
        // A row of one colour that is not opaque counts as not uniform, so it must be matched like
        // content and cannot serve as a seam.
        records[size_t(y)] = {hash, uniform && width > 0 && isOpaquePixel(row[0]), width > 0 ? row[0] : 0u};
    }
    return records;
}

RasteredMatch verifyRasteredShift(const QImage& previous, const std::vector<RowRecord>& previousRows,
    const QImage& current, const std::vector<RowRecord>& currentRows, int baseShift, int startLane)
{
    const int height = current.height();
    if (baseShift < 0 || (startLane != 0 && startLane != 1) || previous.size() != current.size()
        || int(previousRows.size()) != height || int(currentRows.size()) != height
        || height - baseShift - startLane < kMinRows)
        return {};
    LaneGraph graph(previous, previousRows, current, currentRows, baseShift, startLane);
    graph.solve();

    const int length = graph.length();
    int laneRows[2] = {0, 0};
    for (int r = 0; r < length; ++r) {
        if (currentRows[size_t(r)].uniform)
            continue;
        const bool lane0 = graph.onCompletePath(r, 0);
        const bool lane1 = graph.onCompletePath(r, 1);
        // Equal flags mean the row is either explained by no complete path or by both lanes; one
        // such content row rejects the whole shift.
        if (lane0 == lane1)
            return {};
        ++laneRows[lane1 ? 1 : 0];
    }
    // Both lanes need real evidence, and the start lane must hold at least twice the other's rows:
    // 40 against 20 passes, 40 against 21 does not.
    if (laneRows[0] < 8 || laneRows[1] < 8 || laneRows[startLane] < 2 * laneRows[1 - startLane])
        return {};

    const int shift = baseShift + startLane;
    // The topmost seam wins. The bound keeps shift + g + 1 below height, and one plain row is
    // required on each side of g.
    for (int g = 1; g + 1 < std::min(height - shift, length); ++g) {
        const QRgb colour = stitchRow(current, g)[0];
        if (isOpaquePixel(colour) && runOfColour(currentRows, g - 1, g + 1, colour)
            && runOfColour(previousRows, shift + g - 1, shift + g + 1, colour))
            return {true, shift, g, laneRows[1]};
    }
    return {};
}

RasteredMatch matchRasteredShift(const QImage& previous, const QImage& current, qint64 byteBudget)
{
    const int width = current.width();
    const int height = current.height();
    // The limits are tested before any records are allocated; the products are taken in 64 bits so
    // that they cannot overflow.
    if (previous.isNull() || previous.size() != current.size() || previous.format() != QImage::Format_ARGB32
        || current.format() != QImage::Format_ARGB32 || byteBudget < 145 * qint64(height) + 65536
        || qint64(width) * height > 4'000'000)
        return {};
    const std::vector<RowRecord> previousRows = rowRecords(previous);
    const std::vector<RowRecord> currentRows = rowRecords(current);

    std::vector<int> anchors;
    // Plain rows are left out because they would equal too many others. As a candidate leaves at
    // least kMinRows rows of overlap, row r here has its partner r + shift inside previous.
    for (int r = 0; r < std::min(height, kMinRows); ++r) {
        if (!currentRows[size_t(r)].uniform)
            anchors.push_back(r);
    }
    if (anchors.size() < 8)
        return {};

    std::set<int> candidates;
    const int probes[] = {anchors.front(), anchors[anchors.size() / 2], anchors.back()};
    for (size_t p = 0; p < std::size(probes); ++p) {
        const int b = probes[p];
        std::set<int> shifts;
        for (int i = b + 1; i < height; ++i) {
            if (!rowsEqual(previous, previousRows, i, current, currentRows, b))
                continue;
            // An equal row may lie on either lane: for b = 10 and i = 51 the distance 41 is base
            // 41 on lane 0 or base 40 on lane 1. Both are kept, except a base of 0.
            for (const int shift : {i - b - 1, i - b}) {
                if (shift > 0 && height - shift >= kMinRows)
                    shifts.insert(shift);
            }
        }
        if (p == 0) {
            candidates = std::move(shifts);
        } else {
            // A base survives only if every probe so far allows it. Both sets are sorted, as
            // set_intersection requires.
            std::set<int> kept;
            std::set_intersection(
                candidates.begin(), candidates.end(), shifts.begin(), shifts.end(), std::inserter(kept, kept.end()));
            candidates = std::move(kept);
        }
    }
    // Bounds the verification work: a frame of 4,000,000 pixels may have at most four candidates.
    if (candidates.empty() || candidates.size() > 16 || qint64(candidates.size()) * height * width > 16'000'000)
        return {};

    RasteredMatch found;
    for (const int base : candidates) {
        // Two successes are refused even when they give the same shift, such as base 40 on lane 1
        // and base 41 on lane 0.
        for (int lane = 0; lane < 2; ++lane) {
            const RasteredMatch match = verifyRasteredShift(previous, previousRows, current, currentRows, base, lane);
            if (!match.matched)
                continue;
            if (found.matched)
                return {}; // two explanations: no sure seam
            found = match;
        }
    }
    return found;
}

int findUniformSeam(const QImage& previous, const QImage& current, int shift, int after, int limit)
{
    if (previous.isNull() || previous.size() != current.size() || shift <= 0
        || previous.format() != QImage::Format_ARGB32 || current.format() != QImage::Format_ARGB32)
        return -1;
    const int height = current.height();
    // Starting at 1 or later keeps d - 1 valid even for a negative after. With height 1000, shift
    // 40 and limit 500 the last row tried is 498.
    for (int d = std::max(1, after + 1); d + 1 < std::min(height - shift, limit); ++d) {
        const QRgb colour = stitchRow(current, d)[0];
        if (!isOpaquePixel(colour))
            continue;
        bool seam = true;
        for (int i = -1; i <= 1 && seam; ++i)
            seam = rowIsColour(current, d + i, colour) && rowIsColour(previous, shift + d + i, colour);
        if (seam)
            return d;
    }
    return -1;
}

} // namespace orvanthelix
