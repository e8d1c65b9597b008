// A 256 MiB share through PCloudProvider (folder, streamed multipart upload,
// link) against a plain QNetworkAccessManager POST of the same file to the
// same local HTTPS server. Both run in this process on one manager, server
// and client sharing the event loop, so the figure is the provider's own cost
// on top of the transfer: its multipart body, its checks and two small
// requests. Each run also reports how far its peak resident memory rose
// above the memory it started with (the kernel's high-water mark, reset per
// run): streaming keeps that at a few MiB for both, where a body held in
// memory would show the file's 256 MiB. (Near zero, a ratio of the two would
// say nothing, so the counters are read side by side.)

#include "share/PCloudProvider.h"
#include "support/BenchmarkRatios.h"
#include "support/PatternFile.h"
#include "support/PeakMemory.h"

#include "FakePCloudApi.h"
#include "support/FakeHttpsServer.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace orvanthelix;

namespace {

constexpr qint64 kFileSize = 256LL * 1024 * 1024;

struct Fixture {
    QTemporaryDir folder;
    QString path;
    test::FakeHttpsServer server;
    std::unique_ptr<test::FakePCloudApi> api;
    QNetworkAccessManager manager;
};

Fixture* fixture = nullptr;

using bench::peakGrowthSince;
using bench::reportPeakGrowth;
using bench::startPeakUntimed;

void BM_PCloudShare(benchmark::State& state)
{
    PCloudEndpoints endpoints = builtInPCloudEndpoints();
    endpoints.apiHostLocation1 = fixture->server.hostAndPort();
    PCloudProvider provider(&fixture->manager, 60000, nullptr, endpoints);
    const CloudCredentials credentials{"bench-token", endpoints.apiHostLocation1};
    long peak = 0;
    for (auto _ : state) {
        const long start = startPeakUntimed(state);

        CloudShareResult result;
        QEventLoop loop;
        QObject::connect(&provider, &CloudProvider::completed, &loop, [&](const CloudShareResult& outcome) {
            result = outcome;
            loop.quit();
        });
        provider.share({fixture->path, QStringLiteral("recording.mp4")}, credentials);
        if (provider.isBusy())
            loop.exec();
        if (result.status != 0) {
            state.SkipWithError(result.message.toStdString().c_str());
            break;
        }
        peak += peakGrowthSince(start);
    }
    reportPeakGrowth(state, peak);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_PlainPost(benchmark::State& state)
{
    long peak = 0;
    for (auto _ : state) {
        const long start = startPeakUntimed(state);

        QFile file(fixture->path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the file cannot be opened");
            break;
        }
        QNetworkRequest request(fixture->server.url(QStringLiteral("/uploadfile")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        QNetworkReply* reply = fixture->manager.post(request, &file);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const bool ok = reply->error() == QNetworkReply::NoError;
        delete reply;
        if (!ok) {
            state.SkipWithError("the plain upload failed");
            break;
        }
        peak += peakGrowthSince(start);
    }
    reportPeakGrowth(state, peak);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

BENCHMARK(BM_PCloudShare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_PlainPost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    bench::defaultToOffscreenPlatform();
    QGuiApplication app(argc, argv);

    Fixture setup;
    setup.path = setup.folder.filePath(QStringLiteral("recording.mp4"));
    QString error;
    if (!bench::writePatternFile(setup.path, kFileSize) || !setup.server.start(&error)) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(error));
        return 1;
    }
    setup.server.trustInThisProcess();
    setup.server.setBodyRecordLimit(0);
    setup.api = std::make_unique<test::FakePCloudApi>(setup.server);
    setup.api->reportedSize = kFileSize;
    fixture = &setup;

    bench::runBenchmarksWithRatios(argc, argv,
        {{"256 MiB pCloud share / plain POST (real time)", "BM_PCloudShare/iterations:1/repeats:5/real_time",
            "BM_PlainPost/iterations:1/repeats:5/real_time"}});
    return 0;
}
