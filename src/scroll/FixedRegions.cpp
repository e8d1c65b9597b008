/*
 * Finds the parts of a scrolled picture that do not move with the content, by comparing pixels of
 * frames: fixed bars, plain margins, sidebars and small elements on a strip. The functions keep no
 * state. Two frames passed together are read at the same coordinates and mostly not checked
 * against each other, so they must have the same size. A colour distance of up to 3 mostly counts
 * as equal. findEdgeElement and fillMargin share the rule that an element belongs to the upper or
 * the lower end of the picture; the margin between is stretched.
 */
#include "scroll/FixedRegions.h"

#include "scroll/StitchPixels.h"

#include <QPoint>

#include <algorithm>
#include <climits>
#include <cmath>

namespace orvanthelix {
namespace {

// Column index i counted from the left or the right edge.
int columnFromEdge(int width, bool right, int i)
{
    return right ? width - 1 - i : i;
}

// Every pixel of column x within 3 of the column's bottom pixel.
bool uniformColumn(const QImage& image, int x)
{
    const int height = image.height();
    const QRgb bottom = stitchRow(image, height - 1)[x];
    for (int y = 0; y < height - 1; ++y) {
        if (channelDistance(stitchRow(image, y)[x], bottom) > 3)
            return false;
    }
    return true;
}

// The margin detection reads a corner pixel from row H - 9 of its column.
class MarginReader {
public:
    // Keeps a reference to the image, which must outlive the reader.
    explicit MarginReader(const QImage& first)
        : m_first(first)
        , m_width(first.width())
        , m_height(first.height())
    {
    }

    QRgb pixel(int x, int y) const
    {
        // The corner test covers only the lowest 8 rows, so row H - 9 of the same column is the
        // nearest one outside it. It stands in for transparent corner pixels, which would
        // otherwise end the margin at once.
        return stitchRow(m_first, isWindowCornerPixel(m_first, x, y) ? m_height - 9 : y)[x];
    }

    // The vertical second difference at row y >= 2, the largest over the channels.
    int secondDifference(int x, int y) const
    {
        const QRgb a = pixel(x, y - 2);
        const QRgb b = pixel(x, y - 1);
        const QRgb c = pixel(x, y);
        // Zero on an even gradient: 100, 103, 106 gives 0, while 100, 100, 107 gives 7.
        const auto term = [](int p, int q, int r) { return std::abs(p + r - 2 * q); };
        return std::max({term(qRed(a), qRed(b), qRed(c)), term(qGreen(a), qGreen(b), qGreen(c)),
            term(qBlue(a), qBlue(b), qBlue(c)), term(qAlpha(a), qAlpha(b), qAlpha(c))});
    }

    bool isFeature(int x, int y) const
    {
        // The range tests come first, so featureBlob may ask for neighbours outside the image.
        // More than 6 here is the same limit as the 7 in detectMargin.
        return x >= 0 && x < m_width && y >= 2 && y < m_height && secondDifference(x, y) > 6;
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    const QImage& m_first;
    int m_width;
    int m_height;
};

// The feature points connected to start (8-neighbourhood), at most 5 of
// them: a fifth point already makes the blob too large.
QList<QPoint> featureBlob(const MarginReader& reader, QPoint start)
{
    QList<QPoint> blob {start};
    // The list is its own work queue. Its size is tested only between points, so the neighbours of
    // one point may take it beyond 5 before the search stops.
    for (qsizetype next = 0; next < blob.size() && blob.size() <= 4; ++next) {
        const QPoint point = blob.at(next);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint neighbour(point.x() + dx, point.y() + dy);
                if ((dx || dy) && !blob.contains(neighbour) && reader.isFeature(neighbour.x(), neighbour.y()))
                    blob.append(neighbour);
            }
        }
    }
    return blob;
}

// A blob of up to 4 points within 2 × 2, off the border, every second
// difference at most 10.
bool acceptableBlob(const MarginReader& reader, const QList<QPoint>& blob)
{
    // Must come first: the search stops early for a larger blob, so its list may be incomplete.
    if (blob.size() > 4)
        return false;
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (const QPoint& point : blob) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
        if (point.x() < 1 || point.x() + 1 >= reader.width() || point.y() < 3 || point.y() + 1 >= reader.height()
            || reader.secondDifference(point.x(), point.y()) > 10)
            return false;
    }
    return right - left < 2 && bottom - top < 2;
}

