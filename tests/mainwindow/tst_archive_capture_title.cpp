// The canvas header's title of an archived capture. The test runs in
// Central European time (TZ is set by its CTest entry).

#include "support/TestMain.h"

#include "mainwindow/ArchiveCaptureTitle.h"

using namespace orvanthelix;

// Checks that archiveCaptureTitle reads the UTC stamp at the start of an entry id, turns it into
// local day and time, and falls back to the given file name when the stamp cannot be read. Each
// row pairs an id with its title in Central European time, so the expected hours hold only with
// that time zone set.
class ArchiveCaptureTitleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void title_data();
    void title();
};

void ArchiveCaptureTitleTest::title_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    const QString uuid = QStringLiteral("-0a1b2c3d-0000-4000-8000-00000000beef");
    QTest::newRow("winter, one hour ahead") << QStringLiteral("20240102T030405123") + uuid
                                            << QStringLiteral("Aufnahme 02.01. · 04:04");
    // 22:00 UTC on 15 July is 00:00 on the 16th at two hours ahead, so the day has to move with
    // the hour.
    QTest::newRow("summer, two hours ahead") << QStringLiteral("20240715T220000000") + uuid
                                             << QStringLiteral("Aufnahme 16.07. · 00:00");
    // 02:30 local does not exist that night; the UTC moment is 03:30 CEST.
    QTest::newRow("into the clock change") << QStringLiteral("20240331T013000000") + uuid
                                           << QStringLiteral("Aufnahme 31.03. · 03:30");
    QTest::newRow("only the stamp") << QStringLiteral("20240102T030405123") << QStringLiteral("Aufnahme 02.01. · 04:04");
    // Digits stand in all the right places, but month 13 is no date, so the file name is used.
    QTest::newRow("month 13") << QStringLiteral("20241302T030405123") + uuid << QStringLiteral("shot.orvanthelix");
    QTest::newRow("no T") << QStringLiteral("20240102-030405123") + uuid << QStringLiteral("shot.orvanthelix");
    QTest::newRow("letters in the time") << QStringLiteral("20240102T03o405123") + uuid
                                         << QStringLiteral("shot.orvanthelix");
    QTest::newRow("too short") << QStringLiteral("20240102T0304") << QStringLiteral("shot.orvanthelix");
    QTest::newRow("empty") << QString() << QStringLiteral("shot.orvanthelix");
}

void ArchiveCaptureTitleTest::title()
{
    QFETCH(QString, id);
    QFETCH(QString, title);
    QCOMPARE(archiveCaptureTitle(id, QStringLiteral("shot.orvanthelix")), title);
}

ORVANTHELIX_TEST_MAIN(ArchiveCaptureTitleTest)
#include "tst_archive_capture_title.moc"
