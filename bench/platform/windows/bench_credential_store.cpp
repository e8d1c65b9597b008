// One read of the stored pCloud sign-in through WindowsCredentialStore, from
// the call to its callback, over the scripted desktop's secret store, against
// the bare round trip it is built on: the same read of the secret store as a
// QtConcurrent::run task watched by a QFutureWatcher.

#include "support/BenchmarkRatios.h"

#include "platform/os/fake/FakeBackend.h"
#include "platform/windows/WindowsCredentialStore.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

using namespace orvanthelix;

namespace {

// Both benchmarks build their own Fixture before the timed loop, so only the reads are measured,
// and both ask for the secret that the Fixture stores under kPCloudCredentialTarget. In each
// iteration a callback sets a local flag, and waitUntil keeps the calling thread's event loop
// running until it is set. main passes the two benchmark names on as one ratio.
struct Fixture {
    Fixture()
        : desktop(std::make_shared<os::FakeDesktop>())
        , backend(desktop)
    {
        desktop->update([](os::FakeDesktopState& state) {
            state.secrets.insert(QString::fromLatin1(windows::kPCloudCredentialTarget),
                {QStringLiteral("api.pcloud.com"), QStringLiteral("Orvanthelix pCloud"), QByteArray(64, 'k')});
        });
    }
    std::shared_ptr<os::FakeDesktop> desktop;
    os::FakeBackend backend;
};

void waitUntil(const bool& done)
{
    // Blocks between events instead of spinning, and returns at once when the flag is already set.
    // There is no time limit, so a callback has to set the flag on failure too.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_StoreRead(benchmark::State& state)
{
    Fixture fixture;
    windows::WindowsCredentialStore store(fixture.backend.credentials());
    for (auto _ : state) {
        // The callback holds this flag by reference, so the iteration must not end before
        // waitUntil has returned.
        bool done = false;
        store.read(QStringLiteral("pcloud"), [&](CredentialResult result) {
            if (result.status != CredentialStatus::Ok)
                state.SkipWithError("read failed");
            done = true;
        });
        waitUntil(done);
    }
}
BENCHMARK(BM_StoreRead)->Unit(benchmark::kMicrosecond);

void BM_BareRoundTrip(benchmark::State& state)
{
    Fixture fixture;
    os::Credentials& secrets = fixture.backend.credentials();
    const QString target = QString::fromLatin1(windows::kPCloudCredentialTarget);
    for (auto _ : state) {
        bool done = false;
        QFutureWatcher<os::StoredSecret> watcher;
        // Connected before setFuture, because a task that finishes quickly could otherwise emit
        // finished with nobody listening, and the wait would never end.
        QObject::connect(&watcher, &QFutureWatcherBase::finished, [&] {
            if (watcher.result().answer != os::SecretAnswer::Ok)
                state.SkipWithError("read failed");
            done = true;
        });
        watcher.setFuture(QtConcurrent::run([&secrets, target] { return secrets.readSecret(target); }));
        waitUntil(done);
    }
}
BENCHMARK(BM_BareRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {{"credential store read / bare QtConcurrent round trip (goal <= 1.3)", "BM_StoreRead",
            "BM_BareRoundTrip"}});
}
