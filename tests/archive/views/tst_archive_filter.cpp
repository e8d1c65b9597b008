// The archive workspace's filter over listed entries and the filter tree it
// builds from them. Runs in the time zone of Berlin.
#include "support/TestMain.h"

#include "archive/views/ArchiveFilter.h"

#include <QTimeZone>

using namespace orvanthelix;

namespace {

// The defaults describe a plain image without tags or origin, so a test names only what matters to
// it.
CaptureArchiveEntry entry(const QDateTime& created, CaptureArchiveEntryKind kind = CaptureArchiveEntryKind::Image,
    const QStringList& tags = {}, const QString& application = {}, const QString& website = {},
    const QString& label = QStringLiteral("Aufnahme"), bool step = false)
{
    CaptureArchiveEntry made;
    // An invalid time has no text form, so such an entry gets a fixed id. Entries of the same time
    // share their id.
    made.id = created.isValid() ? created.toString(QStringLiteral("yyyyMMddTHHmmsszzz")) : QStringLiteral("x");
    made.created = created;
    made.kind = kind;
    made.tags = tags;
    made.application = application;
    made.website = website;
    made.setLabel(label);
    made.stepCapture = step;
    return made;
}

// The default of 10:00 UTC is 11:00 or 12:00 in Berlin, so the local date is the same. Tests that
// need the dates to differ pass a late hour.
QDateTime utc(int year, int month, int day, int hour = 10, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

QList<ArchiveFilterNode> nodesOf(const QList<CaptureArchiveEntry>& entries)
{
    // Uses the same zone as the filter test, so the tree and the filter agree on the year and
    // month of an entry.
    return archiveFilterNodes(entries, QTimeZone::systemTimeZone());
}

// One line per node: indentation, label, count, kind, value, and "off" when disabled.
void dump(const QList<ArchiveFilterNode>& nodes, QStringList& lines, const QString& indent = QString())
{
    for (const ArchiveFilterNode& node : nodes) {
        // Each call of arg fills the lowest markers left: %1 and %2, then %3, then %4 to %6. A
        // month node of two entries becomes "  März 2 month=2025-03".
        lines.append(QStringLiteral("%1%2 %3 %4=%5%6")
                         .arg(indent, node.label)
                         .arg(node.count)
                         .arg(node.filter.kind, node.filter.value, node.enabled ? QString() : QStringLiteral(" off")));
        // Children follow their parent directly, two spaces deeper, so the lines keep the order of
        // the tree and a comparison covers nesting as well as counts.
        dump(node.children, lines, indent + QStringLiteral("  "));
    }
}

QStringList dump(const QList<ArchiveFilterNode>& nodes)
{
    QStringList lines;
    dump(nodes, lines);
    return lines;
}

} // namespace

class ArchiveFilterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void matchesFilter_data();
    void matchesFilter();
    void searchWordsSplitAtWhiteSpace();
    void treeCountsEveryEntryInItsGroups();
    void stepCapturesItem();
};

// Fails first when the time zone is not in effect, since the expectations about years and months
// below depend on it.
void ArchiveFilterTest::initTestCase()
{
    // 31 December 2024 23:30 UTC is already 2025 here.
    QCOMPARE(utc(2024, 12, 31, 23, 30).toTimeZone(QTimeZone::systemTimeZone()).date(), QDate(2025, 1, 1));
    // Summer time is two hours ahead, so 22:30 UTC is 00:30 on the next day. With the single hour
    // of winter it would still be 1 July, so this also proves that the zone has its summer rule.
    QCOMPARE(utc(2025, 7, 1, 22, 30).toTimeZone(QTimeZone::systemTimeZone()).date(), QDate(2025, 7, 2));
}

