/*
 * Runs the built program as a child process and checks what a user would see of it: exit status,
 * standard output and standard error. A test takes a fresh ProgramProfile, changes its environment
 * where the case asks for it, and starts the program through it. Where a second start has to meet
 * a running one, both use the same profile, because the socket between them is found through its
 * data folder. An instance that stays open reports imports as lines of JSON, which nextLine()
 * fetches, and is killed at the end. The last test starts nothing and looks at the test process
 * itself.
 */
#include "ProgramProfile.h"

#include "platform/windows/ActivationServer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using orvanthelix::test::ProgramProfile;

namespace {

// Waits for one more line on standard output (at most 30 s).
QByteArray nextLine(QProcess& process)
{
    // 300 turns of 100 ms make the 30 s. A wait can end with half a line, so the condition is
    // canReadLine() and not the result of the wait. Once the process has ended the waits return at
    // once and the loop runs out quickly.
    for (int i = 0; i < 300 && !process.canReadLine(); ++i)
        process.waitForReadyRead(100);
    // After a timeout this gives the unfinished line or nothing, so the caller's comparison fails
    // instead of hanging.
    return process.readLine().trimmed();
}

// A failing QVERIFY here leaves only this helper: the test is marked as failed, but its next lines
// still run.
void writeImage(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    // The format is named because a path such as "--smoke-test" has no suffix to take it from.
    QVERIFY(image.save(path, "PNG"));
}

// A terminal for a child's standard error, as a user's shell gives it.
class Terminal {
public:
    Terminal()
    {
        // O_NOCTTY keeps the terminal from becoming the test's controlling one, and O_CLOEXEC
        // keeps the master end out of the started programs.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The slave end can be opened only after both grantpt() and unlockpt(). If a step fails
        // the name stays empty, which is what isOpen() reports.
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slave = ::ptsname(m_master);
    }
    ~Terminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    bool isOpen() const { return !m_slave.isEmpty(); }

