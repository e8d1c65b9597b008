// The private session folders of gaming runs on real files: which folders a
// later run deletes after a crash, and which it must leave alone.

#include "support/TestMain.h"

#include "platform/windows/GamingSessionDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace orvanthelix;
using windows::GamingSessionDirectory;

namespace {

// The name has the lower-case "session-" prefix that real sessions get, so rows about something
// else are not refused because of the name.
const QString kStale = QStringLiteral("session-Ab12Cd");

// WriteOnly truncates an existing file, so a row can replace the owner.txt that makeStaleFolder()
// wrote. A short write counts as failure.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A folder as a run that died leaves it: its marker, a segment, a chunk.
bool makeStaleFolder(const QString& folder)
{
    // The folder has to exist before the files can be written, and the chain stops at the first
    // failure. No session.lock is left here; the tests that need one add it.
    return QDir().mkpath(folder)
        && writeFile(folder + QStringLiteral("/owner.txt"), GamingSessionDirectory::markerText())
        && writeFile(folder + QStringLiteral("/ring-000000000.mp4"), QByteArray(300, 'v'))
        && writeFile(folder + QStringLiteral("/audio-000000000.wav"), QByteArray(300, 'a'));
}

// The lock-holding helper on path, once it says it holds the lock.
std::unique_ptr<QProcess> holdLock(const QString& path)
{
    // The caller owns the helper, and destroying a QProcess kills a program that still runs, so a
    // lock does not outlast the test that took it.
    auto holder = std::make_unique<QProcess>();
    holder->start(QStringLiteral(ORVANTHELIX_SESSION_LOCK_HOLDER), {path});
    // Waiting for the line, rather than for the start of the program, means the lock is already
    // held when this returns. Null stands for each way of not getting that line within ten
    // seconds, including a helper that ends without a word.
    if (!holder->waitForReadyRead(10000) || holder->readLine() != "locked\n")
        return nullptr;
    return holder;
}

using Setup = std::function<bool(const QString& root, QString* folder)>;

} // namespace

// A Setup builds one row's folder under root, stores its path in *folder and returns whether
// building worked. The metatype lets it be a data column.
Q_DECLARE_METATYPE(Setup)

class GamingSessionDirectoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before every test function and every data row, so each begins with an empty
    // base folder. Replacing m_base also deletes the previous one.
    void init();

    void staleFolders_data();
    void staleFolders();
    void aFolderHeldByAnotherProgramStays();
    void aFolderWhoseHolderDiedGoes();
    void aLinkedRootFailsTheStart();
    void aSessionIsPrivateMarkedLockedAndLeavesNothing();

private:
    std::unique_ptr<QTemporaryDir> m_base;
    QString m_root;
};

void GamingSessionDirectoryTest::init()
{
    m_base = std::make_unique<QTemporaryDir>();
    QVERIFY(m_base->isValid());
    // The root is named but not created: some tests leave that to create(), and one puts a link in
    // its place.
    m_root = m_base->filePath(QStringLiteral("windows-gaming"));
}

