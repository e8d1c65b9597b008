/*
 * Exercises staging and pruning of e-mail attachment copies on a real file system, with the store
 * path and the current time passed in as arguments. A staged entry is a folder with a
 * random-looking hex name that holds the copied file and a JSON manifest, and the tests read both
 * back from disk. Failures are judged by three things together: an empty returned path, the exact
 * German message, and what is left in the store. The setup has to run before any helper, because
 * the helpers build their paths from the temporary root it creates. Mode bits and file size limits
 * tie the tests to POSIX systems.
 */
#include "share/EmailAttachmentStore.h"

#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace orvanthelix;

namespace {

// Fixed clock for staging and pruning, in UTC so that the manifest's timestamp text does not
// depend on the machine's time zone.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

QString generalMessage()
{
    return QStringLiteral("Die Datei für das E-Mail-Programm konnte nicht bereitgestellt werden.");
}

QString budgetMessage()
{
    return QStringLiteral("Der lokale Anhangspeicher ist voll. Bitte die Datei speichern und selbst anhängen oder "
                          "einen Cloud-Link verwenden.");
}

// Creates or overwrites the file and reports success when the file took every byte; a short write
// counts as failure.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Uses lstat, so a symbolic link is measured itself and not its target. The mask keeps the
// permission bits plus setuid, setgid and sticky; -1 on failure can never equal an expected mode.
int modeBits(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// An unreadable file or invalid JSON gives an empty object, so a comparison of its keys or values
// fails instead of crashing.
QJsonObject manifestOf(const QString& entryFolder)
{
    QFile file(QDir(entryFolder).filePath(QStringLiteral("attachment.json")));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

} // namespace

// QtTest runs init() before every test and again before every data row, so no row sees another
// row's store. A slot ending in _data supplies the rows for the slot it is named after.
class TestEmailAttachmentStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void stagedEntryDescribesTheCopy();
    void fileNames_data();
    void fileNames();
    void hundredFoldersFillTheStore();
    void byteBudget_data();
    void byteBudget();
    void failedCopyLeavesNoFolder_data();
    void failedCopyLeavesNoFolder();
    void linkedStoreIsNeitherWrittenNorPruned();
    void pruning_data();
    void pruning();

private:
    // Stages a small file and moves its manifest's creation time.
    QString stageAged(const QDateTime& created);
    // The default content is 16 bytes long; the "content" change in pruning() relies on that
    // length.
    QString source(const QByteArray& bytes = "attachment bytes");

    // Replacing the pointer destroys the previous QTemporaryDir, which deletes its folder from
    // disk.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_store;
};

// The store path is set but neither "cache" nor the store folder is created. Staging therefore has
// to create both, and a test can still put a link in place of "cache".
void TestEmailAttachmentStore::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_store = m_root->filePath(QStringLiteral("cache/email-attachments"));
}

// Reuses one path, so a second call overwrites the first source. An empty result means the write
// failed, which shows up in the callers as a failed staging.
QString TestEmailAttachmentStore::source(const QByteArray& bytes)
{
    const QString path = m_root->filePath(QStringLiteral("source.png"));
    return writeBytes(path, bytes) ? path : QString();
}

// Passes the wanted creation time as the staging clock, so the manifest is written by the real
// code and stays consistent with the copy. The error text is dropped; callers check for an empty
// path.
QString TestEmailAttachmentStore::stageAged(const QDateTime& created)
{
    QString error;
    const QString staged = stageEmailAttachment(source(), QStringLiteral("Bild.png"), &error, m_store, created);
    return staged;
}

