// Listing and applying presets from a preset file close to its 128 MiB
// limit (presets that carry noise pictures, which PNG cannot shrink), as the
// background panel does on every show and every pick, against reading the
// same bytes from disk and against a file of 32 presets without pictures.

#include "support/BenchmarkRatios.h"

#include "ImageFixtures.h"
#include "PresetEntry.h"

#include "document/Document.h"
#include "editor/BackgroundPanel.h"
#include "editor/BackgroundPresetFile.h"
#include "editor/BackgroundPresetStyle.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using namespace orvanthelix;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString largeFile;
    QString smallFile;
    QStringList largeNames;
    qint64 largeBytes = 0;
};

Fixture* fixture = nullptr;

// As many presets as fit below the limit, each with its own 1200 x 1000 picture.
bool buildFixture(Fixture& f)
{
    if (!f.dir.isValid())
        return false;
    f.largeFile = f.dir.filePath(QStringLiteral("large.json"));
    f.smallFile = f.dir.filePath(QStringLiteral("small.json"));

    BackgroundStyle style;
    style.enabled = true;
    style.kind = BackgroundImage;
    QJsonArray large;
    qint64 total = 64;
    for (int i = 0; i < maxBackgroundPresets; ++i) {
        style.padding = i; // every preset differs, so every pick is a real edit
        QJsonObject json = backgroundStyleToPresetJson(style);
        const QString base64 = QString::fromLatin1(test::encodedImage(test::noiseImage(QSize(1200, 1000), 7)).toBase64());
        if (total + base64.size() + 400 > maxBackgroundPresetFileBytes)
            break;
        total += base64.size() + 400;
        json.insert(QStringLiteral("image"), base64);
        const QString name = QStringLiteral("Preset %1").arg(i);
        large.append(test::presetEntry(name, json));
        f.largeNames << name;
    }
    QJsonArray small;
    for (int i = 0; i < maxBackgroundPresets; ++i)
        small.append(test::presetEntry(QStringLiteral("Preset %1").arg(i), backgroundStyleToPresetJson(BackgroundStyle())));
    if (!writeBackgroundPresets(f.largeFile, large) || !writeBackgroundPresets(f.smallFile, small))
        return false;
    f.largeBytes = QFileInfo(f.largeFile).size();
    std::printf("large preset file: %lld bytes (%.1f MiB, %.1f %% of the limit), %lld presets\n",
        static_cast<long long>(f.largeBytes), f.largeBytes / 1048576.0, 100.0 * f.largeBytes / maxBackgroundPresetFileBytes,
        static_cast<long long>(f.largeNames.size()));
    return true;
}

QImage capture()
{
    QImage image(1920, 1080, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

void BM_ReadFileBytes(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(fixture->largeFile);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * fixture->largeBytes);
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadPresetList(benchmark::State& state)
{
    const QString& path = state.range(0) ? fixture->largeFile : fixture->smallFile;
    for (auto _ : state) {
        QJsonArray presets;
        if (!readBackgroundPresets(path, presets)) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(presets);
    }
}
BENCHMARK(BM_ReadPresetList)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the panel does when it is shown: read the file and refill the box.
void BM_PanelReloadList(benchmark::State& state)
{
    Document document;
    document.setImage(capture());
    BackgroundPanel panel(document, nullptr, fixture->largeFile);
    for (auto _ : state)
        panel.reloadPresetList();
}
BENCHMARK(BM_PanelReloadList)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pick in the box: read the file, decode the preset's picture, check and
// set the style as one undo step.
void BM_PanelApplyPreset(benchmark::State& state)
{
    Document document;
    document.setImage(capture());
    BackgroundPanel panel(document, nullptr, fixture->largeFile);
    qsizetype next = 0;
    for (auto _ : state) {
        if (!panel.applyPreset(fixture->largeNames.at(next))) {
            state.SkipWithError("apply failed");
            break;
        }
        next = (next + 1) % fixture->largeNames.size();
    }
}
BENCHMARK(BM_PanelApplyPreset)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Fixture f;
    if (!buildFixture(f))
        return 1;
    fixture = &f;

    bench::runBenchmarksWithRatios(argc, argv, {
        {"read and check the large list / read its bytes", "BM_ReadPresetList/large:1/real_time",
            "BM_ReadFileBytes/real_time"},
        {"large list / 32 presets without pictures", "BM_ReadPresetList/large:1/real_time",
            "BM_ReadPresetList/large:0/real_time"},
        {"panel reload on show / read the bytes", "BM_PanelReloadList/real_time", "BM_ReadFileBytes/real_time"},
        {"panel apply / panel reload", "BM_PanelApplyPreset/real_time", "BM_PanelReloadList/real_time"},
    });
    return 0;
}
