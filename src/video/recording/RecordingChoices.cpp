/*
 * Keeps the recording switches and device ids in step between a VideoRecordingOptions object and
 * the default QSettings store. Two lookup functions map a source to its settings key and to a
 * pointer to the matching member, so loading and choosing share one mapping. Loading runs over the
 * list of sources and overwrites their fields; each choice writes the field and the store
 * together.
 */
#include "video/recording/RecordingChoices.h"

#include "app/SettingsKeys.h"

#include <QSettings>

namespace orvanthelix {
namespace {

// The member pointer names a field without an object; "options.*field" applies it to the options
// at hand.
struct SourceBinding {
    QLatin1StringView key;
    bool VideoRecordingOptions::* field;
};

SourceBinding sourceBinding(RecordingSource source)
{
    using namespace settingKeys;
    switch (source) {
    case RecordingSource::Cursor:
        return {videoCaptureCursor, &VideoRecordingOptions::cursor};
    case RecordingSource::Webcam:
        return {videoCaptureWebcam, &VideoRecordingOptions::webcam};
    case RecordingSource::SystemAudio:
        return {videoCaptureSystemAudio, &VideoRecordingOptions::systemAudio};
    case RecordingSource::Microphone:
        return {videoCaptureMicrophone, &VideoRecordingOptions::microphone};
    case RecordingSource::ClickHighlight:
        return {videoCaptureClickHighlight, &VideoRecordingOptions::clickHighlight};
    // Leaves the switch for the return below, so that the function has a result on every path.
    case RecordingSource::ShortcutOverlay:
        break;
    }
    return {videoCaptureShortcutOverlay, &VideoRecordingOptions::shortcutOverlay};
}

// A null field means that the source has no device to choose, as with the cursor or the click
// highlight. Callers must test it before using it.
struct DeviceBinding {
    QLatin1StringView key;
    QString VideoRecordingOptions::* field = nullptr;
};

DeviceBinding deviceBinding(RecordingSource source)
{
    using namespace settingKeys;
    switch (source) {
    case RecordingSource::Webcam:
        return {videoCaptureWebcamDevice, &VideoRecordingOptions::webcamDevice};
    case RecordingSource::SystemAudio:
        return {videoCaptureSystemAudioDevice, &VideoRecordingOptions::systemAudioDevice};
    case RecordingSource::Microphone:
        return {videoCaptureMicrophoneDevice, &VideoRecordingOptions::microphoneDevice};
    default:
        return {};
    }
}

// Loading visits just the sources listed here; a new enumerator needs an entry, and a case in
// sourceBinding, or its remembered choice is not read.
constexpr RecordingSource kSources[] = {RecordingSource::Cursor,        RecordingSource::Webcam,
                                        RecordingSource::SystemAudio,   RecordingSource::Microphone,
                                        RecordingSource::ClickHighlight, RecordingSource::ShortcutOverlay};

} // namespace

void loadRecordingChoices(VideoRecordingOptions& options)
{
    const QSettings settings;
    for (const RecordingSource source : kSources) {
        const SourceBinding binding = sourceBinding(source);
        options.*binding.field = readBoolSetting(settings, binding.key);
        const DeviceBinding device = deviceBinding(source);
        if (device.field)
            options.*device.field = readSetting(settings, device.key).toString();
    }
}

void chooseRecordingSource(VideoRecordingOptions& options, RecordingSource source, bool on)
{
    const SourceBinding binding = sourceBinding(source);
    options.*binding.field = on;
    QSettings().setValue(binding.key, on);
}

void chooseRecordingDevice(VideoRecordingOptions& options, RecordingSource source, const QString& deviceId)
{
    const DeviceBinding binding = deviceBinding(source);
    // Both the field and the stored id stay as they were, so an empty device list does not wipe
    // the remembered device.
    if (!binding.field || deviceId.isEmpty())
        return;
    options.*binding.field = deviceId;
    QSettings().setValue(binding.key, deviceId);
}

} // namespace orvanthelix
