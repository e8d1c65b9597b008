#include "scroll/WindowCornerAlpha.h"

#include "capture/identity/CaptureLimits.h"
#include "document/ImagePixels.h"
#include "scroll/StitchPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Both functions run once per isolated window picture, at up to 0x4000000
// pixels, so they treat the picture in parts: the bands along the edges,
// where transparency may be, pixel by pixel, and the inner part, which must
// be opaque, as whole rows at a time.

namespace orvanthelix {
namespace {

constexpr double kRadiusAtOneHundredPercent = 64.0;
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 8.0;

// Whether pixels [from, to) of a row are all opaque. The row loops stay
// functions of their own: inlined into their callers GCC no longer
// vectorises them.
Q_NEVER_INLINE bool allOpaque(const quint32* line, int from, int to)
{
    quint32 alpha = 0xffffffffu;
    for (int x = from; x < to; ++x)
        alpha &= line[x];
    return isOpaquePixel(alpha);
}

// -1 when the scale gives no radius at all.
int cornerRadius(int width, int height, double scale)
{
    const double cap = double((std::min(width, height) - 1) / 2);
    return int(std::max(-1.0, std::min(std::ceil(kRadiusAtOneHundredPercent * scale), cap)));
}

// The shape test over rows, with the columns' runs followed alongside.
class ShapeCheck {
public:
    static constexpr int kChunk = 64;

    ShapeCheck(int width, int height, int radius)
        : m_width(width)
        , m_height(height)
        , m_radius(radius)
        , m_columnSeen(size_t(width), 0)
        , m_columnGap(size_t(width), 0)
    {
    }

    struct RowRun {
        bool seen = false;
        bool gap = false;
    };

    // One pixel; false refuses the picture.
    Q_ALWAYS_INLINE bool step(quint32 pixel, int x, int y, RowRun& run)
    {
        if (isOpaquePixel(pixel)) {
            if (run.gap || m_columnGap[size_t(x)])
                return false;
            run.seen = true;
            m_columnSeen[size_t(x)] = 1;
            include(x, y);
            return true;
        }
        const quint32 alpha = pixel >> 24;
        if (((pixel >> 16) & 0xff) > alpha || ((pixel >> 8) & 0xff) > alpha || (pixel & 0xff) > alpha)
            return false; // not premultiplied
        if (m_radius <= 0 || std::min({x, y, m_width - 1 - x, m_height - 1 - y}) >= m_radius)
            return false;
        if (run.seen)
            run.gap = true;
        if (m_columnSeen[size_t(x)])
            m_columnGap[size_t(x)] = 1;
        return true;
    }

    // Pixels [from, to) of row y: chunks that are wholly opaque at once, the
    // others pixel by pixel.
    bool stepRange(const quint32* line, int from, int to, int y, RowRun& run)
    {
        for (int chunk = from; chunk < to; chunk += kChunk) {
            const int end = std::min(to, chunk + kChunk);
            if (allOpaque(line, chunk, end)) {
                if (run.gap || !opaqueColumns(chunk, end))
                    return false;
                run.seen = true;
                include(chunk, y);
                include(end - 1, y);
                continue;
            }
            for (int x = chunk; x < end; ++x) {
                if (!step(line[x], x, y, run))
                    return false;
            }
        }
        return true;
    }

    // An opaque run of columns [from, to) in one row, or of rows in those
    // columns: the same for every column it covers.
    bool opaqueColumns(int from, int to)
    {
        quint8 gap = 0;
        for (int x = from; x < to; ++x)
            gap |= m_columnGap[size_t(x)];
        if (gap)
            return false;
        std::memset(m_columnSeen.data() + from, 1, size_t(to - from));
        return true;
    }

    void include(int x, int y)
    {
        m_minX = std::min(m_minX, x);
        m_maxX = std::max(m_maxX, x);
        m_minY = std::min(m_minY, y);
        m_maxY = std::max(m_maxY, y);
    }

