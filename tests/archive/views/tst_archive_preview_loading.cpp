#include "support/TestMain.h"

#include "PreviewFixture.h"
#include "archive/ArchiveFixture.h"
#include "support/FixtureVideo.h"

#include "archive/CaptureArchive.h"
#include "archive/views/ArchivePreviewLoader.h"
#include "archive/views/ArchiveVideoFrame.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The document and the thumbnail must differ in colour: where both could have the expected size,
// only the colour shows which of them was loaded.
const QColor kDocumentColour(20, 160, 60);
const QColor kThumbnailColour(30, 60, 200);

enum class Expect { Thumbnail, Picture, Nothing };

// The picture is one flat colour of the given size.
bool isFlat(const QImage& image, QSize size, const QColor& colour)
{
    // The size goes first, so the points below lie inside the image. A null image has size 0 x 0
    // and fails here when a real size is expected.
    if (image.size() != size)
        return false;
    // Three points on the diagonal stand for the whole picture. For 960 x 480 they are (0, 0),
    // (480, 240) and (959, 479), so a picture that is shifted or has a border at these corners
    // fails.
    for (const QPoint point : {QPoint(0, 0), QPoint(size.width() / 2, size.height() / 2),
             QPoint(size.width() - 1, size.height() - 1)}) {
        if (image.pixelColor(point) != colour)
            return false;
    }
    return true;
}

} // namespace

// Lets Expect travel through a QTest data column and QFETCH. The macro specialises a Qt template,
// so it must stand outside any namespace.
Q_DECLARE_METATYPE(Expect)

class ArchivePreviewLoadingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void imageEntryPicture_data();
    void imageEntryPicture();
    void videoEntryPicture_data();
    void videoEntryPicture();
    void realFfmpegGivesTheFirstFrame();

private:
    // Both helpers return a default entry when anything fails, so callers must check that its id
    // is not empty before they use the paths.
    CaptureArchiveEntry storedImage(QSize documentSize);
    CaptureArchiveEntry storedVideo(const QJsonObject& edit, const QImage& thumbnail);

    QTemporaryDir m_fixtures;
    QString m_video;
    FakeFfmpeg m_ffmpeg;
    std::unique_ptr<ArchiveRoot> m_base;
    // Declared after m_base, so that even without cleanup() the archive goes before the folder it
    // works in.
    std::unique_ptr<CaptureArchive> m_archive;
    int m_serial = 0;
};

void ArchivePreviewLoadingTest::initTestCase()
{
    QVERIFY(m_fixtures.isValid());
    m_video = makeFixtureVideo(m_fixtures.filePath("fixture.mp4"));
    QVERIFY2(!m_video.isEmpty(), "ffmpeg could not make the fixture video");
    QVERIFY(m_ffmpeg.install());
}

void ArchivePreviewLoadingTest::init()
{
    m_base = std::make_unique<ArchiveRoot>();
    QVERIFY(m_base->isValid());
    m_archive = std::make_unique<CaptureArchive>(m_base->root());
    m_ffmpeg.answer("frame");
}

void ArchivePreviewLoadingTest::cleanup()
{
    // Default durations again, so that the short run limit of the "hang" row does not reach a
    // later test.
    setVideoFrameDurations({});
    // The archive must be gone before its root folder is removed.
    m_archive.reset();
    m_base.reset();
}

CaptureArchiveEntry ArchivePreviewLoadingTest::storedImage(QSize documentSize)
{
    DocumentState state;
    state.id = QStringLiteral("preview");
    state.baseImage = solidImage(documentSize, kDocumentColour).convertToFormat(QImage::Format_ARGB32);
    // The id comes back before the entry is written. Only once the archive is idle do entries()
    // show the result, and a write that failed leaves no entry with this id.
    const QString id = m_archive->addImage(state, 1, QString(), QString());
    if (!waitUntilIdle(*m_archive))
        return {};
    for (const CaptureArchiveEntry& entry : m_archive->entries()) {
        if (entry.id == id)
            return entry;
    }
    return {};
}

