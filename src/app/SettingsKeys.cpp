/*
 * Holds the table of default settings and the readers that turn stored values into usable ones.
 * The key lists and the default map are both derived from that table, so a new setting gets its
 * default, its group and its place in the order from one row. The readers look a key up in the
 * caller's QSettings and fall back to a default when the value is absent or unusable; they write
 * nothing back.
 */
#include "app/SettingsKeys.h"

#include <QByteArray>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

// Which list of keys beyond the whole table a key belongs to.
enum class KeyGroup { None, Dialog, Blackbox, Gaming };

// One row of the table. The type held in value is the setting's type, so a number meant as a
// double must be written 1.0, not 1. The key is only a view, which is fine for the constants in
// settingKeys because they refer to string literals.
struct DefaultEntry {
    QLatin1StringView key;
    QVariant value;
    KeyGroup group;
};

// The one table of defaults, the settings dialog's keys in the order of its
// pages and the Blackbox page's and the gaming dialog's keys in their order.
// Recorded sound is off until the user switches it on.
const QList<DefaultEntry>& defaultTable()
{
    using namespace settingKeys;
    using enum KeyGroup;
    // Built on the first call and kept until the program ends, so references to it stay valid.
    static const QList<DefaultEntry> table = [] {
        const QString none;
        return QList<DefaultEntry>{
            {language, QStringLiteral("de"), Dialog},
            {theme, QStringLiteral("light"), Dialog},
            {capturePanelEnabled, true, Dialog},
            {capturePanelEdge, 0, None},
            {capturePanelOffset, 0.5, None},
            {capturePanelScreen, none, None},
            {autostartEnabled, false, Dialog},
            {hideDuringCapture, true, Dialog},
            {captureDelayIndex, 0, Dialog},
            {colorFormat, QStringLiteral("hex"), Dialog},
            {detectApplication, true, Dialog},
            {detectWebsite, true, Dialog},
            {baseStrokeWidth, 3, Dialog},
            {strokeWidth, 3, None},
            {autoClipboard, true, Dialog},
            {audioOutputDevice, QByteArray(), Dialog},
            {videoAudioTrackVisible, false, Dialog},
            {videoTimelineHeight, 0, None},
            {autoArchiveImages, true, Dialog},
            {autoArchiveVideos, true, Dialog},
            {archiveExpanded, false, Dialog},
            {archiveStripLimit, 25, Dialog},
            {confirmArchiveDelete, false, Dialog},
            {exportFormat, QStringLiteral("PNG"), Dialog},
            {exportDirectory, none, Dialog},
            {blackboxAutostart, false, None},
            {autostartPanelRequested, false, None},
            {tool, 0, None},
            {zoomMode, QStringLiteral("fit"), None},
            {zoomFactor, 1.0, None},
            {windowGeometry, QByteArray(), None},
            {windowState, QByteArray(), None},
            {openDirectory, none, None},
            {projectDirectory, none, None},
            {insertImageDirectory, none, None},
            {imageOpacity, 1.0, None},
            {recentFiles, QStringList(), None},
            {videoExportFormat, none, None},
            {videoExportGifLongEdge, 640, None},
            {videoExportGifFps, 15, None},
            {videoExportGifLoop, true, None},
            // Those of a fresh recording's options.
            {videoCaptureCursor, true, None},
            {videoCaptureWebcam, false, None},
            {videoCaptureSystemAudio, false, None},
            {videoCaptureMicrophone, false, None},
            {videoCaptureClickHighlight, false, None},
            {videoCaptureShortcutOverlay, false, None},
            {videoCaptureWebcamDevice, none, None},
            {videoCaptureSystemAudioDevice, none, None},
            {videoCaptureMicrophoneDevice, none, None},

            {blackboxMinutes, 5, Blackbox},
            {blackboxShortcut, QStringLiteral("Shift+F8"), Blackbox},
            {blackboxFps, 20, Blackbox},
            {blackboxMaxVideoHeight, 720, Blackbox},
            {blackboxSystemAudio, false, Blackbox},
            {blackboxMicrophone, false, Blackbox},
            {blackboxWebcam, false, Blackbox},
            {blackboxCursor, true, Blackbox},
            {blackboxSystemAudioDevice, none, Blackbox},
            {blackboxMicrophoneDevice, none, Blackbox},
            {blackboxWebcamDevice, none, Blackbox},
            {blackboxSoundStarted, none, Blackbox},
            {blackboxSoundCompleted, none, Blackbox},

            {gamingMinutes, 5, Gaming},
            {gamingShortcut, QStringLiteral("F8"), Gaming},
            {gamingFps, 30, Gaming},
            {gamingMaxVideoHeight, 0, Gaming},
            {gamingSystemAudio, false, Gaming},
            {gamingMicrophone, false, Gaming},
            {gamingWebcam, false, Gaming},
            {gamingCursor, true, Gaming},
            {gamingSystemAudioDevice, none, Gaming},
            {gamingMicrophoneDevice, none, Gaming},
            {gamingWebcamDevice, none, Gaming},
            {gamingSoundStarted, none, Gaming},
            {gamingSoundCompleted, none, Gaming},

            {globalShortcutsEnabled, false, None},
            {captureShortcut, QStringLiteral("Ctrl+Shift+Print"), None},
            {editorShortcut, QStringLiteral("Ctrl+Shift+E"), None},
        };
    }();
    return table;
}

