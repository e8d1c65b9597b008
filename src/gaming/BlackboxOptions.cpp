/*
 * Turns the stored blackbox settings and the recorder's capabilities into the options for one run.
 * Numbers are checked against the offered values or a range, while the sources are handled by one
 * loop over the table from replaySourceOffers().
 */
#include "gaming/BlackboxOptions.h"

#include "app/SettingsKeys.h"

#include <QSettings>

#include <algorithm>

namespace orvanthelix {

namespace {

// The stored whole number of key when it is one of offered, else its default.
template<std::size_t N>
int readOfferedInt(const QSettings& settings, QLatin1StringView key, const std::array<int, N>& offered)
{
    bool ok = false;
    const int stored = readSetting(settings, key).toInt(&ok);
    // A stored frame rate of 25 is a number but not an offered one, so the default is returned,
    // not the nearest rate.
    if (ok && std::find(offered.begin(), offered.end(), stored) != offered.end())
        return stored;
    return settingDefault(key).toInt();
}

} // namespace

std::array<ReplaySourceOffer, 4> replaySourceOffers(const VideoRecordingCapabilities& capabilities)
{
    using Options = GamingRecordingOptions;
    const VideoRecordingCapabilities& c = capabilities;
    // The member pointers name fields without an options object, so blackboxRecordingOptions() can
    // fill any source through the same code. The cursor has a null device pointer, which makes
    // usable() depend on capable alone.
    return {{
        {QLatin1StringView("systemAudio"), &Options::systemAudio, &Options::systemAudioDevice, c.systemAudio,
            c.defaultSystemAudio, c.systemAudioDevices},
        {QLatin1StringView("microphone"), &Options::microphone, &Options::microphoneDevice, c.microphone,
            c.defaultMicrophone, c.microphones},
        {QLatin1StringView("webcam"), &Options::webcam, &Options::webcamDevice, c.webcam, c.defaultWebcam,
            c.cameras},
        {QLatin1StringView("cursor"), &Options::cursor, nullptr, c.cursor, false, {}},
    }};
}

int readBlackboxMinutes(const QSettings& settings)
{
    bool ok = false;
    const int minutes = settings.value(settingKeys::blackboxMinutes).toInt(&ok);
    if (!ok)
        return settingDefault(settingKeys::blackboxMinutes).toInt();
    // A stored 0 becomes 1 and a stored 45 becomes 30, which gives 1800 seconds of history.
    return std::clamp(minutes, 1, 30);
}

QVariantMap blackboxSettingDefaults()
{
    return settingDefaults(settingKeys::blackboxKeys());
}

GamingRecordingOptions blackboxRecordingOptions(const VideoRecordingCapabilities& capabilities)
{
    namespace keys = settingKeys;
    const QSettings settings;
    GamingRecordingOptions options;
    options.blackbox = true;
    options.historySeconds = readBlackboxMinutes(settings) * 60;
    options.fps = readOfferedInt(settings, keys::blackboxFps, kReplayFrameRates);
    options.maxVideoHeight = readOfferedInt(settings, keys::blackboxMaxVideoHeight, kReplayVideoHeights);
    const QString prefix = QStringLiteral("blackbox/");
    for (const ReplaySourceOffer& source : replaySourceOffers(capabilities)) {
        const QString key = prefix + source.key;
        // contains() tells a stored choice from a default: a microphone that is on by default but
        // unusable is turned off, while one stored as on stays on.
        options.*source.enabled = readBoolSetting(settings, key) && (source.usable() || settings.contains(key));
        // The device key is the source key plus "Device", as in "blackbox/webcamDevice". The null
        // pointer of the cursor must not be dereferenced.
        if (source.device)
            options.*source.device = readSetting(settings, key + QStringLiteral("Device")).toString();
    }
    return options;
}

} // namespace orvanthelix