void ArchiveFilterTest::matchesFilter_data()
{
    using Kind = CaptureArchiveEntryKind;
    QTest::addColumn<CaptureArchiveEntry>("entry");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("passes");

    const CaptureArchiveEntry tagged =
        entry(utc(2025, 3, 12), Kind::Image, {"projekt-a", "Rechnung"}, "Firefox", "example.org");
    // Has no tags, application or website and therefore also serves as the entry with nothing
    // recorded.
    const CaptureArchiveEntry video = entry(utc(2025, 3, 12), Kind::Video);
    // This is 00:30 on 1 January 2025 in Berlin, so the local and the UTC time differ in day,
    // month and year.
    const CaptureArchiveEntry newYear = entry(utc(2024, 12, 31, 23, 30));
    const CaptureArchiveEntry stepped = entry(utc(2025, 3, 12), Kind::Image, {}, {}, {}, "Aufnahme", true);

    QTest::addRow("all") << video << "all" << "" << "" << true;
    QTest::addRow("images: an image") << tagged << "image" << "" << "" << true;
    QTest::addRow("images: a video") << video << "image" << "" << "" << false;
    QTest::addRow("videos: a video") << video << "video" << "" << "" << true;
    QTest::addRow("videos: an image") << tagged << "video" << "" << "" << false;
    QTest::addRow("step captures: one") << stepped << "step" << "" << "" << true;
    QTest::addRow("step captures: none") << tagged << "step" << "" << "" << false;
    // A header lets every entry pass: the video has no application and still belongs here.
    QTest::addRow("application header") << video << "applicationGroup" << "" << "" << true;
    QTest::addRow("website header") << video << "websiteGroup" << "" << "" << true;
    QTest::addRow("tag header") << tagged << "tagGroup" << "" << "" << true;
    // An empty value selects the entries without a tag, not all of them; application and website
    // treat it the same way.
    QTest::addRow("untagged: without tags") << video << "tag" << "" << "" << true;
    QTest::addRow("untagged: with tags") << tagged << "tag" << "" << "" << false;
    QTest::addRow("tag: exact") << tagged << "tag" << "projekt-a" << "" << true;
    // The tree's values are compared whole and with their letter case, unlike the search words
    // further down.
    QTest::addRow("tag: other letter case") << tagged << "tag" << "Projekt-A" << "" << false;
    QTest::addRow("tag: only a part") << tagged << "tag" << "projekt" << "" << false;
    QTest::addRow("application: exact") << tagged << "application" << "Firefox" << "" << true;
    QTest::addRow("application: other letter case") << tagged << "application" << "firefox" << "" << false;
    QTest::addRow("application: none recorded") << video << "application" << "" << "" << true;
    QTest::addRow("application: none, but recorded") << tagged << "application" << "" << "" << false;
    QTest::addRow("website: exact") << tagged << "website" << "example.org" << "" << true;
    QTest::addRow("website: none recorded") << video << "website" << "" << "" << true;
    QTest::addRow("year of the local time") << newYear << "year" << "2025" << "" << true;
    QTest::addRow("year of the UTC time") << newYear << "year" << "2024" << "" << false;
    QTest::addRow("month of the local time") << newYear << "month" << "2025-01" << "" << true;
    QTest::addRow("month of the UTC time") << newYear << "month" << "2024-12" << "" << false;
    // A kind the filter does not know lets nothing pass.
    QTest::addRow("an unknown kind") << tagged << "folder" << "" << "" << false;

    // Each word may match in a different place: "PROJ" is part of the tag projekt-a, and "03.2025"
    // is part of the date 12.03.2025.
    QTest::addRow("search: tag part and date, any order, any case") << tagged << "all" << "" << "PROJ 03.2025" << true;
    QTest::addRow("search: the same the other way round") << tagged << "all" << "" << " 03.2025\tproj " << true;
    QTest::addRow("search: one word missing") << tagged << "all" << "" << "PROJ 04.2025" << false;
    QTest::addRow("search: application and website") << tagged << "all" << "" << "firefox EXAMPLE" << true;
    QTest::addRow("search: the local date") << newYear << "all" << "" << "01.01.2025" << true;
    // White space gives no words, and without words the search excludes nothing.
    QTest::addRow("search: white space only") << video << "all" << "" << " \t\n " << true;
    // The search alone would find the entry, but the filter must pass too.
    QTest::addRow("search: and the filter") << tagged << "video" << "" << "proj" << false;
    // An open bracket would be an invalid regular expression, so this passes only if the word is
    // taken literally.
    QTest::addRow("search: brackets as written")
        << entry(utc(2025, 3, 12), Kind::Image, {}, {}, {}, "x a(b y") << "all" << "" << "a(b" << true;
    QTest::addRow("search: brackets are no pattern")
        << entry(utc(2025, 3, 12), Kind::Image, {}, {}, {}, "ab") << "all" << "" << "a(b" << false;
    QTest::addRow("search: a star as written")
        << entry(utc(2025, 3, 12), Kind::Image, {}, {}, {}, "1*2") << "all" << "" << "*" << true;
    // As a wildcard the star would match the label "Aufnahme", which contains no star.
    QTest::addRow("search: a star is no wildcard") << video << "all" << "" << "*" << false;
}

void ArchiveFilterTest::matchesFilter()
{
    QFETCH(CaptureArchiveEntry, entry);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, search);
    QFETCH(bool, passes);
    // The qualified name is needed: inside the class, the test method of the same name hides the
    // function under test.
    QCOMPARE(
        orvanthelix::matchesFilter(entry, {kind, value}, archiveSearchWords(search), QTimeZone::systemTimeZone()),
        passes);
}

