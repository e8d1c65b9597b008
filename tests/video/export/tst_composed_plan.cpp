/*
 * Checks the arithmetic of a composed video export against tables of hand-computed values, without
 * running an encoder. Segments of a source become FrameRuns, which say what source frames to read
 * and what output frames to write; runs of the same shape are then fed to the functions that give
 * a frame's time and source frame. GIF timing and the percentages of sound mix, sound mux and GIF
 * passes are compared the same way. Qt Test fills a table through the slot ending in _data, then
 * calls the slot without that ending once per row.
 */
#include "support/TestMain.h"

#include "video/export/ComposedExport.h"
#include "video/export/FrameRun.h"
#include "video/export/GifEncoding.h"
#include "video/export/MediaTrackMix.h"
#include "video/export/SoundMux.h"

#include <QTest>

#include <functional>
#include <optional>

using namespace orvanthelix;

namespace {

using GifOptions = std::optional<VideoGifOptions>;
using Percent = std::function<int()>;

VideoGifOptions gifOf(qint64 startMs, qint64 endMs, int fps, bool loop = true)
{
    // Start and end count along the joined segments, not in the source. The width is fixed because
    // no expected value here depends on it.
    return VideoGifOptions{startMs, endMs, 640, fps, loop};
}

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(GifOptions)
Q_DECLARE_METATYPE(Percent)

class ComposedPlanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frameRuns_data();
    void frameRuns();
    void framesOfARun_data();
    void framesOfARun();
    void gifTiming_data();
    void gifTiming();
    void progressValues_data();
    void progressValues();
    void gifPassNeverFalls();
};

void ComposedPlanTest::frameRuns_data()
{
    QTest::addColumn<QList<VideoSegment>>("segments");
    QTest::addColumn<double>("fps");
    QTest::addColumn<GifOptions>("gif");
    QTest::addColumn<QList<FrameRun>>("runs");
    // A value streamed into a row must have exactly its column's type, hence qint64(45) and the
    // GifOptions(...) around gifOf().
    QTest::addColumn<qint64>("frames");

    // Segment 2000..2500 starts at source frame 60 (2 s × 30) and has 15 frames. It follows 30
    // written frames and begins at 1000 ms of the timeline, which gives {60, 15, 30, 15, 2000,
    // 1000}.
    QTest::addRow("two segments at 30 fps")
        << QList<VideoSegment>{{0, 1000}, {2000, 2500}} << 30.0 << GifOptions()
        << QList<FrameRun>{{0, 30, 0, 30, 0, 0}, {60, 15, 30, 15, 2000, 1000}} << qint64(45);
    // 10 ms is less than a third of a 33.3 ms frame, yet the segment gives one frame and not an
    // empty run.
    QTest::addRow("a segment shorter than a frame")
        << QList<VideoSegment>{{1000, 1010}} << 30.0 << GifOptions() << QList<FrameRun>{{30, 1, 0, 1, 1000, 0}}
        << qint64(1);
    // The ten GIF frames fall at 0, 100 .. 900 ms. The last one needs source frame 27, so the run
    // reads 28 frames, not 30.
    QTest::addRow("a GIF at 10 fps over a 30 fps source")
        << QList<VideoSegment>{{0, 2000}} << 30.0 << GifOptions(gifOf(0, 1000, 10))
        << QList<FrameRun>{{0, 28, 0, 10, 0, 0}} << qint64(10);
    // The range 1200..1800 lies in the second segment (timeline 1000..2000),
    // which starts at source frame 60.
    QTest::addRow("a GIF inside the second segment")
        << QList<VideoSegment>{{0, 1000}, {2000, 3000}} << 30.0 << GifOptions(gifOf(1200, 1800, 10))
        << QList<FrameRun>{{66, 16, 0, 6, 2000, 1000}} << qint64(6);
    // The frames fall at 500, 750, 1000 and 1250 ms. 750 ms is source frame 22.5, taken as 22, so
    // the first run reads 15..22. 1000 ms already belongs to the second segment.
    QTest::addRow("a GIF across a cut")
        << QList<VideoSegment>{{0, 1000}, {2000, 3000}} << 30.0 << GifOptions(gifOf(500, 1500, 4))
        << QList<FrameRun>{{15, 8, 0, 2, 0, 0}, {60, 8, 2, 2, 2000, 1000}} << qint64(4);
}