    // Makes the terminal the standard error of the process started next.
    void attach(QProcess& process) const
    {
        // The lambda holds its own copy of the name, so it does not refer to this object when the
        // process starts.
        const QByteArray slave = m_slave;
        // Runs in the child just before the program is executed, after QProcess has set up its own
        // channels, so dup2() replaces the pipe on standard error. Only plain system calls belong
        // here, because the child of a fork may not rely on locks or the heap. If the open fails,
        // standard error stays the pipe and the terminal reads as empty.
        process.setChildProcessModifier([slave] {
            const int terminal = ::open(slave.constData(), O_RDWR | O_NOCTTY);
            if (terminal >= 0)
                ::dup2(terminal, STDERR_FILENO);
        });
    }
    // What was written so far, with the terminal's line ends made plain.
    QByteArray read() const
    {
        QByteArray bytes;
        char buffer[4096];
        // Output counts as complete after 100 ms of silence, so call this once the process has
        // ended. On Linux a read also fails when nobody holds the slave end any more, which ends
        // the loop without that wait.
        while (true) {
            pollfd ready{m_master, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                break;
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            bytes.append(buffer, qsizetype(got));
        }
        return bytes.replace("\r\n", "\n");
    }

private:
    // Stays -1 if no terminal could be had; the destructor then closes nothing.
    int m_master = -1;
    QByteArray m_slave;
};

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersVersionAndHelp_data();
    void answersVersionAndHelp();
    void helpNamesTheProgramAndItsOptions();
    void startWithoutDisplayFailsInOneLine();
    void unknownLongOptionIsNamedShortened();
    void smokeTestNeedsItsTemporaryFolder();
    void smokeTestAfterDoubleDashIsAFileName();
    void secondStartsHandTheirRequestOver();
    void refusedSecondStartsSayWhy();
    void unknownPlatformEndsInOneLine_data();
    void unknownPlatformEndsInOneLine();
    void nameThatIsNotUtf8Opens();
    void theGroundIsFixed();
};

void CommandLineTest::answersVersionAndHelp_data()
{
    QTest::addColumn<bool>("display");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    // Gives four rows: version and help, each with the offscreen platform and without any display.
    for (const bool display : {true, false}) {
        const char* where = display ? "offscreen" : "no display";
        QTest::addRow("version, %s", where) << display << QStringLiteral("--version") << QStringLiteral("Orvanthelix 1.5.1");
        // The help text is recognised by an option it has to list.
        QTest::addRow("help, %s", where) << display << QStringLiteral("--help") << QStringLiteral("--version");
    }
}

void CommandLineTest::answersVersionAndHelp()
{
    QFETCH(bool, display);
    QFETCH(QString, option);
    QFETCH(QString, expected);
    ProgramProfile profile;
    // The profile sets the offscreen platform itself, so that variable has to go as well as the
    // two that name a display.
    if (!display) {
        profile.environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        profile.environment.remove(QStringLiteral("DISPLAY"));
        profile.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    QProcess process;
    QVERIFY(profile.run(process, {option}));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(QString::fromUtf8(process.readAllStandardOutput()).contains(expected), qPrintable(option));
}

void CommandLineTest::helpNamesTheProgramAndItsOptions()
{
    ProgramProfile profile;
    QProcess process;
    QVERIFY(profile.run(process, {QStringLiteral("--help")}));
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY(help.contains(QStringLiteral("Orvanthelix – Bildschirmaufnahmen, Bildbearbeitung und Videoschnitt")));
    for (const char* option : {"--test-card", "--capture", "--panel", "--smoke-test"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    QVERIFY(help.contains(QStringLiteral("Bild, Orvanthelix-Projekt oder Video öffnen.")));
}

void CommandLineTest::startWithoutDisplayFailsInOneLine()
{
    ProgramProfile profile;
    profile.environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    profile.environment.remove(QStringLiteral("DISPLAY"));
    QProcess process;
    QVERIFY(profile.run(process, {}));
    QCOMPARE(process.exitCode(), 1);
    const QByteArray errors = process.readAllStandardError();
    // Exactly one line feed: the message is there and complete, and no further line from Qt stands
    // beside it.
    QCOMPARE(errors.count('\n'), 1);
    QVERIFY2(errors.startsWith("Orvanthelix kann ohne grafische Anzeige nicht starten"), errors.constData());
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

void CommandLineTest::unknownLongOptionIsNamedShortened()
{
    ProgramProfile profile;
    QProcess process;
    // With its two dashes the argument has 100002 bytes, below the 128 KiB that Linux commonly
    // allows for a single argument, so the program does start.
    const QString name(100000, QLatin1Char('x'));
    QVERIFY(profile.run(process, {QStringLiteral("--") + name}));
    QCOMPARE(process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(errors.size() < 300, qPrintable(errors.left(300)));
    // 64 of the x's must stand directly before the ellipsis (U+2026). The size limit above makes
    // sure that not many more of the 100000 were kept.
    QVERIFY(errors.contains(name.left(64) + QChar(0x2026)));
}

void CommandLineTest::smokeTestNeedsItsTemporaryFolder()
{
    ProgramProfile profile;
    // Replaces the profile's own folder with one that nobody creates.
    profile.environment.insert(QStringLiteral("TMPDIR"), profile.workFolder() + QStringLiteral("/missing"));
    QProcess process;
    QVERIFY(profile.run(process, {QStringLiteral("--smoke-test")}));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("Cannot create an isolated smoke-test profile."));
    // The program has to give up, not create the folder itself.
    QVERIFY(!QFileInfo::exists(profile.workFolder() + QStringLiteral("/missing")));
}

void CommandLineTest::smokeTestAfterDoubleDashIsAFileName()
{
    ProgramProfile profile;
    writeImage(profile.workFolder() + QStringLiteral("/--smoke-test"), QSize(31, 17));
    QProcess program;
    // The name is relative, so it leads to the image in the work folder. Without the double dash
    // the same word would ask for the smoke test.
    profile.start(program, {QStringLiteral("--"), QStringLiteral("--smoke-test")});
    // Compared byte for byte, so the order of the keys counts too.
    QCOMPARE(nextLine(program), QByteArray(R"({"event":"import-success","height":17,"width":31})"));
    QCOMPARE(program.state(), QProcess::Running); // no smoke test ended it
    // The editor would stay open. Waiting after the kill makes sure the process is gone before the
    // profile's folder is removed.
    program.kill();
    program.waitForFinished();
}

void CommandLineTest::secondStartsHandTheirRequestOver()
{
    ProgramProfile profile;
    writeImage(profile.workFolder() + QStringLiteral("/fixture.png"), QSize(40, 24));
    QProcess first;
    profile.start(first, {});
    // Worked out in the test process from the profile's data folder. The file's appearance shows
    // that the first instance has set up its side; starting the second one earlier could make that
    // the first instance.
    const QString socket = orvanthelix::windows::activationSocketPath(profile.dataDirectory());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 30000);

    struct SecondStart {
        QStringList arguments;
        QByteArray firstPrints;
    };
    const QByteArray imported = R"({"event":"import-success","height":24,"width":40})";
    // An empty firstPrints means that the first instance must stay silent. That is not checked in
    // the loop, since silence can only be seen by waiting; the check after the smoke test covers
    // it.
    for (const SecondStart& second : {SecondStart{{QStringLiteral("fixture.png")}, imported},
             SecondStart{{}, QByteArray()},
             SecondStart{{QStringLiteral("--capture"), QStringLiteral("fixture.png")}, imported}}) {
        QProcess process;
        QVERIFY(profile.run(process, second.arguments));
        QCOMPARE(process.exitCode(), 0);
        // Read from the first process: the second has already ended and the import happens in the
        // running one.
        if (!second.firstPrints.isEmpty())
            QCOMPARE(nextLine(first), second.firstPrints);
    }
    // A smoke test beside the running instance checks on its own.
    QProcess smoke;
    QVERIFY(profile.run(smoke, {QStringLiteral("--smoke-test")}));
    QCOMPARE(smoke.exitCode(), 0);
    QVERIFY(smoke.readAllStandardOutput().isEmpty());
    QCOMPARE(first.state(), QProcess::Running);
    first.waitForReadyRead(200);
    QVERIFY2(first.readAllStandardOutput().isEmpty(), "an \"editor\" hand-over opens nothing");
    first.kill();
    first.waitForFinished();
}

void CommandLineTest::refusedSecondStartsSayWhy()
{
    ProgramProfile profile;
    const QString work = profile.workFolder();
    QVERIFY(QDir(work).mkdir(QStringLiteral("folder")));
    // Nobody writes to this pipe, so a plain open for reading would block. The time limit below
    // would notice that.
    QCOMPARE(::mkfifo(QFile::encodeName(work + QStringLiteral("/pipe.png")).constData(), 0600), 0);
    QProcess first;
    profile.start(first, {});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(orvanthelix::windows::activationSocketPath(profile.dataDirectory())), 30000);

    struct Refusal {
        QString argument;
        QByteArray line;
    };
    // The expected lines are bytes, as the terminal delivers them, so the folder goes through the
    // file name encoding.
    const QByteArray workBytes = QFile::encodeName(work);
    const QByteArray missing = "Orvanthelix: Die Datei gibt es nicht: " + workBytes + "/gone.png\n";
    // The socket exists before the first instance's event loop runs; on a loaded machine its first
    // answers can come too late, so wait until it answers at all.
    const auto refusalLine = [&profile](const QString& argument) {
        // Neither the result of the run nor its status is checked here, because an early try may
        // rightly end with another message.
        Terminal terminal;
        QProcess second;
        terminal.attach(second);
        profile.run(second, {argument});
        return terminal.read();
    };
    // The macro evaluates the call again on every try, so each try is a new start of the program.
    QTRY_COMPARE_WITH_TIMEOUT(refusalLine(QStringLiteral("gone.png")), missing, 60000);
    for (const Refusal& refusal : {
             // The same name once more, now with status and time checked as well.
             Refusal{QStringLiteral("gone.png"), missing},
             Refusal{QStringLiteral("folder"), "Orvanthelix: Das ist ein Ordner, keine Datei: " + workBytes + "/folder\n"},
             Refusal{QStringLiteral("pipe.png"),
                 "Orvanthelix: Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet: " + workBytes + "/pipe.png\n"},
             Refusal{QStringLiteral("/dev/zero"),
                 "Orvanthelix: Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet: /dev/zero\n"},
             Refusal{QString(""), "Orvanthelix: Es wurde kein Dateiname angegeben.\n"},
         }) {
        // A new terminal for each start keeps the lines of two refusals apart.
        Terminal terminal;
        QVERIFY(terminal.isOpen());
        QProcess second;
        terminal.attach(second);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(profile.run(second, {refusal.argument}));
        QCOMPARE(second.exitCode(), 1);
        // Well below the 30 s of run(), so a start that hangs on the pipe or on the endless
        // /dev/zero fails here.
        QVERIFY2(clock.elapsed() < 10000, "the second start waited");
        QCOMPARE(terminal.read(), refusal.line);
    }
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

void CommandLineTest::unknownPlatformEndsInOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    // An empty environment column leaves the profile's offscreen in place, so the argument has to
    // win over the variable.
    QTest::newRow("-platform") << QStringList{QStringLiteral("-platform"), QStringLiteral("bogus")} << QString();
    QTest::newRow("--platform") << QStringList{QStringLiteral("--platform"), QStringLiteral("bogus")} << QString();
    QTest::newRow("QT_QPA_PLATFORM") << QStringList() << QStringLiteral("bogus");
    // In such a list the names are separated by semicolons and options follow a colon. The message
    // is expected to name the first entry, as in the other rows.
    QTest::newRow("a list of unknown ones") << QStringList() << QStringLiteral("bogus;other:option=1");
}

void CommandLineTest::unknownPlatformEndsInOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    ProgramProfile profile;
    if (!environment.isEmpty())
        profile.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), environment);
    QProcess process;
    QVERIFY(profile.run(process, arguments)); // a normal exit, no abort
    QCOMPARE(process.exitCode(), 1);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(errors.count(QLatin1Char('\n')), 1);
    QVERIFY2(errors.startsWith(QStringLiteral("Orvanthelix kann ohne grafische Anzeige nicht starten: "
                                              "Das Qt-Plattform-Plug-in „bogus“ ist nicht installiert (vorhanden: ")),
        qPrintable(errors));
    // The list of installed plug-ins in the message must hold the one the other tests run with.
    QVERIFY(errors.contains(QStringLiteral("offscreen")));
}

