/*
 * Decides which presentation values the video model accepts, compares them exactly and supplies
 * defaults for effect colours and webcam placement. VideoPresentation::validate is the entry point
 * for a whole presentation: it goes from cheap scalar checks over background and webcam to the PNG
 * encoding and the zoom sections, and stops at the first failure. The encoding leaves its result
 * in a per-thread cache, which serves a later encodeBackgroundPng call for the same image on that
 * thread.
 */
#include "video/model/VideoPresentation.h"

#include "document/BackgroundValidation.h"
#include "document/PngCodec.h"
#include "foundation/ErrorText.h"
#include "video/model/VideoTime.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

// Both limits are needed, since two long sides pass the side test alone: 16,384 x 3,906 is
// 63,995,904 pixels and passes, 16,384 x 3,907 is 64,012,288 and fails. A default QSize has sides
// of -1 and is refused.
bool isValidVideoSize(QSize size)
{
    constexpr int MaxSide = 16384;
    constexpr qint64 MaxPixels = 64'000'000;
    return size.width() >= 1 && size.height() >= 1 && size.width() <= MaxSide && size.height() <= MaxSide
        && qint64(size.width()) * qint64(size.height()) <= MaxPixels;
}

namespace {

// Normalised rectangles may end a little past 1 where fractions were rounded.
constexpr double kNormalizedTolerance = 0.000000001;
constexpr double kMinNormalizedExtent = 0.000001;

bool finiteWithin(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// Compares the coordinates with plain ==, because QPointF's own operator== is fuzzy and would hide
// a tiny change of a zoom centre.
bool samePoint(const QPointF& a, const QPointF& b)
{
    return a.x() == b.x() && a.y() == b.y();
}

bool sameRect(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// Walks the sections by start time and carries the end of the previous one along. Ends are
// exclusive, so 0..1000 followed by 1000..2000 passes while a second start at 999 fails; the
// initial end of 0 also refuses a negative start.
bool validZoomSections(const QList<VideoZoom>& zooms, qint64 durationMs)
{
    // Only the sorted view has to be free of overlaps; the stored order stays.
    QList<VideoZoom> sorted = zooms;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const VideoZoom& a, const VideoZoom& b) { return a.inMs < b.inMs; });
    QSet<QString> ids;
    qint64 previousEnd = 0;
    for (const VideoZoom& zoom : sorted) {
        if (zoom.id.isEmpty() || zoom.id.size() > kMaxZoomIdLength || ids.contains(zoom.id))
            return false;
        ids.insert(zoom.id);
        if (zoom.inMs < previousEnd || zoom.inMs >= zoom.outMs || zoom.outMs > durationMs)
            return false;
        previousEnd = zoom.outMs;
        // The transition is held against the overall time limit, not against the length of its
        // section, so a 100 ms section with the default 350 ms ramps is valid.
        if (zoom.transitionMs < 0 || zoom.transitionMs > kMaxVideoTimeMs
            || !finiteWithin(zoom.scale, kMinZoomScale, kMaxZoomScale) || !finiteWithin(zoom.center.x(), 0, 1)
            || !finiteWithin(zoom.center.y(), 0, 1))
            return false;
    }
    return true;
}

struct BackgroundPngCache {
    qint64 key = 0; // 0: nothing remembered yet (a null image is never cached)
    bool encoded = false;
    QByteArray png;
};

} // namespace

bool VideoZoom::operator==(const VideoZoom& other) const
{
    return id == other.id && inMs == other.inMs && outMs == other.outMs && transitionMs == other.transitionMs
        && scale == other.scale && samePoint(center, other.center) && followCursor == other.followCursor;
}

bool VideoWebcamStyle::validate(QString* error) const
{
    clearError(error);
    const bool valid = isNormalizedRect(bounds) && isNormalizedRect(crop) && !webcamShapeName(shape).isEmpty()
        && borderColor.isValid() && borderWidth >= 0 && borderWidth <= kMaxWebcamBorderWidth
        && (boundsSpace == WebcamBoundsSource || boundsSpace == WebcamBoundsCanvas);
    if (!valid)
        return fail(error,
            QCoreApplication::translate("VideoWebcamStyle", "Ungültige Webcam-Position, Form oder Bildausschnitt."));
    return true;
}

bool VideoWebcamStyle::hasBorder() const
{
    return borderWidth != 0 || borderColor != QColor(Qt::white);
}

bool VideoWebcamStyle::operator==(const VideoWebcamStyle& other) const
{
    return sameRect(bounds, other.bounds) && sameRect(crop, other.crop) && shape == other.shape
        && visible == other.visible && fullscreen == other.fullscreen && boundsSpace == other.boundsSpace
        && borderWidth == other.borderWidth && borderColor == other.borderColor;
}

// The range tests rely on both enumerations having no gaps. Colours are not tested, as an invalid
// one is a legal value here.
bool VideoCursorEffects::isValid() const
{
    return shape >= CursorShapeStandard && shape <= CursorShapeTouchDot && clickStyle >= ClickRing
        && clickStyle <= ClickHidden && finiteWithin(clickScale, kMinEffectScale, kMaxEffectScale);
}

bool VideoCursorEffects::operator==(const VideoCursorEffects& other) const
{
    return shape == other.shape && clickStyle == other.clickStyle && clickScale == other.clickScale
        && cursorColors == other.cursorColors && clickColors == other.clickColors;
}

