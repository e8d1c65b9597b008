// A second start that hands its request to the running instance, from the
// process start to its exit, against the program answering --version, the
// least a start of the program costs.
#include "support/BenchmarkRatios.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// The program's profile: its own home, data and configuration folders.
QProcessEnvironment profileEnvironment(const QTemporaryDir& folder)
{
    // Starting from the system's variables keeps whatever else the program needs to run; insert
    // replaces just the folder variables below, so both instances stay out of the user's own
    // profile.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    return environment;
}

// The process object is made inside the timed loop, so an iteration covers the whole life of one
// child, from start to exit.
void runToExit(benchmark::State& state, const QProcessEnvironment& environment, const QStringList& arguments)
{
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ORVANTHELIX_PROGRAM), arguments);
        // waitForFinished also returns false if the child never started, so the exit code is read
        // only after a real end. One failure or 30 seconds of waiting ends the whole benchmark.
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not end with 0");
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    orvanthelix::bench::defaultToOffscreenPlatform();
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("home"));
    // The XDG specification wants the runtime folder accessible to its owner alone, mode 0700.
    QDir(folder.path()).mkdir(QStringLiteral("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QProcessEnvironment environment = profileEnvironment(folder);

    // The running instance, up once its lock is held and its socket listens.
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(ORVANTHELIX_PROGRAM), {});
    first.waitForStarted();
    const QString lock = folder.filePath(QStringLiteral("data/Orvanthelix/Orvanthelix/instance.lock"));
    // Polls for at most 300 x 20 ms, about 6 seconds.
    for (int i = 0; i < 300 && !QFileInfo::exists(lock); ++i)
        QThread::msleep(20);
    // The lock file says nothing about the socket, so this leaves half a second for it to listen.
    QThread::msleep(500);
    // Without a running first instance, a timed start without arguments would stay up as the first
    // one did and run into the 30-second limit.
    if (first.state() != QProcess::Running || !QFileInfo::exists(lock)) {
        std::fprintf(stderr, "the first instance did not start: %s\n", first.readAllStandardError().constData());
        return 1;
    }

    benchmark::RegisterBenchmark("orvanthelix --version", runToExit, environment, QStringList{QStringLiteral("--version")})
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    // No arguments, exactly as the first instance was started: only the shared environment makes
    // this start a second one. The ratio below finds both results by these names with "/real_time"
    // appended, so the strings must change together.
    benchmark::RegisterBenchmark("second instance hands over \"editor\"", runToExit, environment, QStringList{})
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    orvanthelix::bench::runBenchmarksWithRatios(argc, argv,
        {{"second-instance start to exit / --version start to exit (goal <= 1.5)",
            "second instance hands over \"editor\"/real_time", "orvanthelix --version/real_time"}});

    // The instance runs until it is killed; waiting for its end keeps it from using the profile
    // while the temporary folder is removed.
    first.kill();
    first.waitForFinished();
    return 0;
}
