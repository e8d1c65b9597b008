#pragma once

#include <QDateTime>
#include <QString>

namespace orvanthelix {

// The local short date and time text of a creation time, as
// QLocale().toString(created.toLocalTime(), QLocale::ShortFormat) writes it.
// Where the locale's pattern is its date pattern, a space and a time pattern
// to the minute (as most are), each thread makes the date text once per local
// day and the time text once per minute of the day: a view of thousands of
// entries would otherwise spend more on its labels than on the listing.
QString archiveDateLabel(const QDateTime& created);

} // namespace orvanthelix
