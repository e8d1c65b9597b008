// One tick of the shortcut poll of a recording (PresentationInput) while
// another program's push button has the keyboard focus and no key is down,
// against one bare xcb_query_keymap round trip on a connection of its own,
// in the same run: what the poll costs beyond the one question it must ask.
// The button is the tests' accessible window (orvanthelix-accessible-window,
// built with the tests, found beside this program). Needs an X server and a
// session bus, for example:
//
//   tests/support/run-under-xvfb.sh tests/support/run-with-accessibility-bus.sh
//       build/bench/bin/bench_platform_windows_presentation_input   (one line)

#include "support/AccessibleWindowProcess.h"
#include "support/BenchmarkRatios.h"
#include "support/X11Backend.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/PresentationInput.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace orvanthelix;

namespace {

constexpr int kWaitMs = 10000;
// Events run this often between timed polls, so that the focus answers stay
// current as the recorder's event loop keeps them.
constexpr int kPollsBetweenEvents = 100;

struct Fixture {
    QProcess window;
    std::unique_ptr<os::AccessibleFocusWatch> focus; // the benchmark's own view
    std::unique_ptr<windows::PresentationInput> input;
    QTimer* poll = nullptr;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

bool command(QProcess& window, const QByteArray& line)
{
    window.write(line + '\n');
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        while (window.canReadLine()) {
            if (window.readLine().startsWith("done"))
                return true;
        }
        window.waitForReadyRead(50);
    }
    return false;
}

void runEvents(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

bool buttonFocused(Fixture& f)
{
    const std::optional<os::AccessibleFocus> focus = f.focus->focus();
    return focus && focus->role == os::AccessibleRole::PushButton;
}

QString setUp()
{
    Fixture& f = fixture();
    const QStringList arguments{QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("400"),
        QStringLiteral("300"), QStringLiteral("3")};
    quint64 handle = 0;
    if (QString problem = bench::startAccessibleWindow(f.window, arguments, kWaitMs, &handle); !problem.isEmpty())
        return problem;
    if (!command(f.window, "controls"))
        return QStringLiteral("the accessible window took no controls");
    if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                                      QString::number(handle)})
        != 0)
        return QStringLiteral("xdotool could not focus the window");

    os::AccessibleFocusWatchOpening opening = os::activeBackend().accessibility().watchFocus(kWaitMs);
    if (!opening.watch)
        return opening.failure;
    f.focus = std::move(opening.watch);
    f.input = std::make_unique<windows::PresentationInput>();
    // The whole screen is recorded; only shortcuts are asked for.
    if (!f.input->start(QRect(0, 0, 8192, 8192), false, true))
        return QStringLiteral("the shortcut poll did not start");
    f.poll = f.input->findChild<QTimer*>(QStringLiteral("presentationInputPoll"));
    f.poll->stop(); // ticks come from the benchmark alone
    // The program hears only after a while that someone listens.
    for (int attempt = 0; attempt < 20 && !buttonFocused(f); ++attempt) {
        command(f.window, "focus field");
        command(f.window, "focus button");
        runEvents(250);
    }
    return buttonFocused(f) ? QString() : QStringLiteral("the button's focus was never reported");
}

void BM_PollWithAcceptedFocus(benchmark::State& state)
{
    Fixture& f = fixture();
    int polls = 0;
    for (auto _ : state) {
        QMetaObject::invokeMethod(f.poll, "timeout");
        if (++polls % kPollsBetweenEvents == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    QCoreApplication::processEvents();
    // Every poll saw the button: no answer went stale, no key counted.
    if (!buttonFocused(f) || !f.input->events().isEmpty())
        state.SkipWithError("the focus was not accepted throughout");
}
BENCHMARK(BM_PollWithAcceptedFocus)->Unit(benchmark::kMicrosecond);

void BM_BareQueryKeymap(benchmark::State& state)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        state.SkipWithError("no X server");
        return;
    }
    for (auto _ : state) {
        xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
        benchmark::DoNotOptimize(reply);
        std::free(reply);
    }
    xcb_disconnect(connection);
}
BENCHMARK(BM_BareQueryKeymap)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (!bench::hasX11Backend("bench_platform_windows_presentation_input"))
        return 1;
    if (const QString problem = setUp(); !problem.isEmpty()) {
        std::fprintf(stderr, "bench_platform_windows_presentation_input: %s\n", qPrintable(problem));
        return 1;
    }
    bench::runBenchmarksWithRatios(argc, argv,
        {{"shortcut poll with an accepted focus / bare key map round trip", "BM_PollWithAcceptedFocus",
          "BM_BareQueryKeymap"}});
    fixture().input.reset();
    fixture().focus.reset();
    command(fixture().window, "quit");
    fixture().window.waitForFinished(5000);
    return 0;
}
