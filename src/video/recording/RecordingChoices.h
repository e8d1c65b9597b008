#pragma once

#include "video/recording/VideoRecordingRecords.h"

namespace orvanthelix {

// A source or effect the user switches on the options surface.
enum class RecordingSource { Cursor, Webcam, SystemAudio, Microphone, ClickHighlight, ShortcutOverlay };

// The choices remembered in the default settings store, read into options:
// the six switches and the three device ids.
void loadRecordingChoices(VideoRecordingOptions& options);

// Sets the switch of source in options and remembers it.
void chooseRecordingSource(VideoRecordingOptions& options, RecordingSource source, bool on);

// Sets the device of the webcam, system sound or microphone in options and
// remembers it; an empty id (no device listed) changes nothing.
void chooseRecordingDevice(VideoRecordingOptions& options, RecordingSource source, const QString& deviceId);

} // namespace orvanthelix
