#pragma once

#include <QString>

namespace orvanthelix {

// What a timeline row's handle and button act on: a media track, or a zoom
// or overlay lane, with the state that decides the button.
struct TrackRowAction {
    QString trackId;       // the media track; "zoom" or "overlay" for a lane
    int laneIndex = -1;    // the lane's index; -1 for a media track row
    bool zoomLane = false; // a zoom lane (false: an overlay lane)
    bool presentationLane = false;
    bool emptyRow = false;       // holds nothing: the button removes the row
    bool silentAudioRow = false; // an audio track of silent clips only: removed too
};

} // namespace orvanthelix