bool VideoPresentation::validate(qint64 durationMs, QString* error) const
{
    clearError(error);
    if (durationMs < 1 || durationMs > kMaxVideoTimeMs || zooms.size() > kMaxZoomSections
        || !isValidCursorScale(cursorScale) || !cursorEffects.isValid())
        return fail(error,
            QCoreApplication::translate("VideoPresentation", "Ungültige Videodarstellung oder Cursorgröße."));
    if (!validateBackgroundStyle(background, error) || !webcam.validate(error))
        return false;
    // The bytes are dropped here; the call only enforces the limit on the encoded size, which
    // cannot be told from the picture's dimensions.
    QByteArray png;
    if (!encodeBackgroundPng(background.image, png))
        return fail(error,
            QCoreApplication::translate("VideoPresentation",
                "Das Hintergrundbild ist zu groß für das Videoprojekt (maximal 2 MiB als PNG)."));
    if (!validZoomSections(zooms, durationMs))
        return fail(error,
            QCoreApplication::translate("VideoPresentation", "Ungültiger oder überlappender Video-Zoombereich."));
    return true;
}

// The lanes count too, so moving an item to another lane makes two presentations unequal even
// though they render alike.
bool VideoPresentation::operator==(const VideoPresentation& other) const
{
    return background == other.background && zooms == other.zooms && cursorScale == other.cursorScale
        && cursorVisible == other.cursorVisible && webcam == other.webcam && cursorEffects == other.cursorEffects
        && clicksVisible == other.clicksVisible && shortcutsVisible == other.shortcutsVisible
        && overlayLanes == other.overlayLanes && zoomLanes == other.zoomLanes;
}

bool isValidCursorScale(double scale)
{
    return finiteWithin(scale, kMinEffectScale, kMaxEffectScale);
}

// Only the right and bottom edges get the tolerance: an edge at 1.0000000005 passes, one at
// 1.000000002 fails, and an x just below 0 fails as well.
bool isNormalizedRect(const QRectF& rect)
{
    const double x = rect.x();
    const double y = rect.y();
    const double width = rect.width();
    const double height = rect.height();
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height) && x >= 0
        && y >= 0 && width >= kMinNormalizedExtent && height >= kMinNormalizedExtent
        && x + width <= 1 + kNormalizedTolerance && y + height <= 1 + kNormalizedTolerance;
}

QString webcamShapeName(int shape)
{
    switch (shape) {
    case WebcamRectangle:
        return QStringLiteral("rectangle");
    case WebcamSquare:
        return QStringLiteral("square");
    case WebcamCircle:
        return QStringLiteral("circle");
    default:
        return {};
    }
}

bool encodeBackgroundPng(const QImage& image, QByteArray& png)
{
    png.clear();
    if (image.isNull())
        return true;
    // A failure is remembered like a success, so a picture over the limit is not encoded again on
    // each call. Plain copies of a QImage share its cache key, and modifying one gives it a new
    // key.
    thread_local BackgroundPngCache cache;
    if (cache.key != image.cacheKey()) {
        cache.png = encodePng(image, kMaxBackgroundPngBytes);
        cache.encoded = !cache.png.isEmpty();
        cache.key = image.cacheKey();
    }
    png = cache.png;
    return cache.encoded;
}

VideoEffectColors defaultCursorColors(int shape)
{
    switch (shape) {
    case CursorShapeDarkArrow:
        return {QColor(Qt::black), QColor(Qt::white)};
    case CursorShapeTouchDot:
        return {QColor(255, 255, 255, 210), QColor(Qt::black)};
    default:
        return {QColor(Qt::white), QColor(Qt::black)};
    }
}

VideoEffectColors defaultClickColors(int clickStyle, int button)
{
    const QColor base = button == Qt::RightButton ? QColor(0x49, 0xc6, 0xff) : QColor(0xff, 0xbd, 0x4a);
    if (clickStyle == ClickFilledDot)
        return {base, QColor(0, 0, 0, 127)};
    return {QColor(Qt::transparent), base};
}

// The width is fixed first and the height follows from the webcam's proportions; fit then shrinks
// both alike. For a 1920 x 400 canvas and a 480 x 640 webcam the picture starts at 480 x 640, fit
// is 384 / 640 = 0.6, and the bounds become 0.15 wide and 0.96 high at x 0.83, y 0.02.
VideoWebcamStyle defaultWebcamStyle(QSize canvasSize, QSize webcamSize)
{
    VideoWebcamStyle style;
    style.borderWidth = 3;
    if (!isValidVideoSize(canvasSize) || !isValidVideoSize(webcamSize))
        return style;
    const double canvasWidth = canvasSize.width();
    const double canvasHeight = canvasSize.height();
    const double width = 0.25 * canvasWidth;
    const double height = webcamSize.height() * width / webcamSize.width();
    const double fit = std::min(1.0, 0.96 * canvasHeight / height);
    const double fractionWidth = fit * width / canvasWidth;
    const double fractionHeight = fit * height / canvasHeight;
    style.bounds = QRectF(0.98 - fractionWidth, 0.98 - fractionHeight, fractionWidth, fractionHeight);
    return style;
}

} // namespace orvanthelix
