#include "gaming/BlackboxOptions.h"

#include "app/SettingsKeys.h"

#include <QSettings>

#include <algorithm>

namespace orvanthelix {

namespace {

// A stored whole number in minimum..maximum, else the key's default.
int readBoundedInt(const QSettings& settings, QLatin1StringView key, int minimum, int maximum)
{
    const int fallback = settingDefault(key).toInt();
    return int(readDoubleSetting(settings, key, fallback, minimum, maximum));
}

} // namespace

int readBlackboxMinutes(const QSettings& settings)
{
    bool ok = false;
    const int minutes = settings.value(settingKeys::blackboxMinutes).toInt(&ok);
    if (!ok)
        return settingDefault(settingKeys::blackboxMinutes).toInt();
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
    options.fps = readBoundedInt(settings, keys::blackboxFps, 1, 60);
    const int height = readBoundedInt(settings, keys::blackboxMaxVideoHeight, 0, 1080);
    options.maxVideoHeight = (height == 0 || height == 720 || height == 1080)
        ? height
        : settingDefault(keys::blackboxMaxVideoHeight).toInt();
    options.systemAudio = capabilities.systemAudio && readBoolSetting(settings, keys::blackboxSystemAudio);
    options.microphone = capabilities.microphone && readBoolSetting(settings, keys::blackboxMicrophone);
    options.webcam = capabilities.webcam && readBoolSetting(settings, keys::blackboxWebcam);
    options.cursor = capabilities.cursor && readBoolSetting(settings, keys::blackboxCursor);
    options.systemAudioDevice = readSetting(settings, keys::blackboxSystemAudioDevice).toString();
    options.microphoneDevice = readSetting(settings, keys::blackboxMicrophoneDevice).toString();
    options.webcamDevice = readSetting(settings, keys::blackboxWebcamDevice).toString();
    return options;
}

} // namespace orvanthelix
