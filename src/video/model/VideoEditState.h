#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>
#include <QtGlobal>

// The saved video edit state: one JSON object that the timeline writes and
// restores. Code outside the timeline reads a few of its keys (the archive
// rewrites inserted media paths, the previews read the cuts and whether there
// are overlays); everything else in the object is opaque to it.

namespace orvanthelix::videoEditState {

// The whole object as compact JSON, and so every state the timeline commits.
inline constexpr qint64 MaxBytes = 4'194'304;

// Whether the state, written as compact JSON, stays within MaxBytes.
inline bool fitsMaxBytes(const QJsonObject& state)
{
    return QJsonDocument(state).toJson(QJsonDocument::Compact).size() <= MaxBytes;
}

// 1 or 2: the kept sections of the recording; 3: edited media tracks.
inline constexpr QLatin1String VersionKey("version");
// The duration in milliseconds and the frame rate of the recording it belongs to.
inline constexpr QLatin1String SourceDurationKey("sourceDurationMs");
inline constexpr QLatin1String FpsKey("fps");
// Array of track objects.
inline constexpr QLatin1String MediaTracksKey("mediaTracks");
// In a track object: array of clip objects.
inline constexpr QLatin1String ClipsKey("clips");
// In a clip object: the absolute path of an inserted media file, empty for
// clips cut from the recording itself.
inline constexpr QLatin1String ClipPathKey("path");
// The kept sections of the source video, each [startMs, endMs].
inline constexpr QLatin1String SegmentsKey("segments");
// The overlays of the edit.
inline constexpr QLatin1String OverlaysKey("overlays");
// The presentation object (versions 2 and 3).
inline constexpr QLatin1String PresentationKey("presentation");

} // namespace orvanthelix::videoEditState