void ComposedPlanTest::frameRuns()
{
    QFETCH(QList<VideoSegment>, segments);
    QFETCH(double, fps);
    QFETCH(GifOptions, gif);
    QFETCH(QList<FrameRun>, runs);
    QFETCH(qint64, frames);

    const QList<FrameRun> planned = planFrameRuns(segments, fps, gif);
    QCOMPARE(planned, runs);
    QCOMPARE(plannedFrameCount(planned), frames);
}

void ComposedPlanTest::framesOfARun_data()
{
    QTest::addColumn<FrameRun>("run");
    QTest::addColumn<qint64>("firstWritten");
    QTest::addColumn<GifOptions>("gif");
    QTest::addColumn<QList<qint64>>("times");
    QTest::addColumn<QList<qint64>>("sourceFrames");

    // Times are rounded to the nearest millisecond: output frame 31 lies at 1033.3, frame 32 at
    // 1066.7 ms.
    QTest::addRow("the second run of a cut")
        << FrameRun{60, 15, 30, 15, 2000, 1000} << qint64(30) << GifOptions()
        << QList<qint64>{1000, 1033, 1067} << QList<qint64>{60, 61, 62};
    QTest::addRow("a GIF at a third of the source's rate")
        << FrameRun{0, 28, 0, 10, 0, 0} << qint64(0) << GifOptions(gifOf(0, 1000, 10))
        << QList<qint64>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900}
        << QList<qint64>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27};
    // Times stay on the timeline, while the source frame follows from the shifted position: 1300
    // ms is 2300 ms in the source, frame 69.
    QTest::addRow("a GIF inside the second segment")
        << FrameRun{66, 16, 0, 6, 2000, 1000} << qint64(0) << GifOptions(gifOf(1200, 1800, 10))
        << QList<qint64>{1200, 1300, 1400, 1500, 1600, 1700} << QList<qint64>{66, 69, 72, 75, 78, 81};
}

void ComposedPlanTest::framesOfARun()
{
    QFETCH(FrameRun, run);
    QFETCH(qint64, firstWritten);
    QFETCH(GifOptions, gif);
    QFETCH(QList<qint64>, times);
    QFETCH(QList<qint64>, sourceFrames);

    QList<qint64> shownTimes;
    QList<qint64> shownFrames;
    // k counts inside the run, firstWritten + k over the whole output.
    for (qint64 k = 0; k < times.size(); ++k) {
        shownTimes << outputFrameTimeMs(run, k, firstWritten + k, 30, gif);
        shownFrames << neededSourceFrame(run, k, 30, gif);
    }
    QCOMPARE(shownTimes, times);
    QCOMPARE(shownFrames, sourceFrames);
}

void ComposedPlanTest::gifTiming_data()
{
    QTest::addColumn<VideoGifOptions>("gif");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<QString>("finalDelay");
    QTest::addColumn<QString>("loop");

    // The final delay is in hundredths of a second: the 30th frame starts at 193.3 of 200, and the
    // remaining 6.7 become 7.
    QTest::addRow("2000 ms at 15 fps") << gifOf(0, 2000, 15) << qint64(30) << QStringLiteral("7")
                                       << QStringLiteral("0");
    // For ffmpeg's GIF output, loop 0 repeats endlessly and -1 plays once.
    QTest::addRow("1000 ms at 30 fps, played once")
        << gifOf(500, 1500, 30, false) << qint64(30) << QStringLiteral("3") << QStringLiteral("-1");
    // The second frame starts at 3.33 hundredths and the range ends at 5, so 2 is left; a full
    // frame length would give 3.
    QTest::addRow("50 ms at 30 fps") << gifOf(0, 50, 30) << qint64(2) << QStringLiteral("2") << QStringLiteral("0");
    QTest::addRow("10 ms at 1 fps is never 0")
        << gifOf(0, 10, 1, false) << qint64(1) << QStringLiteral("1") << QStringLiteral("-1");
}

