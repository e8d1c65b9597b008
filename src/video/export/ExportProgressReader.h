#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

namespace orvanthelix {

// Turns the "-progress pipe:1" output of an encoding ffmpeg into percentages
// of the expected length. Chunks may split lines anywhere; only the
// unfinished line is kept, and dropped once it passes kMaxLineBytes.
class ExportProgressReader {
public:
    static constexpr qsizetype kMaxLineBytes = 65'536;
    // The share of an export that ends with the encoding: the rest is the
    // check and the copy into the target.
    static constexpr int kMaxEncodingPercent = 98;

    explicit ExportProgressReader(qint64 expectedDurationMs = 0);

    // The percentages (0..kMaxEncodingPercent) of the "out_time_us=" lines
    // the chunk completes, in order.
    QList<int> read(QByteArrayView chunk);

private:
    qint64 m_expectedDurationMs;
    QByteArray m_line;
};

} // namespace orvanthelix
