#include "support/FixtureVideo.h"
#include "support/TestMain.h"

#include "support/StandInFfmpeg.h"

#include "video/widgets/AudioPeakTable.h"
#include "video/widgets/VideoAudioTrack.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Upper bound of a wait. The waits return as soon as their condition holds, so a large value costs
// time only when a test fails.
constexpr int kRunWaitMs = 20000;

// Expected when the output breaks a rule of its format, such as a peak of 101 dB or a line of 4097
// bytes.
const QString kInvalidAnswer = QStringLiteral("Die Antwort der Audioanalyse ist ungültig.");
// Expected when the output breaks no such rule but gives no usable result: a cut-off last line, no
// frames at all, or a failed exit.
const QString kNotEvaluated = QStringLiteral("Die Audiospur konnte nicht ausgewertet werden.");

// The lane's analysis has ended, in success or failure.
bool analysisEnded(const VideoAudioTrack& lane)
{
    // Runs the event loop while waiting, which the lane needs to receive its process's output and
    // exit. False means that the time ran out.
    return QTest::qWaitFor([&] { return !lane.isAnalysing(); }, kRunWaitMs);
}

// The process of the lane's own run, or null when it has none. Only direct children are searched,
// because hidden decoders are lanes inside this lane and a recursive search could return one of
// their processes.
QProcess* runningProcess(const VideoAudioTrack& lane)
{
    return lane.findChild<QProcess*>(QString(), Qt::FindDirectChildrenOnly);
}

// Builds one frame's answer as the metadata printer writes it. Peak and sample count are passed as
// text, so that rows can give "-inf" or values out of range. The time is printed with six
// significant digits, just enough for 86401.5.
QByteArray frame(double seconds, const QByteArray& peak, const QByteArray& samples)
{
    return "frame:0    pts:0       pts_time:" + QByteArray::number(seconds) + "\n"
        + "lavfi.astats.Overall.Peak_level=" + peak + "\n" + "lavfi.astats.Overall.Number_of_samples=" + samples
        + "\n";
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class AudioPeaksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before every test and every data row, so neither a mode nor recorded calls carry over
    // from the one before.
    void init();
    void bucketCounts_data();
    void bucketCounts();
    void totalLimits_data();
    void totalLimits();
    void commandLineOfASecondStream();
    void answerGrammar_data();
    void answerGrammar();
    void limitsOfARun_data();
    void limitsOfARun();
    void streamsOfARecordingAndTheirSilence();
    void playlistNamedLikeAVideoIsRefused();
    void unchangedRequestKeepsTheRun();
    void failureIsKeptUntilTheSourceChanges_data();
    void failureIsKeptUntilTheSourceChanges();

private:
    // Shared by the tests. A test that needs "hang" or a prepared answer sets it before it gives
    // the lane a source.
    StandInFfmpeg m_ffmpeg;
    QString m_recording; // a sine stream, then a silent one
    QString m_source;    // a file the stand-in "analyses"
};

void AudioPeaksTest::initTestCase()
{
    FixtureVideoSpec spec;
    spec.seconds = 2;
    // The order decides the stream numbers used below: 0 is the sine, 1 is the silent one.
    spec.sounds = {FixtureSound{}, FixtureSound{QString(), true}};
    m_recording = makeFixtureVideo(QDir::temp().filePath(QStringLiteral("two-sounds.mp4")), spec);
    QVERIFY(!m_recording.isEmpty());
    m_source = writeTemporaryFile(QStringLiteral("source.wav"), "the stand-in reads nothing");
    QVERIFY(m_ffmpeg.install());
}

void AudioPeaksTest::init()
{
    QVERIFY(m_ffmpeg.setMode("real"));
    m_ffmpeg.resetCalls();
}

void AudioPeaksTest::bucketCounts_data()
{
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<int>("buckets");
    // A begun bucket counts as a whole one: 21 ms / 20 ms gives 1.05, so 2 buckets. The number is
    // capped at 16384, which 327,680 ms reaches exactly; 400,000 ms would need 20,000 and gets
    // 16384 as well.
    QTest::newRow("1 ms") << qint64(1) << 1;
    QTest::newRow("20 ms") << qint64(20) << 1;
    QTest::newRow("21 ms") << qint64(21) << 2;
    QTest::newRow("61.5 s") << qint64(61500) << 3075;
    QTest::newRow("327,680 ms") << qint64(327680) << 16384;
    QTest::newRow("400,000 ms") << qint64(400000) << 16384;
}