CaptureArchiveEntry ArchivePreviewLoadingTest::storedVideo(const QJsonObject& edit, const QImage& thumbnail)
{
    // Each video gets a source file of its own, source-1.mp4, source-2.mp4 and so on, because
    // QFile::copy() does not overwrite and the shared fixture must stay untouched.
    const QString source = m_base->base() + QStringLiteral("/source-%1.mp4").arg(++m_serial);
    if (!QFile::copy(m_video, source))
        return {};
    const QString id =
        m_archive->addVideo(source, thumbnail, 2000, edit, 1, QStringLiteral("Aufnahme"), QString(), QString());
    if (!waitUntilIdle(*m_archive))
        return {};
    for (const CaptureArchiveEntry& entry : m_archive->entries()) {
        if (entry.id == id)
            return entry;
    }
    return {};
}

void ArchivePreviewLoadingTest::imageEntryPicture_data()
{
    QTest::addColumn<QSize>("thumbnail"); // invalid: none
    QTest::addColumn<QByteArray>("project"); // "": as stored
    QTest::addColumn<bool>("linkAbove");
    QTest::addColumn<Expect>("expect");
    QTest::addColumn<QSize>("size");

    // 1200 x 600 fitted into 960 x 640 is limited by its width: the factor is 960 / 1200 = 0.8,
    // which gives 960 x 480.
    const QSize rendering(960, 480); // of the 1200 x 600 document
    // The first three rows fix the limit of a thumbnail that counts as too small: 240 x 160 still
    // does, while one more pixel in either direction is enough to show it unscaled.
    QTest::newRow("240x160 thumbnail gives way to the rendering")
        << QSize(240, 160) << QByteArray() << false << Expect::Picture << rendering;
    QTest::newRow("241x160 thumbnail is shown as it is")
        << QSize(241, 160) << QByteArray() << false << Expect::Thumbnail << QSize(241, 160);
    QTest::newRow("240x161 thumbnail is shown as it is")
        << QSize(240, 161) << QByteArray() << false << Expect::Thumbnail << QSize(240, 161);
    QTest::newRow("no thumbnail") << QSize() << QByteArray() << false << Expect::Picture << rendering;
    QTest::newRow("thumbnail header over 960x640 is refused")
        << QSize(961, 640) << QByteArray() << false << Expect::Picture << rendering;
    QTest::newRow("thumbnail wider than 960 is refused")
        << QSize(1000, 400) << QByteArray() << false << Expect::Picture << rendering;
    QTest::newRow("link above the thumbnail makes it missing")
        << QSize(241, 160) << QByteArray() << true << Expect::Picture << rendering;
    // This thumbnail would normally give way to the rendering. When the project cannot be
    // rendered, the small thumbnail is still better than nothing and comes back as the result.
    QTest::newRow("project over 128 MiB keeps the thumbnail")
        << QSize(240, 160) << QByteArray("oversized") << false << Expect::Thumbnail << QSize(240, 160);
    QTest::newRow("unreadable project keeps the thumbnail")
        << QSize(240, 160) << QByteArray("damaged") << false << Expect::Thumbnail << QSize(240, 160);
    QTest::newRow("unreadable project without thumbnail gives nothing")
        << QSize() << QByteArray("damaged") << false << Expect::Nothing << QSize();
}

void ArchivePreviewLoadingTest::imageEntryPicture()
{
    QFETCH(QSize, thumbnail);
    QFETCH(QByteArray, project);
    QFETCH(bool, linkAbove);
    QFETCH(Expect, expect);
    QFETCH(QSize, size);

    // The archive has written a thumbnail of its own here. Each row replaces or removes it, so
    // that its size and colour are known.
    CaptureArchiveEntry entry = storedImage(QSize(1200, 600));
    QVERIFY(!entry.id.isEmpty());
    QVERIFY(!entry.thumbnailPath.isEmpty());
    if (thumbnail.isValid())
        QVERIFY(writePng(entry.thumbnailPath, thumbnail, kThumbnailColour));
    else
        QVERIFY(QFile::remove(entry.thumbnailPath));
    // One byte over the limit is the smallest size that must be refused.
    if (project == "oversized")
        QVERIFY(QFile(entry.filePath).resize(kMaxPreviewProjectBytes + 1)); // sparse
    else if (project == "damaged")
        QVERIFY(writeFile(entry.filePath, "PK no project at all"));
    // Reaches the same thumbnail through a linked folder. The isFile() check proves that the path
    // still resolves, so falling back to the rendering can only be due to the link.
    if (linkAbove) {
        const QString linked = m_base->base() + QStringLiteral("/linked");
        QVERIFY(QFile::link(m_base->root(), linked));
        entry.thumbnailPath = linked + QLatin1Char('/') + QFileInfo(entry.thumbnailPath).fileName();
        QVERIFY(QFileInfo(entry.thumbnailPath).isFile());
    }

    // Starts as true, so the check after the load also proves that the loader wrote false into it.
    bool stopped = true;
    const QImage picture = loadArchivePreview(entry, &stopped);
    QVERIFY(!stopped);
    switch (expect) {
    case Expect::Thumbnail:
        QVERIFY(isFlat(picture, size, kThumbnailColour));
        break;
    case Expect::Picture:
        QVERIFY(isFlat(picture, size, kDocumentColour));
        break;
    case Expect::Nothing:
        QVERIFY(picture.isNull());
        break;
    }
}

