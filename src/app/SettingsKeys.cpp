#include "app/SettingsKeys.h"

#include <QByteArray>
#include <QSettings>

#include <cmath>

namespace orvanthelix {

namespace settingKeys {

QList<QLatin1StringView> dialogKeys()
{
    return {
        language,
        theme,
        capturePanelEnabled,
        autostartEnabled,
        hideDuringCapture,
        captureDelayIndex,
        colorFormat,
        detectApplication,
        detectWebsite,
        baseStrokeWidth,
        autoClipboard,
        audioOutputDevice,
        videoAudioTrackVisible,
        autoArchiveImages,
        autoArchiveVideos,
        archiveExpanded,
        archiveStripLimit,
        confirmArchiveDelete,
        exportFormat,
        exportDirectory,
    };
}

QList<QLatin1StringView> blackboxKeys()
{
    return {
        blackboxMinutes,
        blackboxShortcut,
        blackboxFps,
        blackboxMaxVideoHeight,
        blackboxSystemAudio,
        blackboxMicrophone,
        blackboxWebcam,
        blackboxCursor,
        blackboxSystemAudioDevice,
        blackboxMicrophoneDevice,
        blackboxWebcamDevice,
        blackboxSoundStarted,
        blackboxSoundCompleted,
    };
}

} // namespace settingKeys

namespace {

QVariantMap buildDefaults()
{
    using namespace settingKeys;
    const QString none;
    return {
        {language, QStringLiteral("de")},
        {theme, QStringLiteral("light")},
        {capturePanelEnabled, true},
        {autostartEnabled, false},
        {hideDuringCapture, true},
        {captureDelayIndex, 0},
        {colorFormat, QStringLiteral("hex")},
        {detectApplication, true},
        {detectWebsite, true},
        {baseStrokeWidth, 3},
        {strokeWidth, 3},
        {autoClipboard, true},
        {audioOutputDevice, QByteArray()},
        {videoAudioTrackVisible, false},
        {autoArchiveImages, true},
        {autoArchiveVideos, true},
        {archiveExpanded, false},
        {archiveStripLimit, 25},
        {confirmArchiveDelete, false},
        {exportFormat, QStringLiteral("JPEG")},
        {exportDirectory, none},
        {blackboxAutostart, false},
        {autostartPanelRequested, false},

        {blackboxMinutes, 5},
        {blackboxShortcut, QStringLiteral("Shift+F8")},
        {blackboxFps, 20},
        {blackboxMaxVideoHeight, 720},
        {blackboxSystemAudio, true},
        {blackboxMicrophone, false},
        {blackboxWebcam, false},
        {blackboxCursor, true},
        {blackboxSystemAudioDevice, none},
        {blackboxMicrophoneDevice, none},
        {blackboxWebcamDevice, none},
        {blackboxSoundStarted, none},
        {blackboxSoundCompleted, none},

        {globalShortcutsEnabled, false},
        {captureShortcut, QStringLiteral("Ctrl+Shift+Print")},
        {editorShortcut, QStringLiteral("Ctrl+Shift+E")},
    };
}

// A stored number usable as a line width.
bool usableWidth(const QVariant& stored, double* width)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 1024)
        return false;
    *width = value;
    return true;
}

} // namespace

const QVariantMap& settingDefaults()
{
    static const QVariantMap defaults = buildDefaults();
    return defaults;
}

QVariant settingDefault(QAnyStringView key)
{
    return settingDefaults().value(key.toString());
}

QVariantMap settingDefaults(const QList<QLatin1StringView>& keys)
{
    QVariantMap result;
    for (const QLatin1StringView key : keys)
        result.insert(key, settingDefault(key));
    return result;
}

QVariant readSetting(const QSettings& settings, QAnyStringView key)
{
    return settings.value(key, settingDefault(key));
}

bool toleratedBool(const QVariant& stored, bool fallback)
{
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QByteArray) {
        const QString text = stored.toString();
        if (text == QLatin1StringView("true"))
            return true;
        if (text == QLatin1StringView("false"))
            return false;
    }
    return fallback;
}

bool readBoolSetting(const QSettings& settings, QAnyStringView key)
{
    const bool fallback = settingDefault(key).toBool();
    return toleratedBool(settings.value(key), fallback);
}

bool darkThemeSelected(const QSettings& settings)
{
    return readSetting(settings, settingKeys::theme).toString() == QLatin1StringView("dark");
}

double readBaseStrokeWidth(const QSettings& settings)
{
    double width = 0;
    if (usableWidth(settings.value(settingKeys::baseStrokeWidth), &width)
        || usableWidth(settings.value(settingKeys::strokeWidth), &width))
        return width;
    return settingDefault(settingKeys::strokeWidth).toDouble();
}

} // namespace orvanthelix
