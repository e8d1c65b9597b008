/*
 * Starts the built program as a child process and checks what it prints for two options, then
 * checks the process-wide settings that the other tests of the suite lean on.
 */
#include "support/TestMain.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersVersionAndHelp_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("Orvanthelix 1.5.1");
        QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("--version");
    }

    void answersVersionAndHelp()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcess process;
        process.start(QStringLiteral(ORVANTHELIX_PROGRAM), {option});
        // A false result covers a program that never started as well as one still running after 30
        // seconds.
        QVERIFY(process.waitForFinished(30000));
        // Compared before the exit code, because the code means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(QString::fromUtf8(process.readAllStandardOutput()).contains(expected), qPrintable(option));
    }

    void theGroundIsFixed()
    {
        // Tests of this suite write and clear QSettings, so test mode and a temporary home have to
        // keep them off the user's own files.
        QVERIFY(QStandardPaths::isTestModeEnabled());
        QCOMPARE(QLocale().language(), QLocale::German);
        QCOMPARE(QImageReader::allocationLimit(), 256);
        QCOMPARE(QApplication::font().family(), QStringLiteral("DejaVu Sans"));
        QVERIFY(QDir::homePath().contains(QStringLiteral("orvanthelix-test-")));
    }
};

ORVANTHELIX_TEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
