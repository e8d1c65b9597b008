#pragma once

#include "video/model/MediaTrack.h"

#include <QList>
#include <QString>

namespace orvanthelix {

// The file the save dialog proposes for an export of the recording: beside
// it, named "<name>-Schnitt.mp4" or ".gif".
QString proposedExportTarget(const QString& recordingPath, bool gif);

// Whether an export to target would overwrite a file the edit reads: the
// recording or a clip's file. Paths are compared canonically, so a link or
// a relative path to one of them counts; a target that does not exist yet
// overwrites nothing.
bool overwritesSourceFile(const QString& target, const QString& recordingPath, const QList<MediaTrack>& tracks);

// Whether the target's suffix is "gif", in any case.
bool hasGifSuffix(const QString& target);

} // namespace orvanthelix
