/*
 * Pairs ffmpeg's block announcements with the raw sound bytes that arrive separately.
 * readDiagnostics() reassembles lines and readLine() queues one header per announced block, while
 * readSamples() queues the bytes. The two queues are matched by order alone: the first header
 * describes the bytes at the front. Callers therefore take blocks with peekBlock() followed by
 * dropBlock(), and a failure is permanent for the object.
 */
#include "platform/windows/SoundBlockReader.h"

#include <QByteArrayList>

namespace orvanthelix::windows {

namespace {

// "<key>:<value>" among the space-separated fields of a message.
QByteArrayView fieldOf(const QByteArrayList& fields, QByteArrayView key)
{
    // The colon must follow the key directly, so "n" does not match "nb_samples:1024" and "pts"
    // does not match "pts_time:0.5". Empty fields from doubled spaces fail the size test.
    for (const QByteArray& field : fields) {
        if (field.size() > key.size() && field.startsWith(key) && field.at(key.size()) == ':')
            return QByteArrayView(field).sliced(key.size() + 1);
    }
    return {};
}

bool readInteger(QByteArrayView text, qint64* value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

} // namespace

void SoundBlockReader::readDiagnostics(QByteArrayView chunk)
{
    // ffmpeg's statistics end in a carriage return and may stand in front of
    // a filter's line.
    qsizetype start = 0;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        if (chunk[i] != '\n' && chunk[i] != '\r')
            continue;
        const QByteArrayView piece = chunk.sliced(start, i - start);
        // A line wholly inside this chunk is parsed in place; one begun in an earlier chunk is
        // joined first.
        if (m_unfinishedLine.isEmpty() && !m_lineTooLong) {
            readLine(piece);
        } else if (!m_lineTooLong && m_unfinishedLine.size() + piece.size() <= kMaxLineBytes) {
            m_unfinishedLine.append(piece);
            readLine(m_unfinishedLine);
        }
        m_unfinishedLine.clear();
        m_lineTooLong = false;
        start = i + 1;
    }
    const QByteArrayView rest = chunk.sliced(start);
    // Once a line is too long, its start is discarded and the flag makes later chunks skip the
    // remainder up to the next line end. Without the flag the tail would be parsed as a line of
    // its own.
    if (m_unfinishedLine.size() + rest.size() > kMaxLineBytes) {
        m_unfinishedLine.clear();
        m_lineTooLong = true;
    } else if (!m_lineTooLong) {
        m_unfinishedLine.append(rest);
    }
}

void SoundBlockReader::readLine(QByteArrayView line)
{
    static constexpr QByteArrayView kFilter("[ashowinfo@systemaudio @ ");
    if (line.startsWith("Input #0, pulse, from ")) {
        m_inputOpened = true;
        return;
    }
    const qsizetype filter = line.indexOf(kFilter);
    const qsizetype messageStart = filter < 0 ? -1 : line.indexOf("] ", filter + kFilter.size());
    if (messageStart < 0)
        return;
    const QByteArrayList fields = line.sliced(messageStart + 2).toByteArray().split(' ');
    if (fieldOf(fields, "n").isEmpty())
        return; // the filter's other messages
    Header header;
    const QByteArrayView pts = fieldOf(fields, "pts");
    // A block without a timestamp is still queued, because its bytes are coming and skipping the
    // header would shift the later blocks onto the wrong sound.
    header.timestampError = pts == "NOPTS";
    qint64 rate = 0;
    qint64 channels = 0;
    const bool read = (header.timestampError || readInteger(pts, &header.positionUs))
        && readInteger(fieldOf(fields, "nb_samples"), &header.frames) && readInteger(fieldOf(fields, "rate"), &rate)
        && readInteger(fieldOf(fields, "channels"), &channels) && fieldOf(fields, "fmt") == "s16";
    // The largest block accepted, 480,000 frames or 1,920,000 bytes, stays below kMaxWaitingBytes,
    // so it can gather completely.
    if (!read || rate != kSampleRate || channels != 2 || header.frames < 1 || header.frames > kMaxBlockFrames
        || m_headers.size() >= kMaxWaitingHeaders) {
        m_failed = true;
        return;
    }
    m_headers.append(header);
}

void SoundBlockReader::readSamples(QByteArrayView chunk)
{
    // Handed-out bytes are removed only now, since removing them in dropBlock() would move the
    // buffer's contents each time.
    if (m_consumed > 0) {
        m_samples.remove(0, m_consumed);
        m_consumed = 0;
    }
    m_samples.append(chunk);
    // Announced blocks go out as soon as they are complete, so only sound
    // that no line announces piles up here.
    if (m_samples.size() > kMaxWaitingBytes)
        m_failed = true;
}

std::optional<SoundPacket> SoundBlockReader::peekBlock() const
{
    if (m_failed || m_headers.isEmpty())
        return std::nullopt;
    const Header& header = m_headers.constFirst();
    // Peeking changes nothing, so repeated calls return the same block until it is dropped.
    if (m_samples.size() - m_consumed < header.frames * kBlockAlign)
        return std::nullopt;
    SoundPacket packet;
    packet.data = m_samples.constData() + m_consumed;
    packet.frames = header.frames;
    packet.positionUs = header.positionUs;
    packet.timestampError = header.timestampError;
    return packet;
}

void SoundBlockReader::dropBlock()
{
    if (!peekBlock())
        return;
    // The header and its bytes go together: 1024 frames advance the front by 4096 bytes.
    m_consumed += m_headers.takeFirst().frames * kBlockAlign;
}

} // namespace orvanthelix::windows