void GamingSessionDirectoryTest::staleFolders_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("removed");

    // Builds the complete leftover folder first and then applies one change, so the outcome of a
    // row rests on that change alone. The change is captured by value because the Setup runs long
    // after this function has returned.
    const auto stale = [](const std::function<bool(const QString&)>& change) {
        return Setup([change](const QString& root, QString* folder) {
            *folder = root + QLatin1Char('/') + kStale;
            return makeStaleFolder(*folder) && change(*folder);
        });
    };
    const auto owner = [](const QString& folder) { return folder + QStringLiteral("/owner.txt"); };

    // This is the one row in which the folder goes. It shows that the unchanged folder can be
    // deleted, which gives the refusals below their meaning.
    QTest::addRow("the exact marker, nobody holding it") << stale([](const QString&) { return true; }) << true;
    // The lines follow QLockFile's format: process id, application, host. Whether a process of
    // another host still runs cannot be checked from here, so the lock has to count as held.
    QTest::addRow("a lock of another host") << stale([](const QString& folder) {
        return writeFile(folder + QStringLiteral("/session.lock"), "999999999\nOrvanthelix\nnohost\n");
    }) << false;
    // The marker must match as a whole; finding it at the start of the file is not enough.
    QTest::addRow("the marker and a byte more") << stale([owner](const QString& folder) {
        return writeFile(owner(folder), GamingSessionDirectory::markerText() + 'x');
    }) << false;
    QTest::addRow("the marker without its line feed") << stale([owner](const QString& folder) {
        return writeFile(owner(folder), GamingSessionDirectory::markerText().chopped(1));
    }) << false;
    // The marker moves up into the root and is linked back, so reading owner.txt still gives
    // exactly the right text. Only a look at the file's type can tell the difference.
    QTest::addRow("a linked marker") << stale([owner](const QString& folder) {
        return QFile::rename(owner(folder), folder + QStringLiteral("/../marker"))
            && QFile::link(folder + QStringLiteral("/../marker"), owner(folder));
    }) << false;
    // The link sits two folders down and points to the home folder, so the search for links has to
    // go through the whole tree before anything is deleted.
    QTest::addRow("a link deep inside") << stale([](const QString& folder) {
        return QDir().mkpath(folder + QStringLiteral("/a/b"))
            && QFile::link(QDir::homePath(), folder + QStringLiteral("/a/b/home"));
    }) << false;
    // QFileInfo::exists() follows links and reports false for this one, so a check by existence
    // would miss it.
    QTest::addRow("a dangling link") << stale([](const QString& folder) {
        return QFile::link(QStringLiteral("/nonexistent"), folder + QStringLiteral("/gone"));
    }) << false;
    // The prefix is compared with case: a capital S is not a session's name.
    QTest::addRow("named Session-") << Setup([](const QString& root, QString* folder) {
        *folder = root + QStringLiteral("/Session-Ab12Cd");
        return makeStaleFolder(*folder);
    }) << false;
    // Only direct children of the root are candidates. The folder between carries the prefix but
    // no marker of its own, so it stays too, and with it what it contains.
    QTest::addRow("deeper than the root") << Setup([](const QString& root, QString* folder) {
        *folder = root + QStringLiteral("/session-outer/") + kStale;
        return makeStaleFolder(*folder);
    }) << false;
    // The real folder lies beside the root and has everything a leftover needs, but what the root
    // holds is a link to it.
    QTest::addRow("a linked folder") << Setup([](const QString& root, QString* folder) {
        *folder = root + QLatin1Char('/') + kStale;
        return makeStaleFolder(root + QStringLiteral("/../elsewhere"))
            && QFile::link(root + QStringLiteral("/../elsewhere"), *folder);
    }) << false;
}

void GamingSessionDirectoryTest::staleFolders()
{
    QFETCH(Setup, setup);
    QFETCH(bool, removed);

    // The root must exist before the setup runs, since the row with a linked folder puts its link
    // there without creating the root.
    QVERIFY(QDir().mkpath(m_root));
    QString folder;
    QVERIFY(setup(m_root, &folder));
    // QDir::System makes the listing include dangling links, which are left out otherwise.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    GamingSessionDirectory session;
    QVERIFY(session.create(m_root));
    QCOMPARE(!QFileInfo(folder).exists(), removed);
    // A folder that stays must stay complete: deleting some of its files before refusing would
    // show here as a shorter list.
    if (!removed)
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
}

