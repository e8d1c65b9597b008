#pragma once

#include "video/model/VideoPresentation.h"

#include <QJsonObject>
#include <QString>

// The presentation as the saved edit state stores it, in versions 1 to 7. The
// writer picks the lowest version that holds the content (3 to 7; 1 and 2 are
// only read), the reader checks exact member counts, types and ranges.

namespace orvanthelix {

// The JSON form of a presentation; an empty object when it cannot be written
// (background PNG over 2 MiB, invalid webcam style or cursor effects).
QJsonObject videoPresentationToJson(const VideoPresentation& presentation);

// Reads a presentation for an edited video of durationMs. On success *out is
// replaced as a whole; on failure it stays as it was and error (may be null)
// holds the message: the validation's own where a rule of the presentation is
// broken, else one message for a malformed object.
bool videoPresentationFromJson(const QJsonObject& object, qint64 durationMs, VideoPresentation* out,
    QString* error = nullptr);

} // namespace orvanthelix
