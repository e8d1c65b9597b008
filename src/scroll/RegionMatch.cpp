#include "scroll/RegionMatch.h"

#include "scroll/StitchPixels.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// One row of current and the row of previous it is compared with, with the
// rows above them (null on the first row of the region: no upper neighbour).
struct RowPair {
    const QRgb* current;
    const QRgb* previous;
    const QRgb* currentAbove;
    const QRgb* previousAbove;
};

// A sample at x: its distance, and whether it lies at an edge of either
// picture (a left neighbour counts from column left + 1 on).
Q_ALWAYS_INLINE void compareSample(const RowPair& row, int x, int left, RegionTotals& totals)
{
    const QRgb c = row.current[x];
    const QRgb p = row.previous[x];
    const int distance = channelDistance(c, p);
    totals.total += distance;
    if (distance > kOutlierDistance)
        ++totals.outliers;
    const bool edge = (x > left
                          && (channelDistance(c, row.current[x - 1]) >= kEdgeGradient
                              || channelDistance(p, row.previous[x - 1]) >= kEdgeGradient))
        || (row.currentAbove
            && (channelDistance(c, row.currentAbove[x]) >= kEdgeGradient
                || channelDistance(p, row.previousAbove[x]) >= kEdgeGradient));
    if (edge) {
        ++totals.structuredSamples;
        totals.structuredTotal += distance;
    }
}

#ifdef __SSE2__
// The channel distance of four pixel pairs at once, one per 32-bit lane.
Q_ALWAYS_INLINE __m128i channelDistances(__m128i a, __m128i b)
{
    __m128i bytes = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
    bytes = _mm_max_epu8(bytes, _mm_srli_epi32(bytes, 8));
    bytes = _mm_max_epu8(bytes, _mm_srli_epi32(bytes, 16));
    return _mm_and_si128(bytes, _mm_set1_epi32(0xff));
}

Q_ALWAYS_INLINE __m128i load(const QRgb* pixels)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
}

// The pixels at four spread columns.
Q_ALWAYS_INLINE __m128i gather(const QRgb* pixels, const int* columns)
{
    return _mm_setr_epi32(
        int(pixels[columns[0]]), int(pixels[columns[1]]), int(pixels[columns[2]]), int(pixels[columns[3]]));
}

// Sums of the four lanes of each figure.
struct LaneTotals {
    __m128i total = _mm_setzero_si128();
    __m128i outliers = _mm_setzero_si128();
    __m128i structured = _mm_setzero_si128();
    __m128i structuredTotal = _mm_setzero_si128();

    // Four samples: the pixels, their left neighbours and (when the row has
    // one) the pixels above.
    Q_ALWAYS_INLINE void add(__m128i c, __m128i p, __m128i currentLeft, __m128i previousLeft,
        const __m128i* currentAbove, const __m128i* previousAbove)
    {
        const __m128i distance = channelDistances(c, p);
        // The distances fit 16 bits: a 16-bit maximum is a 32-bit one here.
        __m128i gradient = _mm_max_epi16(channelDistances(c, currentLeft), channelDistances(p, previousLeft));
        if (currentAbove)
            gradient = _mm_max_epi16(
                gradient, _mm_max_epi16(channelDistances(c, *currentAbove), channelDistances(p, *previousAbove)));
        const __m128i edge = _mm_cmpgt_epi32(gradient, _mm_set1_epi32(kEdgeGradient - 1));
        total = _mm_add_epi32(total, distance);
        outliers = _mm_sub_epi32(outliers, _mm_cmpgt_epi32(distance, _mm_set1_epi32(kOutlierDistance)));
        structured = _mm_sub_epi32(structured, edge);
        structuredTotal = _mm_add_epi32(structuredTotal, _mm_and_si128(distance, edge));
    }

    // A row holds at most 32768 pixels: the 32-bit lanes cannot overflow.
    void addTo(RegionTotals& totals) const
    {
        alignas(16) qint32 lanes[4][4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[0]), total);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[1]), outliers);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[2]), structured);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes[3]), structuredTotal);
        for (int lane = 0; lane < 4; ++lane) {
            totals.total += lanes[0][lane];
            totals.outliers += lanes[1][lane];
            totals.structuredSamples += lanes[2][lane];
            totals.structuredTotal += lanes[3][lane];
        }
    }
};

// Columns [from, to) of a row, all with a left neighbour inside the region,
// four at a time; returns the first column not compared.
int compareRowVectors(const RowPair& row, int from, int to, RegionTotals& totals)
{
    LaneTotals lanes;
    int x = from;
    for (; x + 4 <= to; x += 4) {
        if (row.currentAbove) {
            const __m128i currentAbove = load(row.currentAbove + x);
            const __m128i previousAbove = load(row.previousAbove + x);
            lanes.add(load(row.current + x), load(row.previous + x), load(row.current + x - 1),
                load(row.previous + x - 1), &currentAbove, &previousAbove);
        } else {
            lanes.add(load(row.current + x), load(row.previous + x), load(row.current + x - 1),
                load(row.previous + x - 1), nullptr, nullptr);
        }
    }
    lanes.addTo(totals);
    return x;
}

