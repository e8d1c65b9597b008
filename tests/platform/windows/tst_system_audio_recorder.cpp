// The system-sound recorder on a scripted source and the scripted desktop's
// clock: where each block lands, the silence around it, the chunks of
// segment mode and every way a capture ends.

#include "support/TestMain.h"

#include "ScriptedSoundSource.h"
#include "WavContents.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/fake/FakeBackend.h"
#include "platform/windows/SystemAudioRecorder.h"
#include "video/recording/FfmpegSpellings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace orvanthelix;
using test::ScriptedPacket;
using test::SoundScript;
using windows::SystemAudioRecorder;
using windows::SystemAudioSegment;

namespace {

constexpr int kRate = 48000;
constexpr qint64 kTenMs = 480; // frames
constexpr qint64 kChunkFrames = 2 * kRate;
// The most a single file may hold at the script's end while nothing plays; more would mean that
// silence was written before the stop.
constexpr qint64 kHeaderBytes = 46;

// Frames of one byte value in a row: silence is 0, scripted sound its fill.
struct Run {
    char byte = 0;
    qint64 frames = 0;
    bool operator==(const Run&) const = default;
};
using Runs = QList<Run>;

// Folds the samples into runs by the first byte of each frame, which stands for the whole frame.
// At a blockAlign of 4, eight bytes of 1 and four of 0 become {1, 2}, {0, 1}. Neighbouring runs in
// the result always differ in their byte.
Runs runsOf(const QByteArray& data, int blockAlign)
{
    Runs runs;
    for (qsizetype at = 0; at < data.size(); at += blockAlign) {
        if (!runs.isEmpty() && runs.last().byte == data.at(at))
            ++runs.last().frames;
        else
            runs.append({data.at(at), 1});
    }
    return runs;
}

// Adds an expected run in the same folded form as runsOf(), so that the two lists compare
// directly: silence after silence grows the last run instead of starting a second one. A count of
// zero or less adds nothing, which the padding in placesEveryBlock() relies on.
void append(Runs* runs, Run run)
{
    if (run.frames <= 0)
        return;
    if (!runs->isEmpty() && runs->last().byte == run.byte)
        runs->last().frames += run.frames;
    else
        runs->append(run);
}

qint64 framesOf(const Runs& runs)
{
    qint64 frames = 0;
    for (const Run& run : runs)
        frames += run.frames;
    return frames;
}

// For QCOMPARE: "<byte> x <frames>".
char* toString(const Run& run)
{
    return qstrdup((QByteArray::number(int(run.byte)) + " x " + QByteArray::number(run.frames)).constData());
}

// A block of ten milliseconds at positionMs, arriving ten milliseconds after it.
ScriptedPacket block(qint64 positionMs, char fill)
{
    ScriptedPacket packet;
    packet.positionUs = positionMs * 1000;
    packet.arrivalUs = packet.positionUs + 10000;
    packet.frames = kTenMs;
    packet.fill = fill;
    return packet;
}

SoundScript script(QList<ScriptedPacket> packets, qint64 endAtMs = 1000)
{
    SoundScript script;
    script.packets = std::move(packets);
    script.endAtUs = endAtMs * 1000;
    return script;
}

// Nine digits with leading zeros, audio-000000001.wav for 1, so that the sort by name in
// chunkPaths() is also the order of the counters.
QString chunkName(int counter)
{
    return QStringLiteral("audio-%1.wav").arg(counter, 9, 10, QLatin1Char('0'));
}

// What one capture left behind.
struct Recorded {
    bool started = false;
    QString error;
    int starts = 0;
    qint64 startOffsetUs = 0; // startUs() after the script's start
    qint64 stopOffsetUs = 0;  // the clock after the stop
    qint64 bytesAtEnd = -1;   // the first file's size when the script ended
    qsizetype segmentsAtEnd = -1; // chunks finished by then
    QList<SystemAudioSegment> segments; // taken when the script ended, then after the stop
};

} // namespace

Q_DECLARE_METATYPE(SoundScript)
Q_DECLARE_METATYPE(Runs)

class SystemAudioRecorderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void placesEveryBlock_data();
    void placesEveryBlock();
    void refusesToStart_data();
    void refusesToStart();
    void stopWithoutStartHasNoError();
    void stallsWhenNobodyTakesTheChunks();
    void ffprobeReadsTheFiles();