void TestEmailAttachmentStore::stagedEntryDescribesTheCopy()
{
    // The leading byte 0x89 is not valid UTF-8 on its own, so a copy that went through text
    // conversion would differ.
    const QByteArray bytes = "\x89PNG sample bytes";
    // Starts non-empty so that the later check proves a successful call clears the message.
    QString error = QStringLiteral("stale");
    const QString staged = stageEmailAttachment(source(bytes), QStringLiteral("Bild.png"), &error, m_store, kNow);
    QVERIFY2(!staged.isEmpty(), qPrintable(error));
    QVERIFY(error.isEmpty());

    const QFileInfo copy(staged);
    QCOMPARE(copy.fileName(), QStringLiteral("Bild.png"));
    const QString id = copy.dir().dirName();
    QVERIFY(QRegularExpression(QStringLiteral("^[a-f0-9]{32}$")).match(id).hasMatch());
    QCOMPARE(QDir::cleanPath(copy.dir().absolutePath()), QDir::cleanPath(QDir(m_store).filePath(id)));

    QFile file(staged);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    // Store and entry folders are open to the owner alone, and so are both files. The exact
    // comparison also rejects extra bits that a loose umask would let through.
    QCOMPARE(modeBits(m_store), 0700);
    QCOMPARE(modeBits(copy.absolutePath()), 0700);
    QCOMPARE(modeBits(staged), 0600);
    QCOMPARE(modeBits(QDir(copy.absolutePath()).filePath(QStringLiteral("attachment.json"))), 0600);

    const QJsonObject manifest = manifestOf(copy.absolutePath());
    // QJsonObject returns its keys sorted, hence the alphabetical list. An added or missing
    // manifest field breaks this comparison.
    QCOMPARE(manifest.keys(), (QStringList{QStringLiteral("bytes"), QStringLiteral("created"), QStringLiteral("file"),
                                  QStringLiteral("id"), QStringLiteral("kind"), QStringLiteral("sha256")}));
    QCOMPARE(manifest.value(QStringLiteral("kind")).toString(), QStringLiteral("orvanthelix-email-attachment-v1"));
    QCOMPARE(manifest.value(QStringLiteral("id")).toString(), id);
    QCOMPARE(manifest.value(QStringLiteral("file")).toString(), QStringLiteral("Bild.png"));
    // The byte count is stored as a string; toString() on a JSON number would give an empty string
    // and fail here.
    QCOMPARE(manifest.value(QStringLiteral("bytes")).toString(), QString::number(bytes.size()));
    QCOMPARE(manifest.value(QStringLiteral("sha256")).toString(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(manifest.value(QStringLiteral("created")).toString(), QStringLiteral("2026-03-01T12:00:00.000Z"));
    QCOMPARE(sha256HexOfStagedFile(staged), manifest.value(QStringLiteral("sha256")).toString());
    // A file that cannot be read yields an empty hash, not the hash of empty content.
    QVERIFY(sha256HexOfStagedFile(m_root->filePath(QStringLiteral("missing"))).isEmpty());
}

void TestEmailAttachmentStore::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // The limit counts the extension: 176 letters plus the four characters of ".png" make 180, and
    // one more letter is refused.
    QTest::addRow("180 characters") << QString(176, QLatin1Char('a')) + QStringLiteral(".png") << true;
    QTest::addRow("181 characters") << QString(177, QLatin1Char('a')) + QStringLiteral(".png") << false;
    QTest::addRow("umlauts and blanks") << QStringLiteral("Größe 1.png") << true;
    QTest::addRow("dot") << QStringLiteral(".") << false;
    QTest::addRow("two dots") << QStringLiteral("..") << false;
    QTest::addRow("manifest name") << QStringLiteral("attachment.json") << false;
    // The reserved manifest name is compared case-sensitively, so this spelling passes as an
    // ordinary file name.
    QTest::addRow("manifest name in capitals") << QStringLiteral("ATTACHMENT.JSON") << true;
    QTest::addRow("colon") << QStringLiteral("a:b.png") << false;
    QTest::addRow("slash") << QStringLiteral("../x.png") << false;
    QTest::addRow("backslash") << QStringLiteral("a\\b.png") << false;
    QTest::addRow("tab") << QStringLiteral("a\tb.png") << false;
    QTest::addRow("delete") << QStringLiteral("a\x7f.png") << false;
    QTest::addRow("empty") << QString() << false;
}

// Checks the name rule twice, through the predicate and through staging, so that the two cannot
// drift apart.
void TestEmailAttachmentStore::fileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(isValidAttachmentFileName(name), accepted);
    QString error;
    const QString staged = stageEmailAttachment(source(), name, &error, m_store, kNow);
    QCOMPARE(!staged.isEmpty(), accepted);
    QCOMPARE(error, accepted ? QString() : generalMessage());
    // A refused name may leave the store uncreated or created but empty; both are accepted.
    if (!accepted)
        QVERIFY(!QFileInfo::exists(m_store) || QDir(m_store).isEmpty());
}