    bool reachesEveryEdge() const
    {
        return m_minX <= 1 && m_minY <= 1 && m_maxX >= m_width - 2 && m_maxY >= m_height - 2;
    }

private:
    int m_width;
    int m_height;
    int m_radius;
    std::vector<quint8> m_columnSeen;
    std::vector<quint8> m_columnGap;
    int m_minX = std::numeric_limits<int>::max();
    int m_minY = std::numeric_limits<int>::max();
    int m_maxX = -1;
    int m_maxY = -1;
};

// The first and last opaque pixel of each row: after the shape test every
// row's opaque pixels are one run, so a pixel is transparent exactly outside
// it. Only the edge bands need a look; inner pixels are opaque.
struct OpaqueRuns {
    std::vector<int> first;
    std::vector<int> last;

    // Whether the 3 x 3 block around (x, y) holds a pixel that is not opaque.
    bool transparentAround(int x, int y, int width, int height) const
    {
        const int left = std::max(0, x - 1);
        const int right = std::min(width - 1, x + 1);
        for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
            if (left < first[size_t(ny)] || right > last[size_t(ny)])
                return true;
        }
        return false;
    }
};

OpaqueRuns opaqueRuns(const QImage& isolated)
{
    const int width = isolated.width();
    const int height = isolated.height();
    OpaqueRuns runs{std::vector<int>(size_t(height), width), std::vector<int>(size_t(height), -1)};
    for (int y = 0; y < height; ++y) {
        const quint32* line = stitchRow(isolated, y);
        int first = 0;
        while (first < width && !isOpaquePixel(line[first]))
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (!isOpaquePixel(line[last]))
            --last;
        runs.first[size_t(y)] = first;
        runs.last[size_t(y)] = last;
    }
    return runs;
}

// A row of Format_RGB32 as Format_ARGB32_Premultiplied: the alpha byte set.
Q_NEVER_INLINE void copyOpaque(const quint32* from, quint32* to, int width)
{
    for (int x = 0; x < width; ++x)
        to[x] = from[x] | 0xff000000u;
}

// The same, in one pass with the test that pixels [from, to) of the
// window's row are all opaque.
Q_NEVER_INLINE bool copyOpaqueOverOpaque(const quint32* raster, quint32* out, const quint32* window, int width,
                                         int from, int to)
{
    copyOpaque(raster, out, from);
    quint32 alpha = 0xffffffffu;
    for (int x = from; x < to; ++x) {
        out[x] = raster[x] | 0xff000000u;
        alpha &= window[x];
    }
    copyOpaque(raster + to, out + to, width - to);
    return isOpaquePixel(alpha);
}

// The compose step for the pixels of one row near an edge. Its own object,
// so the row loops work on values the stores cannot alias.
struct EdgePixels {
    const quint32* window; // the isolated picture's row
    quint32* composed;     // the raster's row, converted
    int y;
    int width;
    int height;
    bool rasterMayBeTranslucent;
    const OpaqueRuns& runs;

    // Pixels [from, to): the window's own where it is not opaque; elsewhere
    // the raster's, which must be opaque and, next to a transparent pixel,
    // equal to the window's.
    bool compose(int from, int to) const
    {
        // Most of an edge shows the window as it is; where both agree
        // bitwise nothing changes and nothing can fail.
        constexpr int kChunk = 64;
        for (int chunk = from; chunk < to; chunk += kChunk) {
            const int end = std::min(to, chunk + kChunk);
            if (std::memcmp(window + chunk, composed + chunk, size_t(end - chunk) * 4) != 0
                && !composeEach(chunk, end))
                return false;
        }
        return true;
    }