private:
    // Runs one capture of the script until it ended or failed.
    void record(const SoundScript& script, bool segmented, Recorded* recorded, const QString& device = {});
    QString wavPath() const { return m_folder->filePath(QStringLiteral("take.wav")); }
    QStringList chunkPaths() const;

    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<os::FakeBackend> m_backend;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// A fresh desktop for each row puts the scripted clock back to its origin, and the new folder
// keeps one row's chunks out of the next one's listing.
void SystemAudioRecorderTest::init()
{
    m_desktop = std::make_shared<os::FakeDesktop>();
    m_backend = std::make_unique<os::FakeBackend>(m_desktop);
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

// Collects results on both sides of the stop. The caller has to look at currentTestFailed()
// afterwards, since a failed QVERIFY here returns only from this helper. A single file takes no
// device, so that argument counts in segment mode alone.
void SystemAudioRecorderTest::record(const SoundScript& script, bool segmented, Recorded* recorded,
    const QString& device)
{
    // The source needs its end callback before the recorder exists, and the recorder takes the
    // source in its constructor. This pointer closes the circle and has to be set before the
    // start.
    SystemAudioRecorder* running = nullptr;
    const QString firstFile = segmented ? m_folder->filePath(chunkName(0)) : wavPath();
    auto source = std::make_unique<test::ScriptedSoundSource>(*m_desktop, script, [&] {
        recorded->bytesAtEnd = QFileInfo(firstFile).size();
        // Chunks finished before the stop are taken and counted first, so segmentsAtEnd leaves out
        // the one that the stop itself completes.
        recorded->segments = running->takeSegments();
        recorded->segmentsAtEnd = recorded->segments.size();
        running->requestStop();
    });
    test::ScriptedSoundSource& scripted = *source;
    SystemAudioRecorder recorder(std::move(source), m_backend->clock());
    running = &recorder;
    recorded->started = segmented ? recorder.startSegments(m_folder->path(), device) : recorder.startFile(wavPath());
    QVERIFY(scripted.waitForClose());
    // The script's end only requested a stop; this call hands back the error text, and failed()
    // has to agree with it.
    recorded->error = recorder.stop();
    QCOMPARE(recorder.failed(), !recorded->error.isEmpty());
    recorded->starts = scripted.starts();
    recorded->startOffsetUs = recorder.startUs() - scripted.originUs();
    recorded->stopOffsetUs = m_desktop->wallClockUs() - scripted.originUs();
    recorded->segments += recorder.takeSegments();
    QVERIFY(recorder.takeSegments().isEmpty());
}

QStringList SystemAudioRecorderTest::chunkPaths() const
{
    QStringList paths;
    const QDir folder(m_folder->path());
    for (const QString& name : folder.entryList({QStringLiteral("audio-*.wav")}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

// Each row gives a script and the runs expected in its files, with all chunks joined. Rows with
// padsToStop leave out the closing silence, because its length depends on the clock after the
// stop; rows that end in an error get no such padding.
void SystemAudioRecorderTest::placesEveryBlock_data()
{
    QTest::addColumn<bool>("segmented");
    QTest::addColumn<SoundScript>("script");
    QTest::addColumn<int>("existingChunk"); // a foreign file in its place; -1: none
    QTest::addColumn<QString>("error");     // "file": the existing chunk's error text
    QTest::addColumn<Runs>("runs");         // before the silence up to the stop
    QTest::addColumn<bool>("padsToStop");
    QTest::addColumn<qint64>("startOffsetUs");

    const QString none;
    const Runs oneBlock{{1, kTenMs}};

    QTest::newRow("file: nothing plays") << false << script({}) << -1 << none << Runs() << true << qint64(0);
    // The first block covers 0 to 10 ms and the second starts at 160 ms, so 150 ms, or 15 x 480 =
    // 7200 frames of silence, belong between them.
    QTest::newRow("file: a block 150 ms late")
        << false << script({block(0, 1), block(160, 2)}) << -1 << none
        << Runs{{1, kTenMs}, {0, 15 * kTenMs}, {2, kTenMs}} << true << qint64(0);
    // A single file takes all 480 frames of each block, though the second starts 5 ms before the
    // first one ends. Segment mode cuts the overlapping half from the same script.
    QTest::newRow("file: an overlap is kept whole")
        << false << script({block(0, 1), block(5, 2), block(15, 3)}) << -1 << none
        << Runs{{1, kTenMs}, {2, kTenMs}, {3, kTenMs}} << true << qint64(0);
    ScriptedPacket silent = block(10, 2);
    silent.silent = true;
    QTest::newRow("file: a silent block") << false << script({block(0, 1), silent, block(20, 3)}) << -1 << none
                                          << Runs{{1, kTenMs}, {0, kTenMs}, {3, kTenMs}} << true << qint64(0);
    // ffmpeg delivers what it read while opening its input with earlier positions.
    QTest::newRow("file: the first block sets the start")
        << false << script({block(-300, 1), block(-290, 2)}) << -1 << none << Runs{{1, kTenMs}, {2, kTenMs}} << true
        << qint64(-300000);
    SoundScript lost = script({block(0, 1)});
    lost.lostAtUs = 50000;
    QTest::newRow("file: the device goes away")
        << false << lost << -1 << QStringLiteral("WASAPI device lost") << oneBlock << false << qint64(0);
    ScriptedPacket untimed = block(10, 2);
    // This block and the unreadable one below each end the capture and leave no frames of their
    // own; the block before them stays in the file.
    untimed.timestampError = true;
    QTest::newRow("file: a block without time") << false << script({block(0, 1), untimed}) << -1
                                                << QStringLiteral("WASAPI timestamp unavailable") << oneBlock << false
                                                << qint64(0);
    ScriptedPacket unreadable = block(10, 2);
    unreadable.unreadable = true;
    QTest::newRow("file: a block that cannot be read") << false << script({block(0, 1), unreadable}) << -1
                                                       << QStringLiteral("WASAPI packet failed") << oneBlock << false
                                                       << qint64(0);

    QTest::newRow("segments: chunks of silence while nothing plays")
        << true << script({}, 5000) << -1 << none << Runs() << true << qint64(0);
    QTest::newRow("segments: a block 150 ms late")
        << true << script({block(0, 1), block(160, 2)}) << -1 << none
        << Runs{{1, kTenMs}, {0, 15 * kTenMs}, {2, kTenMs}} << true << qint64(0);
    // The second block covers 5 to 15 ms, of which the first 5 ms are already written, so 240 of
    // its 480 frames remain. The third starts at 15 ms, right where the sound ends, and is kept
    // whole.
    QTest::newRow("segments: an overlap is dropped")
        << true << script({block(0, 1), block(5, 2), block(15, 3)}) << -1 << none
        << Runs{{1, kTenMs}, {2, kTenMs / 2}, {3, kTenMs}} << true << qint64(0);
    // Ten seconds are still a gap to fill; more is a broken clock.
    ScriptedPacket tenAhead = block(10010, 2);
    // Arrives at 30 ms in spite of its far position, since the script ends at 1 s. The gap from 10
    // ms to 10010 ms is exactly 10 s, or 480000 frames.
    tenAhead.arrivalUs = 30000;
    QTest::newRow("segments: a block 10 s ahead")
        << true << script({block(0, 1), tenAhead}) << -1 << none << Runs{{1, kTenMs}, {0, 10 * kRate}, {2, kTenMs}}
        << true << qint64(0);
    ScriptedPacket elevenAhead = block(11010, 2);
    // From 10 ms to 11010 ms the gap is 11 s, one second too many, and none of it is filled with
    // silence.
    elevenAhead.arrivalUs = 30000;
    QTest::newRow("segments: a block 11 s ahead")
        << true << script({block(0, 1), elevenAhead}) << -1 << QStringLiteral("WASAPI clock discontinuity")
        << oneBlock << false << qint64(0);
    // Chunk 0 fills up with its 96000 frames, then chunk 1 finds its name taken and the capture
    // ends.
    QTest::newRow("segments: the next chunk exists")
        << true << script({}, 5000) << 1 << QStringLiteral("file") << Runs{{0, kChunkFrames}} << false << qint64(0);
}

void SystemAudioRecorderTest::placesEveryBlock()
{
    QFETCH(bool, segmented);
    QFETCH(SoundScript, script);
    QFETCH(int, existingChunk);
    QFETCH(QString, error);
    QFETCH(Runs, runs);
    QFETCH(bool, padsToStop);
    QFETCH(qint64, startOffsetUs);

    const QString foreign = existingChunk < 0 ? QString() : m_folder->filePath(chunkName(existingChunk));
    // A NewOnly open of the existing file has to fail, and its error text replaces the placeholder
    // from the data row. A fixed text would hold only for one platform or language.
    if (!foreign.isEmpty()) {
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not ours") == 8);
        file.close();
        QVERIFY(!file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        error = file.errorString();
    }

    Recorded recorded;
    record(script, segmented, &recorded);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(recorded.started);
    QCOMPARE(recorded.error, error);
    QCOMPARE(recorded.startOffsetUs, startOffsetUs);
    // While nothing plays, one file waits for the stop; chunks follow real
    // time 100 ms behind.
    if (script.packets.isEmpty() && !segmented)
        QVERIFY(recorded.bytesAtEnd <= kHeaderBytes);
    // With an end at 5 s and a lag of 100 ms, 4900000 / 2000000 leaves 2 finished chunks; the
    // third stays open until the stop.
    if (script.packets.isEmpty() && segmented && error.isEmpty())
        QCOMPARE(recorded.segmentsAtEnd, (script.endAtUs - SystemAudioRecorder::kIdleLagUs) / 2000000);

    // The silence reaches from the capture's start to the clock after the stop. With that clock at
    // 1 s and a start at -300 ms, 1.3 s give 62400 frames, less the 960 of two blocks. A block 10
    // s ahead already lies past a stop at 1 s: the count turns negative and append() drops it.
    if (padsToStop)
        append(&runs, {0, kRate * (recorded.stopOffsetUs - startOffsetUs) / 1000000 - framesOf(runs)});
    QStringList files = segmented ? chunkPaths() : QStringList{wavPath()};
    if (!foreign.isEmpty()) {
        QVERIFY(files.removeOne(foreign));
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not ours"));
    }
    QByteArray data;
    QList<qint64> chunkFrames;
    for (const QString& path : files) {
        const test::WavContents wav = test::readWav(path);
        QVERIFY2(wav.problem.isEmpty(), qPrintable(path + QStringLiteral(": ") + wav.problem));
        QCOMPARE(wav.formatBlock, script.format.formatBlock);
        // Joining the chunks hides their borders, so a frame lost or doubled at a border shows up
        // in the comparison of runs.
        data += wav.data;
        chunkFrames.append(wav.data.size() / script.format.blockAlign);
    }
    QCOMPARE(runsOf(data, script.format.blockAlign), runs);

    if (!segmented) {
        QVERIFY(recorded.segments.isEmpty());
        return;
    }
    // Full chunks of two seconds, each listed with its times from the frame
    // counter; a chunk that an error cut short is not.
    for (qsizetype i = 0; i + 1 < chunkFrames.size(); ++i)
        QCOMPARE(chunkFrames.at(i), kChunkFrames);
    // After the clock error the only chunk has 480 frames: it is left on disk but not listed.
    // Where the next chunk's name is taken, the last file has its full 96000 frames and is listed
    // in spite of the error.
    const bool cutShort = !error.isEmpty() && chunkFrames.constLast() < kChunkFrames;
    QCOMPARE(recorded.segments.size(), cutShort ? files.size() - 1 : files.size());
    const qint64 startUs = os::kFakeWallClockOriginUs + startOffsetUs;
    qint64 frames = 0;
    for (qsizetype i = 0; i < recorded.segments.size(); ++i) {
        const SystemAudioSegment& segment = recorded.segments.at(i);
        QCOMPARE(segment.path, files.at(i));
        // Calculated from the running total of frames, so rounding does not build up and each
        // chunk starts exactly where the one before it ended: chunk 1 starts after 96000 frames,
        // at 2000000 us.
        QCOMPARE(segment.startUs, startUs + frames * 1000000 / kRate);
        frames += chunkFrames.at(i);
        QCOMPARE(segment.endUs, startUs + frames * 1000000 / kRate);
    }
}

// startCalls tells how far an attempt came: a source that does not open, or does not list the
// device, is not asked to start, while one that refuses has been asked once.
void SystemAudioRecorderTest::refusesToStart_data()
{
    QTest::addColumn<bool>("segmented");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("startCalls");

    QTest::newRow("no device to open") << false << QString() << false << true << false << 0;
    QTest::newRow("an unlisted device") << true << QStringLiteral("gone.monitor") << true << true << false << 0;
    QTest::newRow("capture refuses to start") << true << QString() << true << false << false << 1;
    QTest::newRow("a listed device") << true << QStringLiteral("speakers.monitor") << true << true << true << 1;
}

void SystemAudioRecorderTest::refusesToStart()
{
    QFETCH(bool, segmented);
    QFETCH(QString, device);
    QFETCH(bool, opens);
    QFETCH(bool, starts);
    QFETCH(bool, started);
    QFETCH(int, startCalls);

    SoundScript sound = script({}, 100);
    sound.devices = {QStringLiteral("speakers.monitor")};
    sound.opens = opens;
    sound.starts = starts;
    Recorded recorded;
    record(sound, segmented, &recorded, device);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(recorded.started, started);
    QCOMPARE(recorded.starts, startCalls);
    QCOMPARE(recorded.error, started ? QString() : QStringLiteral("WASAPI loopback initialization failed"));
}

void SystemAudioRecorderTest::stopWithoutStartHasNoError()
{
    // The callback may be null because no capture runs that could reach the script's end.
    SystemAudioRecorder recorder(
        std::make_unique<test::ScriptedSoundSource>(*m_desktop, SoundScript(), nullptr), m_backend->clock());
    QCOMPARE(recorder.stop(), QString());
    QVERIFY(!recorder.failed());
    QCOMPARE(recorder.startUs(), 0);
}

// At 8 frames a second a chunk is 16 frames: 4097 blocks of two seconds,
// all waiting at the start, fill 4097 chunks that nobody takes.
void SystemAudioRecorderTest::stallsWhenNobodyTakesTheChunks()
{
    SoundScript sound;
    sound.format = {8, 4, QByteArray(18, '\x01')};
    // One block more than may wait. The fills go from 1 to 100, so no block looks like silence.
    for (int i = 0; i <= SystemAudioRecorder::kMaxWaitingSegments; ++i)
        sound.packets.append({0, i * qint64(2000000), 16, char(1 + i % 100)});
    sound.endAtUs = 1000000000;
    Recorded recorded;
    record(sound, true, &recorded);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(recorded.error, QStringLiteral("WASAPI segment consumer stalled"));
    QCOMPARE(recorded.segments.size(), SystemAudioRecorder::kMaxWaitingSegments);
    QCOMPARE(recorded.segments.constLast().path, m_folder->filePath(chunkName(4095)));
    QCOMPARE(recorded.segments.constLast().endUs, os::kFakeWallClockOriginUs + 4096 * qint64(2000000));
    // The one chunk too many is complete on disk, 16 frames of 4 bytes with the fill 97, but it is
    // not in the list.
    const test::WavContents last = test::readWav(m_folder->filePath(chunkName(4096)));
    QVERIFY2(last.problem.isEmpty(), qPrintable(last.problem));
    QCOMPARE(last.data, QByteArray(64, char(1 + 4096 % 100)));
}

// What an outside reader makes of the files: 48 kHz stereo of the length
// the frames give.
void SystemAudioRecorderTest::ffprobeReadsTheFiles()
{
    Recorded file;
    record(script({block(0, 1), block(160, 2)}, 1500), false, &file);
    Recorded segments;
    record(script({block(0, 1)}, 4500), true, &segments);
    if (QTest::currentTestFailed())
        return;
    const QStringList paths = QStringList{wavPath()} + chunkPaths();
    // One single file, and three chunks of 2, 2 and 0.5 s from the capture of 4.5 s.
    QCOMPARE(paths.size(), 4);
    for (const QString& path : paths) {
        QProcess probe;
        probe.start(locateExecutable(QStringLiteral("ffprobe")),
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                QStringLiteral("stream=sample_rate,channels,duration"), QStringLiteral("-of"),
                QStringLiteral("default=noprint_wrappers=1")}
                + ffprobeFileInput(path, FfmpegFileFormat::Wav));
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        const double seconds = double(test::readWav(path).data.size()) / (kRate * 4);
        QVERIFY(seconds > 0.4);
        const QByteArray expected = "sample_rate=48000\nchannels=2\nduration=" + QByteArray::number(seconds, 'f', 6)
            + '\n';
        QCOMPARE(probe.readAllStandardOutput(), expected);
    }
}

ORVANTHELIX_TEST_MAIN(SystemAudioRecorderTest)
#include "tst_system_audio_recorder.moc"