void ComposedPlanTest::gifTiming()
{
    QFETCH(VideoGifOptions, gif);
    QFETCH(qint64, frames);
    QFETCH(QString, finalDelay);
    QFETCH(QString, loop);

    QCOMPARE(gifFrameCount(gif), frames);
    const QStringList arguments = gifEncodingArguments(
        QStringLiteral("/work/composed-gif.mkv"), QStringLiteral("/work/palette.png"), QStringLiteral("/out.gif"), gif);
    const qsizetype delay = arguments.indexOf(QStringLiteral("-final_delay"));
    const qsizetype loops = arguments.indexOf(QStringLiteral("-loop"));
    // indexOf() gives -1 for a missing option, and at(delay + 1) would then compare the first
    // argument.
    QVERIFY(delay > 0 && loops > 0);
    QCOMPARE(arguments.at(delay + 1), finalDelay);
    QCOMPARE(arguments.at(loops + 1), loop);
}

void ComposedPlanTest::progressValues_data()
{
    QTest::addColumn<Percent>("percent");
    QTest::addColumn<int>("expected");

    // The position is in microseconds, the length in milliseconds. The mix fills 0..40, so half of
    // it is 20.
    QTest::addRow("mix halfway through 10 s") << Percent([] { return mediaTrackMixProgress(5'000'000, 10'000); })
                                               << 20;
    QTest::addRow("mix beyond its length") << Percent([] { return mediaTrackMixProgress(12'000'000, 10'000); })
                                            << 40;
    QTest::addRow("mix before its start") << Percent([] { return mediaTrackMixProgress(-40'000, 10'000); }) << 0;
    // 300 frames at 30 fps last 10 s, over which the mux climbs from 85 to 95. Positions beyond
    // that stop at 96.
    QTest::addRow("mux at the end of 300 frames at 30 fps")
        << Percent([] { return soundMuxProgress(10'000'000, 30, 300); }) << 95;
    QTest::addRow("mux halfway") << Percent([] { return soundMuxProgress(5'000'000, 30, 300); }) << 90;
    QTest::addRow("mux before its start") << Percent([] { return soundMuxProgress(-9'000'000, 30, 300); }) << 85;
    QTest::addRow("mux past its end") << Percent([] { return soundMuxProgress(20'000'000, 30, 300); }) << 96;
    // The frame value is squeezed into what the mix leaves: 40 + 50 × 60 / 100 = 70.
    QTest::addRow("a frame value after a mix") << Percent([] { return mapComposedProgress(40, 50); }) << 70;
    QTest::addRow("the last GIF value after a mix") << Percent([] { return mapComposedProgress(40, 97); }) << 98;
    QTest::addRow("a frame value without a mix") << Percent([] { return mapComposedProgress(0, 85); }) << 85;
}

void ComposedPlanTest::progressValues()
{
    QFETCH(Percent, percent);
    QFETCH(int, expected);
    QCOMPARE(percent(), expected);
}

void ComposedPlanTest::gifPassNeverFalls()
{
    // The palette pass of 30 frames (band 75..86), its lines split anywhere.
    GifPassProgress pass(75, 86, 30, 75);
    // Frame 15 of 30 gives 75 + 11 × 15 / 30 = 80.5, reported as 80. The trailing "fr" waits for
    // the next read.
    QList<int> values = pass.read("frame=15\nfps=0.0\nfr");
    // Frame 10 alone would fall below 80, so 80 is repeated. N/A yields no value, 45 is held at
    // the band's end, and frame=30 still lacks its line break.
    values += pass.read("ame=10\nframe=N/A\nframe=45\nframe=30");
    QCOMPARE(values, (QList<int>{80, 80, 86}));
    QCOMPARE(pass.read("\n"), QList<int>{86});
    QCOMPARE(pass.value(), 86);
}

ORVANTHELIX_TEST_MAIN(ComposedPlanTest)
#include "tst_composed_plan.moc"
