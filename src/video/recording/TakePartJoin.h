#pragma once

#include "video/recording/VideoRecordingRecords.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QDir;
class QTemporaryDir;

namespace orvanthelix {

// What the join of a take's parts works on, moved into its pool task. The
// task shares the take directory, so the folder outlives the recording
// object while ffmpeg still writes into it, and the cancel flag, which the
// recording raises; nothing else.
struct TakeSaveTask {
    std::shared_ptr<QTemporaryDir> takeDirectory;
    QStringList partFiles;
    VideoRecordingOptions options;
    std::shared_ptr<std::atomic<bool>> cancelled;
};

// How long the join waits, and how often it looks at the cancel flag.
struct TakeJoinTimings {
    int pollMs = 250;                 // ffmpeg's wait is cut into steps of this length
    qint64 ffmpegLimitMs = 1'800'000; // ffmpeg is killed after this much wall time
    int ffprobeLimitMs = 60'000;
    int killWaitMs = 5000;            // how long a killed ffmpeg is waited for
};

// Joins the parts (in recording order, each with its cursor sidecar) that
// lie in takeDirectory into "joined.mp4" there, without re-encoding, with
// the recording options and sound stream names of options, and writes its
// merged cursor sidecar beside it. Returns the joined file's path once ffprobe
// and the sidecar reader accept the result; an empty text on any failure or
// when cancelled was raised before a part was read or while ffmpeg ran. Runs
// on a pool thread; the parts and their sidecars are never changed.
QString joinTakeParts(const QStringList& parts, const VideoRecordingOptions& options, const QDir& takeDirectory,
    const std::atomic<bool>& cancelled, const TakeJoinTimings& timings = {});

} // namespace orvanthelix
