/*
 * Checks that renameWithoutReplacing moves a file to a free name, and refuses when something
 * already has that name, leaving the source in place. Each row names what stands at the target,
 * and the test builds it in a fresh folder, so rows cannot affect each other. The names in the
 * table must match those compared in the test: one that matches no branch leaves the target free.
 */
#include "support/TestMain.h"

#include "foundation/RenameWithoutReplacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace orvanthelix;

class RenameWithoutReplacingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void movesOnlyOntoAFreeName_data();
    void movesOnlyOntoAFreeName();
};

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty one. The callers expect
// non-empty content, so a missing file still fails their comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void RenameWithoutReplacingTest::movesOnlyOntoAFreeName_data()
{
    QTest::addColumn<QString>("atTarget"); // "", "file", "dangling link", "folder"
    QTest::addColumn<bool>("moved");
    QTest::addRow("free name") << QString() << true;
    QTest::addRow("a file there") << QStringLiteral("file") << false;
    // QFile::exists follows links and answers false for this one, so a check made that way would
    // take the name for free.
    QTest::addRow("a dangling link there") << QStringLiteral("dangling link") << false;
    QTest::addRow("an empty folder there") << QStringLiteral("folder") << false;
}

void RenameWithoutReplacingTest::movesOnlyOntoAFreeName()
{
    QFETCH(QString, atTarget);
    QFETCH(bool, moved);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("recording.part"));
    const QString target = folder.filePath(QStringLiteral("recording.mp4"));
    QVERIFY(writeFile(source, "new"));
    if (atTarget == QLatin1String("file"))
        QVERIFY(writeFile(target, "the user's"));
    else if (atTarget == QLatin1String("dangling link"))
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("nowhere")), target));
    else if (atTarget == QLatin1String("folder"))
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("recording.mp4")));

    QCOMPARE(renameWithoutReplacing(source, target), moved);
    // A move must leave nothing under the old name, so a copy or a second hard link would fail
    // here; a refusal must leave the source.
    QCOMPARE(QFile::exists(source), !moved);
    if (moved) {
        QCOMPARE(readFile(target), QByteArray("new"));
    } else {
        QCOMPARE(readFile(source), QByteArray("new"));
        if (atTarget == QLatin1String("file"))
            QCOMPARE(readFile(target), QByteArray("the user's"));
        // Looks at the link itself, since asking whether the target exists would answer false even
        // with the link intact.
        if (atTarget == QLatin1String("dangling link"))
            QVERIFY(QFileInfo(target).isSymLink());
    }
}

ORVANTHELIX_TEST_MAIN(RenameWithoutReplacingTest)
#include "tst_rename_without_replacing.moc"
