/*
 * Checks how executables are looked up and how a Tesseract process is set up, using small files
 * created in a temporary folder for each case. The helpers return canonical paths, which serve as
 * the expected results. Cases that change PATH or the working directory of this process hold a
 * Scope that puts them back. The lookup beside the application needs a separate probe program,
 * copied into the temporary tree and run from there.
 */
#include "ocr/ExecutableLookup.h"

#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace orvanthelix;

namespace {

// A name nothing on this machine answers to, so that only the test's own files match.
const QString kTool = QStringLiteral("orvanthelix-lookup-tool");

// Creates missing parent folders, writes the content and then sets the permissions. Returns an
// empty string if the file cannot be opened or fully written. The canonical path matters because
// the temporary folder may itself be reached through a symbolic link.
QString makeFile(const QString& path, QFile::Permissions permissions, const QByteArray& content = "#!/bin/sh\n")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    file.close();
    file.setPermissions(permissions);
    return QFileInfo(path).canonicalFilePath();
}

QString makeTool(const QString& path)
{
    return makeFile(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// Restores PATH and the working directory after each test.
class Scope
{
public:
    Scope() : m_path(qgetenv("PATH")), m_directory(QDir::currentPath()) {}
    // Doing this in the destructor also covers a failed check, since QVERIFY and QCOMPARE return
    // from the test function early.
    ~Scope()
    {
        qputenv("PATH", m_path);
        QDir::setCurrent(m_directory);
    }

private:
    QByteArray m_path;
    QString m_directory;
};

} // namespace

class ExecutableLookupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsProgramBesideTheExecutableFirst()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString application = root.filePath("app/locate_probe");
        QVERIFY(QDir().mkpath(root.filePath("app")));
        // The application folder is that of the running program, so the probe is copied to a place
        // where the test can put a tool next to it.
        QVERIFY(QFile::copy(ORVANTHELIX_LOCATE_PROBE, application));
        const QString beside = makeTool(root.filePath("app/" + kTool));
        const QString onPath = makeTool(root.filePath("path/" + kTool));
        QVERIFY(!beside.isEmpty() && !onPath.isEmpty());

        const auto locate = [&] {
            QProcess probe;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // PATH is changed for the child only. Its working directory holds no tool, so a hit
            // can come only from the probe's folder or from PATH.
            environment.insert("PATH", root.filePath("path"));
            probe.setProcessEnvironment(environment);
            probe.setWorkingDirectory(root.path());
            probe.start(application, {kTool});
            // A failure is returned as text, so the comparison by the caller fails and shows the
            // reason.
            if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
                return QStringLiteral("probe failed: ") + probe.readAllStandardError();
            // Decoded with the local 8-bit encoding because the probe prints through qPrintable,
            // which encodes that way.
            return QString::fromLocal8Bit(probe.readAllStandardOutput());
        };
        QCOMPARE(locate(), beside);
        // With the neighbour gone the same call must fall back to PATH, which shows that the first
        // result was a matter of precedence.
        QVERIFY(QFile::remove(root.filePath("app/" + kTool)));
        QCOMPARE(locate(), onPath);
    }

    void searchesAbsolutePathEntriesInOrder()
    {
        Scope scope;
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString first = makeTool(root.filePath("a/" + kTool));
        const QString second = makeTool(root.filePath("b/" + kTool));
        // Relative and empty entries are skipped, not taken as the working directory.
        makeTool(root.filePath(kTool));
        QVERIFY(QDir::setCurrent(root.path()));
        qputenv("PATH", QStringList{".", "", root.filePath("a"), root.filePath("b")}.join(QDir::listSeparator()).toLocal8Bit());
        QCOMPARE(locateExecutable(kTool), first);
        // A file of the right name without execute permission does not end the search; the next
        // entry is tried.
        QVERIFY(QFile(root.filePath("a/" + kTool)).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(locateExecutable(kTool), second);
    }

    void neverRunsFromTheWorkingDirectory_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("dot") << ".";
        QTest::newRow("relative folder") << "bin";
        // Two separators and nothing else make three empty entries.
        QTest::newRow("empty entries") << QString(QDir::listSeparator()) + QDir::listSeparator();
        QTest::newRow("mixed") << QStringList{".", "bin", ""}.join(QDir::listSeparator());
        // A null string stands for removing the variable, as opposed to setting it to an empty
        // value.
        QTest::newRow("unset") << QString();
    }
    void neverRunsFromTheWorkingDirectory()
    {
        QFETCH(QString, path);
        Scope scope;
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // One tool lies in the working directory and one in its bin folder, so each relative entry
        // in the table has something it could wrongly match.
        QVERIFY(!makeTool(root.filePath(kTool)).isEmpty());
        QVERIFY(!makeTool(root.filePath("bin/" + kTool)).isEmpty());
        QVERIFY(QDir::setCurrent(root.path()));
        if (path.isNull())
            qunsetenv("PATH");
        else
            qputenv("PATH", path.toLocal8Bit());
        QCOMPARE(locateExecutable(kTool), QString());
    }

    // Names with a separator, a drive prefix or only dots, and the empty name, must all give an
    // empty result.
    void looksUpOnlyBareNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("sub-folder") << "sub/" + kTool;
        QTest::newRow("parent folder") << "../" + kTool;
        QTest::newRow("backslash") << "sub\\" + kTool;
        QTest::newRow("drive-relative") << "C:" + kTool;
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("empty") << QString();
    }
    void looksUpOnlyBareNames()
    {
        QFETCH(QString, name);
        Scope scope;
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Each of them would be found, were the name joined to a search-path entry.
        makeTool(root.filePath("path/sub/" + kTool));
        makeTool(root.filePath(kTool));
        makeTool(root.filePath("path/sub\\" + kTool));
        makeTool(root.filePath("path/C:" + kTool));
        qputenv("PATH", root.filePath("path").toLocal8Bit());
        // Working inside the search folder means that a name resolved against the current
        // directory would hit the same files, including the parent's copy for the "../" row.
        QVERIFY(QDir::setCurrent(root.filePath("path")));
        QCOMPARE(locateExecutable(name), QString());
    }

    void testsAbsolutePathsOnly()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString tool = makeTool(root.filePath("real/" + kTool));
        const QString plain = makeFile(root.filePath("plain"), QFile::ReadOwner | QFile::WriteOwner);
        // The link and the path with ".." must both come back as the real file, so callers get one
        // spelling for one program.
        QVERIFY(QFile::link(root.filePath("real/" + kTool), root.filePath("link")));

        QCOMPARE(locateExecutable(root.filePath("real/" + kTool)), tool);
        QCOMPARE(locateExecutable(root.filePath("link")), tool);
        QCOMPARE(locateExecutable(root.filePath("real/../real/" + kTool)), tool);
        // Folders normally carry execute permission on Unix, so that permission alone is not
        // enough to accept a path.
        QCOMPARE(locateExecutable(root.filePath("real")), QString());
        QCOMPARE(locateExecutable(root.filePath("missing")), QString());
        QCOMPARE(locateExecutable(plain), QString());
        QCOMPARE(canonicalExecutablePath(kTool), QString());
    }

    // A null German value means that the file is not created, while an empty English value creates
    // a file of zero bytes. Local data counts only if both files have content and the user has set
    // no prefix; a prefix set to an empty string still counts as set.
    void preparesTesseractForLocalLanguageData_data()
    {
        QTest::addColumn<QByteArray>("german");
        QTest::addColumn<QByteArray>("english");
        QTest::addColumn<QString>("userPrefix");
        QTest::addColumn<bool>("local");
        QTest::newRow("both present") << QByteArray("d") << QByteArray("e") << QString() << true;
        QTest::newRow("English empty") << QByteArray("d") << QByteArray("") << QString() << false;
        QTest::newRow("German missing") << QByteArray() << QByteArray("e") << QString() << false;
        QTest::newRow("user's prefix") << QByteArray("d") << QByteArray("e") << "/opt/tessdata" << false;
        QTest::newRow("user's empty prefix") << QByteArray("d") << QByteArray("e") << "" << false;
    }
    void preparesTesseractForLocalLanguageData()
    {
        QFETCH(QByteArray, german);
        QFETCH(QByteArray, english);
        QFETCH(QString, userPrefix);
        QFETCH(bool, local);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString tesseract = makeTool(root.filePath("tesseract"));
        const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner;
        if (!german.isNull())
            makeFile(root.filePath("tessdata/deu.traineddata"), readable, german);
        makeFile(root.filePath("tessdata/eng.traineddata"), readable, english);
        // Starts empty instead of copying the system environment, so a TESSDATA_PREFIX on the test
        // machine cannot affect the rows.
        QProcessEnvironment environment;
        environment.insert("PATH", "/usr/bin");
        if (!userPrefix.isNull())
            environment.insert("TESSDATA_PREFIX", userPrefix);

        const QProcessEnvironment prepared = localTessdataEnvironment(tesseract, environment);
        // This function puts the full folder path in the variable. The fallback text "unset" tells
        // a missing variable from an empty one.
        QCOMPARE(prepared.value("TESSDATA_PREFIX", "unset"),
                 local ? root.filePath("tessdata") : userPrefix.isNull() ? "unset" : userPrefix);

        QProcess process;
        configureTesseractProcess(process, tesseract, environment);
        // For the process the folder is split in two: it runs in the directory of the program and
        // the prefix is the relative name "tessdata". Without usable local data the working
        // directory stays unset and the user's prefix is kept.
        QCOMPARE(process.workingDirectory(), local ? root.path() : QString());
        QCOMPARE(process.processEnvironment().value("TESSDATA_PREFIX", "unset"),
                 local ? "tessdata" : userPrefix.isNull() ? "unset" : userPrefix);
        // The rest of the caller's environment has to reach the process unchanged.
        QCOMPARE(process.processEnvironment().value("PATH"), QStringLiteral("/usr/bin"));
    }

    // A bare program name gives no folder in which to look for language data, so the environment
    // must come back equal to the one passed in.
    void leavesRelativeTesseractPathsAlone()
    {
        QProcessEnvironment environment;
        environment.insert("PATH", "/usr/bin");
        QCOMPARE(localTessdataEnvironment("tesseract", environment), environment);
    }
};

ORVANTHELIX_TEST_MAIN(ExecutableLookupTest)
#include "tst_executable_lookup.moc"
