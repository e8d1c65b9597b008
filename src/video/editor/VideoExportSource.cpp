#include "video/editor/VideoExportSource.h"

namespace orvanthelix {

bool VideoExportSource::hasAudio() const
{
    return hasExportAudio(tracks, info);
}

} // namespace orvanthelix
