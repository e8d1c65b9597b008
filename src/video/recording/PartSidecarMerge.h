#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace orvanthelix {

// The cursor sidecars of a take's parts, read one after the other and joined
// into the sidecar of the joined video: the first part's object is the base,
// every later part must describe the same picture, and the samples and input
// events of a part move by the durations of the parts before it. The limits
// of one sidecar hold for the merged one, so a merge that would break them
// fails before ffmpeg is asked to join anything.
class PartSidecarMerge {
public:
    // Reads the sidecar of the part at partPath and adds it. False when it
    // is missing, too large, no JSON object, of no positive whole
    // "durationMs", for another picture than the first part, or when the
    // take would grow past 24 hours or the sidecar limits; the merge is of
    // no use then.
    bool addPart(const QString& partPath);

    // The sum of the parts' durations so far.
    qint64 durationMs() const { return m_durationMs; }

    // The concat list entry of the part added last: its file name and its
    // duration in seconds with three decimals.
    QByteArray lastConcatEntry() const { return m_lastEntry; }

    // The sidecar of the joined video, whose file has the hash sha256Hex:
    // the first part's object with the summed duration, the hash, the merged
    // samples and, with version 2, the merged input events.
    QJsonObject mergedSidecar(const QByteArray& sha256Hex) const;

private:
    QJsonObject m_base;
    QJsonArray m_samples;
    QJsonArray m_inputEvents;
    qint64 m_durationMs = 0;
    QByteArray m_lastEntry;
};

} // namespace orvanthelix
