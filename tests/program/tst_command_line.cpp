#include "ProgramProfile.h"

#include "platform/windows/ActivationServer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

using orvanthelix::test::ProgramProfile;

namespace {

// Waits for one more line on standard output (at most 30 s).
QByteArray nextLine(QProcess& process)
{
    for (int i = 0; i < 300 && !process.canReadLine(); ++i)
        process.waitForReadyRead(100);
    return process.readLine().trimmed();
}

void writeImage(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, "PNG"));
}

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
    void theGroundIsFixed();
};

void CommandLineTest::answersVersionAndHelp_data()
{
    QTest::addColumn<bool>("display");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    for (const bool display : {true, false}) {
        const char* where = display ? "offscreen" : "no display";
        QTest::addRow("version, %s", where) << display << QStringLiteral("--version") << QStringLiteral("Orvanthelix 1.5.1");
        QTest::addRow("help, %s", where) << display << QStringLiteral("--help") << QStringLiteral("--version");
    }
}

void CommandLineTest::answersVersionAndHelp()
{
    QFETCH(bool, display);
    QFETCH(QString, option);
    QFETCH(QString, expected);
    ProgramProfile profile;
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
    QCOMPARE(errors.count('\n'), 1);
    QVERIFY2(errors.startsWith("Orvanthelix kann ohne grafische Anzeige nicht starten"), errors.constData());
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

void CommandLineTest::unknownLongOptionIsNamedShortened()
{
    ProgramProfile profile;
    QProcess process;
    const QString name(100000, QLatin1Char('x'));
    QVERIFY(profile.run(process, {QStringLiteral("--") + name}));
    QCOMPARE(process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(errors.size() < 300, qPrintable(errors.left(300)));
    QVERIFY(errors.contains(name.left(64) + QChar(0x2026)));
}

void CommandLineTest::smokeTestNeedsItsTemporaryFolder()
{
    ProgramProfile profile;
    profile.environment.insert(QStringLiteral("TMPDIR"), profile.workFolder() + QStringLiteral("/missing"));
    QProcess process;
    QVERIFY(profile.run(process, {QStringLiteral("--smoke-test")}));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("Cannot create an isolated smoke-test profile."));
    QVERIFY(!QFileInfo::exists(profile.workFolder() + QStringLiteral("/missing")));
}

void CommandLineTest::smokeTestAfterDoubleDashIsAFileName()
{
    ProgramProfile profile;
    writeImage(profile.workFolder() + QStringLiteral("/--smoke-test"), QSize(31, 17));
    QProcess program;
    profile.start(program, {QStringLiteral("--"), QStringLiteral("--smoke-test")});
    QCOMPARE(nextLine(program), QByteArray(R"({"event":"import-success","height":17,"width":31})"));
    QCOMPARE(program.state(), QProcess::Running); // no smoke test ended it
    program.kill();
    program.waitForFinished();
}

void CommandLineTest::secondStartsHandTheirRequestOver()
{
    ProgramProfile profile;
    writeImage(profile.workFolder() + QStringLiteral("/fixture.png"), QSize(40, 24));
    QProcess first;
    profile.start(first, {});
    const QString socket = orvanthelix::windows::activationSocketPath(profile.dataDirectory());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 30000);

    struct SecondStart {
        QStringList arguments;
        QByteArray firstPrints;
    };
    const QByteArray imported = R"({"event":"import-success","height":24,"width":40})";
    for (const SecondStart& second : {SecondStart{{QStringLiteral("fixture.png")}, imported},
             SecondStart{{}, QByteArray()},
             SecondStart{{QStringLiteral("--capture"), QStringLiteral("fixture.png")}, imported}}) {
        QProcess process;
        QVERIFY(profile.run(process, second.arguments));
        QCOMPARE(process.exitCode(), 0);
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

void CommandLineTest::theGroundIsFixed()
{
    QVERIFY(QStandardPaths::isTestModeEnabled());
    QCOMPARE(QLocale().language(), QLocale::German);
    QCOMPARE(QImageReader::allocationLimit(), 256);
    QCOMPARE(QApplication::font().family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(QDir::homePath().contains(QStringLiteral("orvanthelix-test-")));
}

ORVANTHELIX_TEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
