#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The peak table of one audio source and the ffmpeg run that fills it: the
// stream is resampled to 48 kHz and cut into frames of 1024 samples, and the
// run prints the peak level of each frame, which raises the buckets the frame
// overlaps. Pure values; the lane that runs the process reads its output
// into an AudioPeakTable line by line.

namespace orvanthelix {

inline constexpr int kMaxAudioPeakBuckets = 16384;
inline constexpr qint64 kMaxAudioPeakSourceMs = 86400000;

// One bucket per 20 ms of the source, at least 1 and at most 16384.
int audioPeakBucketCount(qint64 durationMs);
// The limit of a whole run: a tenth of the source, within 30 s..10 min.
qint64 audioPeakDeadlineMs(qint64 durationMs);
// The ffmpeg arguments that analyse that audio stream (its ordinal among the
// file's audio streams) of the file at the canonical path over durationMs.
QStringList audioPeakArguments(const QString& canonicalPath, int audioStream, qint64 durationMs);
// Whether the run's log (standard error) says the whole stream was silent:
// its last summary of the source's peak level reads minus infinity.
bool audioPeakLogSaysSilent(const QByteArray& log);

class AudioPeakTable {
public:
    // An empty table of audioPeakBucketCount(durationMs) zero buckets.
    void start(qint64 durationMs);
    void clear();

    // Takes one trimmed output line; false when the answer is malformed.
    // Lines the analysis does not speak of are taken and ignored.
    bool takeLine(const QByteArray& line);

    const QList<float>& buckets() const { return m_buckets; }
    QList<float> takeBuckets();
    qint64 frameCount() const { return m_frameCount; }

private:
    // A frame is complete once its time, peak and sample count are known.
    void commitFrame();

    qint64 m_durationMs = 0;
    QList<float> m_buckets;
    double m_framePtsSeconds = -1;
    double m_framePeak = -1;
    double m_frameSamples = -1;
    qint64 m_frameCount = 0;
};

// The highest bucket of the table over the source range [fromMs, toMs) of a
// source of that length; 0 outside it or without buckets.
float audioPeakMaximum(const QList<float>& buckets, qint64 durationMs, qint64 fromMs, qint64 toMs);

} // namespace orvanthelix
