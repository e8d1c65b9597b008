/*
 * Decides which entries a filter and search words let through, and counts entries into the tree
 * from which such a filter is chosen. The tree's nodes carry the same kind and value strings that
 * the matching compares, so the two sides have to change together. The tree's counts are gathered
 * in one pass over the entries, and its nodes are then built in display order; matching looks at
 * one entry at a time and keeps no state. Both need the same zone, or an entry created near
 * midnight may be counted under one month and matched under another.
 */
#include "archive/views/ArchiveFilter.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <functional>
#include <map>

namespace orvanthelix {
namespace {

// An entry created on 31 January at 23:30 UTC has the date 1 February in a zone one hour ahead,
// and so belongs to February's node.
QDate localDate(const CaptureArchiveEntry& entry, const QTimeZone& zone)
{
    return entry.created.toTimeZone(zone).date();
}

// Both the month nodes and the month test get their text here, which keeps them equal: March 2024
// is "2024-03" in either place.
QString monthValue(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM"));
}

bool matchesSearch(const CaptureArchiveEntry& entry, const QStringList& words, const QTimeZone& zone)
{
    if (words.isEmpty())
        return true;
    // The fields are joined with spaces, so a word without white space, as archiveSearchWords
    // makes them, cannot match across the border of two fields. Different words may match in
    // different fields: "invoice 03.2024" finds an entry labelled Invoice and dated 15.03.2024.
    const QString searched = QStringList{entry.label(), entry.tags.join(QLatin1Char(' ')), entry.application,
        entry.website, localDate(entry, zone).toString(QStringLiteral("dd.MM.yyyy"))}
                                 .join(QLatin1Char(' '));
    for (const QString& word : words) {
        if (!searched.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool passes(const CaptureArchiveEntry& entry, const ArchiveFilter& filter, const QTimeZone& zone)
{
    const QString& kind = filter.kind;
    // The group headers restrict nothing, which is why their nodes show the count of all entries.
    if (kind == u"all" || kind == u"applicationGroup" || kind == u"websiteGroup" || kind == u"tagGroup")
        return true;
    if (kind == u"image")
        return entry.kind == CaptureArchiveEntryKind::Image;
    if (kind == u"video")
        return entry.kind == CaptureArchiveEntryKind::Video;
    if (kind == u"step")
        return entry.stepCapture;
    if (kind == u"year") {
        const QDate date = localDate(entry, zone);
        return date.isValid() && QString::number(date.year()) == filter.value;
    }
    if (kind == u"month") {
        const QDate date = localDate(entry, zone);
        return date.isValid() && monthValue(date) == filter.value;
    }
    // Applications and websites are compared whole and with case. An empty value finds the entries
    // that have no such text, the ones counted under "Nicht erfasst".
    if (kind == u"application")
        return entry.application == filter.value;
    if (kind == u"website")
        return entry.website == filter.value;
    // For tags, the empty value stands for entries without tags.
    if (kind == u"tag")
        return filter.value.isEmpty() ? entry.tags.isEmpty() : entry.tags.contains(filter.value, Qt::CaseSensitive);
    return false;
}

ArchiveFilterNode node(const QString& label, int count, const QString& kind, const QString& value = QString())
{
    // The label serves as the tool tip too, until a caller sets another one.
    return {label, label, count, {kind, value}, true, {}};
}

// One child per distinct text, in ascending order of the text's code units;
// emptyLabel stands for the empty text.
QList<ArchiveFilterNode> textNodes(const std::map<QString, int>& counts, const QString& kind, const QString& emptyLabel)
{
    QList<ArchiveFilterNode> children;
    // Only the label is replaced for an empty text; the filter value stays empty, as the matching
    // expects.
    for (const auto& [text, count] : counts)
        children.append(node(text.isEmpty() ? emptyLabel : text, count, kind, text));
    return children;
}

} // namespace

QStringList archiveSearchWords(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // Blank input gives an empty list, and with no words every entry passes the search.
    return text.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
}

bool matchesFilter(const CaptureArchiveEntry& entry, const ArchiveFilter& filter, const QStringList& searchWords,
    const QTimeZone& zone)
{
    return matchesSearch(entry, searchWords, zone) && passes(entry, filter, zone);
}

QList<ArchiveFilterNode> archiveFilterNodes(const QList<CaptureArchiveEntry>& entries, const QTimeZone& zone)
{
    int images = 0;
    int videos = 0;
    int steps = 0;
    int untagged = 0;
    // QString's operator< compares UTF-16 code units, case-sensitively.
    std::map<QString, int> applications;
    std::map<QString, int> websites;
    std::map<QString, int> tags;
    std::map<int, std::map<int, int, std::greater<>>, std::greater<>> months; // newest first
    for (const CaptureArchiveEntry& entry : entries) {
        (entry.kind == CaptureArchiveEntryKind::Video ? videos : images) += 1;
        steps += entry.stepCapture ? 1 : 0;
        // An entry without a valid date is left out of the years and months but still counts in
        // the other nodes. The year and month tests refuse it likewise.
        const QDate date = localDate(entry, zone);
        if (date.isValid())
            ++months[date.year()][date.month()];
        ++applications[entry.application];
        ++websites[entry.website];
        untagged += entry.tags.isEmpty() ? 1 : 0;
        // For the tags a, b, a the third one is first found at index 0, not 2, and is skipped, so
        // a and b each grow by one.
        for (qsizetype i = 0; i < entry.tags.size(); ++i) {
            if (entry.tags.indexOf(entry.tags.at(i)) == i) // an entry counts once per tag
                ++tags[entry.tags.at(i)];
        }
    }

    const int all = int(entries.size());
    QList<ArchiveFilterNode> nodes{
        node(QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Alle Dateien"), all,
            QStringLiteral("all")),
        node(QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Nur Bilder"), images,
            QStringLiteral("image")),
        node(QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Nur Videos"), videos,
            QStringLiteral("video")),
    };
    ArchiveFilterNode step =
        node(QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Schrittfolgen"), steps,
            QStringLiteral("step"));
    // Without step captures the node stays in the tree but is disabled, and its tool tip gives the
    // reason.
    step.enabled = steps > 0;
    step.toolTip = steps > 0 ? QCoreApplication::translate("orvanthelix::CaptureArchiveDialog",
                                   "Nur als Schrittfolge gekennzeichnete Aufnahmen; nummerierte Bildmarkierungen "
                                   "allein sind keine Schrittfolge.")
                             : QCoreApplication::translate("orvanthelix::CaptureArchiveDialog",
                                   "Schrittfolgen werden derzeit nicht automatisch erfasst.");
    nodes.append(step);

    // The locale shapes only the month names shown; the filter values do not depend on it.
    const QLocale locale;
    for (const auto& [year, perMonth] : months) {
        // The year's count is the sum of its months: 2 entries in March and 3 in January make 5,
        // with March listed first.
        int inYear = 0;
        QList<ArchiveFilterNode> children;
        for (const auto& [month, count] : perMonth) {
            inYear += count;
            children.append(node(locale.standaloneMonthName(month, QLocale::LongFormat), count,
                QStringLiteral("month"), monthValue(QDate(year, month, 1))));
        }
        ArchiveFilterNode yearNode = node(QString::number(year), inYear, QStringLiteral("year"), QString::number(year));
        yearNode.children = std::move(children);
        nodes.append(std::move(yearNode));
    }

    const QString notRecorded = QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Nicht erfasst");
    ArchiveFilterNode applicationGroup = node(
        QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Anwendungen"), all,
        QStringLiteral("applicationGroup"));
    applicationGroup.children = textNodes(applications, QStringLiteral("application"), notRecorded);
    nodes.append(std::move(applicationGroup));

    ArchiveFilterNode websiteGroup = node(
        QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Websites"), all,
        QStringLiteral("websiteGroup"));
    websiteGroup.children = textNodes(websites, QStringLiteral("website"), notRecorded);
    nodes.append(std::move(websiteGroup));

    ArchiveFilterNode tagGroup = node(
        QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Tags"), all, QStringLiteral("tagGroup"));
    // Placed ahead of the sorted tags; its empty value is what the tag test reads as "no tags".
    tagGroup.children.append(node(QCoreApplication::translate("orvanthelix::CaptureArchiveDialog", "Ohne Tags"),
        untagged, QStringLiteral("tag")));
    tagGroup.children.append(textNodes(tags, QStringLiteral("tag"), QString()));
    nodes.append(std::move(tagGroup));
    return nodes;
}

} // namespace orvanthelix
