#include "support/BenchmarkRatios.h"

#include "ImageFixtures.h"
#include "video/model/VideoPresentationJson.h"

using namespace orvanthelix;

namespace {

// Random pixels do not compress, so 720 x 720 of them make a PNG of just under
// the 2 MiB that a background picture may take.
const QImage& backgroundPicture()
{
    static const QImage picture = test::noiseImage(QSize(720, 720), 7);
    return picture;
}

VideoPresentation presentationWith(const QImage& picture)
{
    VideoPresentation presentation;
    presentation.background.enabled = true;
    presentation.background.kind = BackgroundImage;
    presentation.background.image = picture;
    return presentation;
}

bool pictureFits(benchmark::State& state)
{
    QByteArray png;
    if (!encodeBackgroundPng(backgroundPicture(), png) || png.size() < 2'000'000) {
        state.SkipWithError("the picture does not make a PNG of just under 2 MiB");
        return false;
    }
    state.counters["pngBytes"] = double(png.size());
    return true;
}

// Every call sees a picture it has not encoded yet: one changed pixel gives
// the copy a cache key of its own (the copy itself is not timed).
void BM_toJsonFirstCall(benchmark::State& state)
{
    if (!pictureFits(state))
        return;
    quint32 colour = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QImage picture = backgroundPicture().copy();
        picture.setPixel(0, 0, ++colour);
        const VideoPresentation presentation = presentationWith(picture);
        state.ResumeTiming();
        benchmark::DoNotOptimize(videoPresentationToJson(presentation));
    }
}
BENCHMARK(BM_toJsonFirstCall)->Unit(benchmark::kMillisecond)->UseRealTime();

// The writer runs on every edit with the same picture: its PNG comes from the
// per-thread cache, leaving the Base64 text and the object.
void BM_toJsonCached(benchmark::State& state)
{
    if (!pictureFits(state))
        return;
    const VideoPresentation presentation = presentationWith(backgroundPicture());
    benchmark::DoNotOptimize(videoPresentationToJson(presentation));
    for (auto _ : state)
        benchmark::DoNotOptimize(videoPresentationToJson(presentation));
}
BENCHMARK(BM_toJsonCached)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {{"presentation JSON, first call / cached call (2 MiB PNG)", "BM_toJsonFirstCall/real_time",
            "BM_toJsonCached/real_time"}});
}