void ArchivePreviewLoadingTest::videoEntryPicture_data()
{
    QTest::addColumn<QJsonObject>("edit");
    QTest::addColumn<bool>("withoutEdit");
    QTest::addColumn<QByteArray>("mode"); // of the stand-in; "missing": no ffmpeg at all
    QTest::addColumn<QString>("seek");    // empty: ffmpeg is not run
    QTest::addColumn<Expect>("expect");

    // Takes a QJsonValue so that a row can pass a string as start. The second section begins at
    // 5000, which would show up as "5.000" if the wrong section were used.
    const auto startingAt = [](const QJsonValue& start) {
        return QJsonObject{{"segments", QJsonArray{QJsonArray{start, 4000}, QJsonArray{5000, 6000}}}};
    };
    QTest::newRow("first kept section at 2500 ms")
        << startingAt(2500) << false << QByteArray("frame") << "2.500" << Expect::Picture;
    // The seek is given in seconds with three decimals: 2500 ms becomes "2.500", and -300 ms is
    // raised to "0.000".
    QTest::newRow("negative start") << startingAt(-300) << false << QByteArray("frame") << "0.000" << Expect::Picture;
    QTest::newRow("no saved edit") << QJsonObject() << true << QByteArray("frame") << "0.000" << Expect::Picture;
    QTest::newRow("no kept sections") << QJsonObject{{"segments", QJsonArray()}} << false << QByteArray("frame")
                                      << "0.000" << Expect::Picture;
    // The start of 2500 ms is valid here, so the overlays alone must keep ffmpeg from being run.
    QTest::newRow("overlays keep the thumbnail")
        << QJsonObject{{"segments", QJsonArray{QJsonArray{2500, 4000}}},
               {"overlays", QJsonArray{QJsonObject{{"startMs", 0}}}}}
        << false << QByteArray("frame") << QString() << Expect::Thumbnail;
    QTest::newRow("start that is no number") << startingAt("2500") << false << QByteArray("frame") << QString()
                                             << Expect::Thumbnail;
    QTest::newRow("first section that is no pair")
        << QJsonObject{{"segments", QJsonArray{QJsonArray{2500}}}} << false << QByteArray("frame") << QString()
        << Expect::Thumbnail;
    // From here on the edit is valid and ffmpeg itself is absent or fails. Each of these failures
    // must fall back to the thumbnail.
    QTest::newRow("no ffmpeg") << startingAt(0) << false << QByteArray("missing") << QString() << Expect::Thumbnail;
    QTest::newRow("exit code 1") << startingAt(0) << false << QByteArray("fail") << "0.000" << Expect::Thumbnail;
    QTest::newRow("more than 8 MiB of output")
        << startingAt(0) << false << QByteArray("flood") << "0.000" << Expect::Thumbnail;
    QTest::newRow("run past the limit") << startingAt(0) << false << QByteArray("hang") << "0.000" << Expect::Thumbnail;
}

