/*
 * Builds the ffmpeg command that measures an audio stream and turns its printed lines into a table
 * of linear peaks from 0 to 1. start sizes the table, then takeLine gathers a time, a peak and a
 * sample count, and commitFrame spreads the finished frame over the buckets it overlaps. The
 * filter chain, the line prefixes and the parser depend on each other's exact wording, so they
 * have to change together. audioPeakMaximum later reads a time range with the same bucket
 * arithmetic.
 */
#include "video/widgets/AudioPeakTable.h"

#include "video/recording/FfmpegSpellings.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

constexpr double kSampleRate = 48000;
// Has to match n=1024 in the filter chain; p=0 leaves the last frame unpadded, so smaller counts
// are valid too.
constexpr double kMaxFrameSamples = 1024;

// The filter chain: the whole stream's peak into the log at the end, then
// 1024-sample frames at 48 kHz with their own peak and sample count printed
// to standard output.
const QString kPeakFilters = QStringLiteral(
    "astats@source_peak=metadata=0:reset=0:measure_perchannel=none:measure_overall=Peak_level,"
    "aresample=48000,asetnsamples=n=1024:p=0,"
    "astats=metadata=1:reset=1:measure_perchannel=none:measure_overall=Peak_level+Number_of_samples,"
    "ametadata=mode=print:file='pipe\\:1'");

const QByteArray kFramePrefix = QByteArrayLiteral("frame:");
const QByteArray kPtsMarker = QByteArrayLiteral("pts_time:");
const QByteArray kPeakPrefix = QByteArrayLiteral("lavfi.astats.Overall.Peak_level=");
const QByteArray kSamplesPrefix = QByteArrayLiteral("lavfi.astats.Overall.Number_of_samples=");

bool readNumber(const QByteArray& text, double* value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

} // namespace

int audioPeakBucketCount(qint64 durationMs)
{
    // Rounds up, so 21 ms gives 2 buckets. Past 327680 ms the cap holds and each bucket covers
    // more than 20 ms.
    return int(std::clamp<qint64>((durationMs + 19) / 20, 1, kMaxAudioPeakBuckets));
}

qint64 audioPeakDeadlineMs(qint64 durationMs)
{
    return std::min<qint64>(std::max<qint64>(durationMs / 10, 30000), 600000);
}

QStringList audioPeakArguments(const QString& canonicalPath, int audioStream, qint64 durationMs)
{
    // The info level is needed because audioPeakLogSaysSilent reads the astats summary from the
    // log. The null output writes no media, which leaves standard output to the printed metadata.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("info"),
        QStringLiteral("-nostats"), QStringLiteral("-nostdin"), QStringLiteral("-threads"), QStringLiteral("1")};
    arguments << ffmpegFileInput(canonicalPath, FfmpegFileFormat::UserMedia);
    arguments << QStringLiteral("-map") << QStringLiteral("0:a:%1").arg(audioStream) << QStringLiteral("-vn")
              << QStringLiteral("-sn") << QStringLiteral("-dn") << QStringLiteral("-t")
              << QString::number(double(durationMs) / 1000.0, 'f', 3) << QStringLiteral("-af") << kPeakFilters
              << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
    return arguments;
}

bool audioPeakLogSaysSilent(const QByteArray& log)
{
    static const QByteArray kStart = QByteArrayLiteral("[astats@source_peak @ ");
    static const QByteArray kMarker = QByteArrayLiteral("] Peak level dB: ");
    const QList<QByteArray> lines = log.split('\n');
    // Searches from the end, so the last summary of the named filter decides. The name in the
    // prefix keeps out the per-frame astats instance, and a log without such a summary counts as
    // not silent.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QByteArray trimmed = line->trimmed();
        if (trimmed.startsWith(kStart) && trimmed.contains(kMarker))
            return trimmed.endsWith(kMarker + "-inf");
    }
    return false;
}

void AudioPeakTable::start(qint64 durationMs)
{
    clear();
    m_durationMs = durationMs;
    m_buckets = QList<float>(audioPeakBucketCount(durationMs), 0.0f);
}

void AudioPeakTable::clear()
{
    *this = AudioPeakTable();
}