void CommandLineTest::nameThatIsNotUtf8Opens()
{
    ProgramProfile profile;
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. The second escape ends at the dot,
    // which is no hexadecimal digit.
    const QByteArray name = "bild-\xff\xfe.png";
    writeImage(profile.workFolder() + QStringLiteral("/fixture.png"), QSize(23, 11));
    // The image is saved under a plain name first, because QImage takes a QString; rename() then
    // gets the raw bytes.
    QCOMPARE(::rename(QFile::encodeName(profile.workFolder() + QStringLiteral("/fixture.png")).constData(),
                 (QFile::encodeName(profile.workFolder()) + '/' + name).constData()),
        0);
    // QProcess would re-encode the name as UTF-8: the shell passes its bytes.
    QProcess first;
    profile.environment.insert(QStringLiteral("ORVANTHELIX_PROGRAM"), QStringLiteral(ORVANTHELIX_PROGRAM));
    // The octal 377 and 376 are the bytes 0xff and 0xfe. With exec the program replaces the shell,
    // so output, state and kill() of the QProcess concern the program itself. Its path comes in
    // through the environment and needs no quoting inside the command.
    const QString byName = QStringLiteral("exec \"$ORVANTHELIX_PROGRAM\" \"$(printf 'bild-\\377\\376.png')\"");
    // ProgramProfile::start() runs the program directly, so environment and folder are set here by
    // hand.
    first.setProcessEnvironment(profile.environment);
    first.setWorkingDirectory(profile.workFolder());
    first.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), byName});
    QCOMPARE(nextLine(first), QByteArray(R"({"event":"import-success","height":11,"width":23})"));

    // Handed over by a second start, it opens the same way.
    QProcess second;
    second.setProcessEnvironment(profile.environment);
    second.setWorkingDirectory(profile.workFolder());
    second.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), byName});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    // The first instance prints the line a second time, now for the file that the second start
    // named.
    QCOMPARE(nextLine(first), QByteArray(R"({"event":"import-success","height":11,"width":23})"));
    first.kill();
    first.waitForFinished();
}

// Checks what the shared test main has set before a test runs: a German locale, a fixed font, an
// image limit of 256 MB and a home folder of its own. Other tests compare German texts and write
// settings, so they depend on it.
void CommandLineTest::theGroundIsFixed()
{
    QVERIFY(QStandardPaths::isTestModeEnabled());
    QCOMPARE(QLocale().language(), QLocale::German);
    QCOMPARE(QImageReader::allocationLimit(), 256);
    QCOMPARE(QApplication::font().family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(QDir::homePath().contains(QStringLiteral("orvanthelix-test-")));
}

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included after
// it.
ORVANTHELIX_TEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
