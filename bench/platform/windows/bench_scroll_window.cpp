// The automatic scrolling capture (windows::scrollWindow) of a window whose
// scroll bar shows a generated page 20 viewports tall (1280 × 720) on the
// scripted desktop, whose waits pass at once, against the anchored scroll
// loop alone (runAnchoredScroll) over a source that serves the same frames
// straight from the page. The probe, the accessibility calls, the landmark
// walks and the screen grabs are the difference. Prints the ratio at the end.

#include "platform/windows/AutomaticScrollCapture.h"
#include "platform/windows/scroll-source/ScrollSource.h"
#include "scroll/AnchoredScrollLoop.h"

#include "ScrollPageGenerator.h"
#include "support/BenchmarkRatios.h"
#include "support/ScriptedDesktop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace orvanthelix;
using bench::accessibleNode;
using os::AccessibleRole;
using os::FakeAccessibleNode;

namespace {

constexpr quint64 kWindow = 0x5c01;
constexpr int kBarWidth = 16;
const QRect kViewport(0, 40, 1280, 720);
const QRect kClient(0, 40, 1280 + kBarWidth, 720);

const QImage& page()
{
    static const QImage page = [] {
        test::ScrollPageOptions options;
        options.seed = 46;
        options.frameSize = kViewport.size();
        options.contentHeight = 20 * kViewport.height();
        return test::makeScrollPage(options).expected.convertToFormat(QImage::Format_RGB32);
    }();
    return page;
}

// A Qt-style pane: the content (a label every 40 rows, the landmarks) in a
// viewport, the bar in a narrow container beside it.
os::FakeWindow pageWindow()
{
    FakeAccessibleNode content = accessibleNode(AccessibleRole::Filler, std::nullopt);
    content.scroll = os::FakeScrollBinding::Content;
    for (int top = 0; top + 40 <= page().height(); top += 40)
        content.children.push_back(accessibleNode(AccessibleRole::Label, QRect(10, top + 5, 300, 30)));
    const QRect barRect(kViewport.right() + 1, kClient.top(), kBarWidth, kClient.height());
    FakeAccessibleNode bar = accessibleNode(AccessibleRole::ScrollBar, barRect);
    bar.scroll = os::FakeScrollBinding::ScrollBar;
    FakeAccessibleNode pane = accessibleNode(AccessibleRole::ScrollPane, kClient,
        {accessibleNode(AccessibleRole::Filler, kViewport, {content}),
            accessibleNode(AccessibleRole::Filler, barRect, {bar})});

    os::FakeWindow window = os::otherProgramWindow(kWindow, kClient.adjusted(-1, -24, 1, 1), kClient);
    window.executable = QStringLiteral("/usr/bin/editor");
    window.color = Qt::gray;
    window.accessible = accessibleNode(AccessibleRole::Frame, kClient, {pane});
    os::FakeScrollPage scrollPage;
    scrollPage.image = page();
    scrollPage.viewport = kViewport;
    window.scrollPage = scrollPage;
    return window;
}

void installDesktop()
{
    bench::installScriptedDesktopOnce([](const std::shared_ptr<os::FakeDesktop>& desktop) {
        desktop->update([](os::FakeDesktopState& state) {
            os::FakeMonitor monitor;
            monitor.monitor.handle = 1;
            monitor.monitor.deviceName = QStringLiteral("M");
            monitor.monitor.physical = QRect(0, 0, 1920, 1080);
            monitor.monitor.screenName = QStringLiteral("A");
            state.monitors = {monitor};
            state.windowCapture = false; // pictures from the screen
            state.windows = {pageWindow()};
        });
    });
}

// The same frames without a desktop: the position is the page's offset, a
// picture is a copy of the page, the shift is the true move.
class FrameSource final : public windows::ScrollSource {
public:
    bool position(double& percent, double& viewSize) override
    {
        percent = m_offset * 100.0 / range();
        viewSize = kViewport.height() * 100.0 / (kViewport.height() + range());
        return true;
    }

    bool scrollTo(double percent) override
    {
        m_start = m_offset;
        m_offset = std::clamp(int(std::lround(percent * range() / 100)), 0, range());
        return true;
    }

    QImage grab() override { return page().copy(0, m_offset, kViewport.width(), kViewport.height()); }

    int measuredShift() override
    {
        const int moved = m_offset - m_start;
        return moved > 0 && moved < kViewport.height() - 32 ? moved : 0;
    }

    void pause(int) override {}

private:
    static int range() { return page().height() - kViewport.height(); }

    int m_offset = 0;
    int m_start = 0;
};

bool isWholePage(const CaptureOutcome& outcome)
{
    return outcome.status == int(OutcomeStatus::Completed)
        && outcome.image.convertToFormat(QImage::Format_RGB32) == page();
}

// Runs capture once per iteration; the first outcome must be the whole page.
template <typename Capture>
void measureCaptures(benchmark::State& state, Capture capture)
{
    bool checked = false;
    for (auto _ : state) {
        const CaptureOutcome outcome = capture();
        if (!checked) {
            if (!isWholePage(outcome)) {
                state.SkipWithError(qPrintable(QStringLiteral("not the whole page: ") + outcome.message));
                return;
            }
            checked = true;
        }
        benchmark::DoNotOptimize(outcome.image);
    }
}

void BM_ScrollWindow(benchmark::State& state)
{
    installDesktop();
    measureCaptures(state, [] {
        std::atomic<bool> cancel{false};
        return windows::scrollWindow(QStringLiteral("5c01"), QRect(), cancel, {}, {});
    });
}

void BM_AnchoredLoopOverFrames(benchmark::State& state)
{
    installDesktop(); // the loop's time limits read the desktop layer's clock
    measureCaptures(state, [] {
        FrameSource source;
        std::atomic<bool> cancel{false};
        return runAnchoredScroll(source, false, cancel, {}, {});
    });
}

} // namespace

BENCHMARK(BM_ScrollWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchoredLoopOverFrames)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {
            {"scrollWindow / anchored loop over the same frames (goal <= 1.3)", "BM_ScrollWindow",
             "BM_AnchoredLoopOverFrames"},
        });
}
