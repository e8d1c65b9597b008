#pragma once

#include <QJsonObject>
#include <QString>

namespace orvanthelix {

// The recording options a finished recording carries in its MP4 "comment"
// tag, so that the video editor and the export know which sources and input
// effects were asked for. The tag is the fixed prefix followed by the compact
// JSON of the six boolean options the recording panel fills.

// "Orvanthelix recording options " followed by the compact JSON of metadata,
// unchanged (the members are not checked).
QString recordingOptionsComment(const QJsonObject& metadata);

// The options back from a comment: at most 512 characters, the exact prefix,
// and an object of exactly the six booleans "cursor", "webcam",
// "systemAudio", "microphone", "clickHighlight" and "shortcutOverlay"
// (blanks inside the JSON are accepted). An empty object for anything else.
QJsonObject recordingOptionsFromComment(const QString& comment);

} // namespace orvanthelix
