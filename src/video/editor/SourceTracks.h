#pragma once

#include "video/export/VideoMediaInfo.h"
#include "video/model/MediaTrack.h"

#include <QList>

namespace orvanthelix {

// The tracks of a freshly opened recording, from its probe: the main video
// "video-0", one audio track "audio-<index>" per sound stream (or one empty
// "audio-0" for a silent file) and, when the file has a usable camera
// picture, "webcam". Each track that has material holds one clip over the
// whole recording. A recorded microphone, system sound or camera is switched
// on as its recording option says (on when the option is missing).
QList<MediaTrack> buildSourceTracks(const VideoMediaInfo& info);

} // namespace orvanthelix
