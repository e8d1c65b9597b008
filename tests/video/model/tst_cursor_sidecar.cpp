/*
 * Checks how the cursor data stored in a JSON file beside a video is read, loaded and copied. Each
 * test starts from a fresh stand-alone video file and a valid sidecar whose SHA-256 digest matches
 * it, changes one thing and looks at the outcome. The table in read_data drives read, which sends
 * the same file through readCursorSidecar and loadCursorTrack and expects equal answers. The
 * remaining tests cover null outputs, links, a missing sidecar, memory use and copying to another
 * video.
 */
#include "support/AllocationPeak.h"
#include "support/TestMain.h"

#include "video/model/CursorSidecar.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

using namespace orvanthelix;

namespace {

using SidecarChange = std::function<void(QJsonObject&)>;

// The one text that these tests expect for a refusal, whatever its cause.
const QString Damaged =
    QStringLiteral("Die getrennten Cursordaten sind beschädigt oder gehören nicht zu diesem Video.");
// The digest in validSidecar is taken over these bytes, so a video file with other content no
// longer fits that sidecar.
const QByteArray VideoBytes("not really a video, but its bytes are what the sidecar is bound to");

// toHex writes lower-case digits, the only spelling the reader takes; the table has an upper-case
// row for that.
QString hexDigest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Holds exactly the four keys a sample may have; a fifth one makes the sidecar refused.
QJsonObject sampleAt(qint64 timeMs, double x, double y, bool visible = true)
{
    return {{"timeMs", timeMs}, {"x", x}, {"y", y}, {"visible", visible}};
}

// The defaults give F5 without modifiers, which is accepted as it stands, while a plain letter is
// not.
QJsonObject keyAt(qint64 timeMs, int key = Qt::Key_F5, int modifiers = 0)
{
    return {{"timeMs", timeMs}, {"key", key}, {"modifiers", modifiers}};
}

// A click carries a button and a position but no key; the two kinds of event must not be mixed.
QJsonObject clickAt(qint64 timeMs, int button, double x = 10, double y = 10)
{
    return {{"timeMs", timeMs}, {"button", button}, {"x", x}, {"y", y}};
}

// A valid version 1 sidecar of VideoBytes: 1920 x 1080, 10 s, one sample.
QJsonObject validSidecar()
{
    // Callers change this object to get their case, so it has to pass every check by itself.
    // Version 1 has no inputEvents key, and adding one without raising the version is refused.
    return {{"version", 1}, {"sourceWidth", 1920}, {"sourceHeight", 1080}, {"durationMs", 10000},
        {"defaultVisible", false}, {"samples", QJsonArray{sampleAt(0, 10, 10)}},
        {"sourceSha256", hexDigest(VideoBytes)}};
}

// Version and events are set together because either change alone makes the sidecar invalid. An
// empty event list is refused too.
void makeVersion2(QJsonObject& o, const QJsonArray& events)
{
    o.insert("version", 2);
    o.insert("inputEvents", events);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure, so no test goes on with a cut-off file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so comparing with expected bytes that are not
    // empty also proves that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses lstat, so a link is reported as itself and not as its target. The mask drops the file type
// bits; -1 stands for a failed call and equals no real mode.
int posixMode(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Qt Test keeps table values by meta type, so the function type has to be declared before it can
// be a column.
Q_DECLARE_METATYPE(SidecarChange)

class CursorSidecarTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_video;

    // The suffix follows the full file name: "a.mp4" has its sidecar in "a.mp4.cursor.json".
    QString sidecarOf(const QString& video) const { return video + ".cursor.json"; }

private Q_SLOTS:
    // Qt Test calls this before every test function and every table row. Rows get a file name from
    // their tag, with slashes replaced so that they do not turn into directories; tests without a
    // table have no tag and share one path.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_video = m_dir.filePath(QStringLiteral("clip %1.mp4").arg(QTest::currentDataTag()).replace('/', '_'));
        QFile::remove(m_video);
        // Some tests leave a link here. Removing it takes away the link itself, where writing to
        // the path would go through it into the file behind.
        QFile::remove(sidecarOf(m_video));
        QVERIFY(writeFile(m_video, VideoBytes));
    }

    // Each row gives a change to the valid sidecar, the size and duration the caller expects, and
    // the outcome. QSize() and a duration of 0 mean that the caller expects nothing in particular,
    // as the accepted rows with them show.
    void read_data()
    {
        QTest::addColumn<SidecarChange>("change");
        QTest::addColumn<QSize>("expectedSize");
        QTest::addColumn<qint64>("expectedDuration");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("events"); // input events handed back when accepted

        const auto none = SidecarChange([](QJsonObject&) {});
        QTest::newRow("valid version 1") << none << QSize(1920, 1080) << qint64(10000) << true << 0;
        QTest::newRow("other expected size") << none << QSize(1280, 720) << qint64(0) << false << 0;
        // The stored duration is 10000 ms. A difference of 200 ms to the probed one still passes,
        // and 201 ms does not.
        QTest::newRow("probed 200 ms longer") << none << QSize() << qint64(10200) << true << 0;
        QTest::newRow("probed 201 ms longer") << none << QSize() << qint64(10201) << false << 0;
        QTest::newRow("version 1 with input events")
            << SidecarChange([](QJsonObject& o) { o.insert("inputEvents", QJsonArray{keyAt(5)}); }) << QSize()
            << qint64(0) << false << 0;
        QTest::newRow("version 2 without input events")
            << SidecarChange([](QJsonObject& o) { o.insert("version", 2); }) << QSize() << qint64(0) << false << 0;
        QTest::newRow("version 2 with empty input events")
            << SidecarChange([](QJsonObject& o) { makeVersion2(o, {}); }) << QSize() << qint64(0) << false << 0;
        // Version 2 may do without samples as long as it has an event; version 1 needs at least
        // one sample, as the next row shows.
        QTest::newRow("version 2, no samples, one F5 press") << SidecarChange([](QJsonObject& o) {
            makeVersion2(o, {keyAt(5)});
            o.insert("samples", QJsonArray());
        }) << QSize() << qint64(0) << true << 1;
        QTest::newRow("version 1 without samples")
            << SidecarChange([](QJsonObject& o) { o.insert("samples", QJsonArray()); }) << QSize() << qint64(0)
            << false << 0;
        QTest::newRow("version written as text")
            << SidecarChange([](QJsonObject& o) { o.insert("version", "1"); }) << QSize() << qint64(0) << false << 0;
        // One key is removed and one added, so the number of keys stays at seven and counting them
        // would not find the fault.
        QTest::newRow("unknown key instead of a known one") << SidecarChange([](QJsonObject& o) {
            o.remove("defaultVisible");
            o.insert("extra", true);
        }) << QSize() << qint64(0) << false << 0;
        QTest::newRow("fractional width")
            << SidecarChange([](QJsonObject& o) { o.insert("sourceWidth", 1920.5); }) << QSize() << qint64(0)
            << false << 0;
        // 16384 x 16384 makes 268,435,456 pixels, far above the limit, though each side is a plain
        // whole number.
        QTest::newRow("more than 64,000,000 pixels") << SidecarChange([](QJsonObject& o) {
            o.insert("sourceWidth", 16384);
            o.insert("sourceHeight", 16384);
        }) << QSize() << qint64(0) << false << 0;
        // The duration is an exclusive end: with 10000 ms, a sample at 9999 is the last one
        // allowed, and one at 10000 is refused.
        QTest::newRow("last sample before the end") << SidecarChange([](QJsonObject& o) {
            o.insert("samples", QJsonArray{sampleAt(0, 1, 1), sampleAt(9999, 1, 1)});
        }) << QSize() << qint64(0) << true << 0;
        QTest::newRow("sample at the end") << SidecarChange([](QJsonObject& o) {
            o.insert("samples", QJsonArray{sampleAt(0, 1, 1), sampleAt(10000, 1, 1)});
        }) << QSize() << qint64(0) << false << 0;
        // Sample times have to rise strictly, so two samples at 0 are refused even though they are
        // in order.
        QTest::newRow("samples at one time") << SidecarChange([](QJsonObject& o) {
            o.insert("samples", QJsonArray{sampleAt(0, 1, 1), sampleAt(0, 2, 2)});
        }) << QSize() << qint64(0) << false << 0;
        // The position is held to the picture only while the cursor is visible: x = -50 passes
        // here and fails in the next row.
        QTest::newRow("invisible sample off the picture")
            << SidecarChange([](QJsonObject& o) { o.insert("samples", QJsonArray{sampleAt(0, -50, 1, false)}); })
            << QSize() << qint64(0) << true << 0;
        QTest::newRow("visible sample off the picture")
            << SidecarChange([](QJsonObject& o) { o.insert("samples", QJsonArray{sampleAt(0, -50, 1)}); })
            << QSize() << qint64(0) << false << 0;
        QTest::newRow("sample with a fifth key") << SidecarChange([](QJsonObject& o) {
            QJsonObject s = sampleAt(0, 1, 1);
            s.insert("shape", "");
            o.insert("samples", QJsonArray{s});
        }) << QSize() << qint64(0) << false << 0;
        QTest::newRow("button 3 fails the track rule")
            << SidecarChange([](QJsonObject& o) { makeVersion2(o, {clickAt(5, 3)}); }) << QSize() << qint64(0)
            << false << 0;
        QTest::newRow("button event with a key") << SidecarChange([](QJsonObject& o) {
            QJsonObject e = clickAt(5, 1);
            e.insert("key", int(Qt::Key_F5));
            makeVersion2(o, {e});
        }) << QSize() << qint64(0) << false << 0;
        QTest::newRow("letter without modifier")
            << SidecarChange([](QJsonObject& o) { makeVersion2(o, {keyAt(5, Qt::Key_A)}); }) << QSize()
            << qint64(0) << false << 0;
        // The durations 5100 and 5000 differ by 100 ms, within the tolerance. The event at 5050
        // lies behind the probed end and is left out, so one of two remains.
        QTest::newRow("event past the probed end is dropped") << SidecarChange([](QJsonObject& o) {
            o.insert("durationMs", 5100);
            makeVersion2(o, {keyAt(100), keyAt(5050)});
        }) << QSize() << qint64(5000) << true << 1;
        // Samples are treated more strictly than events: 5050 is inside the stored 5100 ms but
        // past the probed 5000, and the whole sidecar is refused.
        QTest::newRow("sample past the probed end") << SidecarChange([](QJsonObject& o) {
            o.insert("durationMs", 5100);
            o.insert("samples", QJsonArray{sampleAt(0, 1, 1), sampleAt(5050, 1, 1)});
        }) << QSize() << qint64(5000) << false << 0;
        QTest::newRow("upper-case digest")
            << SidecarChange([](QJsonObject& o) { o.insert("sourceSha256", hexDigest(VideoBytes).toUpper()); })
            << QSize() << qint64(0) << false << 0;
        // One more byte in the digested data gives a well-formed digest that belongs to another
        // file.
        QTest::newRow("digest of other bytes")
            << SidecarChange([](QJsonObject& o) { o.insert("sourceSha256", hexDigest(VideoBytes + "!")); })
            << QSize() << qint64(0) << false << 0;
    }

    void read()
    {
        QFETCH(SidecarChange, change);
        QFETCH(QSize, expectedSize);
        QFETCH(qint64, expectedDuration);
        QFETCH(bool, accepted);
        QFETCH(int, events);

        QJsonObject sidecar = validSidecar();
        change(sidecar);
        // The exact bytes are kept, since the reader must hand back the file as it was written and
        // not a new serialization.
        const QByteArray bytes = QJsonDocument(sidecar).toJson(QJsonDocument::Compact);
        QVERIFY(writeFile(sidecarOf(m_video), bytes));

        VideoCursorTrack track;
        // Starts as the opposite of the stored defaultVisible, so finding false later proves that
        // the reader set it.
        bool visible = true;
        QByteArray raw;
        QString error;
        QCOMPARE(readCursorSidecar(m_video, expectedSize, expectedDuration, &track, &visible, &raw, &error), accepted);

        // The editor's loader accepts and refuses exactly the same.
        VideoCursorTrack loaded;
        bool loadedVisible = true;
        // The reader's text starts empty and this one does not, so an accepted row matches only if
        // the loader replaces old text.
        QString loadError = QStringLiteral("stale");
        QCOMPARE(loadCursorTrack(m_video, expectedSize, expectedDuration, &loaded, &loadedVisible, &loadError), accepted);
        QCOMPARE(loadError, error);
        QCOMPARE(loadedVisible, visible);
        QCOMPARE(loaded.samples.size(), track.samples.size());
        QCOMPARE(loaded.inputEvents.size(), track.inputEvents.size());
        // A refusal must leave neither raw bytes nor samples behind, even when the fault lies in a
        // late field such as the digest.
        if (!accepted) {
            QCOMPARE(error, Damaged);
            QVERIFY(raw.isEmpty());
            QVERIFY(track.samples.isEmpty());
            return;
        }
        QCOMPARE(raw, bytes);
        QCOMPARE(visible, false);
        QCOMPARE(track.sourceSize, QSize(1920, 1080));
        // Samples are counted from the changed sidecar because none may be dropped; events need
        // their own column because some may.
        QCOMPARE(track.samples.size(), sidecar.value("samples").toArray().size());
        QCOMPARE(track.inputEvents.size(), events);
    }

    void loadRefusals()
    {
        VideoCursorTrack track;
        bool visible = false;
        QString error;
        // Without a sidecar: an empty track that is shown by default.
        QVERIFY(loadCursorTrack(m_video, QSize(1920, 1080), 10000, &track, &visible, &error));
        QVERIFY(!track.sourceSize.isValid() && visible && error.isEmpty());

        // The loader insists on both the track and the visible flag, unlike readCursorSidecar,
        // which other tests call with null outputs.
        QVERIFY(!loadCursorTrack(m_video, QSize(), 0, nullptr, &visible, &error));
        QCOMPARE(error, Damaged);
        // Cleared so that the next comparison cannot pass on the text of the refusal before.
        error.clear();
        QVERIFY(!loadCursorTrack(m_video, QSize(), 0, &track, nullptr, &error));
        QCOMPARE(error, Damaged);

        const QString real = m_dir.filePath("load-elsewhere.json");
        QVERIFY(writeFile(real, QJsonDocument(validSidecar()).toJson()));
        // The content behind the link is valid and fits the video, so the link alone must cause
        // the refusal.
        QVERIFY(QFile::link(real, sidecarOf(m_video)));
        QVERIFY(!loadCursorTrack(m_video, QSize(), 0, &track, &visible, &error));
        QCOMPARE(error, Damaged);
    }

    // Uses fractional positions and a different value in each field, so swapped or rounded fields
    // would show. Null for the raw bytes and the error is allowed.
    void readMapsEventsAndSamples()
    {
        QJsonObject sidecar = validSidecar();
        sidecar.insert("samples", QJsonArray{sampleAt(3, 12.5, 7.25, false)});
        makeVersion2(sidecar, {clickAt(4, 2, 30, 40), keyAt(6, Qt::Key_S, Qt::ControlModifier)});
        QVERIFY(writeFile(sidecarOf(m_video), QJsonDocument(sidecar).toJson()));

        VideoCursorTrack track;
        bool visible = true;
        QVERIFY(readCursorSidecar(m_video, QSize(), 0, &track, &visible, nullptr, nullptr));
        QCOMPARE(track.samples.size(), 1);
        QCOMPARE(track.samples[0].timeMs, 3);
        QCOMPARE(track.samples[0].position, QPointF(12.5, 7.25));
        QVERIFY(!track.samples[0].visible);
        QVERIFY(track.samples[0].shape.isNull());
        QCOMPARE(track.inputEvents.size(), 2);
        QCOMPARE(track.inputEvents[0].button, 2);
        QCOMPARE(track.inputEvents[0].position, QPointF(30, 40));
        // The JSON of a click has no key, and the track then holds this fixed value instead of 0.
        // A key event in turn gets button 0.
        QCOMPARE(track.inputEvents[0].key, 33'554'431);
        QCOMPARE(track.inputEvents[1].button, 0);
        QCOMPARE(track.inputEvents[1].key, int(Qt::Key_S));
        QCOMPARE(track.inputEvents[1].modifiers, int(Qt::ControlModifier));
    }

    // The cap is 32 MiB; a small sidecar must cost only what it holds.
    void readingASmallSidecarCostsItsSizeNotTheCap()
    {
        if (!test::AllocationPeak::isAvailable())
            QSKIP("allocations are counted through the address sanitizer; this build has none");
        QByteArray bytes = QJsonDocument(validSidecar()).toJson(QJsonDocument::Compact);
        QVERIFY(bytes.size() < 300);
        // Spaces after the closing brace are still valid JSON; they bring the file to exactly 300
        // bytes.
        bytes.append(300 - bytes.size(), ' ');
        QVERIFY(writeFile(sidecarOf(m_video), bytes));
        QByteArray raw;
        const test::AllocationPeak peak;
        QVERIFY(readCursorSidecar(m_video, QSize(1920, 1080), 10000, nullptr, nullptr, &raw, nullptr));
        // The limit of 65,536 bytes leaves ample room for reading 300 bytes, yet a buffer of the
        // cap's size would exceed it by far.
        QVERIFY2(peak.largest() < 64 * 1024, qPrintable(QString::number(peak.largest())));
        QCOMPARE(raw, bytes);
    }

    // The outputs start with values that do not fit the result. Track and flag must be reset,
    // while the raw bytes stay as they were when there is no file to read.
    void missingSidecarIsAnEmptyTrack()
    {
        VideoCursorTrack track;
        track.sourceSize = QSize(5, 5);
        bool visible = false;
        QByteArray raw("untouched");
        QVERIFY(readCursorSidecar(m_video, QSize(1920, 1080), 10000, &track, &visible, &raw, nullptr));
        QVERIFY(!track.sourceSize.isValid());
        QVERIFY(track.samples.isEmpty() && track.inputEvents.isEmpty());
        QVERIFY(visible);
        QCOMPARE(raw, QByteArray("untouched"));
    }

    void linkedSidecarIsRefused()
    {
        const QString real = m_dir.filePath("elsewhere.json");
        QVERIFY(writeFile(real, QJsonDocument(validSidecar()).toJson()));
        QVERIFY(QFile::link(real, sidecarOf(m_video)));
        QString error;
        QVERIFY(!readCursorSidecar(m_video, QSize(), 0, nullptr, nullptr, nullptr, &error));
        QCOMPARE(error, Damaged);
    }

    void changedVideoMakesItsSidecarUnreadable()
    {
        QVERIFY(writeFile(sidecarOf(m_video), QJsonDocument(validSidecar()).toJson()));
        // This read has to succeed first; otherwise the refusal below could have another cause
        // than the changed video.
        QVERIFY(readCursorSidecar(m_video, QSize(), 0, nullptr, nullptr, nullptr, nullptr));
        QByteArray changed = VideoBytes;
        // The file keeps its length and differs in one byte, so only its content can give the
        // change away.
        changed[3] = 'X';
        QVERIFY(writeFile(m_video, changed));
        QVERIFY(!readCursorSidecar(m_video, QSize(), 0, nullptr, nullptr, nullptr, nullptr));
    }

    void copyWithoutSidecarWritesNothing()
    {
        const QString copy = m_dir.filePath("copy-none.mp4");
        QVERIFY(writeFile(copy, VideoBytes));
        // Having nothing to copy counts as success, and success clears an old error text.
        QString error = "stale";
        QVERIFY(copyCursorSidecar(m_video, copy, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(!QFile::exists(sidecarOf(copy)));
    }

    void copyBesideIdenticalVideo()
    {
        // Indented, so a rewrite instead of a byte copy would show.
        const QByteArray bytes = QJsonDocument(validSidecar()).toJson(QJsonDocument::Indented);
        QVERIFY(writeFile(sidecarOf(m_video), bytes));
        const QString copy = m_dir.filePath("copy-same.mp4");
        QVERIFY(writeFile(copy, VideoBytes));
        QString error;
        QVERIFY2(copyCursorSidecar(m_video, copy, &error), qPrintable(error));
        QCOMPARE(readFile(sidecarOf(copy)), bytes);
        // The copy is readable and writable for its owner only.
        QCOMPARE(posixMode(sidecarOf(copy)), 0600);
    }

    // Three refusals in a row, each with a different cause. The source sidecar stays valid for the
    // first two, so there the target alone is at fault.
    void copyRefusals()
    {
        QVERIFY(writeFile(sidecarOf(m_video), QJsonDocument(validSidecar()).toJson()));

        // Another video: nothing written, an earlier sidecar there untouched.
        const QString other = m_dir.filePath("copy-other.mp4");
        QVERIFY(writeFile(other, VideoBytes + "different"));
        QVERIFY(writeFile(sidecarOf(other), "earlier"));
        QString error;
        QVERIFY(!copyCursorSidecar(m_video, other, &error));
        QCOMPARE(error, Damaged);
        QCOMPARE(readFile(sidecarOf(other)), QByteArray("earlier"));

        // A linked target slot: the link and what it points to stay.
        const QString linked = m_dir.filePath("copy-linked.mp4");
        const QString pointee = m_dir.filePath("pointee.json");
        QVERIFY(writeFile(linked, VideoBytes));
        // The target video is identical here, so only the link in its sidecar's place can stop the
        // copy. Both the link and the text behind it are checked, since either could be
        // overwritten.
        QVERIFY(writeFile(pointee, "pointee"));
        QVERIFY(QFile::link(pointee, sidecarOf(linked)));
        QVERIFY(!copyCursorSidecar(m_video, linked, &error));
        QCOMPARE(error, Damaged);
        QVERIFY(QFileInfo(sidecarOf(linked)).isSymLink());
        QCOMPARE(readFile(pointee), QByteArray("pointee"));

        // A damaged source sidecar is the reader's refusal.
        QVERIFY(writeFile(sidecarOf(m_video), "{"));
        const QString copy = m_dir.filePath("copy-damaged.mp4");
        QVERIFY(writeFile(copy, VideoBytes));
        QVERIFY(!copyCursorSidecar(m_video, copy, &error));
        QCOMPARE(error, Damaged);
        // The target slot was empty before, so a partly written or empty sidecar would show here.
        QVERIFY(!QFileInfo::exists(sidecarOf(copy)));
    }
};

// The class is declared in a source file with Q_OBJECT, so its moc file has to be included after
// it.
ORVANTHELIX_TEST_MAIN(CursorSidecarTest)
#include "tst_cursor_sidecar.moc"