// Folders that the store did not make count towards its limit of 100. With 98 of them present, two
// stagings succeed, also under the same file name, and the third is refused without deleting or
// adding a folder.
void TestEmailAttachmentStore::hundredFoldersFillTheStore()
{
    QVERIFY(QDir().mkpath(m_store));
    for (int i = 0; i < 98; ++i)
        QVERIFY(QDir(m_store).mkdir(QStringLiteral("foreign-%1").arg(i)));
    QString error;
    QVERIFY(!stageEmailAttachment(source(), QStringLiteral("a.png"), &error, m_store, kNow).isEmpty());
    QVERIFY(!stageEmailAttachment(source(), QStringLiteral("a.png"), &error, m_store, kNow).isEmpty());
    QCOMPARE(QDir(m_store).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 100);
    QVERIFY(stageEmailAttachment(source(), QStringLiteral("a.png"), &error, m_store, kNow).isEmpty());
    QCOMPARE(error, budgetMessage());
    QCOMPARE(QDir(m_store).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 100);
}

void TestEmailAttachmentStore::byteBudget_data()
{
    // Ten bytes are left in the budget: a 10-byte source fills it exactly and is accepted, 11
    // bytes are refused. The manifest still to be written is not counted, or the first row would
    // fail too.
    QTest::addColumn<qint64>("sourceBytes");
    QTest::addColumn<bool>("staged");
    QTest::addRow("exactly at the budget") << qint64(10) << true;
    QTest::addRow("one byte past it") << qint64(11) << false;
}

