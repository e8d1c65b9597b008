#pragma once

#include "gaming/GamingRecordingOptions.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QVariantMap>

class QSettings;

namespace orvanthelix {

// The thirteen "blackbox/" keys with their defaults, from the one table of
// setting defaults.
QVariantMap blackboxSettingDefaults();

// The stored "blackbox/minutes" clamped to 1..30; its default when it is no
// number.
int readBlackboxMinutes(const QSettings& settings);

// The blackbox run the stored "blackbox/" settings ask for, limited to what
// the recorder can do: a source the recorder lacks is switched off, and
// values out of range fall back to their defaults.
GamingRecordingOptions blackboxRecordingOptions(const VideoRecordingCapabilities& capabilities);

} // namespace orvanthelix
