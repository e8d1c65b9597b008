/*
 * Splits ffmpeg's progress output into lines and turns the encoded time they report into whole
 * percentages, carrying an unfinished line over to the next chunk.
 */
#include "video/export/ExportProgressReader.h"

#include <algorithm>

namespace orvanthelix {

QList<QByteArray> ProgressLineBuffer::take(QByteArrayView chunk)
{
    QList<QByteArray> lines;
    m_line += chunk;
    qsizetype from = 0;
    for (qsizetype end = m_line.indexOf('\n'); end >= 0; end = m_line.indexOf('\n', from)) {
        lines.append(m_line.sliced(from, end - from));
        from = end + 1;
    }
    m_line.remove(0, from);
    // Checked after the complete lines are taken out, so the limit concerns just the unfinished
    // rest.
    if (m_line.size() > kMaxLineBytes)
        m_line.clear();
    return lines;
}

std::optional<qint64> progressLineValue(QByteArrayView line, QByteArrayView key)
{
    if (!line.startsWith(key))
        return std::nullopt;
    bool ok = false;
    const qint64 value = line.sliced(key.size()).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// At least 1 ms, because read divides by it.
ExportProgressReader::ExportProgressReader(qint64 expectedDurationMs)
    : m_expectedDurationMs(std::max<qint64>(1, expectedDurationMs))
{
}

QList<int> ExportProgressReader::read(QByteArrayView chunk)
{
    QList<int> percentages;
    for (const QByteArray& line : m_lines.take(chunk)) {
        // Microseconds / 10 / milliseconds is already a percentage: 400000 of an expected 2000 ms
        // gives 20. Negative times become 0.
        if (const std::optional<qint64> microseconds = progressLineValue(line, "out_time_us="))
            percentages << int(std::clamp<qint64>(*microseconds / 10 / m_expectedDurationMs, 0, kMaxEncodingPercent));
    }
    return percentages;
}

} // namespace orvanthelix
