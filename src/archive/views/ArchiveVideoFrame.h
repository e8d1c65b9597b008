#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// The picture of an archived video: one frame taken by the ffmpeg program at
// the start of the edit's first kept section. Runs on the preview pool.

namespace orvanthelix {

// How long a frame extraction may take. Settable so that tests need not wait
// for the real limits; the pool thread measures real time.
struct VideoFrameDurations {
    std::chrono::milliseconds startWait{500};
    std::chrono::milliseconds runLimit{4000};
};
VideoFrameDurations videoFrameDurations();
void setVideoFrameDurations(VideoFrameDurations durations);

// The seek position in seconds for the saved edit's bytes: the start of its
// first kept section, 0 when that is not positive or there is none. Nothing
// when the preview must keep the thumbnail: the edit is no JSON object, it
// has overlays (a frame would not show them), or its first section is no
// pair starting with a number.
std::optional<double> previewSeekSeconds(const QByteArray& savedEdit);

// The demuxer ffmpeg must use for an archived media copy, by its suffix;
// empty for a suffix the archive does not store.
QString previewDemuxer(const QString& mediaPath);

// The whole argument list of the extraction: one PNG frame of at most the
// archive's picture bound on standard output, one thread each way, only the
// file and pipe protocols.
QStringList videoFrameArguments(const QString& canonicalMediaPath, const QString& demuxer, double seekSeconds);

// Runs ffmpeg (as found beside the program or on PATH) and decodes its PNG.
// Null when the program is missing, does not start, fails, writes more than
// 8 MiB, outlives the run limit or stopRequested answers true; a running
// process is killed then.
QImage extractVideoFrame(const QString& mediaPath, double seekSeconds, const std::function<bool()>& stopRequested);

} // namespace orvanthelix
