// The window probe (probeScrollWindow, with the website asked for) over a
// scripted browser window of 512 accessible elements, against one bare
// breadth-first walk of the same tree through the same accessibility
// session calls: the states, the role and the children of every element,
// which any walk needs that skips hidden branches and tells elements apart.
// The probe's own work (the address field, the scroll bar and its ancestors'
// extents, the queue) is the difference. 512 elements are the walk's limit:
// the probe meets every one of them and then refuses the tree as too large,
// so both sides do the whole walk. Prints the ratio at the end.

#include "platform/os/ActiveBackend.h"
#include "platform/os/fake/FakeBackend.h"
#include "platform/windows/probe/ScrollProbe.h"

#include "support/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

using namespace orvanthelix;
using os::AccessibleRole;
using os::FakeAccessibleNode;

namespace {

constexpr quint64 kWindow = 0x5c01;
constexpr int kElements = 512;
constexpr int kLimitMs = 500;

FakeAccessibleNode node(AccessibleRole role, const QRect& extents, std::vector<FakeAccessibleNode> children = {})
{
    FakeAccessibleNode made;
    made.role = role;
    made.extents = extents;
    made.children = std::move(children);
    return made;
}

// A browser window: a tool bar with the address field above a pane of rows
// whose bar sits in a container of its own, 512 elements in all.
os::FakeWindow browserWindow()
{
    const QRect client(100, 100, 800, 600);
    FakeAccessibleNode field = node(AccessibleRole::Entry, QRect(110, 104, 400, 24));
    field.text = QStringLiteral("example.org/seite");
    FakeAccessibleNode bar = node(AccessibleRole::ScrollBar, QRect(884, 140, 16, 560));
    bar.value = os::AccessibleScrollValue{0, 0, 12000};
    FakeAccessibleNode content = node(AccessibleRole::Filler, QRect(100, 140, 784, 12560));
    const int rows = kElements - 8; // the window, tool bar, field, pane, viewport, content, container, bar
    for (int row = 0; row < rows; ++row)
        content.children.push_back(node(AccessibleRole::Label, QRect(108, 140 + row * 24, 700, 24)));
    FakeAccessibleNode pane = node(AccessibleRole::ScrollPane, QRect(100, 140, 800, 560),
                                   {node(AccessibleRole::Filler, QRect(100, 140, 784, 560), {content}),
                                    node(AccessibleRole::Filler, QRect(884, 140, 16, 560), {bar})});

    os::FakeWindow window = os::otherProgramWindow(kWindow, client.adjusted(-1, -24, 1, 1), client);
    window.executable = QStringLiteral("/usr/lib/chromium/chromium");
    window.accessible = node(AccessibleRole::Frame, client, {node(AccessibleRole::ToolBar, QRect(100, 100, 800, 32), {field}), pane});
    return window;
}

void installDesktop()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    auto desktop = std::make_shared<os::FakeDesktop>();
    desktop->setWindows({browserWindow()});
    os::replaceActiveBackend(std::make_unique<os::FakeBackend>(desktop));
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
    for (auto _ : state) {
        os::AccessibilitySessionOpening opening = os::activeBackend().accessibility().openSession(kLimitMs);
        if (!opening.session) {
            state.SkipWithError("no session");
            return;
        }
        os::AccessibilitySession& session = *opening.session;
        std::vector<os::AccessibleElement> queue{session.windowElement(kWindow, kLimitMs)};
        int roles = 0;
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const os::AccessibleElement element = queue[next];
            const std::optional<os::AccessibleStates> states = session.states(element, kLimitMs);
            if (!states || !states->testFlag(os::AccessibleState::Showing))
                continue;
            roles += int(session.role(element, kLimitMs).value_or(AccessibleRole::Other));
            for (const os::AccessibleElement& child : session.children(element, kLimitMs).value_or(QList<os::AccessibleElement>()))
                queue.push_back(child);
        }
        if (queue.size() != std::size_t(kElements)) {
            state.SkipWithError("the walk did not meet every element");
            return;
        }
        benchmark::DoNotOptimize(roles);
    }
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
