#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <optional>

namespace orvanthelix {

// The lines of ffmpeg's "-progress pipe:1" output ("frame=12",
// "out_time_us=400000" …). Chunks may split lines anywhere; only the
// unfinished line is kept, and dropped once it passes kMaxLineBytes.
class ProgressLineBuffer {
public:
    static constexpr qsizetype kMaxLineBytes = 65'536;

    // The lines the chunk completes, in order, without their line feed.
    QList<QByteArray> take(QByteArrayView chunk);

private:
    QByteArray m_line;
};

// The decimal number after key ("out_time_us=") in a progress line; none when
// the line does not start with key or the number does not parse.
std::optional<qint64> progressLineValue(QByteArrayView line, QByteArrayView key);

// Turns the progress output of an encoding ffmpeg into percentages of the
// expected length.
class ExportProgressReader {
public:
    // The share of an export that ends with the encoding: the rest is the
    // check and the copy into the target.
    static constexpr int kMaxEncodingPercent = 98;

    explicit ExportProgressReader(qint64 expectedDurationMs = 0);

    // The percentages (0..kMaxEncodingPercent) of the "out_time_us=" lines
    // the chunk completes, in order.
    QList<int> read(QByteArrayView chunk);

private:
    qint64 m_expectedDurationMs;
    ProgressLineBuffer m_lines;
};

} // namespace orvanthelix