void ArchiveFilterTest::searchWordsSplitAtWhiteSpace()
{
    // A run of mixed white space separates like a single blank, and blanks at the ends add no
    // empty words.
    QCOMPARE(archiveSearchWords(QStringLiteral("  eins\t zwei\n\ndrei ")), (QStringList{"eins", "zwei", "drei"}));
    QCOMPARE(archiveSearchWords(QStringLiteral(" \t ")), QStringList());
}

void ArchiveFilterTest::treeCountsEveryEntryInItsGroups()
{
    using Kind = CaptureArchiveEntryKind;
    const QList<CaptureArchiveEntry> entries{
        entry(utc(2025, 3, 12), Kind::Image, {"projekt-a", "Zeta"}, "Firefox", "example.org"),
        entry(utc(2025, 3, 1), Kind::Video),
        entry(utc(2024, 12, 31, 23, 30), Kind::Image, {"alpha"}, "Äpfel"),
        entry(utc(2024, 6, 5), Kind::Image, {"Zeta"}, "Zeta", "example.org"),
        // No valid date: counted everywhere but under the years.
        entry(QDateTime(), Kind::Image, {}, "Firefox"),
    };
    // A header counts entries, not the sum of its children: under Tags the children add up to 6
    // for 5 entries, since the first entry has two tags. The years add up to 4, as the entry
    // without a date is left out. The one of 31 December 23:30 UTC counts under January 2025.
    // Years and months run from the newest to the oldest.
    QCOMPARE(dump(nodesOf(entries)),
        (QStringList{
            "Alle Dateien 5 all=",
            "Nur Bilder 4 image=",
            "Nur Videos 1 video=",
            "Schrittfolgen 0 step= off",
            "2025 3 year=2025",
            "  März 2 month=2025-03",
            "  Januar 1 month=2025-01",
            "2024 1 year=2024",
            "  Juni 1 month=2024-06",
            "Anwendungen 5 applicationGroup=",
            // By code units: the empty text first, capitals before small letters, umlauts last.
            "  Nicht erfasst 1 application=",
            "  Firefox 2 application=Firefox",
            "  Zeta 1 application=Zeta",
            "  Äpfel 1 application=Äpfel",
            "Websites 5 websiteGroup=",
            "  Nicht erfasst 3 website=",
            "  example.org 2 website=example.org",
            "Tags 5 tagGroup=",
            "  Ohne Tags 2 tag=",
            "  Zeta 2 tag=Zeta",
            "  alpha 1 tag=alpha",
            "  projekt-a 1 tag=projekt-a",
        }));
    // Tool tips are the labels; a month's is its name.
    const QList<ArchiveFilterNode> nodes = nodesOf(entries);
    // Four fixed items come first, so index 4 is the year 2025 and index 6, after both years, the
    // applications.
    QCOMPARE(nodes.at(4).children.at(0).toolTip, QStringLiteral("März"));
    QCOMPARE(nodes.at(6).children.at(3).toolTip, QStringLiteral("Äpfel"));

    // Without entries the headers and "Ohne Tags" remain with a count of 0, while the years and
    // both "Nicht erfasst" items are left out.
    QCOMPARE(dump(nodesOf({})),
        (QStringList{"Alle Dateien 0 all=", "Nur Bilder 0 image=", "Nur Videos 0 video=", "Schrittfolgen 0 step= off",
            "Anwendungen 0 applicationGroup=", "Websites 0 websiteGroup=", "Tags 0 tagGroup=", "  Ohne Tags 0 tag="}));
}

void ArchiveFilterTest::stepCapturesItem()
{
    const QList<ArchiveFilterNode> without = nodesOf({entry(utc(2025, 3, 12))});
    // Index 3 is the step captures item, which keeps its place when it is disabled, so the indexes
    // of the items after it do not depend on it.
    QVERIFY(!without.at(3).enabled);
    QCOMPARE(without.at(3).toolTip, QStringLiteral("Schrittfolgen werden derzeit nicht automatisch erfasst."));

    const QList<ArchiveFilterNode> with = nodesOf(
        {entry(utc(2025, 3, 12), CaptureArchiveEntryKind::Image, {}, {}, {}, QStringLiteral("A"), true)});
    // A single marked entry is enough to enable the item, and its tool tip changes from the reason
    // for being off to what it selects.
    QVERIFY(with.at(3).enabled);
    QCOMPARE(with.at(3).count, 1);
    QCOMPARE(with.at(3).toolTip,
        QStringLiteral("Nur als Schrittfolge gekennzeichnete Aufnahmen; nummerierte Bildmarkierungen allein sind "
                       "keine Schrittfolge."));
}

ORVANTHELIX_TEST_MAIN(ArchiveFilterTest)
#include "tst_archive_filter.moc"