QList<float> AudioPeakTable::takeBuckets()
{
    // Leaves the table without buckets, so later frames are dropped until start is called again.
    return std::exchange(m_buckets, {});
}

bool AudioPeakTable::takeLine(const QByteArray& line)
{
    if (line.startsWith(kFramePrefix)) {
        const qsizetype marker = line.indexOf(kPtsMarker);
        double seconds = 0;
        // The time has to be the last field, since the whole rest of the line is parsed as the
        // number.
        if (marker < 0 || !readNumber(line.mid(marker + kPtsMarker.size()), &seconds) || seconds < -86400
            || seconds > 86401)
            return false;
        m_framePtsSeconds = seconds;
        // Forgets the values of an unfinished frame so that they can't be paired with the new
        // time.
        m_framePeak = -1;
        m_frameSamples = -1;
        return true;
    }
    if (line.startsWith(kPeakPrefix)) {
        const QByteArray value = line.mid(kPeakPrefix.size());
        double peak = 0;
        // Digital silence has no finite decibel value, so it is matched as text before readNumber
        // would reject it.
        if (value != "-inf") {
            double decibels = 0;
            if (!readNumber(value, &decibels) || decibels > 100)
                return false;
            // Decibels to linear amplitude: -20 dB becomes 0.1, and levels above 0 dB are held at
            // 1.
            peak = std::clamp(std::pow(10.0, decibels / 20.0), 0.0, 1.0);
        }
        m_framePeak = peak;
        // Peak and sample count may come in either order; whichever arrives second completes the
        // frame.
        commitFrame();
        return true;
    }
    if (line.startsWith(kSamplesPrefix)) {
        double samples = 0;
        if (!readNumber(line.mid(kSamplesPrefix.size()), &samples) || samples <= 0 || samples > kMaxFrameSamples)
            return false;
        m_frameSamples = samples;
        commitFrame();
        return true;
    }
    return true;
}

void AudioPeakTable::commitFrame()
{
    const qsizetype count = m_buckets.size();
    if (m_framePtsSeconds < 0 || m_framePeak < 0 || m_frameSamples <= 0 || count == 0)
        return;
    const double duration = double(m_durationMs);
    const double start = m_framePtsSeconds * 1000.0;
    const double end = m_frameSamples * 1000.0 / kSampleRate + start;
    // Also keeps a zero duration away from the division below.
    if (start < duration && end > 0) {
        const double perMs = double(count) / duration;
        const qsizetype first = std::clamp<qsizetype>(qsizetype(std::floor(std::max(start, 0.0) * perMs)), 0,
            count - 1);
        // The end is exclusive, hence ceil minus 1. With 50 buckets over 1000 ms, a frame from
        // 21.3 to 42.7 ms raises buckets 1 and 2.
        const qsizetype last = std::min<qsizetype>(
            std::max<qsizetype>(qsizetype(std::ceil(perMs * std::min(end, duration))) - 1, first), count - 1);
        const float peak = float(m_framePeak);
        for (qsizetype i = first; i <= last; ++i)
            m_buckets[i] = std::max(m_buckets[i], peak);
    }
    // Frames beyond the duration count too, although they raise no bucket.
    ++m_frameCount;
    m_framePeak = -1;
    m_frameSamples = -1;
}

float audioPeakMaximum(const QList<float>& buckets, qint64 durationMs, qint64 fromMs, qint64 toMs)
{
    const qsizetype count = buckets.size();
    if (count == 0 || durationMs <= 0 || fromMs >= durationMs || toMs <= 0)
        return 0;
    const double perMs = double(count) / double(durationMs);
    const qsizetype first = std::clamp<qsizetype>(
        qsizetype(std::floor(double(std::max<qint64>(fromMs, 0)) * perMs)), 0, count - 1);
    // An empty or reversed range is widened to 1 ms, so it still reads the bucket at fromMs.
    const qint64 end = std::min(std::max(fromMs + 1, toMs), durationMs);
    const qsizetype last
        = std::min<qsizetype>(std::max<qsizetype>(qsizetype(std::ceil(double(end) * perMs)) - 1, first), count - 1);
    float result = 0;
    for (qsizetype i = first; i <= last; ++i)
        result = std::max(result, buckets[i]);
    return result;
}

} // namespace orvanthelix
