// Setting up a screen video over a whole 1920 x 1080 screen: the options
// surface with its box and the countdown disc over the frozen region, shown
// directly until its first frame is painted, against showing a bare
// frameless widget of the screen's size until it is painted. Both take their
// windows down again within the iteration, and both run with fresh and with
// reused pages (support/FreshPages.h), reporting the page faults. With
// reused pages the bare widget is little more than a fill of memory the
// allocator already holds, so there the options box's own widgets dominate.

#include "support/BenchmarkRatios.h"
#include "support/FreshPages.h"
#include "support/WidgetBenchmarks.h"

#include "video/recording/VideoCapturePanel.h"

#include <QApplication>
#include <QWidget>

#include <memory>

using namespace orvanthelix;
using bench::measureShowing;

namespace {

const QRect kScreen(0, 0, 1920, 1080);

// Counts the paint events of the window it watches.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

void waitUntilPainted(QWidget* window)
{
    PaintCounter counter;
    window->installEventFilter(&counter);
    while (counter.paints == 0)
        QCoreApplication::processEvents();
    window->removeEventFilter(&counter);
}

QWidget* shownCaptureSurface()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("videoCaptureSurface") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

VideoRecordingCapabilities capabilities()
{
    VideoRecordingCapabilities offered;
    offered.available = offered.cursor = offered.separateCursor = true;
    offered.webcam = offered.systemAudio = offered.microphone = true;
    offered.clickHighlight = offered.shortcutOverlay = true;
    offered.cameras = {{QStringLiteral("/dev/video0"), QStringLiteral("Kamera")}};
    offered.systemAudioDevices = {{QStringLiteral("default"), QStringLiteral("Standard")}};
    offered.microphones = {{QStringLiteral("mic"), QStringLiteral("Mikrofon")}};
    return offered;
}

void BM_ShowOptions(benchmark::State& state)
{
    QImage backdrop(kScreen.size(), QImage::Format_RGB32);
    backdrop.fill(QColor(40, 60, 90));
    VideoCapturePanel panel;
    panel.setCapabilities(capabilities());
    bool shown = true;
    measureShowing(state, [&] {
        panel.showOptions(QRectF(kScreen), kScreen.size(), true, backdrop);
        QWidget* surface = shownCaptureSurface();
        shown = shown && surface;
        if (surface)
            waitUntilPainted(surface);
        panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    if (!shown)
        state.SkipWithError("the options surface was not shown");
}
BENCHMARK(BM_ShowOptions)->ArgName("freshPages")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowBareWidget(benchmark::State& state)
{
    measureShowing(state, [] {
        QWidget widget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        widget.setGeometry(kScreen);
        widget.show();
        waitUntilPainted(&widget);
    });
}
BENCHMARK(BM_ShowBareWidget)->ArgName("freshPages")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The panel reads the remembered choices: never the user's own.
    return bench::runWidgetBenchmarks(argc, argv,
        {{"options surface / bare widget, fresh pages", "BM_ShowOptions/freshPages:1/real_time",
             "BM_ShowBareWidget/freshPages:1/real_time"},
            {"options surface / bare widget, reused pages", "BM_ShowOptions/freshPages:0/real_time",
                "BM_ShowBareWidget/freshPages:0/real_time"}});
}
