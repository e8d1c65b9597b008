// A walk over another program's accessibility tree through the AT-SPI
// session (extents, role, states and children of every element) against as
// many bare org.freedesktop.DBus.Peer.Ping calls to the same program on the
// same accessibility bus, in the same run: the walk's cost beyond the round
// trips themselves. The tree is the test window of 500 accessible rows
// (orvanthelix-accessible-window, built with the tests, found beside this
// program). Needs an X server and a session bus, for example:
//
//   tests/support/run-under-xvfb.sh tests/support/run-with-accessibility-bus.sh
//       build/bench/bin/bench_platform_os_atspi_walk   (one line)

#include "platform/os/ActiveBackend.h"
#include "platform/os/atspi/PrivateBusConnection.h"
#include "support/AccessibleWindowProcess.h"
#include "support/BenchmarkRatios.h"
#include "support/X11Backend.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace orvanthelix;

namespace {

constexpr int kLimitMs = 2000;
constexpr int kRows = 500;

struct Fixture {
    QProcess window;
    quint64 handle = 0;
    std::unique_ptr<os::AccessibilitySession> session;
    os::AccessibleElement root;
    std::unique_ptr<os::atspi::PrivateBusConnection> bus; // for the bare calls
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// The number of calls one walk makes, as the walk counted it.
qint64& callsPerWalk()
{
    static qint64 calls = 0;
    return calls;
}

QString setUp()
{
    Fixture& f = fixture();
    const QStringList arguments{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("800"), QStringLiteral("600"),
        QString::number(kRows)};
    if (QString problem = bench::startAccessibleWindow(f.window, arguments, 10000, &f.handle); !problem.isEmpty())
        return problem;

    os::AccessibilitySessionOpening opening = os::activeBackend().accessibility().openSession(kLimitMs);
    if (!opening.session)
        return opening.failure;
    f.session = std::move(opening.session);
    // The window registers with the accessibility bus after it is shown.
    const QDeadlineTimer deadline(10000);
    while ((f.root = f.session->windowElement(f.handle, kLimitMs)).isNull() && !deadline.hasExpired())
        QThread::msleep(20);
    if (f.root.isNull())
        return QStringLiteral("the window's tree did not appear");

    const auto session = os::atspi::PrivateBusConnection::connect(os::atspi::sessionBusAddress());
    const std::optional<QDBusMessage> address = session->call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDeadlineTimer(kLimitMs), "s");
    f.bus = os::atspi::PrivateBusConnection::connect(address ? address->arguments().value(0).toString() : QString());
    return f.bus ? QString() : QStringLiteral("no second connection to the accessibility bus");
}

void BM_WalkTree500Rows(benchmark::State& state)
{
    os::AccessibilitySession& session = *fixture().session;
    qint64 calls = 0;
    qint64 elements = 0;
    for (auto _ : state) {
        calls = 0;
        elements = 0;
        QList<os::AccessibleElement> queue{fixture().root};
        while (!queue.isEmpty()) {
            const os::AccessibleElement element = queue.takeFirst();
            ++elements;
            benchmark::DoNotOptimize(session.extents(element, kLimitMs));
            benchmark::DoNotOptimize(session.role(element, kLimitMs));
            benchmark::DoNotOptimize(session.states(element, kLimitMs));
            queue += session.children(element, kLimitMs).value_or(QList<os::AccessibleElement>());
            calls += 4;
        }
    }
    callsPerWalk() = calls;
    state.counters["elements"] = double(elements);
    state.counters["calls"] = double(calls);
}
BENCHMARK(BM_WalkTree500Rows)->Unit(benchmark::kMillisecond);

void BM_BarePings(benchmark::State& state)
{
    const qint64 calls = callsPerWalk();
    if (calls == 0) {
        state.SkipWithError("run after BM_WalkTree500Rows");
        return;
    }
    const QDBusMessage ping =
        QDBusMessage::createMethodCall(fixture().root.service, fixture().root.path,
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    for (auto _ : state) {
        for (qint64 i = 0; i < calls; ++i) {
            if (!fixture().bus->call(ping, QDeadlineTimer(kLimitMs))) {
                state.SkipWithError("a ping failed");
                return;
            }
        }
    }
    state.counters["calls"] = double(calls);
}
BENCHMARK(BM_BarePings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (!bench::hasX11Backend("bench_platform_os_atspi_walk"))
        return 1;
    if (const QString problem = setUp(); !problem.isEmpty()) {
        std::fprintf(stderr, "bench_platform_os_atspi_walk: %s\n", qPrintable(problem));
        return 1;
    }
    bench::runBenchmarksWithRatios(argc, argv,
        {{"walk of 500 accessible rows / as many bare pings", "BM_WalkTree500Rows", "BM_BarePings"}});
    fixture().session.reset();
    fixture().bus.reset();
    fixture().window.write("quit\n");
    fixture().window.waitForFinished(5000);
    return 0;
}