void AudioPeaksTest::bucketCounts()
{
    QFETCH(qint64, durationMs);
    QFETCH(int, buckets);
    QCOMPARE(audioPeakBucketCount(durationMs), buckets);
}

void AudioPeaksTest::totalLimits_data()
{
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("limitMs");
    // The rows fit a tenth of the duration, held between 30 s and 600 s: 100,000 ms would give 10
    // s and is raised to 30 s, 1,000,000 ms gives 100 s, and 10,000,000 ms would give 1000 s and
    // is lowered to 600 s.
    QTest::newRow("61.5 s") << qint64(61500) << qint64(30000);
    QTest::newRow("100,000 ms") << qint64(100000) << qint64(30000);
    QTest::newRow("1,000,000 ms") << qint64(1000000) << qint64(100000);
    QTest::newRow("10,000,000 ms") << qint64(10000000) << qint64(600000);
}

void AudioPeaksTest::totalLimits()
{
    QFETCH(qint64, durationMs);
    QFETCH(qint64, limitMs);
    QCOMPARE(audioPeakDeadlineMs(durationMs), limitMs);

    // The lane arms its limit with that interval.
    QVERIFY(m_ffmpeg.setMode("hang"));
    // No timeline is needed, because setPeakSource() hands the lane its file directly.
    VideoAudioTrack lane(nullptr);
    lane.setPeakSource(m_source, durationMs, true, 0);
    // The hanging run keeps the lane analysing, so the limit's timer is still active when it is
    // looked up.
    QVERIFY(lane.isAnalysing());
    const auto* deadline = lane.findChild<QTimer*>(QStringLiteral("audioPeakDeadlineTimer"));
    QVERIFY(deadline && deadline->isActive());
    QCOMPARE(deadline->interval(), limitMs);
}

void AudioPeaksTest::commandLineOfASecondStream()
{
    // The space in the path needs no quoting, since each list entry reaches ffmpeg as one
    // argument. Stream 1 becomes "0:a:1", counted among the audio streams only, and 61500 ms
    // becomes "61.500" seconds.
    const QStringList arguments = audioPeakArguments(QStringLiteral("/media/a b.mkv"), 1, 61500);
    // The first astats measures the whole stream, as it never resets. The second resets with each
    // frame and so gives one peak per 1024 samples. The last frame is not padded (p=0), which is
    // why the sample count is printed too. The output goes to pipe 1, standard output; its colon
    // is escaped because a colon separates filter options.
    const QString filters = QStringLiteral(
        "astats@source_peak=metadata=0:reset=0:measure_perchannel=none:measure_overall=Peak_level,aresample=48000,"
        "asetnsamples=n=1024:p=0,astats=metadata=1:reset=1:measure_perchannel=none:measure_overall=Peak_level+"
        "Number_of_samples,ametadata=mode=print:file='pipe\\:1'");
    QCOMPARE(filters.size(), 259);
    QCOMPARE(arguments,
        (QStringList{"-hide_banner", "-loglevel", "info", "-nostats", "-nostdin", "-threads", "1",
            "-protocol_whitelist", "file", "-format_whitelist",
            "mov,matroska,webm,avi,wav,mp3,flac,ogg,aac,aiff,asf,mpeg,mpegts,flv,ac3,eac3,amr,opus", "-i",
            "/media/a b.mkv", "-map", "0:a:1", "-vn", "-sn", "-dn", "-t", "61.500", "-af", filters, "-f", "null",
            "-"}));
    QCOMPARE(arguments.size(), 25);

    // The lane runs exactly that for the canonical path of its source.
    VideoAudioTrack lane(nullptr);
    // The length passed here is 61,500 ms although the recording lasts 2 s: the command line
    // follows the request, not the file.
    lane.setPeakSource(m_recording, 61500, true, 1);
    QVERIFY(analysisEnded(lane));
    QCOMPARE(m_ffmpeg.calls().size(), 1);
    QCOMPARE(m_ffmpeg.calls().at(0), audioPeakArguments(QFileInfo(m_recording).canonicalFilePath(), 1, 61500));
}

