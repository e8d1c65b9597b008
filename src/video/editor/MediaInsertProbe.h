#pragma once

#include "video/model/VideoTimeline.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The ffprobe run that lists the streams of a file to be inserted into a
// track, and the reading of its answer. Pure functions.

namespace orvanthelix {

// More output than this is no answer of a media file.
inline constexpr qsizetype kMaxMediaInsertProbeBytes = 1'048'576;
// A stream may end at most a day into its file.
inline constexpr double kMaxMediaInsertSeconds = 86'400;

// ffprobe's arguments for the file at an absolute path: the stream types,
// starts and durations, the cover-picture flag and the format's start and
// duration, as JSON; the file opened as a user's media file only.
QStringList mediaInsertProbeArguments(const QString& absolutePath);

enum class MediaInsertProblem {
    None,
    NoStreamOfKind,  // no usable stream for the track (or no answer at all)
    InvalidDuration, // a used stream starts or lasts beyond what a track takes
};

struct MediaInsertStreams {
    QList<MediaFileStream> streams; // for VideoTimeline::insertMediaFile
    MediaInsertProblem problem = MediaInsertProblem::None;
};

// The streams the answer offers a track: an audio track takes the first
// sound alone, a video track the first picture followed by every sound, in
// file order. Ordinals count pictures and sounds apart, cover pictures
// included, though a cover is never used. Starts are relative to the
// format's start.
MediaInsertStreams readMediaInsertProbe(const QByteArray& answer, bool audioTrack);

} // namespace orvanthelix
