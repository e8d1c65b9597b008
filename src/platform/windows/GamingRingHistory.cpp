/*
 * Keeps the lists of picture segments and sound chunks a recording has produced, taking in only
 * whole, consecutive, plausible entries of ffmpeg's segment list. Text read from disk passes
 * through takeSegmentList, which skips numbers up to m_lastSegmentIndex and checks the rest
 * against the end of the last kept segment. pruneCutoff then works out from both lists how far
 * back history is needed, and prune deletes files and entries up to that point. The index outlives
 * pruning, so a line that ffmpeg's list still holds is not taken in again after its file is gone.
 */
#include "platform/windows/GamingRingHistory.h"

#include "foundation/BoundedFileRead.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanthelix::windows {
namespace {

constexpr qint64 kMicrosecondsPerSecond = 1000000;
// Keeps rounding in the list's decimal times from deleting an entry that ends right at the cutoff:
// with cutoff 62, an end of 61.9995 stays and 61.99 goes.
constexpr double kPruneToleranceSeconds = 0.001;
constexpr int kHistoryMarginSeconds = 4;

const QString kSegmentList = QStringLiteral("segments.csv");

// The nine digits after the last "ring-" (the file name's: a folder may hold
// the word too), so that known lines are passed over without the pattern.
qint64 quickSegmentNumber(QByteArrayView line)
{
    // The nine digits start 5 characters after the match, so they end at 14; a shorter line gives
    // -1 and is left to the full pattern.
    const qsizetype at = line.lastIndexOf("ring-");
    if (at < 0 || at + 14 > line.size())
        return -1;
    qint64 number = 0;
    for (qsizetype i = at + 5; i < at + 14; ++i) {
        const char digit = line.at(i);
        if (digit < '0' || digit > '9')
            return -1;
        number = number * 10 + (digit - '0');
    }
    return number;
}

// Relies on the list being in time order: it stops at the first entry that is recent enough. The
// entry goes only after its file, so a file that is still in use is tried again on the next call.
void pruneList(QList<RingSegment>& list, double cutoff)
{
    while (!list.isEmpty() && list.first().endSeconds < cutoff - kPruneToleranceSeconds) {
        const QString path = list.first().path;
        if (!QFile::remove(path)) {
            // A failed removal is fine when the file is already gone. exists() follows links and
            // is false for a broken one, hence the separate link check.
            const QFileInfo left(path);
            if (left.exists() || left.isSymLink())
                return;
        }
        list.removeFirst();
    }
}

} // namespace

std::optional<SegmentListEntry> readSegmentListLine(QByteArrayView line)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^"?(?:[^,]*[/\\])?(ring-([0-9]{9})\.mp4)"?,([0-9.]+),([0-9.]+)$)re"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(line.trimmed()));
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern lets any mix of digits and dots through, so "1.2.3" gets this far and is refused
    // only by the conversion.
    bool startRead = false;
    bool endRead = false;
    SegmentListEntry entry;
    entry.fileName = match.captured(1);
    entry.number = match.captured(2).toLongLong();
    entry.startSeconds = match.captured(3).toDouble(&startRead);
    entry.endSeconds = match.captured(4).toDouble(&endRead);
    if (!startRead || !endRead)
        return std::nullopt;
    return entry;
}

qint64 availableEndUs(qint64 sessionStartUs, qint64 lastVideoUs, bool camera, qint64 lastCameraUs, int fps,
    qint64 nowUs)
{
    // A time of 0 stands for no frame yet, and the check on fps also guards the division below.
    if (lastVideoUs == 0 || (camera && lastCameraUs == 0) || fps <= 0)
        return sessionStartUs;
    // The newest frame lasts until the next one is due: at 60 fps that adds 16666 microseconds.
    // The slower of picture and camera decides the end.
    const qint64 frameUs = kMicrosecondsPerSecond / fps;
    qint64 end = std::min(lastVideoUs + frameUs, nowUs);
    if (camera)
        end = std::min(end, lastCameraUs + frameUs);
    return end;
}

void RingHistory::clear()
{
    m_videoSegments.clear();
    m_audioChunks.clear();
    m_lastSegmentIndex = -1;
    m_lastSegmentList.clear();
}

void RingHistory::addAudioChunks(const QList<SystemAudioSegment>& chunks, qint64 sessionStartUs)
{
    for (const SystemAudioSegment& chunk : chunks)
        m_audioChunks.append({chunk.path, double(chunk.startUs - sessionStartUs) / kMicrosecondsPerSecond,
            double(chunk.endUs - sessionStartUs) / kMicrosecondsPerSecond});
}

RingHistoryError RingHistory::readSegmentList(const QString& folder)
{
    os::BoundedFileContents list
        = os::readBoundedFile(folder + QLatin1Char('/') + kSegmentList, kMaxSegmentListBytes, os::FinalLink::Refuse);
    if (!list.isRead())
        return RingHistoryError::None;
    return takeSegmentList(std::move(list.data), folder);
}

