// The selection overlay on two 3840 x 2160 screens:
// - a pointer move over a window whose 1024 element regions are searched for
//   the frames under the pointer, against a move over a window without
//   regions (the repaint that follows from the event loop not included);
// - a start until both surfaces are on screen, against showing two bare
//   frameless widgets. A start is mostly the cost of two 33 MB backing
//   stores and of the first frames painted into them from the frozen
//   desktop: whether the system hands the stores out as fresh pages (page
//   faults dominate) or as memory at hand varies from run to run, so compare
//   runs in which both sides took about the same time per pixel;
// - a pointer move over a hovered window together with the repaint it asks
//   of the surface, against drawing that surface's part of the frozen
//   desktop alone into an image of the screen's size; a move with a whole
//   frame of the surface is measured too, for comparison.
// Repetitions (--benchmark_repetitions) show the spread.

#include "support/BenchmarkRatios.h"

#include "capture/CaptureSelectionOverlay.h"
#include "capture/identity/AccessibleRegionKind.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <memory>

using namespace orvanthelix;

namespace {

constexpr char kScreens[] =
    R"({"screens":[{"name":"A","x":0,"y":0,"width":3840,"height":2160,"dpr":1},)"
    R"({"name":"B","x":3840,"y":0,"width":3840,"height":2160,"dpr":1}]})";

const QRect kDesktop(0, 0, 7680, 2160);
const QString kWindow = QStringLiteral("4c00012");
const QRectF kFrame(200, 200, 2400, 1600);

QImage frozenDesktop()
{
    QImage image(kDesktop.size(), QImage::Format_RGB32);
    image.fill(QColor(40, 60, 90));
    return image;
}

QString showSurface(QWidget* surface, QScreen* screen, bool activate)
{
    surface->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    surface->createWinId();
    surface->windowHandle()->setScreen(screen);
    surface->setGeometry(screen->geometry());
    surface->show();
    return {};
}

// A window laid out as an application would be: 16 panels of 8 groups of 7
// controls, 1024 regions in all, nested three deep under most points.
QList<ElementRegion> applicationRegions()
{
    QList<ElementRegion> regions;
    const auto add = [&](const QRectF& rect) {
        regions.append({QString::number(regions.size()), rect, int(AccessibleRegionKind::Element), QRect()});
    };
    for (int panel = 0; panel < 16 && regions.size() < 1024; ++panel) {
        const QRectF panelRect(kFrame.x() + 10 + (panel % 4) * 595, kFrame.y() + 10 + (panel / 4) * 395, 585, 385);
        add(panelRect);
        for (int group = 0; group < 8 && regions.size() < 1024; ++group) {
            const QRectF groupRect(panelRect.x() + 5 + (group % 2) * 290, panelRect.y() + 5 + (group / 2) * 95, 285, 90);
            add(groupRect);
            for (int control = 0; control < 7 && regions.size() < 1024; ++control)
                add(QRectF(groupRect.x() + 2 + control * 40, groupRect.y() + 20, 38, 60));
        }
    }
    return regions;
}

struct Selection {
    explicit Selection(bool withRegions)
    {
        overlay.setSurfaceCallbacks(showSurface, [](QWidget*) {});
        overlay.setRequiresWindowPreview(true);
        overlay.start(frozenDesktop(), kDesktop, {{kWindow, kFrame}}, SelectionMode::Standard, QPointF(1000, 700));
        while (!overlay.state().surfacesExposed)
            QCoreApplication::processEvents();
        overlay.setWindowPreview(kWindow, QImage(kFrame.size().toSize(), QImage::Format_RGB32), kFrame);
        if (withRegions) {
            overlay.setWindowRegions(kWindow, applicationRegions());
            auto* element = overlay.surfaceWidgets().first()->findChild<QWidget*>(QStringLiteral("captureTargetElement"));
            QMetaObject::invokeMethod(element, "click");
        }
        // Points all over the window, away from the target switcher.
        for (int i = 0; i < 256; ++i)
            positions.append(QPoint(int(kFrame.x()) + 20 + (i * 397) % 2300, int(kFrame.y()) + 20 + (i * 211) % 1300));
    }

    void moveTo(const QPoint& point)
    {
        QWidget* surface = overlay.surfaceWidgets().first();
        QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
    }

