#include "mainwindow/ArchiveCaptureTitle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

namespace orvanthelix {

QString archiveCaptureTitle(const QString& archiveEntryId, const QString& name)
{
    // Date and time are read apart and joined in UTC, so a stamp that falls
    // into a local clock change still names its moment.
    const QString stamp = archiveEntryId.left(18);
    const bool shaped = stamp.size() == 18 && stamp.at(8) == QLatin1Char('T');
    const QDate date = QDate::fromString(stamp.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(stamp.mid(9), QStringLiteral("HHmmsszzz"));
    if (!shaped || !date.isValid() || !time.isValid())
        return name;
    const QDateTime local = QDateTime(date, time, QTimeZone::utc()).toLocalTime();
    return QCoreApplication::translate("orvanthelix::MainWindow", "Aufnahme %1")
        .arg(local.toString(QStringLiteral("dd.MM. · HH:mm")));
}

} // namespace orvanthelix