RingHistoryError RingHistory::takeSegmentList(QByteArray text, const QString& folder)
{
    // Cuts off an unfinished last line. Without any line break lastIndexOf gives -1, so the text
    // becomes empty.
    text.truncate(text.lastIndexOf('\n') + 1);
    // The text is remembered only after a pass without error, so a list that failed is examined
    // again even when it has not changed.
    if (text == m_lastSegmentList)
        return RingHistoryError::None;

    for (qsizetype from = 0; from < text.size();) {
        const qsizetype lineEnd = text.indexOf('\n', from);
        const QByteArrayView line = QByteArrayView(text).sliced(from, lineEnd - from);
        from = lineEnd + 1;
        const qint64 quickNumber = quickSegmentNumber(line);
        // The list is read from its top each time, so this cheap check spares the regular
        // expression for lines already counted.
        if (quickNumber >= 0 && quickNumber <= m_lastSegmentIndex)
            continue;
        const std::optional<SegmentListEntry> entry = readSegmentListLine(line);
        if (!entry || entry->number <= m_lastSegmentIndex)
            continue;

        // ffmpeg told to quit before a frame arrived ends with an empty
        // segment: it holds nothing to keep, and does not break the ring.
        if (entry->number == m_lastSegmentIndex + 1 && entry->startSeconds == entry->endSeconds) {
            // The number is counted so that a following segment still counts as consecutive; its
            // times are not kept, so the next join is measured from the last real segment.
            m_lastSegmentIndex = entry->number;
            continue;
        }
        // With no segment kept, at the start or after pruning all of them, there is nothing to
        // join to. Otherwise a start of 4.05 after an end of 4.00 passes, and 4.10 does not.
        const bool joins = m_videoSegments.isEmpty()
            || std::abs(entry->startSeconds - m_videoSegments.last().endSeconds) <= kJoinToleranceSeconds;
        // Segments accepted earlier in this pass stay in the list when an error is returned here
        // or below, and the index stays with them.
        if (entry->number != m_lastSegmentIndex + 1 || entry->startSeconds >= entry->endSeconds
            || entry->endSeconds - entry->startSeconds > kMaxSegmentSeconds || !joins)
            return RingHistoryError::NotContiguous;
        const QFileInfo file(folder + QLatin1Char('/') + entry->fileName);
        // A missing file has size 0 for QFileInfo, so it is refused here too.
        if (file.isSymLink() || file.size() < kMinSegmentBytes)
            return RingHistoryError::SegmentUnavailable;
        m_videoSegments.append({file.filePath(), entry->startSeconds, entry->endSeconds});
        m_lastSegmentIndex = entry->number;
    }
    m_lastSegmentList = std::move(text);
    return RingHistoryError::None;
}

double RingHistory::pruneCutoff(double availableSeconds, bool systemAudio, int historySeconds, bool ringFinished,
    const QList<double>& pendingClipStarts) const
{
    // The slowest source sets the newest usable moment. With 100 s available, picture up to 98,
    // sound up to 96 and 30 s of history, the cutoff is 96 - 30 - 4 = 62.
    double reached = m_videoSegments.isEmpty() ? 0 : std::min(availableSeconds, m_videoSegments.last().endSeconds);
    if (systemAudio)
        reached = m_audioChunks.isEmpty() ? 0 : std::min(reached, m_audioChunks.last().endSeconds);
    double cutoff = std::max(0.0, reached - historySeconds - kHistoryMarginSeconds);
    // Replaces the computed value before the pending clips are applied, so a clip still waiting
    // after the end pulls infinity back to its own start.
    if (ringFinished)
        cutoff = std::numeric_limits<double>::infinity();
    for (const double start : pendingClipStarts)
        cutoff = std::min(cutoff, start);
    return cutoff;
}

void RingHistory::prune(double cutoff)
{
    pruneList(m_videoSegments, cutoff);
    pruneList(m_audioChunks, cutoff);
}

// Walks the folder on disk instead of adding up the lists, so files that no list knows, such as a
// segment still being written, count as well.
bool RingHistory::withinStorageBudget(const QString& folder, const QStringList& savedClips) const
{
    qint64 total = 0;
    for (const QString& clip : savedClips) {
        const QFileInfo file(clip);
        if (file.isFile() && !file.isSymLink())
            total += file.size();
    }
    if (!folder.isEmpty()) {
        QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            entries.next();
            const QFileInfo entry = entries.fileInfo();
            // A link's target could lie outside the folder and its size would say nothing about
            // this run, so a single link fails the whole check.
            if (entry.isSymLink())
                return false;
            if (entry.isFile())
                total += entry.size();
            // Ends the walk early once the answer is settled. A total exactly at the limit gets
            // past here but fails the strict comparison at the end.
            if (total > kStorageLimitBytes)
                return false;
        }
    }
    return total < kStorageLimitBytes && m_videoSegments.size() < kMaxEntries && m_audioChunks.size() < kMaxEntries;
}

} // namespace orvanthelix::windows
