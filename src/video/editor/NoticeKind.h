#pragma once

namespace orvanthelix {

// What the video editor's notice bar is showing. Each failing operation shows
// its message with its own kind, so that it can later clear exactly its own.
enum class NoticeKind : int {
    None = 0,
    Open = 1,
    RestoreEdits = 2,
    ApplyVideo = 3,
    Preview = 4,
    Webcam = 5,
    PlaybackMix = 6,
    MixedAudio = 7,
    MediaInsert = 8,
    Export = 9,
    Archive = 10, // the host's message, the only kind that is no failure
};

} // namespace orvanthelix
