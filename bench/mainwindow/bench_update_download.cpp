// A 64 MiB installer through the update dialog (checksum request, download
// hashed and written as it arrives, verification, commit) against hashing
// and writing the same bytes with QCryptographicHash and QSaveFile alone.
// The network is scripted and hands the body over in 256 KiB pieces, one per
// event-loop turn, so the figure is the dialog's own cost on top of the two
// steps it cannot avoid. Opening the dialog and its check, and removing the
// written file, lie outside the measured time.

#include "mainwindow/UpdateDialog.h"
#include "support/BenchmarkRatios.h"
#include "support/ScriptedNetwork.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace orvanthelix;
using orvanthelix::test::ScriptedAnswer;
using orvanthelix::test::ScriptedNetwork;

namespace {

constexpr qsizetype kInstallerSize = 64 * 1024 * 1024;
constexpr qsizetype kPieceSize = 256 * 1024;
constexpr qint64 kChunkSize = 64 * 1024;

const QUrl kBase(QStringLiteral("https://updates.example"));

QByteArray installerBytes()
{
    QByteArray bytes(kInstallerSize, Qt::Uninitialized);
    // The first term alone would repeat every 256 bytes; the quotient adds one more every 4099
    // bytes, so the pattern drifts through the file. Byte 1 is 131, byte 2 is 262 & 0xff = 6, and
    // byte 4099 is 137 + 1 = 138. The bytes come out the same in each run.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + i / 4099) & 0xff);
    return bytes;
}

const QByteArray& installer()
{
    static const QByteArray bytes = installerBytes();
    return bytes;
}

QUrl releaseUrl()
{
    // The 1.6.0 in this path is above the 1.5.1 that main sets as the application version, and the
    // benchmark stops with an error unless an update is offered. Raise both together.
    QUrl url = kBase;
    url.setPath(QStringLiteral("/downloads/releases/1.6.0/Orvanthelix-1.6.0-Windows-x64.exe"));
    return url;
}

void BM_DialogDownload(benchmark::State& state)
{
    const UpdateSource source{
        kBase, UpdatePlatformTarget{QStringLiteral("windows-x64"), QStringLiteral("Windows-x64.exe")}};
    const QUrl checkUrl(QStringLiteral("https://updates.example/downloads/latest/windows-x64"));
    // Hashed once, ahead of the loop, so this digest never counts towards the dialog's time. The
    // answer body is just its 64 hex digits.
    const QByteArray checksum = QCryptographicHash::hash(installer(), QCryptographicHash::Sha256).toHex();
    ScriptedAnswer download = ScriptedAnswer::ok(installer());
    // 64 MiB in pieces of 256 KiB makes 256 deliveries per download.
    download.chunkBytes = kPieceSize;
    QUrl checksumUrl = releaseUrl();
    checksumUrl.setPath(checksumUrl.path() + QStringLiteral(".sha256"));

    for (auto _ : state) {
        state.PauseTiming();
        // Each pass scripts its three answers anew: the redirect for the check, the checksum, the
        // body. Declared before the dialog, the network outlives it even when a break leaves the
        // loop early, as the dialog holds a pointer to it.
        ScriptedNetwork network;
        network.expect(
            QNetworkAccessManager::HeadOperation, checkUrl, ScriptedAnswer::redirect(302, releaseUrl().toEncoded()));
        network.expect(QNetworkAccessManager::GetOperation, checksumUrl, ScriptedAnswer::ok(checksum));
        network.expect(QNetworkAccessManager::GetOperation, releaseUrl(), download);
        auto dialog = std::make_unique<UpdateDialog>(nullptr, &network, source);
        auto* install = dialog->findChild<QPushButton*>(QStringLiteral("installUpdateButton"));
        const QDeadlineTimer checkDeadline(10000);
        // isHidden() reads the button's own flag. isVisible() would also need the dialog on
        // screen, and nothing here shows it.
        while (install->isHidden() && !checkDeadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Decides for both ways out of the wait: an expired deadline and a button shown with some
        // other label end the benchmark here.
        if (install->text() != QStringLiteral("Update installieren")) {
            state.SkipWithError("no update was offered");
            break;
        }
        // Tells the two ends of the event loop apart: installRequested sets it, the 60 s guard
        // leaves it false.
        bool ready = false;
        QEventLoop loop;
        QObject::connect(dialog.get(), &UpdateDialog::installRequested, &loop, [&] {
            ready = true;
            loop.quit();
        });
        // A failed download shows its retry state and would never end the loop.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(60000);
        state.ResumeTiming();

        // The click starts the download, and the pieces arrive while exec() runs. The measured
        // span ends when installRequested quits the loop.
        install->click();
        loop.exec();

        state.PauseTiming();
        dialog.reset(); // removes the folder
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("the installer was not verified");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kInstallerSize);
}

void BM_HashAndSaveFile(benchmark::State& state)
{
    const QByteArray& bytes = installer();
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<QTemporaryDir>();
        state.ResumeTiming();

        QSaveFile file(QDir(folder->path()).filePath(QStringLiteral("installer.exe")));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        bool written = file.open(QIODevice::WriteOnly);
        // A failed open skips the loop and a short write ends it. 64 MiB in steps of 64 KiB gives
        // 1024 full chunks; qMin would only shorten the last one for a size that is no multiple of
        // the step.
        for (qsizetype offset = 0; written && offset < bytes.size(); offset += kChunkSize) {
            const qint64 length = qMin<qint64>(kChunkSize, bytes.size() - offset);
            written = file.write(bytes.constData() + offset, length) == length;
            hash.addData(QByteArrayView(bytes.constData() + offset, length));
        }
        // QSaveFile writes to a temporary file and gives it the final name on commit, so the
        // commit belongs to the measured work. Without it, the destructor discards what was
        // written.
        written = written && file.commit();
        benchmark::DoNotOptimize(hash.result());

        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
        if (!written) {
            state.SkipWithError("the file could not be written");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kInstallerSize);
}

// One download per repetition, seven repetitions. Both numbers become part of the benchmark's
// reported name, which main spells out for the ratio, so change them in both places.
BENCHMARK(BM_DialogDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);
BENCHMARK(BM_HashAndSaveFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, whose constructor loads the platform plugin.
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5.1"));
    installer();
    bench::runBenchmarksWithRatios(argc, argv,
        {{"64 MiB update download / hash and save file (real time)",
            "BM_DialogDownload/iterations:1/repeats:7/real_time",
            "BM_HashAndSaveFile/iterations:1/repeats:7/real_time"}});
    return 0;
}
