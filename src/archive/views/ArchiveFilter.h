#pragma once

#include "archive/CaptureArchiveEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

namespace orvanthelix {

// The filter of the archive workspace: a kind ("all", "image", "video",
// "step", "year", "month", "application", "website", "tag" or one of the
// group headers "applicationGroup", "websiteGroup", "tagGroup") and its
// value (a year, a "yyyy-MM" month, an application, website or tag text).
// Dates are those of the creation time in local time: in the zone a caller
// takes once, QTimeZone::systemTimeZone(), for all its entries (the listing
// writes its labels in that zone too).
struct ArchiveFilter {
    QString kind = QStringLiteral("all");
    QString value;
    bool operator==(const ArchiveFilter&) const = default;
};

// The words of a search text: split at runs of white space, empty parts dropped.
QStringList archiveSearchWords(const QString& text);

// Every search word occurs, ignoring case, in the entry's label, tags,
// application, website or local date ("dd.MM.yyyy"), and the entry passes
// the filter. An unknown kind passes nothing.
bool matchesFilter(const CaptureArchiveEntry& entry, const ArchiveFilter& filter, const QStringList& searchWords,
    const QTimeZone& zone);

// One item of the filter tree: its texts, the number of entries it stands
// for (whatever the search), the filter it chooses and its children.
struct ArchiveFilterNode {
    QString label;
    QString toolTip; // plain text
    int count = 0;
    ArchiveFilter filter;
    bool enabled = true;
    QList<ArchiveFilterNode> children;
    bool operator==(const ArchiveFilterNode&) const = default;
};

// The filter tree over the entries: all, images, videos, step captures,
// the years (newest first) with their months, then the applications,
// websites and tags, each group sorted by its texts' code units.
QList<ArchiveFilterNode> archiveFilterNodes(const QList<CaptureArchiveEntry>& entries, const QTimeZone& zone);

} // namespace orvanthelix
