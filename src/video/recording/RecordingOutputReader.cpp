#include "video/recording/RecordingOutputReader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace orvanthelix {

namespace {

// The lines are read by hand, not by regular expressions: ffmpeg prints a
// line or two per frame and sound block, and the reader must keep up with it
// at a small fraction of a core.

using Text = std::string_view;

Text textOf(QByteArrayView bytes)
{
    return Text(bytes.data(), std::size_t(bytes.size()));
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text just before end is suffix.
bool endsAt(Text text, std::size_t end, Text suffix)
{
    return end >= suffix.size() && text.substr(end - suffix.size(), suffix.size()) == suffix;
}

// Reads "(\d+)" at *at and moves past it. A number that does not fit reads
// as 0, as a frame time nobody can trust.
bool readDigits(Text text, std::size_t* at, qint64* number)
{
    constexpr std::size_t kSafeDigits = 18; // always fit
    std::size_t i = *at;
    qint64 value = 0;
    bool fits = true;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (i - *at >= kSafeDigits && (!fits || value > (std::numeric_limits<qint64>::max() - digit) / 10))
            fits = false;
        else
            value = value * 10 + digit;
    }
    if (i == *at)
        return false;
    *at = i;
    *number = fits ? value : 0;
    return true;
}

// Reads "\s*(\d+)" at *at and moves past it.
bool readNumber(Text text, std::size_t* at, qint64* number)
{
    std::size_t i = *at;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (!readDigits(text, &i, number))
        return false;
    *at = i;
    return true;
}

// The showinfo filter a line comes from and what it says. ffmpeg writes
// "[<instance> @ 0x…] <message>"; its statistics, which end in a carriage
// return instead of a line feed, may stand in front of that.
enum class Source { None, Screen, Camera, Microphone };

struct LogLine {
    Source source = Source::None;
    Text message;
};

LogLine logLineOf(Text line)
{
    static constexpr Text kShowinfo("showinfo");
    static constexpr Text kContextEnd("] ");
    for (std::size_t at = line.find('@'); at != Text::npos; at = line.find('@', at + 1)) {
        if (!endsAt(line, at, kShowinfo))
            continue;
        const bool audio = at > kShowinfo.size() && line[at - kShowinfo.size() - 1] == 'a';
        const Text instance = line.substr(at);
        const Source source = audio ? (instance.starts_with("@microphone ") ? Source::Microphone : Source::None)
            : instance.starts_with("@cursor ") ? Source::Screen
            : instance.starts_with("@camera ") ? Source::Camera
                                               : Source::None;
        const std::size_t end = line.find(kContextEnd, at);
        if (source == Source::None || end == Text::npos)
            return {};
        return {source, line.substr(end + kContextEnd.size())};
    }
    return {};
}

// "n:\s*\d+ pts:\s*(\d+)" at the start of a frame message.
bool frameTimeOf(Text message, qint64* pts)
{
    static constexpr Text kFrame("n:");
    static constexpr Text kPts(" pts:");
    std::size_t at = kFrame.size();
    qint64 frame = 0;
    if (!message.starts_with(kFrame) || !readNumber(message, &at, &frame) || message.substr(at, kPts.size()) != kPts)
        return false;
    at += kPts.size();
    return readNumber(message, &at, pts);
}

// The first "pts:\s*(\d+)" of a message.
bool ptsOf(Text message, qint64* pts)
{
    static constexpr Text kPts("pts:");
    for (std::size_t at = message.find(kPts); at != Text::npos; at = message.find(kPts, at + 1)) {
        std::size_t number = at + kPts.size();
        if (readNumber(message, &number, pts))
            return true;
    }
    return false;
}

void keepLast(QByteArray& bytes, qsizetype size)
{
    if (bytes.size() > size)
        bytes.remove(0, bytes.size() - size);
}

} // namespace

RecordingOutputReader::RecordingOutputReader(bool webcam)
    : m_webcam(webcam)
{
}

