#include "support/BenchmarkRatios.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "VideoModelFixtures.h"

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

constexpr qint64 Duration = 600'000;
constexpr int Overlays = 128;

// 128 overlays, the first `pictures` of them pictures of noise (about 64 KiB
// of PNG each), the rest rectangles and texts.
QList<VideoOverlay> overlayList(int pictures)
{
    QList<VideoOverlay> overlays;
    for (int i = 0; i < Overlays; ++i) {
        const QString id = QStringLiteral("overlay-%1").arg(i);
        Annotation object = i < pictures ? annotation(AnnotationImage, QRectF(10, 10, 128, 128), id)
            : i % 2                      ? filledRectangle(id, QRectF(i, i, 40, 30))
                                         : annotation(AnnotationText, QRectF(i, i, 300, 40), id);
        if (object.kind == AnnotationImage)
            object.image = noiseImage(QSize(128, 128), quint32(i + 1));
        if (object.kind == AnnotationText)
            object.text = QStringLiteral("Schritt %1").arg(i);
        overlays.append(videoOverlay(object, i * 1000, i * 1000 + 4000));
    }
    return overlays;
}

// One edit after another, each a changed state: the overlay list alternates
// between two versions that differ in one time. The pictures are the same
// images every time, as in an editing session.
void BM_commit(benchmark::State& state)
{
    EditableTimeline timeline;
    if (!timeline.reset(Duration, 30, {})) {
        state.SkipWithError("reset failed");
        return;
    }
    const QList<VideoOverlay> first = overlayList(int(state.range(0)));
    QList<VideoOverlay> second = first;
    second.last().outMs += 1;
    bool useSecond = false;
    for (auto _ : state) {
        if (!timeline.commitEdit(timeline.segments(), useSecond ? second : first, timeline.presentation(), "edit")) {
            state.SkipWithError("commit refused");
            return;
        }
        useSecond = !useSecond;
    }
}
BENCHMARK(BM_commit)->ArgName("pictures")->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {{"commit of 128 overlays, 9 pictures / 8 pictures", "BM_commit/pictures:9/real_time",
            "BM_commit/pictures:8/real_time"}});
}
