// Where screen videos go and what they are called. The process runs one hour
// ahead of UTC (TZ in the test's environment), so local time shows.

#include "support/TestMain.h"

#include "platform/windows/ScreenVideoOutput.h"

#include <QRegularExpression>

using namespace orvanthelix;

// Checks the pure rules for the video folder, given the Movies and application data paths as
// arguments, and for file names, which join the local time to random-looking hex digits.
class ScreenVideoOutputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void folder_data();
    void folder();
    void nameUsesLocalTimeAndNewDigits();
};

void ScreenVideoOutputTest::folder_data()
{
    QTest::addColumn<QString>("movies");
    QTest::addColumn<QString>("appData");
    QTest::addColumn<QString>("folder");

    QTest::newRow("the Movies location") << "/home/anna/Videos" << "/home/anna/.local/share/Orvanthelix"
                                         << "/home/anna/Videos/Orvanthelix";
    // The program's folder is appended even to application data that already ends in the same
    // name, hence the doubled part.
    QTest::newRow("without one, the application data") << QString() << "/home/anna/.local/share/Orvanthelix"
                                                       << "/home/anna/.local/share/Orvanthelix/Orvanthelix";
    // The separator must not be doubled.
    QTest::newRow("a trailing separator") << "/home/anna/Filme/" << QString() << "/home/anna/Filme/Orvanthelix";
}

void ScreenVideoOutputTest::folder()
{
    QFETCH(QString, movies);
    QFETCH(QString, appData);
    QFETCH(QString, folder);
    QCOMPARE(windows::screenVideoFolder(movies, appData), folder);
}

void ScreenVideoOutputTest::nameUsesLocalTimeAndNewDigits()
{
    // One hour ahead of UTC, 13:05:09 has to appear as 14-05-09 in the name.
    const QDateTime utc(QDate(2024, 3, 7), QTime(13, 5, 9), Qt::UTC);
    const QString first = windows::newScreenVideoFileName(utc);
    const QString second = windows::newScreenVideoFileName(utc);
    const QRegularExpression shape(QStringLiteral("^Orvanthelix-2024-03-07-14-05-09-[0-9a-f]{8}\\.mp4$"));
    QVERIFY2(shape.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(shape.match(second).hasMatch(), qPrintable(second));
    // Both names share the same second, so only the eight hex digits keep a second video from
    // taking the first one's name.
    QVERIFY(first != second);
}

ORVANTHELIX_TEST_MAIN(ScreenVideoOutputTest)
#include "tst_screen_video_output.moc"