void RecordingOutputReader::readDiagnostics(QByteArrayView chunk, qint64 clockMs)
{
    appendToTail(chunk);
    const Text text = textOf(chunk);
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != Text::npos; end = text.find('\n', start)) {
        const QByteArrayView piece = chunk.sliced(qsizetype(start), qsizetype(end - start));
        if (m_unfinishedLine.isEmpty()) {
            readLine(piece, clockMs);
        } else {
            m_unfinishedLine.append(piece);
            readLine(m_unfinishedLine, clockMs);
            m_unfinishedLine.resize(0);
        }
        start = end + 1;
    }
    m_unfinishedLine.append(chunk.sliced(qsizetype(start)));
    keepLast(m_unfinishedLine, kDiagnosticsTailBytes);
}

void RecordingOutputReader::readLine(QByteArrayView bytes, qint64 clockMs)
{
    const LogLine line = logLineOf(textOf(bytes));
    qint64 pts = 0;
    switch (line.source) {
    case Source::None:
        return;
    case Source::Microphone:
        if (m_times.microphoneFirstPts == 0 && ptsOf(line.message, &pts))
            m_times.microphoneFirstPts = pts;
        return;
    case Source::Screen:
    case Source::Camera:
        break;
    }
    const bool screen = line.source == Source::Screen;
    if (line.message.starts_with("config in time_base:")) {
        (screen ? m_times.screenTimeBaseOk : m_times.cameraTimeBaseOk) =
            line.message.starts_with("config in time_base: 1/1000000,");
        return;
    }
    if (!frameTimeOf(line.message, &pts))
        return;
    qint64& first = screen ? m_times.screenFirstPts : m_times.cameraFirstPts;
    qint64& last = screen ? m_times.screenLastPts : m_times.cameraLastPts;
    if (first == 0)
        first = pts;
    if (last != 0 && pts <= last)
        m_times.timestampsBroken = true;
    last = pts;
    (screen ? m_times.lastScreenFrameMs : m_times.lastCameraFrameMs) = clockMs;
}

bool RecordingOutputReader::readProgress(QByteArrayView chunk)
{
    if (m_started)
        return false;
    m_progress.append(chunk);
    // The largest count of "(?:^|\n)frame=(\d+)".
    static constexpr Text kFrame("frame=");
    const Text progress = textOf(m_progress);
    qint64 frames = 0;
    for (std::size_t at = progress.find(kFrame); at != Text::npos; at = progress.find(kFrame, at + 1)) {
        std::size_t digits = at + kFrame.size();
        qint64 count = 0;
        if ((at == 0 || progress[at - 1] == '\n') && readDigits(progress, &digits, &count))
            frames = std::max(frames, count);
    }
    keepLast(m_progress, kProgressBytes);
    if (frames <= 0 || (m_webcam && m_times.cameraFirstPts <= 0))
        return false;
    m_started = true;
    m_progress.clear();
    return true;
}

void RecordingOutputReader::appendToTail(QByteArrayView note)
{
    // A ring of the kept size, so that no chunk moves what is already kept.
    if (note.isEmpty())
        return;
    if (m_tail.isEmpty())
        m_tail.resize(kDiagnosticsTailBytes);
    if (note.size() >= kDiagnosticsTailBytes) {
        note = note.last(kDiagnosticsTailBytes);
        m_tailEnd = 0;
        m_tailFull = true;
    }
    const qsizetype first = std::min(note.size(), kDiagnosticsTailBytes - m_tailEnd);
    std::memcpy(m_tail.data() + m_tailEnd, note.data(), std::size_t(first));
    std::memcpy(m_tail.data(), note.data() + first, std::size_t(note.size() - first));
    m_tailFull = m_tailFull || m_tailEnd + note.size() >= kDiagnosticsTailBytes;
    m_tailEnd = (m_tailEnd + note.size()) % kDiagnosticsTailBytes;
}

QByteArray RecordingOutputReader::diagnosticsTail() const
{
    if (!m_tailFull)
        return m_tail.first(m_tailEnd);
    return m_tail.sliced(m_tailEnd) + m_tail.first(m_tailEnd);
}

} // namespace orvanthelix
