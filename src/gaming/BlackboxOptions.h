#pragma once

#include "gaming/GamingRecordingOptions.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QLatin1StringView>
#include <QList>
#include <QVariantMap>

#include <array>

class QSettings;

namespace orvanthelix {

// The frame rates and height limits (0: the monitor's own) that a replay run
// offers; a stored value outside them means the mode's default.
inline constexpr std::array<int, 5> kReplayFrameRates{15, 20, 24, 30, 60};
inline constexpr std::array<int, 3> kReplayVideoHeights{0, 1080, 720};

// One recording source of a replay run as the recorder offers it.
struct ReplaySourceOffer {
    QLatin1StringView key; // "systemAudio", "microphone", "webcam" or "cursor"
    bool GamingRecordingOptions::*enabled = nullptr;
    QString GamingRecordingOptions::*device = nullptr; // null for the cursor, which has no devices
    bool capable = false;
    bool hasDefault = false;
    QList<RecordingDevice> devices;

    // The source can be recorded with some device.
    bool usable() const { return capable && (!device || hasDefault || !devices.isEmpty()); }
};

// The four sources in the order the panel shows them: system sound,
// microphone, webcam, cursor.
std::array<ReplaySourceOffer, 4> replaySourceOffers(const VideoRecordingCapabilities& capabilities);

// The thirteen "blackbox/" keys with their defaults, from the one table of
// setting defaults.
QVariantMap blackboxSettingDefaults();

// The stored "blackbox/minutes" clamped to 1..30; its default when it is no
// number.
int readBlackboxMinutes(const QSettings& settings);

// The blackbox run the stored "blackbox/" settings ask for. A frame rate or
// height that is not offered means the default. A source is on when it is
// stored on (or on by default) and either the recorder can record it or the
// user stored the choice: a source on only by default stays off where it
// cannot work, while one the user chose stays on for the controller's source
// check to report.
GamingRecordingOptions blackboxRecordingOptions(const VideoRecordingCapabilities& capabilities);

} // namespace orvanthelix