// The sampled columns of a row (each with a left neighbour and a row above
// inside the region), four at a time; returns how many were compared.
size_t compareSampledVectors(const RowPair& row, const std::vector<int>& columns, RegionTotals& totals)
{
    LaneTotals lanes;
    size_t i = 0;
    for (; i + 4 <= columns.size(); i += 4) {
        const int* at = columns.data() + i;
        const int left[4] = {at[0] - 1, at[1] - 1, at[2] - 1, at[3] - 1};
        const __m128i currentAbove = gather(row.currentAbove, at);
        const __m128i previousAbove = gather(row.previousAbove, at);
        lanes.add(gather(row.current, at), gather(row.previous, at), gather(row.current, left),
            gather(row.previous, left), &currentAbove, &previousAbove);
    }
    lanes.addTo(totals);
    return i;
}
#endif

// Columns [left, right) of a row, every one of them.
void compareRow(const RowPair& row, int left, int right, RegionTotals& totals)
{
    if (right <= left)
        return;
    compareSample(row, left, left, totals);
    int x = left + 1;
#ifdef __SSE2__
    x = compareRowVectors(row, x, right, totals);
#endif
    for (; x < right; ++x)
        compareSample(row, x, left, totals);
}

RowPair rowPair(const QImage& previous, const QImage& current, int top, int step, int y)
{
    return {stitchRow(current, y), stitchRow(previous, y + step), y > top ? stitchRow(current, y - 1) : nullptr,
        y > top ? stitchRow(previous, y + step - 1) : nullptr};
}

// Every pixel of rows [top, end) and columns [left, right); with
// stopWhenRefused it gives up (returning false) once the differences alone
// exceed the match limits.
bool compareAll(const QImage& previous, const QImage& current, int top, int end, int step, int left, int right,
    bool stopWhenRefused, RegionTotals& totals)
{
    const qint64 planned = qint64(end - top) * (right - left);
    for (int y = top; y < end; ++y) {
        compareRow(rowPair(previous, current, top, step, y), left, right, totals);
        totals.samples += right - left;
        if (stopWhenRefused && (totals.total > 3 * planned || totals.outliers * 100 > 3 * planned))
            return false;
    }
    return true;
}

// The sampled rows and columns: every sampled row lies below the region's
// first and every column right of its first.
void compareSampled(const QImage& previous, const QImage& current, int top, int step, const std::vector<int>& rows,
    const std::vector<int>& columns, int left, RegionTotals& totals)
{
    for (const int y : rows) {
        const RowPair row = rowPair(previous, current, top, step, y);
        size_t i = 0;
#ifdef __SSE2__
        if (row.currentAbove && (columns.empty() || columns.front() > left))
            i = compareSampledVectors(row, columns, totals);
#endif
        for (; i < columns.size(); ++i)
            compareSample(row, columns[i], left, totals);
        totals.samples += qint64(columns.size());
    }
}

bool validRegion(const QImage& previous, const QImage& current, int top, int bandEnd, int step, int left, int right)
{
    return top >= 0 && step >= 0 && left >= 0 && right <= current.width() && bandEnd <= current.height()
        && previous.size() == current.size() && bandEnd - step - top > 0 && right > left;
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
    match.structuredMeanDifference
        = totals.structuredSamples > 0 ? double(totals.structuredTotal) / double(totals.structuredSamples) : 255.0;
    match.outlierShare = totals.samples > 0 ? double(totals.outliers) / double(totals.samples) : 1.0;
    match.structured = totals.structuredSamples >= std::max<qint64>(24, totals.samples / 200);
    match.matched = match.structured && match.meanDifference <= 3 && match.structuredMeanDifference <= 8
        && match.outlierShare <= 0.03;
    match.score = match.structuredMeanDifference * 0.5 + match.meanDifference + match.outlierShare * 100;
    return match;
}

} // namespace

RegionMatch matchRegion(
    const QImage& previous, const QImage& current, int top, int bandEnd, int step, bool verify, int left, int right)
{
    if (right < 0)
        right = current.width();
    RegionTotals totals;
    if (validRegion(previous, current, top, bandEnd, step, left, right)) {
        const int overlap = bandEnd - step - top;
        const int width = right - left;
        if (verify)
            compareAll(previous, current, top, top + overlap, step, left, right, false, totals);
        else
            compareSampled(previous, current, top, step, spread(top, overlap, std::min(overlap - 1, 160)),
                spread(left, width, std::min(width - 1, 256)), left, totals);
    }
    return judge(totals);
}

RegionMatch verifyRegion(
    const QImage& previous, const QImage& current, int top, int bandEnd, int step, int left, int right)
{
    if (right < 0)
        right = current.width();
    RegionTotals totals;
    if (!validRegion(previous, current, top, bandEnd, step, left, right))
        return judge(totals);
    const bool complete = compareAll(previous, current, top, bandEnd - step, step, left, right, true, totals);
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
