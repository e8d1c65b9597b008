#pragma once

#include "platform/windows/SystemAudioRecorder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanthelix::windows {

// One stretch of the ring's history: a picture segment "ring-%09d.mp4" or a
// sound chunk "audio-%09d.wav". Times are seconds since the session start.
struct RingSegment {
    QString path; // absolute
    double startSeconds = 0;
    double endSeconds = 0;
};

// One line of the segment list ffmpeg's segment muxer writes: the file name
// (quoted or not, with or without a folder), its start and end in seconds.
struct SegmentListEntry {
    qint64 number = -1; // the nine digits of "ring-%09d.mp4"
    QString fileName;
    double startSeconds = 0;
    double endSeconds = 0;
};

// The entry a trimmed line of the list holds; nothing when it holds none.
std::optional<SegmentListEntry> readSegmentListLine(QByteArrayView line);

// The wall-clock microsecond up to which every recorded stream has complete
// history: the session start until the picture (and a wanted camera) has a
// frame, then one frame past the newest of each, never past now.
qint64 availableEndUs(qint64 sessionStartUs, qint64 lastVideoUs, bool camera, qint64 lastCameraUs, int fps,
    qint64 nowUs);

enum class RingHistoryError {
    None,
    NotContiguous,      // numbers skipped, a reversed or too long range, a gap between segments
    SegmentUnavailable, // a segment file that is a link or too small to hold a picture
};

// What the ring recorded so far, read from its session folder: the picture
// segments in number order and without gaps, and the sound chunks in
// arrival order. It deletes what has fallen out of the kept history and
// answers whether the run keeps within its storage limit. GUI thread only.
class RingHistory {
public:
    static constexpr qint64 kMaxSegmentListBytes = 524288;
    static constexpr qint64 kStorageLimitBytes = 4294967296; // 4 GiB
    static constexpr qsizetype kMaxEntries = 5000;           // per list
    static constexpr qint64 kMinSegmentBytes = 129;
    static constexpr double kMaxSegmentSeconds = 5;
    static constexpr double kJoinToleranceSeconds = 0.08;

    const QList<RingSegment>& videoSegments() const { return m_videoSegments; }
    const QList<RingSegment>& audioChunks() const { return m_audioChunks; }
    qint64 lastSegmentIndex() const { return m_lastSegmentIndex; }

    // Forgets everything, deleting nothing.
    void clear();

    // Appends finished sound chunks, their wall-clock times made session seconds.
    void addAudioChunks(const QList<SystemAudioSegment>& chunks, qint64 sessionStartUs);
    // Takes in the new lines of <folder>/"segments.csv". A list that cannot
    // be read, is larger than kMaxSegmentListBytes or has not changed is left
    // for the next call, and so is an unfinished last line. An empty segment
    // (ffmpeg's last when it quits early) is counted but not kept.
    RingHistoryError readSegmentList(const QString& folder);
    // The same for the list's text as read.
    RingHistoryError takeSegmentList(QByteArray text, const QString& folder);

    // The time before which nothing is needed any more: the kept seconds
    // plus four behind the newest moment every recorded list reaches (none
    // while a list is empty), never after a pending clip's start; +infinity
    // once the ring has ended and no clip waits.
    double pruneCutoff(double availableSeconds, bool systemAudio, int historySeconds, bool ringFinished,
        const QList<double>& pendingClipStarts) const;
    // Deletes, oldest first, the files of entries that end before cutoff
    // (within 1 ms); a file that cannot be deleted stops its list there.
    void prune(double cutoff);

    // The files of the folder, links refused, together with the saved clips
    // that still exist stay below the storage limit, and neither list
    // reaches kMaxEntries.
    bool withinStorageBudget(const QString& folder, const QStringList& savedClips = {}) const;

private:
    QList<RingSegment> m_videoSegments;
    QList<RingSegment> m_audioChunks;
    qint64 m_lastSegmentIndex = -1;
    QByteArray m_lastSegmentList;
};

} // namespace orvanthelix::windows
