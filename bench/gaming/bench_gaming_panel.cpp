// The gaming panel rebuilds its three device lists whenever the controller or
// a choice changes; with many devices that should cost little more than
// filling three combo boxes with the same items.

#include "support/BenchmarkRatios.h"

#include "GamingControllerFixture.h"

#include "gaming/GamingPanel.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>

using namespace orvanthelix;

namespace {

constexpr int kDevices = 128;

QList<RecordingDevice> devices(const char* kind)
{
    QList<RecordingDevice> list;
    for (int i = 0; i < kDevices; ++i)
        list.append({QStringLiteral("%1-%2").arg(QLatin1StringView(kind)).arg(i),
            QStringLiteral("%1 Nummer %2 (USB)").arg(QLatin1StringView(kind)).arg(i)});
    return list;
}

struct PanelFixture {
    PanelFixture()
    {
        VideoRecordingCapabilities& caps = controller.recorder.caps;
        caps.systemAudio = caps.microphone = caps.webcam = true;
        caps.defaultSystemAudio = caps.defaultMicrophone = caps.defaultWebcam = true;
        caps.systemAudioDevices = devices("Ausgang");
        caps.microphones = devices("Mikrofon");
        caps.cameras = devices("Kamera");
        panel = std::make_unique<GamingPanel>(controller.controller.get(), nullptr, nullptr, false);
    }

    test::GamingControllerFixture controller;
    std::unique_ptr<GamingPanel> panel;
};

// Made by main, so that it goes before the application object.
PanelFixture* g_fixture = nullptr;

PanelFixture& fixture()
{
    return *g_fixture;
}

void BM_updateStatus(benchmark::State& state)
{
    GamingPanel& panel = *fixture().panel;
    for (auto _ : state)
        panel.updateStatus();
}
BENCHMARK(BM_updateStatus)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

// The same items, each list behind its default entry, in three plain boxes.
void BM_fillThreeComboBoxes(benchmark::State& state)
{
    const VideoRecordingCapabilities& caps = fixture().controller.recorder.caps;
    const QList<RecordingDevice>* lists[] = {&caps.systemAudioDevices, &caps.microphones, &caps.cameras};
    QComboBox boxes[3];
    for (QComboBox& box : boxes)
        box.view(); // made as soon as a box is shown or measured, as the panel's are
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            boxes[i].clear();
            boxes[i].addItem(QStringLiteral("Systemstandard"), QString());
            for (const RecordingDevice& device : *lists[i])
                boxes[i].addItem(device.second, device.first);
            boxes[i].setCurrentIndex(0);
        }
    }
}
BENCHMARK(BM_fillThreeComboBoxes)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanthelix"));
    QCoreApplication::setApplicationName(QStringLiteral("OrvanthelixBenchmark"));
    PanelFixture panel;
    g_fixture = &panel;
    bench::runBenchmarksWithRatios(argc, argv,
        {{"updateStatus with 3 x 128 devices / filling 3 combo boxes (goal <= 1.5)",
            "BM_updateStatus/repeats:5/real_time", "BM_fillThreeComboBoxes/repeats:5/real_time"}});
    return 0;
}
