// Feeds arbitrary bytes to the background preset file and every style in it.
// A list that is read is written back and read again whole; a style that is
// accepted is written in the preset form and accepted again.

#include "FuzzFiles.h"
#include "JsonMutator.h"

#include "document/BackgroundStyle.h"
#include "editor/BackgroundPresetFile.h"
#include "editor/BackgroundPresetStyle.h"

#include <QGuiApplication>

using namespace orvanthelix;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::scratchFolder().filePath(QStringLiteral("background-presets.json"));
    fuzz::writeFile(path, fuzz::bytesOf(data, size));
    QJsonArray presets;
    if (!readBackgroundPresets(path, presets))
        return 0;
    for (const QJsonValue& preset : presets) {
        const std::optional<BackgroundStyle> style =
            backgroundStyleFromPresetJson(preset.toObject().value(QLatin1String("style")).toObject());
        // The preset form never carries the picture, so only styles without
        // one come back from it.
        if (style && style->image.isNull() && !backgroundStyleFromPresetJson(backgroundStyleToPresetJson(*style)))
            std::abort();
    }
    const QString copy = fuzz::scratchFolder().filePath(QStringLiteral("copy.json"));
    QJsonArray again;
    if (!writeBackgroundPresets(copy, presets) || !readBackgroundPresets(copy, again) || again != presets)
        std::abort();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return fuzz::mutateJson(data, size, maxSize, seed);
}
