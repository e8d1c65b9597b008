#include "video/export/ExportProgressReader.h"

#include <algorithm>

namespace orvanthelix {

ExportProgressReader::ExportProgressReader(qint64 expectedDurationMs)
    : m_expectedDurationMs(std::max<qint64>(1, expectedDurationMs))
{
}

QList<int> ExportProgressReader::read(QByteArrayView chunk)
{
    static constexpr QByteArrayView kOutTime("out_time_us=");
    QList<int> percentages;
    m_line += chunk;
    qsizetype from = 0;
    for (qsizetype end = m_line.indexOf('\n'); end >= 0; end = m_line.indexOf('\n', from)) {
        const QByteArrayView line = QByteArrayView(m_line).sliced(from, end - from);
        from = end + 1;
        if (!line.startsWith(kOutTime))
            continue;
        bool ok = false;
        const qint64 microseconds = line.sliced(kOutTime.size()).toLongLong(&ok);
        if (ok)
            percentages << int(std::clamp<qint64>(microseconds / 10 / m_expectedDurationMs, 0, kMaxEncodingPercent));
    }
    m_line.remove(0, from);
    if (m_line.size() > kMaxLineBytes)
        m_line.clear();
    return percentages;
}

} // namespace orvanthelix