void GamingSessionDirectoryTest::aFolderHeldByAnotherProgramStays()
{
    const QString folder = m_root + QLatin1Char('/') + kStale;
    QVERIFY(makeStaleFolder(folder));
    const std::unique_ptr<QProcess> holder = holdLock(folder + QStringLiteral("/session.lock"));
    QVERIFY(holder);
    {
        GamingSessionDirectory session;
        // A folder that is in use is no reason to fail: the new session starts beside it.
        QVERIFY(session.create(m_root));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/ring-000000000.mp4")));
    }
    // Closing its input is the helper's cue to end. The same folder then goes at the next start,
    // so it was the lock that had kept it.
    holder->closeWriteChannel();
    QVERIFY(holder->waitForFinished(10000));
    GamingSessionDirectory later;
    QVERIFY(later.create(m_root));
    QVERIFY(!QFileInfo::exists(folder));
}

void GamingSessionDirectoryTest::aFolderWhoseHolderDiedGoes()
{
    const QString folder = m_root + QLatin1Char('/') + kStale;
    QVERIFY(makeStaleFolder(folder));
    const std::unique_ptr<QProcess> holder = holdLock(folder + QStringLiteral("/session.lock"));
    QVERIFY(holder);
    // Killed, the helper has no chance to clean up. The check that session.lock is still there
    // makes sure the test is about an abandoned lock and not a missing one.
    holder->kill();
    QVERIFY(holder->waitForFinished(10000));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/session.lock")));

    GamingSessionDirectory session;
    QVERIFY(session.create(m_root));
    QVERIFY(!QFileInfo::exists(folder));
}

void GamingSessionDirectoryTest::aLinkedRootFailsTheStart()
{
    const QString real = m_base->filePath(QStringLiteral("real-root"));
    const QString folder = real + QLatin1Char('/') + kStale;
    // The target holds a folder that would be deleted under a real root, so its survival shows
    // that create() refused the link before cleaning up.
    QVERIFY(makeStaleFolder(folder));
    QVERIFY(QFile::link(real, m_root));

    GamingSessionDirectory session;
    QVERIFY(!session.create(m_root));
    QVERIFY(!session.isActive());
    // Exactly one entry means that no new session folder was made behind the link either.
    QCOMPARE(QDir(real).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{kStale});
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/ring-000000000.mp4")));
}

void GamingSessionDirectoryTest::aSessionIsPrivateMarkedLockedAndLeavesNothing()
{
    GamingSessionDirectory session;
    QVERIFY(session.create(m_root));
    const QString folder = session.path();
    QCOMPARE(QFileInfo(folder).absolutePath(), m_root);
    QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("session-")));
    // Masks out the owner's bits; none of the group's or others' may remain.
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                                  | QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
        QFile::Permissions());
    QFile owner(folder + QStringLiteral("/owner.txt"));
    QVERIFY(owner.open(QIODevice::ReadOnly));
    // The text is spelled out instead of taken from markerText(), so changing the marker fails
    // here. Folders left with the old text would no longer match it and would stay for good.
    QCOMPARE(owner.readAll(), QByteArrayLiteral("Orvanthelix Windows Gaming v1\n"));
    // This holds while the session runs, so being owned does not mean a folder may be deleted; the
    // lock decides that separately.
    QVERIFY(GamingSessionDirectory::isOwnedSessionFolder(folder, m_root));

    // Another program finds the run's lock held, and a second run keeps its folder.
    const std::unique_ptr<QProcess> holder = holdLock(folder + QStringLiteral("/session.lock"));
    QVERIFY(!holder);
    GamingSessionDirectory second;
    QVERIFY(second.create(m_root));
    QVERIFY(QFileInfo::exists(folder));
    // Released before the root is listed below, because its folder would otherwise still be there.
    second.release();

    // Files that arrive after create() have to go with the folder as well.
    QVERIFY(writeFile(folder + QStringLiteral("/ring-000000000.mp4"), QByteArray(300, 'v')));
    session.release();
    QVERIFY(!session.isActive());
    QVERIFY(session.path().isEmpty());
    QVERIFY(QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

ORVANTHELIX_TEST_MAIN(GamingSessionDirectoryTest)

#include "tst_gaming_session_directory.moc"
