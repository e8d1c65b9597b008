#include "ocr/QrFinderCensus.h"

#include "foundation/ParallelWork.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <vector>

namespace orvanthelix {

namespace {

constexpr int kBlock = 8; // one uint64_t of bytes, see rowRuns
constexpr int kFlatRange = 24;
// Rows 2, 5, 8, …: every finder centre (three modules, at least three pixels)
// is crossed by one of them.
constexpr int kRowStep = 3;
// Module sizes below this many pixels are those of the strokes of screen text.
constexpr qreal kTextModule = 2.5;

// Sum, lowest and highest value of each 8×8 block of the grey image. The
// rows of a block row are first folded column by column (which vectorizes),
// then the columns block by block.
struct BlockStatistics
{
    explicit BlockStatistics(const QImage& grey)
        : columns((grey.width() + kBlock - 1) / kBlock)
        , rows((grey.height() + kBlock - 1) / kBlock)
        , sums(size_t(columns) * rows)
        , counts(size_t(columns) * rows)
        , lows(size_t(columns) * rows)
        , highs(size_t(columns) * rows)
    {
        const int width = grey.width();
        std::vector<uint16_t> columnSums(static_cast<size_t>(width));
        std::vector<uchar> columnLows(static_cast<size_t>(width));
        std::vector<uchar> columnHighs(static_cast<size_t>(width));
        for (int by = 0; by < rows; ++by) {
            const int top = by * kBlock;
            const int height = std::min(kBlock, grey.height() - top);
            std::fill(columnSums.begin(), columnSums.end(), 0);
            std::fill(columnLows.begin(), columnLows.end(), 255);
            std::fill(columnHighs.begin(), columnHighs.end(), 0);
            for (int y = top; y < top + height; ++y) {
                const uchar* line = grey.constScanLine(y);
                for (int x = 0; x < width; ++x) {
                    columnSums[size_t(x)] = uint16_t(columnSums[size_t(x)] + line[x]);
                    columnLows[size_t(x)] = std::min(columnLows[size_t(x)], line[x]);
                    columnHighs[size_t(x)] = std::max(columnHighs[size_t(x)], line[x]);
                }
            }
            for (int bx = 0; bx < columns; ++bx) {
                const int left = bx * kBlock;
                const int right = std::min(left + kBlock, width);
                int sum = 0;
                uchar low = 255, high = 0;
                const auto fold = [&](int x) {
                    sum += columnSums[size_t(x)];
                    low = std::min(low, columnLows[size_t(x)]);
                    high = std::max(high, columnHighs[size_t(x)]);
                };
                if (right - left == kBlock)
                    for (int k = 0; k < kBlock; ++k) // a fixed count, unrolled
                        fold(left + k);
                else
                    for (int x = left; x < right; ++x)
                        fold(x);
                const size_t block = size_t(by) * columns + bx;
                sums[block] = sum;
                counts[block] = (right - left) * height;
                lows[block] = low;
                highs[block] = high;
            }
        }
    }

    int columns;
    int rows;
    std::vector<int> sums;
    std::vector<int> counts;
    std::vector<uchar> lows;
    std::vector<uchar> highs;
};

// The image binarized as the decoder does it, with a local-average threshold
// per block: each block's mean (for a flat block a guess from its
// neighbours), averaged over the surrounding 5×5 blocks. For the inverted
// image the same rules run on the inverted values, which is not simply the
// opposite of the plain result. Pixels are binarized when asked for: whole
// rows for the scan, single pixels for the checks around a hit.
class Binarizer
{
public:
    Binarizer(const QImage& grey, const BlockStatistics& blocks, bool inverted)
        : m_bits(grey.constBits())
        , m_stride(grey.bytesPerLine())
        , m_width(grey.width())
        , m_height(grey.height())
        , m_columns(blocks.columns)
        , m_inverted(inverted)
        , m_thresholds(blockThresholds(blocks, inverted))
        , m_row(size_t(m_columns) * kBlock + 8)
        , m_rowThresholds(size_t(m_columns) * kBlock)
    {
    }

    bool dark(int x, int y) const
    {
        const uchar value = m_bits[y * m_stride + x];
        const uchar threshold = m_thresholds[size_t(y / kBlock) * m_columns + size_t(x / kBlock)];
        return m_inverted ? value >= threshold : value <= threshold;
    }

