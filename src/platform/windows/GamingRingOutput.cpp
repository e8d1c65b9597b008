/*
 * Turns ffmpeg's two output streams, arriving in arbitrary pieces, into per-stream frame times and
 * a flag that frames are being counted. Diagnostics are buffered until a line is complete, then
 * readLine assigns it to a stream by filter name, checks its time base and time range, and updates
 * m_times. Progress is buffered separately and searched only until the first non-zero frame count.
 * historyStarted joins both results. Times and flag last until clear, so it has to be called
 * before the reader serves another recording.
 */
#include "platform/windows/GamingRingOutput.h"

#include <QByteArrayView>

#include <algorithm>

#include <limits>
#include <optional>

namespace orvanthelix::windows {
namespace {

enum class Stream { Video, Camera, Microphone };

// Compares plain ASCII characters, so the result depends neither on the locale nor on whether char
// is signed, unlike std::isspace.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number of the first "pts:" followed (after blanks) by digits; a
// number too large for qint64 reads as the largest.
std::optional<qint64> firstPts(QByteArrayView line)
{
    // Goes on to the next "pts:" when no digit follows, so "pts:NOPTS" or a negative value is
    // passed over. "pts_time:" does not match at all.
    for (qsizetype at = line.indexOf("pts:"); at >= 0; at = line.indexOf("pts:", at + 4)) {
        qsizetype i = at + 4;
        while (i < line.size() && isSpace(line.at(i)))
            ++i;
        if (i >= line.size() || !isDigit(line.at(i)))
            continue;
        qint64 value = 0;
        for (; i < line.size() && isDigit(line.at(i)); ++i) {
            const int digit = line.at(i) - '0';
            // Tests before multiplying, since signed overflow is undefined. After
            // 922337203685477580 a digit 7 still fits exactly, while an 8 gives the largest value,
            // which the range check in readLine then refuses.
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
                return std::numeric_limits<qint64>::max();
            value = value * 10 + digit;
        }
        return value;
    }
    return std::nullopt;
}

// "time_base: 1/1000000" as a whole number: "1/10000000" is another base.
bool hasMicrosecondTimeBase(QByteArrayView line)
{
    static constexpr QByteArrayView kBase = "time_base: 1/1000000";
    const qsizetype at = line.indexOf(kBase);
    return at >= 0 && (at + kBase.size() == line.size() || !isDigit(line.at(at + kBase.size())));
}

} // namespace

// Assigning a fresh reader resets the buffers, times and flag together, so a field added later is
// covered as well.
void RingOutputReader::clear()
{
    *this = RingOutputReader();
}

// A stream that is not recorded has to be passed as false, or its first time stays 0 and the
// answer never becomes true.
bool RingOutputReader::historyStarted(bool camera, bool microphone) const
{
    return m_framesFlowing && m_times.firstVideoUs != 0 && (!camera || m_times.firstCameraUs != 0)
        && (!microphone || m_times.firstMicrophoneUs != 0);
}

RingOutputError RingOutputReader::readDiagnostics(const QByteArray& chunk, qint64 sessionStartUs, qint64 nowUs,
    qint64 sessionMs)
{
    if (chunk.isEmpty())
        return RingOutputError::None;
    // The tail is kept apart from the line buffer: it retains text that has already been parsed,
    // and is filled even when parsing this chunk fails.
    m_stderrTail += chunk;
    if (m_stderrTail.size() > kTailBytes)
        m_stderrTail.remove(0, m_stderrTail.size() - kTailBytes);
    m_stderrLines += chunk;

    // One limit serves the whole chunk, so its lines are judged against the same clock reading.
    const qint64 limitUs = nowUs + kFutureToleranceUs;
    qsizetype from = 0;
    // Only the offset moves while lines are read; the consumed part is removed once at the end
    // instead of shifting the buffer for each line.
    for (qsizetype end = m_stderrLines.indexOf('\n'); end >= 0; end = m_stderrLines.indexOf('\n', from)) {
        const RingOutputError error
            = readLine(QByteArrayView(m_stderrLines).sliced(from, end - from), sessionStartUs, limitUs, sessionMs);
        from = end + 1;
        if (error != RingOutputError::None) {
            // Drops the offending line too, so the next call continues behind it. The lines after
            // it stay buffered and are read only with the next non-empty chunk.
            m_stderrLines.remove(0, from);
            return error;
        }
    }
    m_stderrLines.remove(0, from);
    return m_stderrLines.size() > kMaxLineBytes ? RingOutputError::InvalidMetadata : RingOutputError::None;
}

RingOutputError RingOutputReader::readLine(QByteArrayView line, qint64 sessionStartUs, qint64 limitUs,
    qint64 sessionMs)
{
    // Lines that name none of the three filters are ordinary ffmpeg messages and are no error.
    Stream stream;
    if (line.contains("showinfo@cursor"))
        stream = Stream::Video;
    else if (line.contains("showinfo@camera"))
        stream = Stream::Camera;
    else if (line.contains("ashowinfo@microphone"))
        stream = Stream::Microphone;
    else
        return RingOutputError::None;

    if (line.contains("config in time_base:")) {
        // Each configuration line decides anew, so a filter set up again with another time base
        // loses its confirmation.
        if (stream == Stream::Video)
            m_times.videoTimeBaseConfirmed = hasMicrosecondTimeBase(line);
        else if (stream == Stream::Camera)
            m_times.cameraTimeBaseConfirmed = hasMicrosecondTimeBase(line);
        return RingOutputError::None;
    }
    const std::optional<qint64> pts = firstPts(line);
    if (!pts)
        return RingOutputError::None;
    // Without a base of one microsecond the number could not be compared with the wall clock. The
    // microphone has no such flag, and only the range check below applies to it.
    if ((stream == Stream::Video && !m_times.videoTimeBaseConfirmed)
        || (stream == Stream::Camera && !m_times.cameraTimeBaseConfirmed))
        return RingOutputError::TimeBaseUnconfirmed;
    if (*pts < sessionStartUs - kPastToleranceUs || *pts > limitUs)
        return RingOutputError::SourceTimeAmbiguous;

    switch (stream) {
    case Stream::Video:
        if (m_times.firstVideoUs == 0)
            m_times.firstVideoUs = *pts;
        // A frame reported out of order does not move the newest time back, but it still counts as
        // a sign of life in lastVideoAtMs.
        m_times.lastVideoUs = std::max(m_times.lastVideoUs, *pts);
        m_times.lastVideoAtMs = sessionMs;
        break;
    case Stream::Camera:
        if (m_times.firstCameraUs == 0)
            m_times.firstCameraUs = *pts;
        m_times.lastCameraUs = std::max(m_times.lastCameraUs, *pts);
        m_times.lastCameraAtMs = sessionMs;
        break;
    case Stream::Microphone:
        if (m_times.firstMicrophoneUs == 0)
            m_times.firstMicrophoneUs = *pts;
        m_times.lastMicrophoneAtMs = sessionMs;
        break;
    }
    return RingOutputError::None;
}

void RingOutputReader::readProgress(const QByteArray& chunk)
{
    if (m_framesFlowing)
        return;
    m_progress += chunk;
    qsizetype from = 0;
    for (qsizetype end = m_progress.indexOf('\n'); end >= 0 && !m_framesFlowing;
         end = m_progress.indexOf('\n', from)) {
        QByteArrayView line = QByteArrayView(m_progress).sliced(from, end - from);
        from = end + 1;
        // Accepts lines ending in CR LF as well; a CR left in place would fail the digit check.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.startsWith("frame="))
            continue;
        line = line.sliced(6);
        while (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t'))
            line = line.sliced(1);
        if (line.isEmpty() || !std::all_of(line.begin(), line.end(), isDigit))
            continue;
        // Looks for a non-zero digit instead of converting, so a count of any length works.
        // "frame=0" leaves the flag false and the search goes on.
        m_framesFlowing = std::any_of(line.begin(), line.end(), [](char c) { return c != '0'; });
    }
    if (m_framesFlowing) {
        m_progress.clear();
        return;
    }
    m_progress.remove(0, from);
    // What is left is an unfinished line; keeping only its newest bytes bounds the memory if no
    // line break comes.
    if (m_progress.size() > kProgressBytes)
        m_progress.remove(0, m_progress.size() - kProgressBytes);
}

} // namespace orvanthelix::windows
