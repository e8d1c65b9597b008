#pragma once

#include <QLatin1String>

// Keys of the saved video edit state that code outside the timeline reads:
// the archive rewrites inserted media paths, the previews read the cuts and
// whether there are overlays. Everything else in the object is opaque to them.

namespace orvanthelix::videoEditState {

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

} // namespace orvanthelix::videoEditState
