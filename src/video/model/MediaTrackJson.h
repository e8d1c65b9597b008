#pragma once

#include "video/model/MediaTrack.h"

#include <QJsonArray>

// The media tracks as the saved edit state stores them: an array of track
// objects with their clip objects. Unknown keys are ignored on reading.

namespace orvanthelix {

// One object per track in list order; "displayName" only when not empty.
QJsonArray mediaTracksToJson(const QList<MediaTrack>& tracks);

// Parses and validates (validateMediaTracks) the array; on success replaces
// *tracks, on failure leaves it unchanged. An empty array fails (no tracks).
bool mediaTracksFromJson(const QJsonArray& array, QList<MediaTrack>* tracks);

} // namespace orvanthelix
