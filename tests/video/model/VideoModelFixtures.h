#pragma once

#include "video/model/MediaTrack.h"
#include "video/model/VideoPresentation.h"

#include <QList>
#include <QString>

// Values of the video model for its tests and benchmarks.

namespace orvanthelix::test {

// A zoom section over [inMs, outMs); every other field at its default.
VideoZoom zoomSection(const QString& id, qint64 inMs, qint64 outMs);

// A clip at startMs showing [inMs, outMs) of the file at path (empty: the
// recording), stream 0, gain 1, no display name.
MediaClip mediaClip(const QString& id, qint64 startMs, qint64 inMs, qint64 outMs, const QString& path = QString());

// An enabled track named "Video" or "Audio" after its kind.
MediaTrack mediaTrack(const QString& id, int kind, QList<MediaClip> clips, bool enabled = true);

} // namespace orvanthelix::test