    CaptureSelectionOverlay overlay;
    QList<QPoint> positions;
};

void BM_PointerMove(benchmark::State& state)
{
    const bool withRegions = state.range(0) != 0;
    Selection selection(withRegions);
    const qsizetype frames = selection.overlay.state().candidates.size();
    if (withRegions != (selection.overlay.state().target == SelectionTarget::Element))
        state.SkipWithError("the element target was not taken");
    qsizetype next = 0;
    for (auto _ : state) {
        selection.moveTo(selection.positions.at(next));
        next = (next + 1) % selection.positions.size();
    }
    state.counters["frames"] = double(frames);
}
BENCHMARK(BM_PointerMove)->ArgName("regions")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// wholeFrame: the surface repaints all of itself after each move, as it
// would if the whole scene changed.
void BM_RepaintPerPointerMove(benchmark::State& state)
{
    const bool wholeFrame = state.range(0) != 0;
    Selection selection(false);
    QWidget* surface = selection.overlay.surfaceWidgets().first();
    PaintCounter counter;
    surface->installEventFilter(&counter);
    qsizetype next = 0;
    for (auto _ : state) {
        selection.moveTo(selection.positions.at(next));
        next = (next + 1) % selection.positions.size();
        if (wholeFrame)
            surface->repaint();
        else
            QCoreApplication::sendPostedEvents(surface, QEvent::UpdateRequest);
    }
    if (counter.paints < state.iterations())
        state.SkipWithError("a move was not repainted");
    surface->removeEventFilter(&counter);
}
BENCHMARK(BM_RepaintPerPointerMove)->ArgName("wholeFrame")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DrawSnapshotPart(benchmark::State& state)
{
    const QImage frozen = frozenDesktop();
    const QRect screen = QGuiApplication::screens().first()->geometry();
    // The backing store's format on this platform.
    QImage target(screen.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QRectF(target.rect()), frozen, QRectF(screen.translated(-kDesktop.topLeft())));
    }
}
BENCHMARK(BM_DrawSnapshotPart)->Unit(benchmark::kMicrosecond)->UseRealTime();

void waitForDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_StartUntilExposed(benchmark::State& state)
{
    const QImage frozen = frozenDesktop();
    CaptureSelectionOverlay overlay;
    overlay.setSurfaceCallbacks(showSurface, [](QWidget*) {});
    for (auto _ : state) {
        overlay.start(frozen, kDesktop, {{kWindow, kFrame}}, SelectionMode::Standard, QPointF(1000, 700));
        while (!overlay.state().surfacesExposed)
            QCoreApplication::processEvents();
        overlay.stop();
        waitForDeletions();
    }
}
BENCHMARK(BM_StartUntilExposed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowBareWidgets(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<QWidget> widgets[2];
        for (int i = 0; i < 2; ++i) {
            widgets[i] = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
            showSurface(widgets[i].get(), QGuiApplication::screens().at(i), i == 0);
        }
        while (!widgets[0]->windowHandle()->isExposed() || !widgets[1]->windowHandle()->isExposed())
            QCoreApplication::processEvents();
        for (auto& widget : widgets) {
            widget->hide();
            widget->close();
            widget.release()->deleteLater();
        }
        waitForDeletions();
    }
}
BENCHMARK(BM_ShowBareWidgets)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir dir;
    if (!bench::useOffscreenScreens(kScreens, dir.path()))
        return 1;
    QApplication app(argc, argv);
    bench::runBenchmarksWithRatios(argc, argv, {
        {"pointer move, 1024 regions / none (goal <= 2)", "BM_PointerMove/regions:1/real_time",
         "BM_PointerMove/regions:0/real_time"},
        {"start until exposed / two bare widgets (goal <= 1.5)", "BM_StartUntilExposed/real_time",
         "BM_ShowBareWidgets/real_time"},
        {"move and its repaint / snapshot part drawn (goal <= 1.5)", "BM_RepaintPerPointerMove/wholeFrame:0/real_time",
         "BM_DrawSnapshotPart/real_time"},
        {"move and a whole frame / snapshot part drawn", "BM_RepaintPerPointerMove/wholeFrame:1/real_time",
         "BM_DrawSnapshotPart/real_time"},
    });
    return 0;
}