void ArchivePreviewLoadingTest::videoEntryPicture()
{
    QFETCH(QJsonObject, edit);
    QFETCH(bool, withoutEdit);
    QFETCH(QByteArray, mode);
    QFETCH(QString, seek);
    QFETCH(Expect, expect);

    CaptureArchiveEntry entry = storedVideo(edit, solidImage(QSize(40, 30), kThumbnailColour));
    QVERIFY(!entry.id.isEmpty());
    QVERIFY(!entry.thumbnailPath.isEmpty());
    QVERIFY(!entry.projectPath.isEmpty());
    // An entry without a project path is how "no saved edit" looks to the loader.
    if (withoutEdit)
        entry.projectPath.clear();

    // Kept for the restore right after the load. That must come before the checks, since a failed
    // QVERIFY leaves the function at once and the changed PATH would spoil later rows.
    const QByteArray path = qgetenv("PATH");
    if (mode == "missing")
        qputenv("PATH", QFile::encodeName(m_fixtures.path())); // no ffmpeg there
    else
        m_ffmpeg.answer(mode);
    // The second value is the run limit. Only "hang" gets a short one of 300 ms. With 20000 ms for
    // the others, a run that wrongly lasted until its limit would break the 10000 ms check below.
    setVideoFrameDurations({std::chrono::milliseconds(500), std::chrono::milliseconds(mode == "hang" ? 300 : 20000)});
    QElapsedTimer timer;
    timer.start();
    const QImage picture = loadArchivePreview(entry);
    qputenv("PATH", path);
    // Only the slow run meets the run limit; a flood ends at 8 MiB.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));

    if (seek.isEmpty()) {
        QVERIFY(!m_ffmpeg.hasStarted());
    } else {
        // ffmpeg is expected to get the canonical path, with links resolved, and not the path as
        // the entry holds it.
        const QString media = QFileInfo(entry.mediaPath).canonicalFilePath();
        // The whole command is compared because order matters to ffmpeg: options before -i apply
        // to the input, so -ss seeks there and -f mov fixes the container format instead of
        // probing it. The filter only shrinks: 1920 x 1080 becomes 960 x 540, while 320 x 240
        // stays as it is.
        QCOMPARE(m_ffmpeg.arguments(),
            (QStringList{"-nostdin", "-v", "error", "-threads", "1", "-protocol_whitelist", "file,pipe", "-ss", seek,
                "-f", "mov", "-i", media, "-frames:v", "1", "-vf",
                "scale=w='min(960,iw)':h='min(640,ih)':force_original_aspect_ratio=decrease", "-threads", "1", "-f",
                "image2pipe", "-vcodec", "png", "pipe:1"}));
        QVERIFY(!m_ffmpeg.isRunning()); // a slow or flooding run is killed
    }
    if (expect == Expect::Picture)
        QVERIFY(isFlat(picture, FakeFfmpeg::frameSize(), FakeFfmpeg::frameColour()));
    else
        QVERIFY(isFlat(picture, QSize(40, 30), kThumbnailColour));
}

void ArchivePreviewLoadingTest::realFfmpegGivesTheFirstFrame()
{
    // The null image leaves the entry without a thumbnail, so a picture can only come from ffmpeg.
    const CaptureArchiveEntry entry =
        storedVideo(QJsonObject{{"segments", QJsonArray{QJsonArray{500, 1500}}}}, QImage());
    QVERIFY(!entry.id.isEmpty());
    QVERIFY(entry.thumbnailPath.isEmpty());
    m_ffmpeg.answer("real");

    const QImage frame = loadArchivePreview(entry);
    // The fixture's frame is within 960 x 640 and therefore comes back unscaled.
    QCOMPARE(frame.size(), QSize(320, 240));
    const QStringList arguments = m_ffmpeg.arguments();
    const qsizetype input = arguments.indexOf("-i");
    // Two arguments must precede -i for the slice below. A missing -i gives -1 and fails here too.
    QVERIFY(input >= 2);
    QCOMPARE(arguments.mid(input - 2, 4),
        (QStringList{"-f", "mov", "-i", QFileInfo(entry.mediaPath).canonicalFilePath()}));
    QCOMPARE(arguments.mid(arguments.indexOf("-ss"), 2), (QStringList{"-ss", "0.500"}));
}

ORVANTHELIX_TEST_MAIN(ArchivePreviewLoadingTest)
#include "tst_archive_preview_loading.moc"