void AudioPeaksTest::answerGrammar_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QList<float>>("firstBuckets");

    // A 1000 ms source in 50 buckets of 20 ms; a frame of 1024 samples
    // covers 21.33 ms.
    const QList<float> silence{0, 0, 0};
    QTest::newRow("-inf is silence") << frame(0, "-inf", "1024") << 0 << QString() << silence;
    // A frame raises each bucket it touches, not only the one it starts in: 0 to 21.33 ms reaches
    // 1.33 ms into bucket 1.
    QTest::newRow("0 dB is full scale, over buckets 0 and 1")
        << frame(0, "0", "1024") << 0 << QString() << QList<float>{1, 1, 0};
    // 100 ms to 121.33 ms touches buckets 5 and 6. A level of 3 dB is about 1.41 and is stored as
    // 1.
    QTest::newRow("3 dB is clamped to full scale")
        << frame(0.1, "3.0", "1024") << 0 << QString() << QList<float>{0, 0, 0, 0, 0, 1, 1, 0};
    // The two values of a frame may come in either order. 512 samples last 10.67 ms and stay
    // within bucket 0; -6.0206 dB is 10^(-6.0206 / 20), which is 0.5.
    QTest::newRow("sample count before the peak")
        << QByteArray("frame:0 pts:0 pts_time:0\nlavfi.astats.Overall.Number_of_samples=512\n"
                      "lavfi.astats.Overall.Peak_level=-6.0206\n")
        << 0 << QString() << QList<float>{0.5f, 0};
    // It falls into no bucket of the 1000 ms source, yet the run succeeds, whereas a run without
    // any frame fails.
    QTest::newRow("a frame beyond the source still counts")
        << frame(1.5, "0", "1024") << 0 << QString() << silence;
    QTest::newRow("101 dB") << frame(0, "101", "1024") << 0 << kInvalidAnswer << QList<float>{};
    QTest::newRow("no samples") << frame(0, "0", "0") << 0 << kInvalidAnswer << QList<float>{};
    QTest::newRow("1025 samples") << frame(0, "0", "1025") << 0 << kInvalidAnswer << QList<float>{};
    QTest::newRow("a frame without its time")
        << QByteArray("frame:0 pts:0\n") << 0 << kInvalidAnswer << QList<float>{};
    QTest::newRow("a frame at 86,401.5 s") << frame(86401.5, "0", "1024") << 0 << kInvalidAnswer << QList<float>{};
    QTest::newRow("a line of 4097 bytes")
        << (QByteArray(4097, 'x') + "\n" + frame(0, "0", "1024")) << 0 << kInvalidAnswer << QList<float>{};
    // The line limit holds for a line still being received as well, and the good frame before it
    // does not save the result.
    QTest::newRow("4097 bytes without a line feed")
        << (frame(0, "0", "1024") + QByteArray(4097, 'x')) << 0 << kInvalidAnswer << QList<float>{};
    QTest::newRow("an unterminated last line")
        << (frame(0, "0", "1024") + "frame:1") << 0 << kNotEvaluated << QList<float>{};
    QTest::newRow("a clean exit without frames")
        << QByteArray("nothing of interest\n") << 0 << kNotEvaluated << QList<float>{};
    // The exit code decides even when the frames themselves were good; no partial peaks are kept.
    QTest::newRow("frames and a failed exit") << frame(0, "0", "1024") << 1 << kNotEvaluated << QList<float>{};
}

void AudioPeaksTest::answerGrammar()
{
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(QList<float>, firstBuckets);
    QVERIFY(m_ffmpeg.answer(output, {}, exitCode));
    VideoAudioTrack lane(nullptr);
    QSignalSpy ready(&lane, &VideoAudioTrack::peaksReady);
    QSignalSpy failed(&lane, &VideoAudioTrack::analysisFailed);
    lane.setPeakSource(m_source, 1000, true, 0);
    // The loading text is set within setPeakSource(), before the event loop has run.
    QCOMPARE(lane.toolTip(), QStringLiteral("Audiospur wird geladen …"));
    QVERIFY(analysisEnded(lane));

    // A failure is reported once, with the same text in signal, tooltip and analysisError(), and
    // leaves the peak table empty.
    if (!error.isEmpty()) {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), error);
        QCOMPARE(lane.toolTip(), error);
        QCOMPARE(lane.analysisError(), error);
        QVERIFY(lane.peaks().isEmpty());
        QCOMPARE(ready.count(), 0);
        return;
    }
    QCOMPARE(failed.count(), 0);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(lane.toolTip(), QStringLiteral("Audio"));
    // 1000 ms / 20 ms gives 50 buckets, however few of them the frames reached.
    QCOMPARE(lane.peaks().size(), 50);
    QCOMPARE(lane.peaks().mid(0, firstBuckets.size()), firstBuckets);
}

