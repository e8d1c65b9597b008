/*
 * Checks the helpers that tell a document's kind from its name, read it from disk and compare two
 * paths. Most tests are table driven: a _data slot fills rows and the slot of the same name runs
 * once for each row. The read tests write bytes to a temporary file, pass its path to the reader
 * and compare either the loaded document or the exact message of the refusal. Special files are
 * read on a second thread, so that a blocking open shows up as a failure and not as a hanging
 * test.
 */
#include "support/TestEnvironment.h"
#include "support/TestMain.h"

#include "support/NamedPipe.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"

#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"
#include "mainwindow/DocumentFileTasks.h"
#include "mainwindow/RecoveryCopies.h"
#include "foundation/LocalPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <unistd.h>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The rows below separate the first two texts: this one answers unaccepted formats and sizes, the
// next one a PNG whose header is acceptable but whose pixel data cannot be decoded.
const QString tooLarge = QStringLiteral("Bild nicht lesbar oder zu groß. Das bisherige Bild bleibt erhalten.");
const QString unreadable = QStringLiteral("Bild nicht lesbar. Das bisherige Bild bleibt erhalten.");
const QString notRegular = QStringLiteral("Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet.");

} // namespace

class DocumentFileTasksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileKinds_data();
    void fileKinds();
    void readDocumentFile_data();
    void readDocumentFile();
    void specialFilesAreRefusedAtOnce_data();
    void specialFilesAreRefusedAtOnce();
    void nameThatIsNotUtf8Opens();
    void sameFile_data();
    void sameFile();
};

void DocumentFileTasksTest::fileKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("project");
    QTest::newRow("upper-case MP4") << "clip.MP4" << true << false;
    QTest::newRow("webm") << "/a/b.webm" << true << false;
    QTest::newRow("m4v") << "b.m4v" << true << false;
    QTest::newRow("upper-case project") << "BILD.ORVANTHELIX" << false << true;
    QTest::newRow("older project") << "alt.pellumbra" << false << true;
    QTest::newRow("image") << "bild.png" << false << false;
    // The kind comes from the last path component: "bild" has no suffix, so the ".mp4" of its
    // folder must not count.
    QTest::newRow("suffix only in the folder") << "/videos.mp4/bild" << false << false;
}

void DocumentFileTasksTest::fileKinds()
{
    QFETCH(QString, name);
    QFETCH(bool, video);
    QFETCH(bool, project);
    QCOMPARE(isVideoFileName(name), video);
    QCOMPARE(isProjectFileName(name), project);
}

void DocumentFileTasksTest::readDocumentFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("loaded"); // invalid: refused
    QTest::addColumn<QString>("error");

    // 1-bit grey keeps the file and its decoding small; the budget counts
    // 4 bytes per pixel whatever the format.
    QTest::newRow("32768 x 1953 PNG, the most pixels there are")
        << "widest.png" << pngOfRepeatedRow(32768, 1953, 1, 0, QByteArray(4096, '\x5a')) << QSize(32768, 1953)
        << QString();
    // One pixel past the longest side that loads, 32768. The image has just 32,769 pixels, so the
    // area cannot be what refuses it. The same holds for the next row with the sides swapped.
    QTest::newRow("32769 pixels wide") << "wide.png" << pngWithHeader(32769, 1) << QSize() << tooLarge;
    QTest::newRow("32769 pixels high") << "high.png" << pngWithHeader(1, 32769) << QSize() << tooLarge;
    // Both sides are within 32768, so the area decides: 64,010,000 pixels or 256,040,000 bytes at
    // 4 bytes each. The row that loads has 63,995,904 pixels or 255,983,616 bytes, so the limit
    // lies between the two.
    QTest::newRow("10,000 x 6,401 pixels") << "many.png" << pngWithHeader(10000, 6401) << QSize() << tooLarge;
    QTest::newRow("a small BMP") << "small.bmp" << encodedImage(sampleCapture(QSize(40, 30)), "BMP") << QSize()
                                 << tooLarge;
    // The content decides, not the suffix: BMP data is refused under a PNG name just as it is
    // under its own.
    QTest::newRow("BMP bytes named .png") << "disguised.png" << encodedImage(sampleCapture(QSize(40, 30)), "BMP")
                                          << QSize() << tooLarge;
    QTest::newRow("no image at all") << "text.png" << QByteArray("not an image") << QSize() << tooLarge;
    // The 8 x 8 header passes the size check, and the 64 filler bytes are no valid compressed
    // data, so this refusal comes from decoding and carries the other message.
    QTest::newRow("undecodable PNG") << "broken.png" << pngWithHeader(8, 8, QByteArray(64, '\x7f')) << QSize()
                                     << unreadable;
    QTest::newRow("JPEG") << "photo.jpg" << encodedImage(sampleCapture(QSize(64, 48)), "JPEG") << QSize(64, 48)
                          << QString();
    QTest::newRow("upper-case project") << "BILD.ORVANTHELIX" << encodeProject(plainDocument(QSize(30, 20)))
                                        << QSize(30, 20) << QString();
    QTest::newRow("older project name") << "alt.pellumbra" << encodeProject(plainDocument(QSize(31, 21)))
                                        << QSize(31, 21) << QString();
    // A PNG named as a project is read as a project, and refused as one.
    QTest::newRow("PNG named as a project")
        << "bild.orvanthelix" << encodedImage(sampleCapture(QSize(40, 30))) << QSize() << QString();
}