void TestEmailAttachmentStore::byteBudget()
{
    QFETCH(qint64, sourceBytes);
    QFETCH(bool, staged);
    // A foreign folder holds a sparse file that leaves ten bytes of the budget.
    const QString foreign = QDir(m_store).filePath(QStringLiteral("foreign"));
    QVERIFY(QDir().mkpath(foreign));
    QFile big(QDir(foreign).filePath(QStringLiteral("big.bin")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // The budget goes by file length, so a resize is enough to use it up without writing the data.
    QVERIFY(big.resize(kAttachmentStoreBudget - 10));
    big.close();

    QString error;
    const QString path = stageEmailAttachment(source(QByteArray(sourceBytes, 'x')), QStringLiteral("a.png"), &error,
        m_store, kNow);
    QCOMPARE(!path.isEmpty(), staged);
    QCOMPARE(error, staged ? QString() : budgetMessage());
    // Two folders are the foreign one and the new entry; after a refusal just the foreign one
    // remains.
    QCOMPARE(QDir(m_store).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), staged ? 2 : 1);
}

void TestEmailAttachmentStore::failedCopyLeavesNoFolder_data()
{
    QTest::addColumn<int>("limit");
    // A limit of 40 stops the 100-byte copy itself. A limit of 150 lets the copy through but not
    // the manifest, whose kind, id, hash and timestamp alone take 31 + 32 + 64 + 24 = 151
    // characters.
    QTest::addRow("the copy fails") << 40;
    QTest::addRow("the manifest fails") << 150;
}

void TestEmailAttachmentStore::failedCopyLeavesNoFolder()
{
    QFETCH(int, limit);
    // Written before the limit applies, since 100 bytes would not fit under a limit of 40.
    const QString path = source(QByteArray(100, 'x'));
    QVERIFY(QDir().mkpath(m_store));
    QString error;
    {
        // The block ends the limit before the remaining checks run.
        test::FileSizeLimit fileSize{rlim_t(limit)};
        QVERIFY(fileSize.isActive());
        QVERIFY(stageEmailAttachment(path, QStringLiteral("a.png"), &error, m_store, kNow).isEmpty());
    }
    QCOMPARE(error, generalMessage());
    QVERIFY(QDir(m_store).isEmpty());
    // A folder given as the source is refused with the general message as well.
    QVERIFY(stageEmailAttachment(m_root->path(), QStringLiteral("a.png"), &error, m_store, kNow).isEmpty());
    QCOMPARE(error, generalMessage());
}

void TestEmailAttachmentStore::linkedStoreIsNeitherWrittenNorPruned()
{
    const QString real = m_root->filePath(QStringLiteral("real"));
    QVERIFY(QDir().mkpath(real));
    // Dropping the last path section turns the link into the store's parent, "cache", so the store
    // path passes through a link without being one itself.
    QVERIFY(QFile::link(real, m_store.section(QLatin1Char('/'), 0, -2)));
    QString error;
    QVERIFY(stageEmailAttachment(source(), QStringLiteral("a.png"), &error, m_store, kNow).isEmpty());
    QCOMPARE(error, generalMessage());
    QVERIFY(QDir(real).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()
        || QDir(QDir(real).filePath(QStringLiteral("email-attachments"))).isEmpty());

    // An old entry behind a linked store folder stays.
    const QString direct = m_root->filePath(QStringLiteral("direct"));
    const QString staged = stageEmailAttachment(source(), QStringLiteral("a.png"), &error, direct, kNow);
    QVERIFY(!staged.isEmpty());
    const QString linkedStore = m_root->filePath(QStringLiteral("linked-store"));
    QVERIFY(QFile::link(direct, linkedStore));
    // After 30 days the entry is well past its lifetime, so its survival can be due to nothing but
    // the link.
    pruneEmailAttachments(linkedStore, kNow.addDays(30));
    QVERIFY(QFileInfo::exists(staged));
}

void TestEmailAttachmentStore::pruning_data()
{
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("removed");
    // The lifetime is inclusive: an entry of exactly that age goes, one second less keeps it. The
    // rows with a change use twice the lifetime, so age alone would remove them and the change
    // must be what saves the entry.
    QTest::addRow("exactly seven days") << kAttachmentLifetimeSeconds << QString() << true;
    QTest::addRow("a second younger") << kAttachmentLifetimeSeconds - 1 << QString() << false;
    QTest::addRow("from the future") << qint64(-60) << QString() << false;
    QTest::addRow("a third file") << kAttachmentLifetimeSeconds * 2 << QStringLiteral("third file") << false;
    QTest::addRow("a hidden third file") << kAttachmentLifetimeSeconds * 2 << QStringLiteral("hidden file") << false;
    QTest::addRow("changed content") << kAttachmentLifetimeSeconds * 2 << QStringLiteral("content") << false;
    QTest::addRow("foreign kind") << kAttachmentLifetimeSeconds * 2 << QStringLiteral("kind") << false;
    QTest::addRow("oversized manifest") << kAttachmentLifetimeSeconds * 2 << QStringLiteral("big manifest") << false;
    QTest::addRow("linked manifest") << kAttachmentLifetimeSeconds * 2 << QStringLiteral("linked manifest") << false;
}

void TestEmailAttachmentStore::pruning()
{
    QFETCH(qint64, ageSeconds);
    QFETCH(QString, change);
    QFETCH(bool, removed);

    // A negative age moves creation ahead of the clock: -60 gives 12:01:00 against a current time
    // of 12:00:00.
    const QString staged = stageAged(kNow.addSecs(-ageSeconds));
    QVERIFY(!staged.isEmpty());
    const QDir entry = QFileInfo(staged).dir();
    const QString manifestPath = entry.filePath(QStringLiteral("attachment.json"));
    if (change == QLatin1String("third file")) {
        QVERIFY(writeBytes(entry.filePath(QStringLiteral("notes.txt")), "x"));
    } else if (change == QLatin1String("hidden file")) {
        QVERIFY(writeBytes(entry.filePath(QStringLiteral(".notes")), "x"));
    } else if (change == QLatin1String("content")) {
        // With the length unchanged, the manifest's hash is what gives the edit away.
        QVERIFY(writeBytes(staged, "attachment byteZ")); // same size
    } else if (change == QLatin1String("kind") || change == QLatin1String("big manifest")
        || change == QLatin1String("linked manifest")) {
        QJsonObject manifest = manifestOf(entry.path());
        if (change == QLatin1String("kind"))
            manifest.insert(QStringLiteral("kind"), QStringLiteral("orvanthelix-email-attachment-v2"));
        else
            manifest.insert(QStringLiteral("padding"), QString(4096, QLatin1Char('p')));
        const QByteArray text = QJsonDocument(manifest).toJson(QJsonDocument::Compact);
        if (change == QLatin1String("linked manifest")) {
            const QString elsewhere = m_root->filePath(QStringLiteral("elsewhere.json"));
            // Without the padding the linked manifest matches the original in content and size, so
            // the link is the sole reason to keep the entry.
            manifest.remove(QStringLiteral("padding"));
            QVERIFY(writeBytes(elsewhere, QJsonDocument(manifest).toJson(QJsonDocument::Compact)));
            // QFile::link does not replace an existing file, so the real manifest has to go first.
            QVERIFY(QFile::remove(manifestPath));
            QVERIFY(QFile::link(elsewhere, manifestPath));
        } else {
            QVERIFY(writeBytes(manifestPath, text));
        }
    }

    pruneEmailAttachments(m_store, kNow);
    // Folder and copy must share one fate; a half-removed entry fails one of the two checks.
    QCOMPARE(!QFileInfo::exists(entry.path()), removed);
    QCOMPARE(!QFileInfo::exists(staged), removed);
}

// The moc output is included below because a class with Q_OBJECT is defined in this source file.
ORVANTHELIX_TEST_MAIN(TestEmailAttachmentStore)
#include "tst_email_attachment_store.moc"
