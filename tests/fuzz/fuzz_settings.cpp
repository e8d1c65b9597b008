// Feeds arbitrary bytes, as the settings store's INI file, to every reader
// that checks stored settings: the shell's keys, the drawing tools' styles,
// the blackbox and the video export. Each read value must lie in the range
// its reader promises.

#include "FuzzFiles.h"

#include "app/SettingsKeys.h"
#include "gaming/BlackboxOptions.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/ToolStyleSettings.h"
#include "video/export/VideoExportSettings.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QSettings>

#include <cmath>

using namespace orvanthelix;

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QSettings keeps a file it has read until its size or modification time
    // changes; every input gets a time of its own, so that it is read anew.
    static qint64 run = 0;
    const QString path = fuzz::scratchFolder().filePath(QStringLiteral("orvanthelix.conf"));
    fuzz::writeFile(path, fuzz::bytesOf(data, size));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(QDateTime::fromSecsSinceEpoch(1'000'000'000 + ++run), QFileDevice::FileModificationTime))
        std::abort();
    file.close();
    const QSettings settings(path, QSettings::IniFormat);

    for (auto it = settingDefaults().cbegin(); it != settingDefaults().cend(); ++it) {
        readSetting(settings, it.key());
        if (it.value().typeId() == QMetaType::Bool)
            readBoolSetting(settings, it.key());
    }
    darkThemeSelected(settings);
    const double base = readBaseStrokeWidth(settings);
    check(base >= 0 && base <= kMaxStrokeWidth);
    const int strip = readArchiveStripLimit(settings);
    check(strip >= kMinimumArchiveStripLimit && strip <= kMaximumArchiveStripLimit);
    const int height = readVideoTimelineHeight(settings);
    check(height == 0 || (height >= kMinVideoTimelineHeight && height <= kMaxVideoTimelineHeight));

    for (int tool = 0; tool < editorToolCount; ++tool) {
        const ToolStyle style = readToolStyle(settings, tool);
        check(std::isfinite(style.strokeWidth) && style.strokeWidth >= 0 && style.strokeWidth <= kMaxStrokeWidth);
        check(style.opacity >= 0 && style.opacity <= 1);
        check(style.fontSize >= kMinFontSize && style.fontSize <= kMaxFontSize);
        check(style.lineHeight >= kMinLineHeight && style.lineHeight <= kMaxLineHeight);
        const int blockSize = readBlockSize(settings, tool);
        check(blockSize >= kMinBlockSize && blockSize <= kMaxBlockSize);
        colorTargetIndex(settings, tool);
        readShareStyle(settings, tool);
        readShapeAppearance(settings, tool);
    }
    readArrowHead(settings);
    readStepAppearance(settings);
    const double diameter = readStepDiameter(settings);
    check(diameter >= kMinStepDiameter && diameter <= kMaxStepDiameter);
    readDimensionDefaults(settings);

    const int minutes = readBlackboxMinutes(settings);
    check(minutes >= 1 && minutes <= 30);
    readVideoExportFormat(settings);
    readGifExportSettings(settings);
    return 0;
}