void AudioPeaksTest::limitsOfARun_data()
{
    QTest::addColumn<QString>("timer");
    QTest::addColumn<QString>("error");
    // Each row shortens one timer and leaves the other as the lane set it, so the error text shows
    // which limit ended the run.
    QTest::newRow("silent output") << "audioPeakIdleTimer" << "Die Audioanalyse antwortet nicht mehr.";
    QTest::newRow("the whole run") << "audioPeakDeadlineTimer" << "Die Audioanalyse hat zu lange gedauert.";
}

void AudioPeaksTest::limitsOfARun()
{
    QFETCH(QString, timer);
    QFETCH(QString, error);
    QVERIFY(m_ffmpeg.setMode("hang"));
    VideoAudioTrack lane(nullptr);
    QSignalSpy failed(&lane, &VideoAudioTrack::analysisFailed);
    lane.setPeakSource(m_source, 1000, true, 0);
    // A QPointer turns null when the process object is deleted, which the end of the test waits
    // for.
    QPointer<QProcess> process = runningProcess(lane);
    QVERIFY(process);
    lane.findChild<QTimer*>(timer)->setInterval(50); // restarts it
    QVERIFY(QTest::qWaitFor([&] { return failed.count() == 1; }, kRunWaitMs));
    QCOMPARE(failed.at(0).at(0).toString(), error);
    QVERIFY(!lane.isAnalysing());
    // The killed run goes away by itself and never reaches the lane again.
    QVERIFY(QTest::qWaitFor([&] { return process.isNull(); }, kRunWaitMs));
    // Checked again once the process is gone: its late exit must not be reported as a second
    // failure.
    QCOMPARE(failed.count(), 1);
}

void AudioPeaksTest::streamsOfARecordingAndTheirSilence()
{
    // Two lanes of clips: the recording's first stream (the lane's own
    // source) and the silent second stream (a hidden decoder).
    VideoAudioTrack lane(nullptr);
    QSignalSpy ready(&lane, &VideoAudioTrack::peaksReady);
    MediaTrack mixed;
    mixed.id = QStringLiteral("mixed");
    mixed.kind = MediaTrackAudio;
    MediaClip recorded;
    recorded.id = QStringLiteral("recorded");
    // It has no path, so it plays the source given to setTrack(), from stream 0.
    recorded.outMs = 1000;
    MediaClip silent;
    silent.id = QStringLiteral("silent");
    silent.path = QFileInfo(m_recording).absoluteFilePath();
    // Same file but another stream, so the lane's own peaks do not serve this clip and a decoder
    // is made for it.
    silent.stream = 1;
    silent.startMs = 1000;
    silent.outMs = 2000;
    mixed.clips = {recorded, silent};
    lane.setTrack(mixed, m_recording, 2000);
    const QList<VideoAudioTrack*> decoders = lane.findChildren<VideoAudioTrack*>(QStringLiteral("audioPeakDecoder"));
    QCOMPARE(decoders.size(), 1);
    QCOMPARE(lane.clipDecoders(), (QList<VideoAudioTrack*>{&lane, decoders.at(0)}));
    QVERIFY(decoders.at(0)->isHidden());
    // The lane signals twice: once for its own analysis and once for its decoder's.
    QVERIFY(QTest::qWaitFor([&] { return ready.count() == 2; }, kRunWaitMs));

    QVERIFY(!lane.isSourceSilent());
    QVERIFY(lane.peakMaximum(0, 2000) > 0.05f);
    QVERIFY(decoders.at(0)->isSourceSilent());
    QCOMPARE(decoders.at(0)->peakMaximum(0, 2000), 0.0f);
    // The silent clip is not listed while a sounding clip shares the track. Below, with only
    // silent clips left, both ids are listed.
    QCOMPARE(lane.clipIdsWithSilentSource(), QStringList());

    // Only the silent stream left: the same decoder, no new run, all silent.
    m_ffmpeg.resetCalls();
    MediaClip secondSilent = silent;
    secondSilent.id = QStringLiteral("silent-2");
    secondSilent.startMs = 3000;
    mixed.clips = {silent, secondSilent};
    lane.setTrack(mixed, m_recording, 2000);
    // The decoder is matched by file and stream, not by clip: the new clip "silent-2" shares the
    // one that "silent" already had.
    QCOMPARE(lane.findChildren<VideoAudioTrack*>(QStringLiteral("audioPeakDecoder")), decoders);
    QCOMPARE(lane.clipIdsWithSilentSource(), (QStringList{"silent", "silent-2"}));
    QCOMPARE(m_ffmpeg.calls().size(), 0);
}

