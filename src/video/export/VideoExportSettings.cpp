/*
 * Keeps the dialog's last format and GIF values in QSettings and reads them back. Numbers are
 * checked while reading, since the stored text may have been edited by hand, while writing stores
 * them as given.
 */
#include "video/export/VideoExportSettings.h"

#include "app/SettingsKeys.h"

#include <QSettings>

namespace orvanthelix {

namespace {

// Text that is no integer and a number out of range both yield the key's default; the value is not
// clamped to the nearest limit.
int readIntSetting(const QSettings& settings, QLatin1StringView key, int minimum, int maximum)
{
    bool ok = false;
    // Going through text reads a stored number and a stored string alike; base 10 refuses forms
    // such as "0x10".
    const int value = settings.value(key).toString().toInt(&ok, 10);
    return ok && value >= minimum && value <= maximum ? value : settingDefault(key).toInt();
}

} // namespace

QString readVideoExportFormat(const QSettings& settings)
{
    return readSetting(settings, settingKeys::videoExportFormat).toString();
}

void writeVideoExportFormat(QSettings& settings, const QString& format)
{
    settings.setValue(settingKeys::videoExportFormat, format);
}

VideoGifOptions readGifExportSettings(const QSettings& settings)
{
    VideoGifOptions options;
    options.longEdge =
        readIntSetting(settings, settingKeys::videoExportGifLongEdge, kMinGifLongEdge, kMaxGifLongEdge);
    options.fps = readIntSetting(settings, settingKeys::videoExportGifFps, kMinGifFps, kMaxGifFps);
    // A missing key gives an empty text and therefore leaves looping on.
    const QString loop = settings.value(settingKeys::videoExportGifLoop).toString().toLower();
    options.loop = loop != QLatin1String("false") && loop != QLatin1String("0");
    return options;
}

void writeGifExportSettings(QSettings& settings, const VideoGifOptions& options)
{
    settings.setValue(settingKeys::videoExportGifLongEdge, options.longEdge);
    settings.setValue(settingKeys::videoExportGifFps, options.fps);
    settings.setValue(settingKeys::videoExportGifLoop, options.loop);
}

} // namespace orvanthelix