    bool composeEach(int from, int to) const
    {
        for (int x = from; x < to; ++x) {
            const quint32 pixel = window[x];
            if (!isOpaquePixel(pixel)) {
                composed[x] = pixel;
                continue;
            }
            const quint32 screen = composed[x];
            if (rasterMayBeTranslucent && !isOpaquePixel(screen))
                return false;
            if (screen != pixel && runs.transparentAround(x, y, width, height))
                return false;
        }
        return true;
    }
};

// The shape test of hasCornerOnlyTransparency for a radius; innerOpaque
// says that the inner part (radius or more from every edge) was found
// opaque already.
bool hasCornerOnlyShape(const QImage& isolated, int radius, bool innerOpaque)
{
    const int width = isolated.width();
    const int height = isolated.height();
    // Rows and columns closer than band to an edge may hold transparency;
    // the rest must be opaque. The radius is below half the shorter side, so
    // the inner part is never empty.
    const int band = std::max(0, radius);
    ShapeCheck check(width, height, radius);

    for (int y = 0; y < height; ++y) {
        const quint32* line = stitchRow(isolated, y);
        ShapeCheck::RowRun run;
        if (y < band || y >= height - band) {
            if (!check.stepRange(line, 0, width, y, run))
                return false;
            continue;
        }
        if (!check.stepRange(line, 0, band, y, run))
            return false;
        if (run.gap || (!innerOpaque && !allOpaque(line, band, width - band)))
            return false;
        run.seen = true;
        check.include(band, y);
        check.include(width - 1 - band, y);
        if (!check.stepRange(line, width - band, width, y, run))
            return false;
        // The inner columns' run is taken once, after the last inner row.
        if (y == height - band - 1 && !check.opaqueColumns(band, width - band))
            return false;
    }
    return check.reachesEveryEdge();
}

} // namespace

bool hasCornerOnlyTransparency(const QImage& isolated, double scale)
{
    if (isolated.isNull() || isolated.format() != QImage::Format_ARGB32_Premultiplied || !std::isfinite(scale))
        return false;
    return hasCornerOnlyShape(isolated, cornerRadius(isolated.width(), isolated.height(), scale), false);
}

QImage composeWindowWithCornerAlpha(const QImage& screenRaster, const QImage& isolated, const WindowIdentity& window)
{
    if (window.handle == 0 || window.pid == 0 || window.tid == 0)
        return {};
    const double scale = window.dpi / 96.0;
    if (!std::isfinite(scale) || scale < kMinScale || scale > kMaxScale)
        return {};
    const QSize size = window.frame.size();
    if (window.frame.isEmpty() || qint64(size.width()) * size.height() > kMaxCapturePixels)
        return {};
    if (screenRaster.isNull() || isolated.isNull() || screenRaster.size() != size || isolated.size() != size
        || isolated.format() != QImage::Format_ARGB32_Premultiplied)
        return {};
    const int width = size.width();
    const int height = size.height();
    const int radius = cornerRadius(width, height, scale);

    // The raster's pixels wherever the window is opaque; the transparent
    // corners are copied over below.
    QImage out;
    if (screenRaster.format() == QImage::Format_RGB32) {
        // The frozen desktop's format, whose conversion only sets the alpha
        // byte: done here, in the pass that also finds the window's inner
        // part opaque, so the window is read once.
        out = allocateImage(size, QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return {};
        const int band = std::max(0, radius);
        for (int y = 0; y < height; ++y) {
            const quint32* raster = stitchRow(screenRaster, y);
            auto* converted = reinterpret_cast<quint32*>(out.scanLine(y));
            if (y < band || y >= height - band)
                copyOpaque(raster, converted, width);
            else if (!copyOpaqueOverOpaque(raster, converted, stitchRow(isolated, y), width, band, width - band))
                return {};
        }
        if (!hasCornerOnlyShape(isolated, radius, true))
            return {};
    } else {
        if (!hasCornerOnlyShape(isolated, radius, false))
            return {};
        out = screenRaster.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return {};
    }
    const bool rasterMayBeTranslucent = screenRaster.hasAlphaChannel();
    const OpaqueRuns runs = opaqueRuns(isolated);

    for (int y = 0; y < height; ++y) {
        const quint32* window = stitchRow(isolated, y);
        auto* composed = reinterpret_cast<quint32*>(out.scanLine(y));
        // Pixels at most radius from an edge are compared; inside them the
        // window is opaque, and only the raster's opacity needs a look.
        const bool edgeRow = y <= radius || height - 1 - y <= radius;
        const int innerFrom = edgeRow ? width : std::min(width, radius + 1);
        const int innerTo = edgeRow ? width : std::max(innerFrom, width - 1 - radius);
        const EdgePixels edge{window, composed, y, width, height, rasterMayBeTranslucent, runs};
        if (!edge.compose(0, innerFrom) || !edge.compose(innerTo, width)
            || (rasterMayBeTranslucent && !allOpaque(composed, innerFrom, innerTo)))
            return {};
    }
    out.setDevicePixelRatio(1.0);
    return out;
}

} // namespace orvanthelix
