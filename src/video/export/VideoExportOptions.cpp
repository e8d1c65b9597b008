/*
 * Computes frame sizes, the rate factor and a size estimate from the export choices, without
 * keeping any state. exportOutputSize() is the base for MP4: estimateExportSize() builds on it and
 * takes its empty size as the sign of unusable options. The GIF functions follow rules of their
 * own, rounding sides instead of forcing them even.
 */
#include "video/export/VideoExportOptions.h"

#include "video/model/VideoPresentation.h"
#include "video/model/VideoTime.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvanthelix {

namespace {

// Indexed by quality, as is the table below, so both need one entry for each level from
// kMinExportQuality to kMaxExportQuality. A lower factor means a finer picture and a larger file.
constexpr std::array<int, 5> kRateFactors{32, 27, 23, 18, 15};
// Bits per pixel and frame of each quality level, a typical H.264 range.
constexpr std::array<double, 5> kBitsPerPixel{0.025, 0.045, 0.07, 0.105, 0.16};
constexpr double kAudioBitsPerSecond = 192000;
// The container's share of the file.
constexpr double kContainerOverhead = 1.02;

bool keepsComposedSize(const VideoExportOptions& options)
{
    // A default QSize is -1 × -1, so 0 × 0 does not count as "keep" and fails the side check in
    // isValid().
    return options.resolution == QSize();
}

int evenUp(int side)
{
    // 1079 becomes 1080, and 1080 stays.
    return side + side % 2;
}

int evenScaled(int side, double factor)
{
    // Halving before the floor keeps the result even: 1080 at a factor of 854/1920 is 480.375 and
    // gives 480.
    return std::max(2, 2 * int(std::floor(double(side) * factor / 2)));
}

} // namespace

bool VideoExportOptions::isValid() const
{
    const auto sideFits = [](int side) { return side >= kMinExportTargetSide && side <= kMaxExportTargetSide; };
    return quality >= kMinExportQuality && quality <= kMaxExportQuality
           && (keepsComposedSize(*this) || (sideFits(resolution.width()) && sideFits(resolution.height())));
}

int VideoExportOptions::crf() const
{
    return kRateFactors[std::clamp(quality, kMinExportQuality, kMaxExportQuality)];
}

QSize exportOutputSize(QSize composedSize, const VideoExportOptions& options)
{
    if (!options.isValid() || !isValidVideoSize(composedSize))
        return {};
    const QSize even(evenUp(composedSize.width()), evenUp(composedSize.height()));
    if (keepsComposedSize(options))
        return even;
    // In double precision: a float would floor 1280 × 1 to 1278.
    const double factor = std::min({1.0, double(options.resolution.width()) / even.width(),
        double(options.resolution.height()) / even.height()});
    // The smaller ratio decides, so both sides fit; the 1.0 in the minimum rules out enlarging.
    if (factor >= 1)
        return even;
    return {evenScaled(even.width(), factor), evenScaled(even.height(), factor)};
}

std::pair<qint64, qint64> estimateExportSize(QSize composedSize, qint64 durationMs, double fps, bool sourceHasAudio,
    const VideoExportOptions& options)
{
    const QSize output = exportOutputSize(composedSize, options);
    if (output.isEmpty() || durationMs < 1 || durationMs > kMaxVideoTimeMs || !isValidVideoFps(fps))
        return {0, 0};
    // The table is read without clamping: a quality out of range has already led to an empty
    // output size and the return above.
    const double video = double(output.width()) * output.height() * fps * kBitsPerPixel[options.quality];
    const double audio = sourceHasAudio && options.audio ? kAudioBitsPerSecond : 0;
    const double seconds = double(durationMs) / 1000;
    const auto bytes = [&](double videoShare) {
        return qint64(std::llround((videoShare * video + audio) * seconds / 8 * kContainerOverhead));
    };
    // Only the video share varies, the sound is constant. 1920 × 1080 at 30 frames/s, quality 3,
    // 10 s without sound give 2,914,834 to 16,656,192 bytes.
    return {bytes(0.35), bytes(2)};
}

QSize gifFrameSize(QSize composedSize, int longEdge)
{
    if (composedSize.isEmpty() || longEdge < kMinGifLongEdge || longEdge > kMaxGifLongEdge)
        return {};
    const int longer = std::max(composedSize.width(), composedSize.height());
    if (longEdge >= longer)
        return composedSize;
    // 1920 × 1080 with a long edge of 640 gives 640 × 360. The minimum of 1 keeps a very flat
    // frame from losing its short side.
    const auto scaled = [&](int side) {
        return std::max(1, int(std::llround(double(longEdge) / longer * side)));
    };
    return {scaled(composedSize.width()), scaled(composedSize.height())};
}

qint64 gifFrameCount(const VideoGifOptions& options)
{
    // At 15 frames/s, 2000 ms give 30 frames and 2010 ms give 31, as adding 999 rounds the integer
    // division up.
    return ((options.endMs - options.startMs) * options.fps + 999) / 1000;
}

} // namespace orvanthelix
