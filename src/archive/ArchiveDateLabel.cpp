/*
 * Formats creation times as short local text and reuses pieces made before. Each thread keeps its
 * own DateLabels, so the caches need no lock, and a changed default locale replaces the object
 * together with its texts.
 */
#include "archive/ArchiveDateLabel.h"

#include <QHash>
#include <QLocale>

#include <array>
#include <optional>

namespace orvanthelix {
namespace {

// The texts one thread made under one locale.
class DateLabels {
public:
    explicit DateLabels(const QLocale& locale)
        : m_locale(locale)
    {
        const QString time = locale.timeFormat(QLocale::ShortFormat);
        const auto shows = [&time](QLatin1Char c) { return time.contains(c, Qt::CaseInsensitive); };
        // A cached time text serves a whole minute, so patterns with seconds, milliseconds or a
        // time zone are formatted whole. So are those with quoted literals, which the letter test
        // cannot tell from fields.
        m_split = locale.dateTimeFormat(QLocale::ShortFormat)
                == locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time
            && !shows(QLatin1Char('s')) && !shows(QLatin1Char('z')) && !shows(QLatin1Char('t'))
            && !time.contains(QLatin1Char('\''));
    }

    const QLocale& locale() const { return m_locale; }

    QString operator()(const QDateTime& created)
    {
        const QDateTime local = created.toLocalTime();
        if (!m_split)
            return m_locale.toString(local, QLocale::ShortFormat);
        const QDate day = local.date();
        const QTime clock = local.time();
        // A new day inserts a null string here, which the test below fills.
        QString& date = m_dates[day.toJulianDay()];
        if (date.isNull())
            date = m_locale.toString(day, QLocale::ShortFormat);
        const int minute = clock.hour() * 60 + clock.minute();
        QString& time = m_times[std::size_t(minute)];
        // Made from hour and minute alone: 14:35:10 and 14:35:50 share one text.
        if (time.isNull())
            time = m_locale.toString(QTime(clock.hour(), clock.minute()), QLocale::ShortFormat);
        return date + QLatin1Char(' ') + time;
    }

private:
    QLocale m_locale;
    bool m_split = false;
    QHash<qint64, QString> m_dates;
    std::array<QString, 24 * 60> m_times;
};

} // namespace

QString archiveDateLabel(const QDateTime& created)
{
    thread_local std::optional<DateLabels> labels;
    const QLocale locale;
    if (!labels || labels->locale() != locale)
        labels.emplace(locale);
    return (*labels)(created);
}

} // namespace orvanthelix
