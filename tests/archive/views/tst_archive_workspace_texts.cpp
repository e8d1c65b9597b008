// The texts the archive workspace makes from its entries: status line,
// card tool tips and properties, in German and the time zone of Berlin.
#include "support/TestMain.h"

#include "archive/views/ArchiveWorkspaceTexts.h"

#include <QTextDocument>
#include <QTimeZone>

using namespace orvanthelix;

namespace {

// Sets no kind, tags, application or website, so the tests see the defaults: the kind reads as an
// image and the rest as missing. The label fits the creation time, since 10:00 UTC on 12 March is
// 11:00 in Berlin, before summer time starts.
CaptureArchiveEntry imageEntry()
{
    CaptureArchiveEntry entry;
    entry.id = QStringLiteral("a");
    entry.created = QDateTime(QDate(2025, 3, 12), QTime(10, 0), QTimeZone::utc());
    entry.setLabel(QStringLiteral("12.03.25 11:00"));
    entry.filePath = QStringLiteral("/archiv/a.orvanthelix");
    entry.sizeBytes = 1536;
    return entry;
}

// Fills the fields the image entry leaves out, so the optional parts of the texts appear as well.
// Its 12345 ms must come out as "12.3 s", cut to one decimal.
CaptureArchiveEntry videoEntry()
{
    CaptureArchiveEntry entry;
    entry.id = QStringLiteral("b");
    entry.kind = CaptureArchiveEntryKind::Video;
    entry.created = QDateTime(QDate(2025, 7, 1), QTime(8, 30), QTimeZone::utc());
    entry.setLabel(QStringLiteral("Vorführung"));
    entry.filePath = entry.mediaPath = QStringLiteral("/archiv/b.video/media.mp4");
    entry.durationMs = 12345;
    entry.sizeBytes = 3 * 1024 * 1024;
    entry.tags = {"Kunde", "projekt-a"};
    entry.application = QStringLiteral("Firefox");
    entry.website = QStringLiteral("example.org");
    return entry;
}

// Builds the expected date with the process's own locale and time zone, so the expected text does
// not hard-code Qt's long date wording.
QString longDate(const CaptureArchiveEntry& entry)
{
    return QLocale().toString(entry.created.toLocalTime(), QLocale::LongFormat);
}

} // namespace

class ArchiveWorkspaceTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void status_data();
    void status();
    void properties_data();
    void properties();
    void cardToolTipShowsPlainText();
};

void ArchiveWorkspaceTextsTest::status_data()
{
    QTest::addColumn<QString>("lastError");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("status");

    // Busy and an empty archive apply here too, so the row fixes the order: the error comes before
    // both.
    QTest::addRow("an error wins") << "Kaputt." << true << 0 << 0 << "Kaputt.";
    // Four of four shown would otherwise give the counts, so being busy comes before them.
    QTest::addRow("busy") << "" << true << 4 << 4 << "Aufnahme wird gespeichert …";
    QTest::addRow("no entries") << "" << false << 0 << 0 << "Noch keine Aufnahmen im Archiv.";
    QTest::addRow("a filter without match") << "" << false << 4 << 0 << "Keine Dateien für diesen Filter gefunden.";
    QTest::addRow("counts") << "" << false << 4 << 3 << "3 von 4 Dateien · Strg/Umschalt für Mehrfachauswahl";
}

void ArchiveWorkspaceTextsTest::status()
{
    QFETCH(QString, lastError);
    QFETCH(bool, busy);
    QFETCH(int, entries);
    QFETCH(int, shown);
    QFETCH(QString, status);
    QCOMPARE(archiveWorkspaceStatus(lastError, busy, entries, shown), status);
}

void ArchiveWorkspaceTextsTest::properties_data()
{
    QTest::addColumn<QList<CaptureArchiveEntry>>("entries");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("text");

    const CaptureArchiveEntry image = imageEntry();
    const CaptureArchiveEntry video = videoEntry();
    const QString imageBlock = "12.03.25 11:00\nTyp: Bildprojekt\nErstellt: " + longDate(image)
        + "\nSpeicherbedarf: 1,50 KiB\nDatei: /archiv/a.orvanthelix\nTags: Keine\nAnwendung: Nicht erfasst\n"
          "Website: Nicht erfasst";
    const QString videoBlock = "Vorführung\nTyp: Video\nErstellt: " + longDate(video)
        + "\nSpeicherbedarf: 3,00 MiB\nDatei: /archiv/b.video/media.mp4\nTags: Kunde, projekt-a\n"
          "Anwendung: Firefox\nWebsite: example.org\nDauer: 12.3 s";

    QTest::addRow("an image") << QList{image, video} << QStringList{"a"} << imageBlock;
    // The point stays a point in German.
    QTest::addRow("a video") << QList{image, video} << QStringList{"b"} << videoBlock;
    // The ids are given as b, a but the blocks come as a, b: the entry list sets the order, with
    // one blank line between blocks.
    QTest::addRow("both, in archive order") << QList{image, video} << QStringList{"b", "a"}
                                            << imageBlock + "\n\n" + videoBlock;
    QTest::addRow("an id not listed") << QList{image} << QStringList{"gone"} << "";
}

void ArchiveWorkspaceTextsTest::properties()
{
    QFETCH(QList<CaptureArchiveEntry>, entries);
    QFETCH(QStringList, ids);
    QFETCH(QString, text);
    // Turning the ids into a set drops their order and any duplicates, so the function can only
    // take the order from the entries.
    QCOMPARE(archivePropertiesText(entries, QSet<QString>(ids.cbegin(), ids.cend())), text);
    // The sum is 3147264 bytes, about 3.001 MiB, which rounds to "3,00". It does not depend on the
    // row's data.
    QCOMPARE(archivePropertiesSummary(2, 1536 + 3 * 1024 * 1024), QStringLiteral("2 Dateien · 3,00 MiB im Archiv"));
}

void ArchiveWorkspaceTextsTest::cardToolTipShowsPlainText()
{
    CaptureArchiveEntry video = videoEntry();
    // Label and tags hold markup and an ampersand, which the tool tip has to show literally.
    video.setLabel(QStringLiteral("<img src=\"x.png\">"));
    video.tags = {"<b>fett</b>", "a&b"};
    const QString toolTip = archiveCardToolTip(video);
    QCOMPARE(toolTip, Qt::convertFromPlainText("Video · <img src=\"x.png\">\n3,00 MiB\n<b>fett</b>, a&b"));
    // Looks at the escaping directly, apart from the comparison with Qt's own conversion above.
    QVERIFY(toolTip.contains("&lt;img"));
    QVERIFY(!toolTip.contains("<b>"));

    // Without tags the text still ends in a line break: the tag line stays, only empty.
    QCOMPARE(archiveCardToolTip(imageEntry()), Qt::convertFromPlainText("Bild · 12.03.25 11:00\n1,50 KiB\n"));
}

ORVANTHELIX_TEST_MAIN(ArchiveWorkspaceTextsTest)
#include "tst_archive_workspace_texts.moc"