void AudioPeaksTest::playlistNamedLikeAVideoIsRefused()
{
    // A concatenation list would make ffmpeg read the files it names.
    const QString playlist = writeTemporaryFile(QStringLiteral("list.mp4"),
        "ffconcat version 1.0\nfile '" + QFileInfo(m_recording).fileName().toUtf8() + "'\n");
    // The listed file has to exist beside the list. Otherwise the run would fail for want of it
    // and show nothing about the refused format.
    QFile::copy(m_recording, QFileInfo(playlist).dir().filePath(QFileInfo(m_recording).fileName()));
    VideoAudioTrack lane(nullptr);
    QSignalSpy failed(&lane, &VideoAudioTrack::analysisFailed);
    lane.setPeakSource(playlist, 2000, true, 0);
    QVERIFY(analysisEnded(lane));
    QCOMPARE(failed.count(), 1);
    // The name ends in .mp4, but ffmpeg goes by the content, and the format whitelist does not
    // contain its concat format.
    QCOMPARE(failed.at(0).at(0).toString(), kNotEvaluated);
}

void AudioPeaksTest::unchangedRequestKeepsTheRun()
{
    QVERIFY(m_ffmpeg.setMode("hang"));
    const QString source = writeTemporaryFile(QStringLiteral("kept.wav"), "stand-in");
    VideoAudioTrack lane(nullptr);
    lane.setPeakSource(source, 5000, true, 0);
    QProcess* first = runningProcess(lane);
    QVERIFY(first);
    // The same path, length and stream, with the file untouched: the running process stays.
    lane.setPeakSource(source, 5000, true, 0);
    QCOMPARE(runningProcess(lane), first);
    // Waited for before the file is touched, because the next request replaces this run, perhaps
    // before its call was recorded.
    QVERIFY(QTest::qWaitFor([&] { return m_ffmpeg.calls().size() == 1; }, kRunWaitMs));

    // A touched file is another source.
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Set 60 s back, so that the time surely differs from that of the file just written. Path and
    // size stay the same.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    file.close();
    lane.setPeakSource(source, 5000, true, 0);
    QVERIFY(runningProcess(lane) && runningProcess(lane) != first);
    QVERIFY(QTest::qWaitFor([&] { return m_ffmpeg.calls().size() == 2; }, kRunWaitMs));
}

void AudioPeaksTest::failureIsKeptUntilTheSourceChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("restarts");
    // Each row changes one thing about the failed request; "unchanged" must not start a new run.
    QTest::newRow("unchanged") << "" << false;
    QTest::newRow("another length") << "length" << true;
    QTest::newRow("another stream") << "stream" << true;
    QTest::newRow("touched") << "time" << true;
    QTest::newRow("grown") << "size" << true;
}

void AudioPeaksTest::failureIsKeptUntilTheSourceChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, restarts);
    const QString source = writeTemporaryFile(QStringLiteral("failing.wav"), "stand-in");
    VideoAudioTrack lane(nullptr);
    QSignalSpy failed(&lane, &VideoAudioTrack::analysisFailed);

    // No ffmpeg to be found.
    const QByteArray path = qgetenv("PATH");
    // The search path is replaced only around this one call. The failure comes within
    // setPeakSource() itself, so it can be counted without waiting.
    qputenv("PATH", "/nonexistent");
    lane.setPeakSource(source, 5000, true, 0);
    qputenv("PATH", path);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(lane.analysisError(), QStringLiteral("FFmpeg ist für die Audiospur nicht verfügbar."));

    // ffmpeg can be found again from here on, so only the kept failure can hold back a new run. A
    // hanging one leaves isAnalysing() true to be checked.
    QVERIFY(m_ffmpeg.setMode("hang"));
    qint64 length = 5000;
    int stream = 0;
    QFile file(source);
    // Append puts the extra byte of the "size" row at the end. Opening alone, as in the
    // "unchanged" row, writes nothing.
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
    if (change == QLatin1String("length"))
        length = 6000;
    else if (change == QLatin1String("stream"))
        stream = 1;
    else if (change == QLatin1String("time"))
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    else if (change == QLatin1String("size"))
        QVERIFY(file.write("!") == 1);
    file.close();
    lane.setPeakSource(source, length, true, stream);
    QCOMPARE(lane.isAnalysing(), restarts);
    // A new run clears the old error; without one it stays readable, and the failure is not
    // signalled a second time.
    QCOMPARE(lane.analysisError().isEmpty(), restarts);
    QCOMPARE(failed.count(), 1);
}

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it is included
// here, after the class.
ORVANTHELIX_TEST_MAIN(AudioPeaksTest)
#include "tst_audio_peaks.moc"