QList<QLatin1StringView> keysOf(KeyGroup group)
{
    QList<QLatin1StringView> keys;
    // Walks the table rather than the default map, because QVariantMap sorts by key and would lose
    // the page order. Moving a row within its group therefore changes the order callers see.
    for (const DefaultEntry& entry : defaultTable()) {
        if (entry.group == group)
            keys.append(entry.key);
    }
    return keys;
}

} // namespace

namespace settingKeys {

QList<QLatin1StringView> dialogKeys()
{
    return keysOf(KeyGroup::Dialog);
}

QList<QLatin1StringView> blackboxKeys()
{
    return keysOf(KeyGroup::Blackbox);
}

QList<QLatin1StringView> gamingKeys()
{
    return keysOf(KeyGroup::Gaming);
}

} // namespace settingKeys

const QVariantMap& settingDefaults()
{
    static const QVariantMap defaults = [] {
        QVariantMap map;
        // A key listed twice would keep the value of its last row here, yet appear twice in its
        // group's list.
        for (const DefaultEntry& entry : defaultTable())
            map.insert(entry.key, entry.value);
        return map;
    }();
    return defaults;
}

QVariant settingDefault(QAnyStringView key)
{
    // A key that is not in the table yields an invalid QVariant, whose toBool() is false and
    // toInt() is 0.
    return settingDefaults().value(key.toString());
}

QVariantMap settingDefaults(const QList<QLatin1StringView>& keys)
{
    QVariantMap result;
    // An unknown key still gets an entry, with an invalid value; a key given twice ends up as one
    // entry.
    for (const QLatin1StringView key : keys)
        result.insert(key, settingDefault(key));
    return result;
}

QVariant readSetting(const QSettings& settings, QAnyStringView key)
{
    // The default's type does not carry over to a stored value: an INI file gives back numbers and
    // booleans as text, so callers must convert. An unusable stored value is returned as it is.
    return settings.value(key, settingDefault(key));
}

bool toleratedBool(const QVariant& stored, bool fallback)
{
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // Only text is compared, and case matters: "True" or a stored integer 1 falls through to the
    // fallback.
    if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QByteArray) {
        const QString text = stored.toString();
        for (const char* yes : {"true", "1", "yes"}) {
            if (text == QLatin1StringView(yes))
                return true;
        }
        for (const char* no : {"false", "0", "no"}) {
            if (text == QLatin1StringView(no))
                return false;
        }
    }
    return fallback;
}

bool readBoolSetting(const QSettings& settings, QAnyStringView key)
{
    const bool fallback = settingDefault(key).toBool();
    // An absent key gives an invalid QVariant, which toleratedBool turns into the default, so
    // absent and unreadable values end the same way.
    return toleratedBool(settings.value(key), fallback);
}

bool darkThemeSelected(const QSettings& settings)
{
    return readSetting(settings, settingKeys::theme).toString() == QLatin1StringView("dark");
}

double readDoubleSetting(const QSettings& settings, QAnyStringView key, double fallback, double minimum, double maximum)
{
    bool ok = false;
    const double value = settings.value(key).toDouble(&ok);
    // The finite check is needed for NaN, which would pass both range comparisons. The bounds
    // themselves are accepted, and an absent key fails the conversion and so gives the fallback.
    if (!ok || !std::isfinite(value) || value < minimum || value > maximum)
        return fallback;
    return value;
}

QString readExportFormat(const QSettings& settings)
{
    // Upper-casing accepts "jpeg" as "JPEG"; every other text, "jpg" included, gives "PNG".
    const QString stored = settings.value(settingKeys::exportFormat).toString().toUpper();
    return stored == QLatin1StringView("JPEG") ? QStringLiteral("JPEG") : QStringLiteral("PNG");
}

double readBaseStrokeWidth(const QSettings& settings)
{
    // The older key is resolved first because its result is the fallback for the newer one. With
    // -1 under the newer key and nothing under the older, the first read gives 3 and the second
    // returns that 3.
    const double older = readDoubleSetting(settings, settingKeys::strokeWidth,
        settingDefault(settingKeys::strokeWidth).toDouble(), 0, kMaxStrokeWidth);
    return readDoubleSetting(settings, settingKeys::baseStrokeWidth, older, 0, kMaxStrokeWidth);
}

int readArchiveStripLimit(const QSettings& settings)
{
    // Read wide, so a stored number beyond int still clamps to the top.
    bool ok = false;
    // With toInt, a stored 3000000000 would fail to convert and give the default 25; read this way
    // it becomes 200.
    const qlonglong stored = settings.value(settingKeys::archiveStripLimit).toLongLong(&ok);
    if (!ok)
        return settingDefault(settingKeys::archiveStripLimit).toInt();
    // Out-of-range numbers are clamped, not replaced by the default: 0 becomes 1 and 500 becomes
    // 200. The result fits an int because both bounds do.
    return int(std::clamp(stored, qlonglong(kMinimumArchiveStripLimit), qlonglong(kMaximumArchiveStripLimit)));
}

int readVideoTimelineHeight(const QSettings& settings)
{
    bool ok = false;
    const int height = settings.value(settingKeys::videoTimelineHeight).toInt(&ok);
    // Out-of-range heights are dropped rather than clamped: 159 and 5001 both give 0, which is
    // also the result for an absent key.
    return ok && height >= kMinVideoTimelineHeight && height <= kMaxVideoTimelineHeight ? height : 0;
}

} // namespace orvanthelix
