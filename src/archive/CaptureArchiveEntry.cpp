#include "archive/CaptureArchiveEntry.h"

#include "archive/ArchiveDateLabel.h"

#include <QLocale>
#include <QMutex>

#include <optional>

namespace orvanthelix {

// The date label the copies of one listed entry share: a listing hands out
// copies of the entries it keeps, and every view of them would otherwise
// format each label anew.
struct ArchiveDateLabelMemo {
    QMutex mutex;
    std::optional<QLocale> locale; // the one the text was made in
    QString text;
};

QString CaptureArchiveEntry::label() const
{
    if (!m_label.isEmpty())
        return m_label;
    if (!m_dateLabel)
        return archiveDateLabel(created);
    const QLocale locale;
    const QMutexLocker lock(&m_dateLabel->mutex);
    if (m_dateLabel->locale != locale) {
        m_dateLabel->text = archiveDateLabel(created);
        m_dateLabel->locale = locale;
    }
    return m_dateLabel->text;
}

void CaptureArchiveEntry::shareDateLabel()
{
    m_dateLabel = std::make_shared<ArchiveDateLabelMemo>();
}

} // namespace orvanthelix
