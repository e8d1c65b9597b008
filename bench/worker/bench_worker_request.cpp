// The worker's whole request processing (processWorkerRequest, in-process
// on the scripted desktop) for one window of 512 accessible elements,
// against one bare breadth-first walk of the same tree through the same
// session calls: states, role, extents and children of every element,
// which any walk needs that reads rectangles and skips hidden branches. The
// worker's own work is the difference: the second pass over every element,
// the identity checks, the regions (256 of them, the most a window gets)
// and the reply line. Prints the ratio at the end.

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "worker/WorkerRequest.h"

#include "support/BareAccessibleWalk.h"
#include "support/BenchmarkRatios.h"
#include "support/ScriptedDesktop.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

using namespace orvanthelix;
using bench::accessibleNode;
using os::AccessibleRole;
using os::FakeAccessibleNode;

namespace {

constexpr quint64 kWindow = 0x5c01;
constexpr int kElements = 512;
constexpr int kPanels = 7;
constexpr int kButtonsPerPanel = (kElements - 1 - kPanels) / kPanels; // 72
constexpr int kLimitMs = 100;

// Panels side by side, each with a column of buttons.
os::FakeWindow formWindow()
{
    const QRect client(100, 100, 1400, 900);
    std::vector<FakeAccessibleNode> panels;
    for (int panel = 0; panel < kPanels; ++panel) {
        const QRect area(100 + panel * 200, 100, 200, 900);
        std::vector<FakeAccessibleNode> buttons;
        for (int row = 0; row < kButtonsPerPanel; ++row)
            buttons.push_back(
                accessibleNode(AccessibleRole::PushButton, QRect(area.x() + 4, 100 + row * 12, 180, 10)));
        panels.push_back(accessibleNode(AccessibleRole::Panel, area, std::move(buttons)));
    }
    os::FakeWindow window = os::otherProgramWindow(kWindow, client.adjusted(-1, -24, 1, 1), client);
    window.executable = QStringLiteral("/usr/bin/editor");
    window.accessible = accessibleNode(AccessibleRole::Frame, client, std::move(panels));
    return window;
}

void installDesktop()
{
    bench::installScriptedDesktopOnce(
        [](const std::shared_ptr<os::FakeDesktop>& desktop) { desktop->setWindows({formWindow()}); });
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
    bench::measureBareWalks(state, kWindow, kElements, kLimitMs,
        [](os::AccessibilitySession& session, const os::AccessibleElement& element) {
            const int role = int(session.role(element, kLimitMs).value_or(AccessibleRole::Other));
            return role + session.extents(element, kLimitMs).value_or(QRect()).width();
        });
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
