/*
 * Points TMPDIR at different places and checks that temporaryFolderTemplate gives a template
 * inside that folder, or an empty string when it is not an existing folder. Each row gets its own
 * base folder holding a folder "tmp" and a file "file", which the paths in the table refer to.
 * TMPDIR belongs to the whole process, so it is saved before and put back after each row.
 */
#include "support/TestMain.h"

#include "foundation/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orvanthelix;

class TemporaryFolderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_savedTmpdir = qgetenv("TMPDIR"); }
    void cleanup() { qputenv("TMPDIR", m_savedTmpdir); }

    void templateLiesInTheTemporaryFolderOrNowhere_data();
    void templateLiesInTheTemporaryFolderOrNowhere();

private:
    QByteArray m_savedTmpdir;
};

void TemporaryFolderTest::templateLiesInTheTemporaryFolderOrNowhere_data()
{
    QTest::addColumn<QString>("tmpdir"); // relative to a fresh folder
    QTest::addColumn<QString>("expected"); // the same; empty for no template
    QTest::addRow("existing folder") << QStringLiteral("tmp") << QStringLiteral("tmp/orvanthelix-test-XXXXXX");
    // The expected path has a single slash, so the one given must not be doubled.
    QTest::addRow("folder given with a trailing slash")
        << QStringLiteral("tmp/") << QStringLiteral("tmp/orvanthelix-test-XXXXXX");
    // An empty result means there is no silent fallback to another folder.
    QTest::addRow("missing folder") << QStringLiteral("missing") << QString();
    QTest::addRow("a file, not a folder") << QStringLiteral("file") << QString();
}

void TemporaryFolderTest::templateLiesInTheTemporaryFolderOrNowhere()
{
    QFETCH(QString, tmpdir);
    QFETCH(QString, expected);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    // Canonical, as QDir::tempPath() answers.
    const QString root = QDir(base.path()).canonicalPath();
    QVERIFY(QDir(root).mkdir(QStringLiteral("tmp")));
    QFile file(root + QStringLiteral("/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Set only after base is made, because QTemporaryDir itself picks its place through TMPDIR.
    qputenv("TMPDIR", QFile::encodeName(root + QLatin1Char('/') + tmpdir));
    const QString made = temporaryFolderTemplate(QStringLiteral("orvanthelix-test-XXXXXX"));
    // An empty expectation is not joined to root, or a refused row would expect the root folder's
    // path.
    QCOMPARE(made, expected.isEmpty() ? QString() : root + QLatin1Char('/') + expected);
    if (!made.isEmpty()) {
        // Shows that the template works in practice: QTemporaryDir fills in the X's and creates
        // the folder, whose parent must be "tmp".
        QTemporaryDir folder(made);
        QVERIFY(folder.isValid());
        QCOMPARE(QFileInfo(folder.path()).absolutePath(), root + QStringLiteral("/tmp"));
    }
}

ORVANTHELIX_TEST_MAIN(TemporaryFolderTest)
#include "tst_temporary_folder.moc"
