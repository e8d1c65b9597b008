// The selection overlay on two 3840 x 2160 screens:
// - a pointer move over a window whose 1024 element regions are searched for
//   the frames under the pointer, against a move over a window without
//   regions (the repaint that follows from the event loop not included);
// - a start until both surfaces are on screen with the frames their
//   exposure asks for, against showing two bare frameless widgets, and
//   against the floor of real painting: two fresh frameless widgets that
//   each blit a ready dimmed 4K image. A start is mostly the cost of two
//   33 MB backing stores and of the first frames painted into them: pages
//   the system hands out fresh (as an X11 shared-memory backing store's
//   are) are faulted in on first touch, which costs more than all the painting,
//   while memory the allocator reuses costs only the painting. Left to
//   itself the allocator picks either from its history, which made single
//   runs meaningless, so each of these benchmarks fixes it (freshPages) and
//   counts the page faults per iteration. The surfaces write the dimmed
//   desktop of their first frames on a few threads, so they take those
//   faults side by side, while the bare widgets fill their backgrounds and
//   the floor blits on the one user-interface thread;
// - a pointer move over a hovered window together with the repaint it asks
//   of the surface, against drawing that surface's part of the frozen
//   desktop alone into an image of the screen's size; a move with a whole
//   frame of the surface is measured too, for comparison.
// Repetitions (--benchmark_repetitions) show the spread.

#include "support/BenchmarkRatios.h"
#include "support/FreshPages.h"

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
using bench::measureShowing;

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
    measureShowing(state, [&] {
        overlay.start(frozen, kDesktop, {{kWindow, kFrame}}, SelectionMode::Standard, QPointF(1000, 700));
        while (!overlay.state().surfacesExposed)
            QCoreApplication::processEvents();
        // The frames exposure asks for: the hovered window's cut-out and
        // switcher, the pointer and the banner's new text (in order, as the
        // event loop would: a child shown posts its repaint ahead).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        overlay.stop();
        waitForDeletions();
    });
}

// A frameless widget that paints a ready image over all of itself.
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(const QImage& image)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
        , m_image(image)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, !image.isNull());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_image.isNull())
            QPainter(this).drawImage(QPointF(0, 0), m_image);
    }

private:
    QImage m_image;
};

// Two frameless widgets until both are exposed, each painting its image, or
// bare for null images.
void showTwoWidgets(const QImage (&images)[2])
{
    std::unique_ptr<QWidget> widgets[2];
    for (int i = 0; i < 2; ++i) {
        widgets[i] = std::make_unique<ImageWidget>(images[i]);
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

void BM_ShowBareWidgets(benchmark::State& state)
{
    const QImage bare[2];
    measureShowing(state, [&] { showTwoWidgets(bare); });
}

// Each screen's part of a frozen desktop dimmed ahead: as many pixels to
// read as a start's first frames read from the frozen desktop.
void BM_ShowDimmedImageWidgets(benchmark::State& state)
{
    QImage dimmed[2];
    for (QImage& image : dimmed) {
        image = QImage(QGuiApplication::screens().first()->size(), QImage::Format_RGB32);
        image.fill(QColor(40, 60, 90));
        QPainter(&image).fillRect(image.rect(), QColor(0, 0, 0, 110));
    }
    measureShowing(state, [&] { showTwoWidgets(dimmed); });
}
BENCHMARK(BM_StartUntilExposed)->ArgName("freshPages")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowBareWidgets)->ArgName("freshPages")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowDimmedImageWidgets)->ArgName("freshPages")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartUntilExposed)->ArgName("freshPages")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowBareWidgets)->ArgName("freshPages")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowDimmedImageWidgets)->ArgName("freshPages")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const QTemporaryDir dir;
    if (!bench::useOffscreenScreens(kScreens, dir.path()))
        return 1;
    QApplication app(argc, argv);
    if (!bench::hasScreensCovering(kDesktop))
        return 1;
    bench::runBenchmarksWithRatios(argc, argv, {
        {"pointer move, 1024 regions / none (goal <= 2)", "BM_PointerMove/regions:1/real_time",
         "BM_PointerMove/regions:0/real_time"},
        {"start until exposed / two bare widgets, fresh pages (goal <= 1.5)",
         "BM_StartUntilExposed/freshPages:1/real_time", "BM_ShowBareWidgets/freshPages:1/real_time"},
        {"start until exposed / two bare widgets, reused pages (goal <= 1.5)",
         "BM_StartUntilExposed/freshPages:0/real_time", "BM_ShowBareWidgets/freshPages:0/real_time"},
        {"start until exposed / two dimmed 4K images shown, fresh pages", "BM_StartUntilExposed/freshPages:1/real_time",
         "BM_ShowDimmedImageWidgets/freshPages:1/real_time"},
        {"start until exposed / two dimmed 4K images shown, reused pages",
         "BM_StartUntilExposed/freshPages:0/real_time", "BM_ShowDimmedImageWidgets/freshPages:0/real_time"},
        {"move and its repaint / snapshot part drawn (goal <= 1.5)", "BM_RepaintPerPointerMove/wholeFrame:0/real_time",
         "BM_DrawSnapshotPart/real_time"},
        {"move and a whole frame / snapshot part drawn", "BM_RepaintPerPointerMove/wholeFrame:1/real_time",
         "BM_DrawSnapshotPart/real_time"},
    });
    return 0;
}