// The blob point the scan reaches first: nearest the outer edge, then the upper one.
QPoint firstBlobPoint(const QList<QPoint>& blob, bool right)
{
    // The negated x makes the outermost column of the right edge the smallest as well. The list
    // must not be empty.
    return *std::min_element(blob.begin(), blob.end(), [right](const QPoint& a, const QPoint& b) {
        const int edgeA = right ? -a.x() : a.x();
        const int edgeB = right ? -b.x() : b.x();
        return edgeA != edgeB ? edgeA < edgeB : a.y() < b.y();
    });
}

// The quick (32 sampled rows) or strict (every row) test that column x of
// frame shows previous's column moved up by offset rows; plain background
// next to the outer edge counts as matching.
bool columnShifted(const QImage& previous, const QImage& frame, bool right, int x, int offset, bool strict)
{
    const int width = frame.width();
    const int height = frame.height();
    // Only the rows that both frames share can be compared; with offset 0 that is the full height.
    const int rows = height - offset;
    if (rows <= 0)
        return false;
    if (strict) {
        // Covers the full height of both frames, including the rows that the shift leaves without
        // a partner.
        for (int y = 0; y < height; ++y) {
            if (!isOpaquePixel(stitchRow(previous, y)[x]) || !isOpaquePixel(stitchRow(frame, y)[x]))
                return false;
        }
    }
    const int edge = right ? width - 1 : 0;
    const int inward = right ? -1 : 1;
    const QRgb frameBottom = stitchRow(frame, height - 1)[x];
    const int count = strict ? rows : std::min(32, rows);
    for (int i = 0; i < count; ++i) {
        // Spreads the samples evenly from the first to the last shared row. With 311 rows, i = 1
        // gives row 10 and i = 31 gives row 310. With a single row, max keeps the divisor at 1.
        const int g = strict ? i : int(qint64(i) * (rows - 1) / std::max(1, count - 1));
        const QRgb* previousRow = stitchRow(previous, g + offset);
        const QRgb p = previousRow[x];
        const QRgb q = stitchRow(frame, g)[x];
        if (!isOpaquePixel(p) || !isOpaquePixel(q))
            return false;
        if (opaqueColourDistance(q, p) <= 3)
            continue;
        // Pixels that differ may still both be background: the new one matches the bottom of its
        // column, the old one the outer edge of its row, and the three pixels next to that edge
        // match it too. This needs a width of at least 4.
        const QRgb e = previousRow[edge];
        bool background = channelDistance(q, frameBottom) <= 3 && channelDistance(p, e) <= 3;
        for (int t = 1; t <= 3 && background; ++t)
            background = channelDistance(previousRow[edge + t * inward], e) <= 3;
        if (!background)
            return false;
    }
    return true;
}

// The columns [left, left + count) of image.
bool stripHasUniformBottom(const QImage& image, int left, int count)
{
    const int height = image.height();
    // An eighth of the height but at least 24 rows: 100 rows for a height of 800. An image no
    // taller than the band fails.
    const int band = std::max(24, height / 8);
    if (band >= height)
        return false;
    // Each column is compared with its own bottom pixel, so the columns may differ in colour.
    const QRgb* bottomRow = stitchRow(image, height - 1);
    for (int y = height - band; y < height; ++y) {
        const QRgb* row = stitchRow(image, y);
        for (int x = left; x < left + count; ++x) {
            if (!isOpaquePixel(row[x]) || opaqueColourDistance(row[x], bottomRow[x]) > 3)
                return false;
        }
    }
    return true;
}

bool stripHasStructure(const QImage& image, int left, int count)
{
    int structured = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = stitchRow(image, y);
        const QRgb* above = y > 0 ? stitchRow(image, y - 1) : nullptr;
        for (int x = left; x < left + count; ++x) {
            // The left neighbour is used only inside the strip, so the strip's own border does not
            // count as structure. A pixel that differs from both neighbours counts once.
            if ((x > left && channelDistance(row[x], row[x - 1]) > 15)
                || (above && channelDistance(row[x], above[x]) > 15)) {
                // 24 such pixels are enough, which spares the rest of the strip.
                if (++structured >= 24)
                    return true;
            }
        }
    }
    return false;
}

} // namespace

// Tells whether a pixel lies in an 8 × 8 block at a lower corner whose outermost pixel is not
// opaque. One transparent corner pixel thus exempts its whole block, opaque pixels included; with
// an opaque corner, or an image under 24 pixels on a side, nothing is exempt.
bool isWindowCornerPixel(const QImage& frame, int x, int y)
{
    const int width = frame.width();
    const int height = frame.height();
    if (width < 24 || height < 24 || y < height - 8)
        return false;
    const QRgb* bottom = stitchRow(frame, height - 1);
    return (x < 8 && !isOpaquePixel(bottom[0])) || (x >= width - 8 && !isOpaquePixel(bottom[width - 1]));
}