void DocumentFileTasksTest::readDocumentFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, loaded);
    QFETCH(QString, error);
    // An empty array would mean that the fixture failed to build its bytes, and a refusal row
    // could then pass for the wrong reason.
    QVERIFY(!bytes.isEmpty());
    const QString path = writeTemporaryFile(QStringLiteral("read/") + name, bytes);
    QVERIFY(!path.isEmpty());

    // The qualification is needed: inside the class the plain name finds the test slot and not the
    // function under test.
    const LoadResult result = orvanthelix::readDocumentFile(path);
    if (!loaded.isValid()) {
        QVERIFY(!result.document);
        // A refused row without a text is a project file. The expected message is taken from
        // readProject() on the same path, so the loader has to hand the project reader's error
        // through unchanged.
        if (error.isEmpty()) {
            QString projectError;
            QVERIFY(!readProject(path, &projectError));
            error = projectError;
        }
        QCOMPARE(result.error, error);
        return;
    }
    QVERIFY2(result.document, qPrintable(result.error));
    const DocumentState& state = *result.document;
    QCOMPARE(state.baseImage.size(), loaded);
    QCOMPARE(state.baseImage.devicePixelRatio(), 1.0);
    QVERIFY(!state.id.isEmpty());
    if (!isProjectFileName(name)) {
        // 32 hexadecimal digits and 4 hyphens; braces would make it 38.
        QCOMPARE(state.id.size(), 36); // a UUID without braces
        QVERIFY(state.annotations.isEmpty());
    }
    QFile::remove(path);
}

void DocumentFileTasksTest::specialFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe as a picture") << "shot.png";
    QTest::newRow("named pipe as a project") << "shot.orvanthelix";
    QTest::newRow("character device") << "/dev/zero";
    QTest::newRow("folder") << "folder.png";
}

void DocumentFileTasksTest::specialFilesAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    // The pipe is constructed in every row but needed in two. For "/dev/zero" filePath() returns
    // an empty string, as it does for any absolute name, so isMade() is checked only where the
    // pipe is the file being read.
    test::NamedPipe pipe(folder.filePath(kind));
    QString path = pipe.path();
    if (kind.startsWith(QLatin1Char('/')))
        path = kind;
    else if (kind == QLatin1String("folder.png"))
        QVERIFY(QDir().mkdir(path = folder.filePath(QStringLiteral("sub.png"))));
    else
        QVERIFY(pipe.isMade());

    // Opening a pipe for reading blocks until somebody opens it for writing, so the read gets a
    // thread of its own. The path is captured by value, which leaves nothing shared with this
    // thread.
    auto read = std::async(std::launch::async, [path] { return orvanthelix::readDocumentFile(path); });
    const bool finished = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // The release must come before the QVERIFY2: a failed check returns from the slot, and the
    // destructor of a std::async future waits for its thread, which would still hang in the read.
    if (!finished)
        pipe.release();
    QVERIFY2(finished, "the read waited for a writer");
    const LoadResult result = read.get();
    QVERIFY(!result.document);
    // A project name leads to the project reader's message, all other rows to the general one;
    // "/dev/zero" has no suffix and belongs to the latter.
    if (isProjectFileName(path))
        QCOMPARE(result.error, QStringLiteral("Die Projektdatei kann nicht gelesen werden."));
    else
        QCOMPARE(result.error, notRegular);
}

void DocumentFileTasksTest::nameThatIsNotUtf8Opens()
{
    QTemporaryDir folder;
    // The bytes 0xff and 0xfe occur in no valid UTF-8 text, so the name is kept as bytes and the
    // file is created with open() instead of through a QString.
    const QByteArray name = QFile::encodeName(folder.path()) + "/bild-\xff\xfe.png";
    QFile file;
    const QByteArray png = encodedImage(sampleCapture(QSize(12, 9)));
    {
        const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(descriptor >= 0);
        // AutoCloseHandle passes the descriptor to the QFile, so close() below also closes it.
        QVERIFY(file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(file.write(png), png.size());
        file.close();
    }
    const QString path = os::localPathFromBytes(name);
    // The QString form must lead back to exactly the same bytes, or the reader would look for
    // another file.
    QCOMPARE(os::localPathBytes(path), name);
    QVERIFY(!QFile::exists(path)); // Qt's own name for it is another file

    const LoadResult result = orvanthelix::readDocumentFile(path);
    QVERIFY2(result.document, qPrintable(result.error));
    QCOMPARE(result.document->baseImage.size(), QSize(12, 9));
}

void DocumentFileTasksTest::sameFile_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    // Sections 0 to -2 drop the last component and leave the folder. The file is really written,
    // because the link row needs a target that exists.
    const QString folder = writeTemporaryFile(QStringLiteral("same/file.orvanthelix"), "x").section('/', 0, -2);
    QFile::link(folder + QStringLiteral("/file.orvanthelix"), folder + QStringLiteral("/link.orvanthelix"));
    // Two empty paths are equal as strings and still name no file, so the answer is false.
    QTest::newRow("either empty") << QString() << QString() << false;
    QTest::newRow("b empty") << folder + "/file.orvanthelix" << QString() << false;
    // "sub" is not created here, so the paths can match only by cleaning the text: "sub/.."
    // cancels out.
    QTest::newRow("cleaned paths equal") << folder + "/sub/../file.orvanthelix" << folder + "/file.orvanthelix" << true;
    QTest::newRow("missing files, equal paths") << folder + "/gone" << folder + "/./gone" << true;
    QTest::newRow("a link to b") << folder + "/link.orvanthelix" << folder + "/file.orvanthelix" << true;
    QTest::newRow("different files") << folder + "/file.orvanthelix" << folder + "/other" << false;
    QTest::newRow("both missing") << folder + "/gone" << folder + "/other" << false;
}

void DocumentFileTasksTest::sameFile()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(isSameFile(a, b), same);
}

ORVANTHELIX_TEST_MAIN(DocumentFileTasksTest)
#include "tst_document_file_tasks.moc"
