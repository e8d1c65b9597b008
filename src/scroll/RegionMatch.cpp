#include "scroll/RegionMatch.h"

#include "scroll/StitchPixels.h"

#include <algorithm>

namespace orvanthelix {
namespace {

constexpr int kOutlierDistance = 24;
constexpr int kEdgeGradient = 16;

struct RegionTotals {
    qint64 samples = 0;
    qint64 total = 0;
    qint64 outliers = 0;
    qint64 structuredSamples = 0;
    qint64 structuredTotal = 0;
};

// Compares the sampled rows and columns; with stopWhenRefused it gives up
// (returning false) once the differences alone exceed the match limits.
bool compareRegion(const QImage& previous, const QImage& current, int top, int step, const std::vector<int>& rows,
    const std::vector<int>& columns, int left, bool stopWhenRefused, RegionTotals& totals)
{
    const qint64 planned = qint64(rows.size()) * qint64(columns.size());
    for (const int y : rows) {
        const QRgb* currentRow = stitchRow(current, y);
        const QRgb* previousRow = stitchRow(previous, y + step);
        const QRgb* currentAbove = y > top ? stitchRow(current, y - 1) : nullptr;
        const QRgb* previousAbove = y > top ? stitchRow(previous, y + step - 1) : nullptr;
        for (const int x : columns) {
            const QRgb c = currentRow[x];
            const QRgb p = previousRow[x];
            const int distance = channelDistance(c, p);
            totals.total += distance;
            if (distance > kOutlierDistance)
                ++totals.outliers;
            const bool edge = (x > left
                                  && (channelDistance(c, currentRow[x - 1]) >= kEdgeGradient
                                      || channelDistance(p, previousRow[x - 1]) >= kEdgeGradient))
                || (currentAbove
                    && (channelDistance(c, currentAbove[x]) >= kEdgeGradient
                        || channelDistance(p, previousAbove[x]) >= kEdgeGradient));
            if (edge) {
                ++totals.structuredSamples;
                totals.structuredTotal += distance;
            }
        }
        totals.samples += qint64(columns.size());
        if (stopWhenRefused && (totals.total > 3 * planned || totals.outliers * 100 > 3 * planned))
            return false;
    }
    return true;
}

bool validRegion(const QImage& previous, const QImage& current, int top, int bandEnd, int step, int left, int right)
{
    return top >= 0 && step >= 0 && left >= 0 && right <= current.width() && bandEnd <= current.height()
        && previous.size() == current.size() && bandEnd - step - top > 0 && right > left;
}

std::vector<int> range(int from, int to)
{
    std::vector<int> values(size_t(std::max(0, to - from)));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = from + int(i);
    return values;
}

// count values spread evenly over [from + 1, from + span - 1].
std::vector<int> spread(int from, int span, int count)
{
    std::vector<int> values(size_t(std::max(0, count)));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = from + 1 + int(qint64(i) * (span - 2) / std::max(1, count - 1));
    return values;
}

RegionMatch judge(const RegionTotals& totals)
{
    RegionMatch match;
    match.samples = int(totals.samples);
    match.structuredSamples = int(totals.structuredSamples);
    match.meanDifference = totals.samples > 0 ? double(totals.total) / double(totals.samples) : 255.0;
    match.structuredMeanDifference =
        totals.structuredSamples > 0 ? double(totals.structuredTotal) / double(totals.structuredSamples) : 255.0;
    match.outlierShare = totals.samples > 0 ? double(totals.outliers) / double(totals.samples) : 1.0;
    match.structured = totals.structuredSamples >= std::max<qint64>(24, totals.samples / 200);
    match.matched = match.structured && match.meanDifference <= 3 && match.structuredMeanDifference <= 8
        && match.outlierShare <= 0.03;
    match.score = match.structuredMeanDifference * 0.5 + match.meanDifference + match.outlierShare * 100;
    return match;
}

} // namespace

RegionMatch matchRegion(const QImage& previous, const QImage& current, int top, int bandEnd, int step, bool verify,
    int left, int right)
{
    if (right < 0)
        right = current.width();
    RegionTotals totals;
    if (validRegion(previous, current, top, bandEnd, step, left, right)) {
        const int overlap = bandEnd - step - top;
        const int width = right - left;
        if (verify)
            compareRegion(previous, current, top, step, range(top, top + overlap), range(left, right), left, false,
                totals);
        else
            compareRegion(previous, current, top, step, spread(top, overlap, std::min(overlap - 1, 160)),
                spread(left, width, std::min(width - 1, 256)), left, false, totals);
    }
    return judge(totals);
}

RegionMatch verifyRegion(const QImage& previous, const QImage& current, int top, int bandEnd, int step, int left,
    int right)
{
    if (right < 0)
        right = current.width();
    RegionTotals totals;
    if (!validRegion(previous, current, top, bandEnd, step, left, right))
        return judge(totals);
    const bool complete = compareRegion(previous, current, top, step, range(top, bandEnd - step), range(left, right),
        left, true, totals);
    RegionMatch match = judge(totals);
    match.matched = complete && match.matched;
    return match;
}

std::vector<RowSignature> rowSignatures(const QImage& frame)
{
    const int width = frame.width();
    std::vector<RowSignature> signatures(size_t(std::max(0, frame.height())));
    for (int y = 0; y < frame.height(); ++y) {
        const QRgb* row = stitchRow(frame, y);
        RowSignature& signature = signatures[size_t(y)];
        for (int k = 0; k < 16; ++k) {
            const int start = k * width / 16;
            const int end = std::max(start + 1, (k + 1) * width / 16);
            const int n = end - start;
            const int m = std::min(8, n);
            int sums[4] = {0, 0, 0, 0};
            for (int i = 0; i < m; ++i) {
                const QRgb pixel = row[start + i * n / m];
                sums[0] += qRed(pixel);
                sums[1] += qGreen(pixel);
                sums[2] += qBlue(pixel);
                sums[3] += qAlpha(pixel);
            }
            for (int c = 0; c < 4; ++c)
                signature[size_t(k * 4 + c)] = quint8(sums[c] / m);
        }
    }
    return signatures;
}

} // namespace orvanthelix