// Extends a fixed bar of start rows over a small changing element inside it, and returns the new
// row count or start unchanged. Take a 1200 × 900 frame with start 40, a change 30 pixels wide in
// rows 40 to 55 and full-width changes from row 80. The small box is collected first; row 80
// exceeds the quarter width of 300, the gap of 24 rows is at least 3, and 1200 * 80 is far above 8
// * 480, so the result is 80.
int refineFixedRows(const QImage& previous, const QImage& frame, int start, bool fromBottom)
{
    const int width = frame.width();
    const int height = frame.height();
    if (start <= 2 || start >= height / 3)
        return start;
    int boxLeft = INT_MAX;
    int boxRight = -1;
    int firstChanged = -1;
    int lastChanged = -1;
    qint64 changedPixels = 0;
    for (int i = start; i < height / 3; ++i) {
        const int y = fromBottom ? height - 1 - i : i;
        const QRgb* a = stitchRow(previous, y);
        const QRgb* b = stitchRow(frame, y);
        int changed = 0;
        int first = -1;
        int last = -1;
        for (int x = 0; x < width; ++x) {
            if (a[x] != b[x]) {
                ++changed;
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (changed == 0)
            continue;
        // The enlarged box is only tentative. It is stored further down when it is still small, so
        // the test at the first content row sees the box without that row.
        const int left = std::min(boxLeft, first);
        const int right = std::max(boxRight, last);
        const int from = firstChanged < 0 ? i : firstChanged;
        if (right - left + 1 > width / 4 || i - from + 1 > height / 6) {
            // The scrolling content begins at row i; what changed above it
            // must be a small element well inside the bar.
            const bool absorbed = lastChanged >= 0 && i - lastChanged - 1 >= 3 && boxLeft > 2
                && width - 1 - boxRight > 2 && qint64(width) * i >= 8 * changedPixels;
            return absorbed ? i : start;
        }
        boxLeft = left;
        boxRight = right;
        firstChanged = from;
        lastChanged = i;
        changedPixels += changed;
    }
    // No scrolling content began within the upper or lower third, so there is no proof of a taller
    // bar.
    return start;
}

// Compares the columns x to x + count - 1 with those of first. True with an empty rect means no
// difference, true with a rect means one small element there, and false means that the strip
// cannot be treated as a margin with such an element.
bool findEdgeElement(const QImage& first, const QImage& image, int x, int count, QRect& rect)
{
    rect = QRect();
    if (count <= 0)
        return true;
    const int height = image.height();
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const QRgb* firstRow = stitchRow(first, y);
        const QRgb* row = stitchRow(image, y);
        for (int column = x; column < x + count; ++column) {
            // Transparent corners are exempt from the opacity test but must be identical in both
            // images.
            if (isWindowCornerPixel(first, column, y)) {
                if (row[column] != firstRow[column])
                    return false;
                continue;
            }
            if (!isOpaquePixel(row[column]))
                return false;
            if (opaqueColourDistance(row[column], firstRow[column]) > 3) {
                left = std::min(left, column);
                right = std::max(right, column);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return true;
    // rect is set even when the limits below refuse it, so the result has to be looked at first.
    rect = QRect(QPoint(left, top), QPoint(right, bottom));
    // For a strip of 40 × 900 the element may be 30 wide, 112 high and 3000 pixels in area. It
    // must stay 3 pixels off each side and lie wholly in the upper or lower third, since
    // fillMargin ties it to one end of the output.
    return rect.width() <= count * 3 / 4 && rect.height() <= height / 8
        && qint64(rect.width()) * rect.height() <= qint64(height) * count / 12 && left >= x + 3 && right < x + count - 3
        && top > 2 && bottom < height - 3 && (bottom < height / 3 || top >= 2 * height / 3);
}

// The two outermost pixels on each side of rect may differ by 3, as they can blend with what lies
// behind; the inside must be identical. A rect outside the frame counts as unchanged.
bool elementUnchanged(const QImage& previous, const QImage& frame, const QRect& rect)
{
    const QRect area = rect.intersected(frame.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* a = stitchRow(previous, y);
        const QRgb* b = stitchRow(frame, y);
        const bool borderRow = y < rect.top() + 2 || y > rect.bottom() - 2;
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool border = borderRow || x < rect.left() + 2 || x > rect.right() - 2;
            if (channelDistance(a[x], b[x]) > (border ? 3 : 0))
                return false;
        }
    }
    return true;
}

// Counts the smooth, opaque columns from one edge inwards. The result is their number, 0 when
// there are fewer than 4, or -1 when the marks in them or their extent rule a margin out.
int detectMargin(const QImage& first, bool right)
{
    const MarginReader reader(first);
    const int width = first.width();
    const int height = first.height();
    // One column more than a margin may have, so that a smooth area running on past the third is
    // noticed below and gives -1.
    const int maxColumns = std::min(width, width / 3 + 1);
    int examined = 0;
    int passed = 0;
    qint64 blobs = 0;
    for (int i = 0; i < maxColumns; ++i) {
        const int x = columnFromEdge(width, right, i);
        const int outer = right ? x + 1 : x - 1;
        ++examined;
        bool passes = true;
        for (int y = 0; y < height && passes; ++y) {
            const QRgb pixel = reader.pixel(x, y);
            // Compared only with the neighbour outside and the one above, so a slow gradient
            // passes although its ends differ widely.
            passes = isOpaquePixel(pixel) && (i == 0 || channelDistance(pixel, reader.pixel(outer, y)) <= 8)
                && (y == 0 || channelDistance(pixel, reader.pixel(x, y - 1)) <= 8);
        }
        if (!passes)
            break;
        // Small features (a dot, a faint mark) are tolerated, a few per column.
        for (int y = 2; y < height; ++y) {
            if (reader.secondDifference(x, y) < 7)
                continue;
            const QList<QPoint> blob = featureBlob(reader, QPoint(x, y));
            if (!acceptableBlob(reader, blob))
                return -1;
            // The scan meets a blob again at each of its points; counting it only at the first
            // keeps it at one.
            if (firstBlobPoint(blob, right) == QPoint(x, y))
                ++blobs;
        }
        ++passed;
    }
    // The allowance grows with the area: 900 rows and 300 examined columns give 900 * 301 /
    // 100000, so 2 blobs. One is allowed at any size.
    if (blobs > std::max<qint64>(1, qint64(height) * (examined + 1) / 100000))
        return -1;
    if (passed > width / 3)
        return -1;
    return passed < 4 ? 0 : passed;
}

// Paints the columns x to x + count - 1 of output from first, whatever its height. The upper and
// lower thirds are copied row by row and only the middle is stretched. With 900 rows stretched to
// 3000, row 299 takes row 299, rows 300 to 2699 run from 300 to 599, and row 2700 takes row 600.
// Output rows are written as QRgb, so the format must have 32 bits per pixel.
void fillMargin(QImage& output, const QImage& first, const QImage& frame, int x, int count, const QRect& element)
{
    const int outputHeight = output.height();
    const int firstHeight = first.height();
    const int third = firstHeight / 3;
    for (int r = 0; r < outputHeight; ++r) {
        double c;
        if (r < third)
            c = r;
        else if (r < outputHeight - third)
            c = third + double(r - third) * (firstHeight - 2 * third - 1) / std::max(1, outputHeight - 2 * third - 1);
        else
            c = r + firstHeight - outputHeight;
        const int lower = int(std::floor(c));
        const double fraction = c - lower;
        const QRgb* a = stitchRow(first, lower);
        // The last row has no row below it and blends with itself.
        const QRgb* b = stitchRow(first, std::min(lower + 1, firstHeight - 1));
        auto* target = reinterpret_cast<QRgb*>(output.scanLine(r));
        // a + (b - a)·f is the blend b·f + a·(1 - f) that keeps equal rows exact.
        const auto blend = [fraction](int p, int q) { return int(p + (q - p) * fraction); };
        for (int column = x; column < x + count; ++column) {
            const QRgb p = a[column];
            const QRgb q = b[column];
            target[column] = qRgba(blend(qRed(p), qRed(q)), blend(qGreen(p), qGreen(q)), blend(qBlue(p), qBlue(q)),
                blend(qAlpha(p), qAlpha(q)));
        }
    }
    if (element.isEmpty())
        return;
    const int frameHeight = frame.height();
    // An element in the lower third keeps its distance from the bottom: for 900 rows in an output
    // of 3000 the shift is 2100, and row 850 lands on 2950.
    const int shift = element.top() < 2 * frameHeight / 3 ? 0 : outputHeight - frameHeight;
    const QRect area = element.intersected(QRect(x, 0, count, frameHeight));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (y + shift < 0 || y + shift >= outputHeight)
            continue;
        const QRgb* source = stitchRow(frame, y);
        auto* target = reinterpret_cast<QRgb*>(output.scanLine(y + shift));
        std::copy(source + area.left(), source + area.right() + 1, target + area.left());
    }
}

// Looks for a strip at one edge that moved by fewer rows than the content, and returns pairs of
// width and offset. Offset 0, a strip that stands still, is tried first and, when it qualifies, is
// the sole answer.
QList<SidebarCandidate> detectSidebars(const QImage& previous, const QImage& frame, bool right, int measuredStep)
{
    const int width = frame.width();
    const int height = frame.height();
    if (width < 24 || height < 48)
        return {};
    const int limit = width / 3;
    // The offset stays below measuredStep, as a strip moving with the content is content. For 900
    // rows and a step of 200 the last offset tried is 199; a step of 0 or less tries none.
    const int maxOffset = std::min({measuredStep - 1, height / 3, 512});
    // Bounds the work in pixels: a quick test costs 32, a strict one three times the height. When
    // it runs out, the candidates found so far are returned.
    qint64 budget = 8'000'000;
    const auto column = [&](int i) { return columnFromEdge(width, right, i); };

    int firstStructured = -1;
    // Plain columns match at any offset. A run of matching columns therefore means something only
    // when it reaches the first column with structure.
    for (int i = 0; i < limit && firstStructured < 0; ++i) {
        if (!uniformColumn(frame, column(i)))
            firstStructured = i;
    }
    if (firstStructured < 0)
        return {};

    QList<SidebarCandidate> found;
    for (int offset = 0; offset <= maxOffset && budget > 0 && found.size() < 8; ++offset) {
        int count = 0;
        // May go one column past the limit, so that a match wider than a third of the frame shows
        // up and is dropped below.
        while (count <= limit) {
            if (budget < 32)
                return found;
            budget -= 32;
            if (!columnShifted(previous, frame, right, column(count), offset, false))
                break;
            ++count;
        }
        if (count <= firstStructured)
            continue;
        int passing = 0;
        for (int i = 0; i < count; ++i) {
            if (budget < 3 * qint64(height))
                return found;
            budget -= 3 * qint64(height);
            if (!columnShifted(previous, frame, right, column(i), offset, true))
                break;
            ++passing;
        }
        if (passing < 8 || passing > limit)
            continue;
        // Plain columns at the inner end could just as well be content background, so the strip
        // ends at its last column with structure.
        while (passing > 0 && uniformColumn(frame, column(passing - 1)))
            --passing;
        const int left = right ? width - passing : 0;
        if (passing < 8 || !stripHasUniformBottom(frame, left, passing) || !stripHasStructure(previous, left, passing)
            || !stripHasStructure(frame, left, passing))
            continue;
        if (offset == 0) {
            const QRgb* previousBottom = stitchRow(previous, height - 1);
            const QRgb* frameBottom = stitchRow(frame, height - 1);
            // columnShifted lets differing background pass, so the bottom row is compared once
            // more without that exception.
            for (int x = left; x < left + passing; ++x) {
                if (channelDistance(previousBottom[x], frameBottom[x]) > 3)
                    return {};
            }
            return {{passing, 0}};
        }
        found.append({passing, offset});
    }
    return found;
}

// True when reference, a strip of the frame's full height, is found with its left side at column
// x. The frame's pixels there must be opaque, and a single one more than 3 off is enough to
// refuse.
bool sidebarMatches(const QImage& reference, const QImage& frame, int x)
{
    if (reference.isNull() || reference.height() != frame.height() || x < 0 || x + reference.width() > frame.width())
        return false;
    for (int y = 0; y < reference.height(); ++y) {
        const QRgb* expected = stitchRow(reference, y);
        const QRgb* row = stitchRow(frame, y) + x;
        for (int column = 0; column < reference.width(); ++column) {
            if (!isOpaquePixel(row[column]) || opaqueColourDistance(row[column], expected[column]) > 3)
                return false;
        }
    }
    return true;
}

// Tells whether column x, between top and bandEnd, shows the previous frame moved up by step rows.
// Small noise passes: over 400 rows the distances may add up to 1200, and 12 rows may be off by
// more than 24. A step as long as the band leaves no rows and gives false.
bool columnFollowsStep(const QImage& previous, const QImage& frame, int x, int top, int bandEnd, int step)
{
    if (x < 0 || x >= frame.width() || top < 0 || step < 0 || bandEnd > frame.height())
        return false;
    qint64 rows = 0;
    qint64 total = 0;
    qint64 outliers = 0;
    for (int r = top; r < bandEnd - step; ++r) {
        const int distance = channelDistance(stitchRow(frame, r)[x], stitchRow(previous, r + step)[x]);
        ++rows;
        total += distance;
        if (distance > 24)
            ++outliers;
    }
    return rows > 0 && total <= 3 * rows && outliers * 100 <= 3 * rows;
}

} // namespace orvanthelix
