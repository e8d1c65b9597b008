/*
 * Runs os::readBoundedFile on real files in a temporary folder and checks which paths it reads,
 * the status and size it reports, and how much memory it takes. initTestCase runs once before the
 * tests and makes the entries that the table rows refer to by name, so a new row needs its entry
 * made there unless it is meant to be missing. The two allocation tests write files of their own
 * and skip themselves in a build that cannot count allocations.
 */
#include "support/AllocationPeak.h"
#include "support/TestMain.h"

#include "foundation/BoundedFileRead.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace orvanthelix;
using os::BoundedFileContents;
using os::FinalLink;

namespace {

using Status = BoundedFileContents::Status;

// Far above the size of the files made here, so rows with this cap do not test the limit. It is
// also 2048 times the 64 KiB bound below, so a buffer sized by the cap could not go unnoticed.
constexpr qint64 kLargeCap = 128 * 1024 * 1024;

// A short write counts as failure. The file is closed on return, so a caller can read it by its
// path at once.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(FinalLink)

class BoundedFileReadTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Content of "file", and so of what "link" leads to. The caps of 299 and 300 in the table are
    // set around this length; change them together.
    QByteArray m_bytes = QByteArray(300, 'b');

private Q_SLOTS:
    void initTestCase();
    void readsOnlyWholeRegularFilesWithinTheCap_data();
    void readsOnlyWholeRegularFilesWithinTheCap();
    void aSmallFileCostsItsSizeNotTheCap();
    void aFileOverTheCapIsRefusedBeforeReading();
};

void BoundedFileReadTest::initTestCase()
{
    const QDir folder(m_dir.path());
    QVERIFY(writeFile(folder.filePath("file"), m_bytes));
    QVERIFY(writeFile(folder.filePath("empty"), {}));
    QVERIFY(QFile::link(folder.filePath("file"), folder.filePath("link")));
    QVERIFY(folder.mkdir("folder"));
    // Nothing ever opens the writing end, so a plain blocking open for reading would hang the test
    // instead of failing it.
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath("pipe")).constData(), 0600), 0);
}

// A fileSize of -1 goes with Unreadable, where no size is reported. TooLarge still reports the
// real size: 300 bytes against a cap of 299 gives TooLarge and 300.
void BoundedFileReadTest::readsOnlyWholeRegularFilesWithinTheCap_data()
{
    QTest::addColumn<QString>("name"); // made by initTestCase
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<FinalLink>("link");
    QTest::addColumn<Status>("status");
    QTest::addColumn<qint64>("fileSize");

    QTest::addRow("small file") << "file" << kLargeCap << FinalLink::Follow << Status::Read << qint64(300);
    QTest::addRow("exactly the cap") << "file" << qint64(300) << FinalLink::Follow << Status::Read << qint64(300);
    QTest::addRow("one byte over the cap") << "file" << qint64(299) << FinalLink::Follow << Status::TooLarge
                                           << qint64(300);
    // Nothing to read and nothing allowed still counts as a successful read, because 0 bytes do
    // not exceed a cap of 0.
    QTest::addRow("empty file") << "empty" << qint64(0) << FinalLink::Follow << Status::Read << qint64(0);
    QTest::addRow("link followed") << "link" << kLargeCap << FinalLink::Follow << Status::Read << qint64(300);
    QTest::addRow("link refused") << "link" << kLargeCap << FinalLink::Refuse << Status::Unreadable << qint64(-1);
    QTest::addRow("folder") << "folder" << kLargeCap << FinalLink::Follow << Status::Unreadable << qint64(-1);
    QTest::addRow("named pipe, not waited for")
        << "pipe" << kLargeCap << FinalLink::Follow << Status::Unreadable << qint64(-1);
    QTest::addRow("missing") << "missing" << kLargeCap << FinalLink::Follow << Status::Unreadable << qint64(-1);
}

void BoundedFileReadTest::readsOnlyWholeRegularFilesWithinTheCap()
{
    QFETCH(QString, name);
    QFETCH(qint64, cap);
    QFETCH(FinalLink, link);
    QFETCH(Status, status);
    QFETCH(qint64, fileSize);

    const BoundedFileContents contents = os::readBoundedFile(QDir(m_dir.path()).filePath(name), cap, link);
    QCOMPARE(contents.status, status);
    QCOMPARE(contents.fileSize, fileSize);
    QCOMPARE(contents.isRead(), status == Status::Read);
    // The size condition is for the empty file, which is read but has no bytes. A file over the
    // cap has a size of 300 here and must still hand back no data, not its first 299 bytes.
    QCOMPARE(contents.data, status == Status::Read && fileSize > 0 ? m_bytes : QByteArray());
}

void BoundedFileReadTest::aSmallFileCostsItsSizeNotTheCap()
{
    if (!test::AllocationPeak::isAvailable())
        QSKIP("allocations are counted through the address sanitizer; this build has none");
    const QString path = QDir(m_dir.path()).filePath("small");
    QVERIFY(writeFile(path, QByteArray(300, 's')));
    const test::AllocationPeak peak;
    const BoundedFileContents contents = os::readBoundedFile(path, kLargeCap);
    QVERIFY(contents.isRead());
    QCOMPARE(contents.data.size(), 300);
    // Bounds the largest allocation, leaving ample room for 300 bytes and bookkeeping. The
    // measured value is printed on failure.
    QVERIFY2(peak.largest() < 64 * 1024, qPrintable(QString::number(peak.largest())));
}

void BoundedFileReadTest::aFileOverTheCapIsRefusedBeforeReading()
{
    if (!test::AllocationPeak::isAvailable())
        QSKIP("allocations are counted through the address sanitizer; this build has none");
    const QString path = QDir(m_dir.path()).filePath("large");
    QVERIFY(writeFile(path, QByteArray(4 * 1024 * 1024, 'l')));
    // Starts once the 4 MiB file is written, since the array made for it would by itself exceed
    // the bound checked below.
    const test::AllocationPeak peak;
    const BoundedFileContents contents = os::readBoundedFile(path, 1024 * 1024);
    QCOMPARE(contents.status, Status::TooLarge);
    QCOMPARE(contents.fileSize, 4 * 1024 * 1024);
    // The bound is well below the 1 MiB cap as well, so reading up to the cap and only then
    // refusing would fail here too.
    QVERIFY2(peak.largest() < 64 * 1024, qPrintable(QString::number(peak.largest())));
}

ORVANTHELIX_TEST_MAIN(BoundedFileReadTest)
#include "tst_bounded_file_read.moc"
