// The worker's whole request processing (processWorkerRequest, in-process
// on the scripted desktop) for one window of 512 accessible elements,
// against one bare breadth-first walk of the same tree through the same
// session calls: states, role, extents and children of every element,
// which any walk needs that reads rectangles and skips hidden branches. The
// worker's own work is the difference: the second pass over every element,
// the identity checks, the regions (256 of them, the most a window gets)
// and the reply line. Prints the ratio at the end.

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/fake/FakeBackend.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "worker/WorkerRequest.h"

#include "support/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

using namespace orvanthelix;
using os::AccessibleRole;
using os::FakeAccessibleNode;

namespace {

constexpr quint64 kWindow = 0x5c01;
constexpr int kElements = 512;
constexpr int kPanels = 7;
constexpr int kButtonsPerPanel = (kElements - 1 - kPanels) / kPanels; // 72
constexpr int kLimitMs = 100;

FakeAccessibleNode node(AccessibleRole role, const QRect& extents, std::vector<FakeAccessibleNode> children = {})
{
    FakeAccessibleNode made;
    made.role = role;
    made.extents = extents;
    made.children = std::move(children);
    return made;
}

// Panels side by side, each with a column of buttons.
os::FakeWindow formWindow()
{
    const QRect client(100, 100, 1400, 900);
    std::vector<FakeAccessibleNode> panels;
    for (int panel = 0; panel < kPanels; ++panel) {
        const QRect area(100 + panel * 200, 100, 200, 900);
        std::vector<FakeAccessibleNode> buttons;
        for (int row = 0; row < kButtonsPerPanel; ++row)
            buttons.push_back(node(AccessibleRole::PushButton, QRect(area.x() + 4, 100 + row * 12, 180, 10)));
        panels.push_back(node(AccessibleRole::Panel, area, std::move(buttons)));
    }
    os::FakeWindow window;
    window.attributes.handle = kWindow;
    window.attributes.pid = 4242;
    window.attributes.threadId = 7;
    window.attributes.visible = true;
    window.attributes.dpi = 96;
    window.attributes.frame = client.adjusted(-1, -24, 1, 1);
    window.attributes.client = client;
    window.executable = QStringLiteral("/usr/bin/editor");
    window.accessible = node(AccessibleRole::Frame, client, std::move(panels));
    return window;
}

void installDesktop()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    auto desktop = std::make_shared<os::FakeDesktop>();
    desktop->setWindows({formWindow()});
    os::replaceActiveBackend(std::make_unique<os::FakeBackend>(desktop));
}

void BM_ProcessWorkerRequest(benchmark::State& state)
{
    installDesktop();
    AccessibilityWorkerRequest request;
    request.parentPid = 1000;
    request.windows = {windows::windowIdentity(kWindow)};
    request.descendants = true;
    const QByteArray text = accessibilityWorkerRequestJson(request);
    for (auto _ : state) {
        QBuffer input;
        input.setData(text);
        input.open(QIODevice::ReadOnly);
        QBuffer output;
        output.open(QIODevice::WriteOnly);
        if (windows::processWorkerRequest(input, output) != 0 || !output.data().contains("\"kind\":0")) {
            state.SkipWithError("the window was not answered with its regions");
            return;
        }
        benchmark::DoNotOptimize(output.data().size());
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
        int sum = 0;
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const os::AccessibleElement element = queue[next];
            const std::optional<os::AccessibleStates> states = session.states(element, kLimitMs);
            if (!states || !states->testFlag(os::AccessibleState::Showing))
                continue;
            sum += int(session.role(element, kLimitMs).value_or(AccessibleRole::Other));
            sum += session.extents(element, kLimitMs).value_or(QRect()).width();
            for (const os::AccessibleElement& child :
                 session.children(element, kLimitMs).value_or(QList<os::AccessibleElement>()))
                queue.push_back(child);
        }
        if (queue.size() != std::size_t(kElements)) {
            state.SkipWithError("the walk did not meet every element");
            return;
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_ProcessWorkerRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {
            {"worker request over 512 elements / bare walk of them (goal <= 2.5)", "BM_ProcessWorkerRequest",
             "BM_BareWalk"},
        });
}
