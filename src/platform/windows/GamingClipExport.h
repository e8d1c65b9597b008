#pragma once

#include "gaming/GamingRecordingOptions.h"
#include "platform/windows/GamingRingHistory.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace orvanthelix::windows {

// One accepted request for a clip of the ring's history. Times are seconds
// since the session start, each a whole number of frames.
struct ClipSaveRequest {
    QString requestId;
    QString targetPath;  // absolute; did not exist when requested
    QString partialPath; // beside the target, renamed to it once checked
    double startSeconds = 0;
    double endSeconds = 0;
    qint64 deadlineMs = 0; // session time after which missing history is no longer waited for
};

// A clip's range in frames of the run's rate.
struct ClipFrameRange {
    qint64 startFrame = 0;
    qint64 endFrame = 0;
    bool isEmpty() const { return startFrame >= endFrame; }
};

// The last historySeconds of what every stream has recorded: from the
// latest first time stamp (rounded up to a frame) to the end of the
// available history (rounded down), in integer microsecond arithmetic.
ClipFrameRange clipFrameRange(qint64 firstUs, qint64 sessionStartUs, qint64 availableEndUs, int fps,
    int historySeconds);

// targetPath + ".partial-" + 32 random hexadecimal digits + ".mp4".
QString clipPartialPath(const QString& targetPath);

// Whether a clip may be written at path: absolute, not a link, not there
// yet, in a folder that exists.
bool isFreeClipTarget(const QString& path);

enum class ConcatListResult {
    Written,
    NotYet,      // the range reaches past the history recorded so far
    Never,       // a gap, a late start or an unusable file: the range cannot be covered
    WriteFailed,
};

// Writes the concat list of the entries that cover [start, end] (atomic
// save at listPath, bare file names, one "file"/"duration" pair each); the
// first used entry's start goes to *firstStart.
ConcatListResult writeConcatList(const QList<RingSegment>& entries, double start, double end,
    const QString& listPath, double* firstStart);

// ffmpeg's arguments that cut request's range out of the concatenated ring
// segments (input 0, starting at videoListStart) and system-sound chunks
// (input 1 with system sound, starting at audioListStart) into its partial
// file: the picture cut by frame numbers to exactly its frames, sound by
// time to exactly its duration; "-n" refuses to overwrite.
QStringList buildClipExportArguments(const GamingRecordingOptions& options, const ClipSaveRequest& request,
    const QString& videoList, double videoListStart, const QString& audioList, double audioListStart);

// ffprobe's arguments that list the streams of the partial file.
QStringList clipCheckArguments(const QString& partialPath);

// Whether ffprobe's "-show_streams" JSON shows the streams the clip must
// have: the picture at outputSize with exactly the range's frames, starting
// at 0 and lasting its duration (within 0.04 s), the camera as a second
// tagged picture when wanted, and one sound stream when any sound was.
bool clipStreamsPass(const QByteArray& probeJson, const GamingRecordingOptions& options, const QSize& outputSize,
    double startSeconds, double endSeconds);

} // namespace orvanthelix::windows
