#pragma once

#include <QLatin1String>
#include <QList>
#include <QMetaType>
#include <QString>

// The media tracks of a video edit: the recording's own video, camera and
// audio streams and inserted media files, each as clips on a track. Plain
// values and pure functions, callable from any thread.

namespace orvanthelix {

enum MediaTrackKind : int {
    MediaTrackVideo = 0,
    MediaTrackAudio = 1,
};

// The main video track: every valid list holds exactly one, of kind video.
inline constexpr QLatin1String kMainVideoTrackId("video-0");
// The track of the recording's camera stream; its enabled flag is the
// presentation's webcam visibility.
inline constexpr QLatin1String kWebcamTrackId("webcam");

inline constexpr qsizetype kMaxMediaTracks = 64;
inline constexpr qsizetype kMaxMediaClips = 1024; // over all tracks together
inline constexpr qsizetype kMaxMediaIdLength = 128;
inline constexpr qsizetype kMaxMediaTrackNameLength = 256;
inline constexpr qsizetype kMaxClipDisplayNameLength = 255;
inline constexpr int kMaxClipStream = 127;
inline constexpr double kMaxClipGain = 4;

// One clip: it covers [startMs, end) of the timeline with end = startMs +
// (outMs - inMs), and timeline time t shows file time inMs + (t - startMs).
struct MediaClip {
    QString id;   // unique among all track and clip ids of the list
    QString path; // absolute path of the media file; empty: the recording itself
    int stream = 0; // index of the stream inside that file (0: the recording's main video)
    qint64 startMs = 0;
    qint64 inMs = 0;
    qint64 outMs = 0; // exclusive
    double gain = 1.0;
    QString displayName; // the file name of an inserted file; may be empty

    qint64 endMs() const { return startMs + (outMs - inMs); }
    // A source clip shows the recording; any other plays an inserted file.
    bool isSourceClip() const { return path.isEmpty(); }
    bool operator==(const MediaClip&) const = default;
};

struct MediaTrack {
    QString id;
    QString name;
    int kind = MediaTrackVideo;
    bool enabled = true; // a disabled track is neither shown nor heard
    QList<MediaClip> clips; // in timeline order, not overlapping

    bool operator==(const MediaTrack&) const = default;
};

// Whether the list may be stored: 1..64 tracks, at most 1024 clips, unique
// ids, clips in order without overlap inside 24 hours, gains 0..4, plain
// display names, paths empty or absolute, and a video track "video-0".
bool validateMediaTracks(const QList<MediaTrack>& tracks);

// A fresh id for a new track or clip: a random UUID without braces.
QString newMediaId();

// Cuts the clip at timeline time atMs, which must lie inside it: the clip
// keeps the part before, and the part from atMs on is returned as a clip of
// its own with a new id, placed at atMs.
MediaClip splitMediaClip(MediaClip& clip, qint64 atMs);

// A media path that passes: absolute by the file system's rules (so it can
// never be read as an option where it is one argument of its own), without
// NUL. Qt's resource paths (":/...") name no file and are refused.
bool isAbsoluteMediaPath(const QString& path);

// The end of the latest clip of any track, enabled or not; 0 without clips.
qint64 mediaTracksEndMs(const QList<MediaTrack>& tracks);

// Whether the camera picture shows at that timeline time: true for an empty
// list, otherwise when an enabled "webcam" track has a clip there.
bool isWebcamVisibleAt(const QList<MediaTrack>& tracks, qint64 timelineMs);

// The time of the recording that the main picture shows at that timeline
// time, or -1 when it shows other material or nothing. The first enabled
// video track (not "webcam") with a clip there decides.
qint64 mainVideoSourceTimeAt(const QList<MediaTrack>& tracks, qint64 timelineMs);

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::MediaClip)
Q_DECLARE_METATYPE(orvanthelix::MediaTrack)
