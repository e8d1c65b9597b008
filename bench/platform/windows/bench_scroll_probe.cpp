// The window probe (probeScrollWindow, with the website asked for) over a
// scripted browser window of 512 accessible elements, against one bare
// breadth-first walk of the same tree through the same accessibility
// session calls: the states, the role and the children of every element,
// which any walk needs that skips hidden branches and tells elements apart.
// The probe's own work (the address field, the scroll bar and its ancestors'
// extents, the queue) is the difference. 512 elements are the walk's limit:
// the probe meets every one of them and then refuses the tree as too large,
// so both sides do the whole walk. Prints the ratio at the end.

#include "platform/windows/probe/ScrollProbe.h"

#include "support/BareAccessibleWalk.h"
#include "support/BenchmarkRatios.h"
#include "support/ScriptedDesktop.h"

#include <benchmark/benchmark.h>

using namespace orvanthelix;
using bench::accessibleNode;
using os::AccessibleRole;
using os::FakeAccessibleNode;

namespace {

constexpr quint64 kWindow = 0x5c01;
constexpr int kElements = 512;
constexpr int kLimitMs = 500;

// A browser window: a tool bar with the address field above a pane of rows
// whose bar sits in a container of its own, 512 elements in all.
os::FakeWindow browserWindow()
{
    const QRect client(100, 100, 800, 600);
    FakeAccessibleNode field = accessibleNode(AccessibleRole::Entry, QRect(110, 104, 400, 24));
    field.text = QStringLiteral("example.org/seite");
    FakeAccessibleNode bar = accessibleNode(AccessibleRole::ScrollBar, QRect(884, 140, 16, 560));
    bar.value = os::AccessibleScrollValue{0, 0, 12000};
    FakeAccessibleNode content = accessibleNode(AccessibleRole::Filler, QRect(100, 140, 784, 12560));
    const int rows = kElements - 8; // the window, tool bar, field, pane, viewport, content, container, bar
    for (int row = 0; row < rows; ++row)
        content.children.push_back(accessibleNode(AccessibleRole::Label, QRect(108, 140 + row * 24, 700, 24)));
    FakeAccessibleNode pane = accessibleNode(AccessibleRole::ScrollPane, QRect(100, 140, 800, 560),
        {accessibleNode(AccessibleRole::Filler, QRect(100, 140, 784, 560), {content}),
            accessibleNode(AccessibleRole::Filler, QRect(884, 140, 16, 560), {bar})});

    os::FakeWindow window = os::otherProgramWindow(kWindow, client.adjusted(-1, -24, 1, 1), client);
    window.executable = QStringLiteral("/usr/lib/chromium/chromium");
    window.accessible = accessibleNode(AccessibleRole::Frame, client,
        {accessibleNode(AccessibleRole::ToolBar, QRect(100, 100, 800, 32), {field}), pane});
    return window;
}

void installDesktop()
{
    bench::installScriptedDesktopOnce(
        [](const std::shared_ptr<os::FakeDesktop>& desktop) { desktop->setWindows({browserWindow()}); });
}

void BM_ProbeScrollWindow(benchmark::State& state)
{
    installDesktop();
    for (auto _ : state) {
        const windows::ScrollProbe probe = windows::probeScrollWindow(QStringLiteral("5c01"), true);
        if (!probe.session || probe.window.isNull()) {
            state.SkipWithError("the probe found no window");
            return;
        }
        benchmark::DoNotOptimize(probe.viewport);
    }
}

void BM_BareWalk(benchmark::State& state)
{
    installDesktop();
    bench::measureBareWalks(state, kWindow, kElements, kLimitMs,
        [](os::AccessibilitySession& session, const os::AccessibleElement& element) {
            return int(session.role(element, kLimitMs).value_or(AccessibleRole::Other));
        });
}

} // namespace

BENCHMARK(BM_ProbeScrollWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {
            {"probe over 512 elements / bare walk of them (goal <= 1.3)", "BM_ProbeScrollWindow", "BM_BareWalk"},
        });
}