    // The lengths of the runs of one row and whether the first run is dark.
    // The row is binarized into bytes by plain loops over locals (a store
    // through uchar* could change any member, which stops vectorization);
    // the changes of colour are then found eight pixels at a time, as the
    // bytes that differ from their left neighbours.
    bool rowRuns(int y, std::vector<int>* lengths) const
    {
        lengths->clear();
        const int width = m_width;
        const int columns = m_columns;
        const uchar* line = m_bits + y * m_stride;
        const uchar* blockThresholds = m_thresholds.data() + size_t(y / kBlock) * columns;
        uchar* thresholds = m_rowThresholds.data();
        uchar* dark = m_row.data();
        for (int block = 0; block < columns; ++block) {
            const uint64_t spread = blockThresholds[block] * uint64_t(0x0101010101010101);
            std::memcpy(thresholds + size_t(block) * kBlock, &spread, sizeof spread);
        }
        if (m_inverted)
            for (int x = 0; x < width; ++x)
                dark[x] = line[x] >= thresholds[x];
        else
            for (int x = 0; x < width; ++x)
                dark[x] = line[x] <= thresholds[x];

        int start = 0;
        for (int x = 1; x < width; x += 8) {
            uint64_t here, left;
            std::memcpy(&here, dark + x, sizeof here); // the row has room for this
            std::memcpy(&left, dark + x - 1, sizeof left);
            uint64_t changes = here ^ left;
            if (width - x < 8)
                changes &= (uint64_t(1) << (8 * (width - x))) - 1;
            for (; changes; changes &= changes - 1) {
                const int at = x + std::countr_zero(changes) / 8;
                lengths->push_back(at - start);
                start = at;
            }
        }
        lengths->push_back(width - start);
        return dark[0] != 0;
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    // Kept in plain values: dark in the inverted image is a value at or above the threshold.
    static std::vector<uchar> blockThresholds(const BlockStatistics& blocks, bool inverted)
    {
        const int rows = blocks.rows;
        const int columns = blocks.columns;
        const auto index = [columns](int bx, int by) { return size_t(by) * columns + bx; };
        std::vector<int> levels(blocks.sums.size());
        for (int by = 0; by < rows; ++by)
            for (int bx = 0; bx < columns; ++bx) {
                const size_t block = index(bx, by);
                const int count = blocks.counts[block];
                const int sum = inverted ? 255 * count - blocks.sums[block] : blocks.sums[block];
                const int low = inverted ? 255 - blocks.highs[block] : blocks.lows[block];
                const int high = inverted ? 255 - blocks.lows[block] : blocks.highs[block];
                // Whole blocks are the rule: a shift rather than a division.
                int level = count == kBlock * kBlock ? sum >> 6 : sum / count;
                if (high - low <= kFlatRange) {
                    level = low / 2;
                    if (by > 0 && bx > 0) {
                        const int neighbours = (levels[index(bx, by - 1)] + 2 * levels[index(bx - 1, by)]
                                                + levels[index(bx - 1, by - 1)]) / 4;
                        if (low < neighbours)
                            level = neighbours;
                    }
                }
                levels[block] = level;
            }
        // The 5×5 average as running sums, first along the rows, then down
        // the columns; windows are clipped at the edges.
        const auto window = [](int centre, int size) {
            return std::pair{std::max(0, centre - 2), std::min(size - 1, centre + 2)};
        };
        std::vector<int> across(levels.size());
        for (int by = 0; by < rows; ++by) {
            const int* level = levels.data() + index(0, by);
            int sum = 0;
            for (int nx = 0; nx <= std::min(columns - 1, 2); ++nx)
                sum += level[nx];
            for (int bx = 0; bx < columns; ++bx) {
                across[index(bx, by)] = sum;
                if (bx + 3 < columns)
                    sum += level[bx + 3];
                if (bx - 2 >= 0)
                    sum -= level[bx - 2];
            }
        }
        std::vector<int> down(size_t(columns), 0);
        for (int ny = 0; ny <= std::min(rows - 1, 2); ++ny)
            for (int bx = 0; bx < columns; ++bx)
                down[size_t(bx)] += across[index(bx, ny)];
        std::vector<uchar> thresholds(levels.size());
        for (int by = 0; by < rows; ++by) {
            const auto [top, bottom] = window(by, rows);
            for (int bx = 0; bx < columns; ++bx) {
                const auto [left, right] = window(bx, columns);
                const int count = (bottom - top + 1) * (right - left + 1);
                const int sum = down[size_t(bx)];
                const int average = count == 25 ? sum / 25 : sum / count;
                thresholds[index(bx, by)] = uchar(inverted ? 255 - average : average);
                if (by + 3 < rows)
                    down[size_t(bx)] += across[index(bx, by + 3)];
                if (by - 2 >= 0)
                    down[size_t(bx)] -= across[index(bx, by - 2)];
            }
        }
        return thresholds;
    }

    const uchar* m_bits;
    qsizetype m_stride;
    int m_width;
    int m_height;
    int m_columns;
    bool m_inverted;
    std::vector<uchar> m_thresholds;
    // Scratch rows of rowRuns.
    mutable std::vector<uchar> m_row;
    mutable std::vector<uchar> m_rowThresholds;
};

// Five runs in the ratio 1:1:3:1:1, each within slack tenths of a module and
// half a pixel of its place (in integers: seven times the distance to it,
// against T = seven modules). Across the row and the column the slack is 0.8
// and along the diagonals 1.2, more than the decoder's own detector allows.
constexpr int kSlack = 8;
constexpr int kDiagonalSlack = 12;

bool finderRatio(const std::array<int, 5>& runs, int slack, qreal* moduleSize)
{
    const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    if (total < 7)
        return false;
    const int tolerance = slack * total + 35;
    const auto near = [&](int run, int modules) { return 10 * std::abs(7 * run - modules * total) <= tolerance; };
    // The centre first: it rejects most windows of ordinary pictures.
    if (!near(runs[2], 3) || !near(runs[1], 1) || !near(runs[3], 1) || !near(runs[0], 1) || !near(runs[4], 1))
        return false;
    *moduleSize = total / 7.0;
    return true;
}

// The same pattern along a line through (x, y) in the direction (dx, dy): the
// dark centre run both ways, then two more runs each way. The length of the
// pattern in pixels goes to spread, and the number of steps from (x, y) to
// the middle of the centre run to shift.
bool finderAlong(const Binarizer& image, int x, int y, int dx, int dy, qreal module, qreal* spread, int* shift)
{
    // Runs longer than these cannot fit the ratio even if the others grow with them.
    const int ring = int(module * 4) + 4;
    const std::array<int, 5> longest{ring, ring, int(module * 7) + 5, ring, ring};
    std::array<int, 5> runs{0, 0, 1, 0, 0};
    // Backwards through runs 2, 1, 0; forwards through 2, 3, 4.
    const auto walk = [&](int step) {
        const int outer = 2 + 2 * step;
        int run = 2;
        bool dark = true;
        int xx = x + step * dx, yy = y + step * dy;
        for (; xx >= 0 && yy >= 0 && xx < image.width() && yy < image.height(); xx += step * dx, yy += step * dy) {
            const bool here = image.dark(xx, yy);
            if (here != dark) {
                if (run == outer)
                    return true;
                run += step;
                dark = here;
            }
            if (++runs[size_t(run)] > longest[size_t(run)])
                return false;
        }
        // An outer run may end at the edge of the image.
        return run == outer;
    };
    if (!walk(-1))
        return false;
    const int backwards = runs[2] - 1;
    qreal lineModule = 0;
    if (!walk(1) || !finderRatio(runs, dx != 0 && dy != 0 ? kDiagonalSlack : kSlack, &lineModule))
        return false;
    *spread = lineModule * 7 * std::sqrt(qreal(dx * dx + dy * dy));
    *shift = (runs[2] - 1 - 2 * backwards) / 2;
    return true;
}

// Whether the region of one colour at (x, y) is closed within radius pixels,
// as the centre square of a finder and the light ring around it are: each is
// held in by the next ring. Glyph parts and the gaps between lines of text
// run on.
bool closedRegion(const Binarizer& image, int x, int y, bool dark, int radius, std::vector<uchar>* seen,
                  std::vector<std::pair<int, int>>* stack)
{
    const int side = 2 * radius + 1;
    seen->assign(size_t(side) * side, 0);
    stack->clear();
    stack->push_back({x, y});
    (*seen)[size_t(radius) * side + radius] = 1;
    while (!stack->empty()) {
        const auto [px, py] = stack->back();
        stack->pop_back();
        if (std::abs(px - x) == radius || std::abs(py - y) == radius)
            return false;
        for (const auto& [nx, ny] : {std::pair{px + 1, py}, std::pair{px - 1, py}, std::pair{px, py + 1},
                                     std::pair{px, py - 1}}) {
            if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height())
                continue;
            uchar& visited = (*seen)[size_t(ny - y + radius) * side + size_t(nx - x + radius)];
            if (visited || image.dark(nx, ny) != dark)
                continue;
            visited = 1;
            stack->push_back({nx, ny});
        }
    }
    return true;
}

struct Cluster
{
    qreal sumX = 0;
    qreal sumY = 0;
    qreal sumModule = 0;
    int count = 0;
    int lastRow = 0;
};

// Dark-centred finder patterns of the binarized image: a ring pattern across
// the row, confirmed along the column and a diagonal through its centre,
// around a closed centre, merged across the rows that cross the same pattern.
void collectFinders(const Binarizer& image, bool lightCentre, QList<QrFinderCandidate>* candidates)
{
    std::vector<Cluster> clusters;
    std::vector<int> lengths;
    std::vector<uchar> seen;
    std::vector<std::pair<int, int>> stack;
    for (int y = kRowStep - 1; y < image.height(); y += kRowStep) {
        const bool firstDark = image.rowRuns(y, &lengths);
        int start = 0;
        size_t first = 0;
        if (!firstDark && !lengths.empty()) {
            start = lengths[0];
            first = 1;
        }
        // Windows that begin with a dark run: every other run.
        for (size_t i = first; i + 5 <= lengths.size(); start += lengths[i] + lengths[i + 1], i += 2) {
            const std::array<int, 5> runs{lengths[i], lengths[i + 1], lengths[i + 2], lengths[i + 3], lengths[i + 4]};
            qreal module = 0;
            if (!finderRatio(runs, kSlack, &module))
                continue;
            const int centreX = start + runs[0] + runs[1] + runs[2] / 2;
            // The column finds the middle of the centre, from which the diagonals
            // run; one of them may cross a ring corner that blur or compression
            // has worn away.
            int centreY = y;
            qreal spread = 0;
            int shift = 0;
            if (!finderAlong(image, centreX, y, 0, 1, module, &spread, &shift))
                continue;
            centreY += shift;
            qreal smallest = std::min(module * 7, spread), largest = std::max(module * 7, spread);
            int diagonals = 0;
            for (const int dy : {1, -1}) {
                if (!finderAlong(image, centreX, centreY, 1, dy, module, &spread, &shift))
                    continue;
                ++diagonals;
                smallest = std::min(smallest, spread);
                largest = std::max(largest, spread);
            }
            // Patterns of the size of ordinary text must also have a closed light
            // ring, starting where the centre run ends and measured from the
            // centre. Larger ones are spared that test: blur and rotation can
            // open a thin ring that the decoder still reads.
            const int radius = int(module * 5) + 2;
            const int ringX = start + runs[0] + runs[1] + runs[2];
            if (diagonals == 0 || largest > smallest * 5
                || !closedRegion(image, centreX, centreY, true, radius, &seen, &stack)
                || (module < kTextModule
                    && !closedRegion(image, ringX, y, false, radius + (ringX - centreX), &seen, &stack)))
                continue;
            const qreal size = (smallest + largest) / 14;
            auto same = std::find_if(clusters.begin(), clusters.end(), [&](const Cluster& c) {
                return y - c.lastRow <= size * 3 + kRowStep && std::abs(c.sumX / c.count - centreX) <= size + 1;
            });
            if (same == clusters.end())
                same = clusters.insert(clusters.end(), Cluster{});
            same->sumX += centreX + 0.5;
            same->sumY += centreY + 0.5;
            same->sumModule += size;
            ++same->count;
            same->lastRow = y;
        }
    }
    for (const Cluster& cluster : clusters)
        candidates->append({QPointF(cluster.sumX / cluster.count, cluster.sumY / cluster.count),
                            cluster.sumModule / cluster.count, lightCentre});
}

} // namespace

QList<QrFinderCandidate> findQrFinderCandidates(const QImage& grey)
{
    if (grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return {};
    const BlockStatistics blocks(grey);
    // The two kinds only read the image and the blocks: they are looked for
    // side by side, and listed dark-centred first.
    QList<QrFinderCandidate> kinds[2];
    runInParallel(2, [&](int kind) { collectFinders(Binarizer(grey, blocks, kind == 1), kind == 1, &kinds[kind]); });
    return kinds[0] + kinds[1];
}

} // namespace orvanthelix
