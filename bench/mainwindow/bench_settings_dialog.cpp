// The settings dialog's Apply button following one toggle of a check box
// (the toggle itself, the changed value compared with the saved one, the
// button switched) against comparing two values maps of the dialog's keys
// directly: a change reads no store and costs no more than that comparison.

#include "support/BenchmarkRatios.h"

#include "mainwindow/WindowBenchmark.h"

#include "app/SettingsKeys.h"
#include "gaming/BlackboxOptions.h"
#include "gaming/GamingController.h"
#include "gaming/ReplaySession.h"
#include "mainwindow/AudioOutputSource.h"
#include "mainwindow/SettingsDialog.h"

#include <QCheckBox>
#include <QTemporaryDir>

using namespace orvanthelix;

namespace {

// Two playback devices, never changing.
class FixedOutputs final : public AudioOutputSource {
public:
    QList<AudioOutputDevice> outputs() const override
    {
        return {{"speakers", QStringLiteral("Lautsprecher")}, {"headset", QStringLiteral("Kopfhörer")}};
    }
};

// The keys and default values of the dialog with its Blackbox page.
QVariantMap dialogValues()
{
    QVariantMap values = settingDefaults(settingKeys::dialogKeys());
    values.insert(blackboxSettingDefaults());
    values.insert(settingKeys::blackboxAutostart, false);
    return values;
}

void BM_compareValuesMaps(benchmark::State& state)
{
    // Built apart, so the comparison walks both maps.
    const QVariantMap current = dialogValues();
    const QVariantMap saved = dialogValues();
    for (auto _ : state)
        benchmark::DoNotOptimize(current == saved);
}
BENCHMARK(BM_compareValuesMaps)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_toggleUpdatesApply(benchmark::State& state)
{
    QTemporaryDir clips;
    GamingController controller(nullptr, nullptr, nullptr, clips.path());
    ReplaySession replay(&controller);
    SettingsDialog dialog(QString(), nullptr, nullptr, {}, &replay, std::make_unique<FixedOutputs>());
    dialog.show();
    auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("settingsAutoClipboard"));
    auto* applyButton = dialog.findChild<QWidget*>(QStringLiteral("settingsApply"));
    if (!box || !applyButton)
        state.SkipWithError("controls missing");
    for (auto _ : state)
        box->toggle();
    // An even number of toggles leaves nothing to apply, an odd one something.
    if (applyButton && applyButton->isEnabled() != (state.iterations() % 2 == 1))
        state.SkipWithError("the Apply button did not follow the toggles");
}
BENCHMARK(BM_toggleUpdatesApply)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWindowBenchmarks(argc, argv, {
        {"Apply after one toggle / comparing two values maps (goal <= 1.5)", "BM_toggleUpdatesApply/real_time",
            "BM_compareValuesMaps/real_time"},
    });
}
