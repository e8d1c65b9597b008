// The audio lane's peak analysis: one bounded ffmpeg run per source, its
// output read line by line into the peak table, and the hidden decoders of
// the other sources a lane's clips use.

#include "video/widgets/VideoAudioTrack.h"

#include "ocr/ExecutableLookup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace orvanthelix {

namespace {

// Turns audio sources into peak lists by running ffmpeg in a child process and reading its output
// as it arrives. setUpPeakDecoders assigns every distinct source of the clips to this lane or to a
// hidden child, and each of them starts its own run in setPeakSource. readPeakOutput fills a
// pending table, which finishPeakAnalysis publishes once the process has ended well; errors go
// through failPeakAnalysis. Every run carries the generation number it started with, and
// stopPeakAnalysis raises the number, so late signals of an abandoned process are ignored.
constexpr qint64 kReadChunk = 65536;
// Applies to complete lines and to an unfinished rest in the buffer, so output without line breaks
// cannot make the buffer grow without end.
constexpr qsizetype kMaxLine = 4096;
constexpr qsizetype kLogTail = 2000;

// The stream number comes first, so the first colon always ends it even when the path contains
// colons. Stream 1 of /a.wav gives "1:/a.wav"; stream 0 with an empty path gives "0:".
QString sourceKey(const MediaClip& clip)
{
    return QString::number(clip.stream) + QLatin1Char(':') + clip.path;
}

// Drops bytes from the front, as the end of the log is what gets evaluated. With 1990 bytes held
// and 50 added, the first 40 go.
void appendTail(QByteArray& tail, const QByteArray& bytes)
{
    tail += bytes;
    if (tail.size() > kLogTail)
        tail.remove(0, tail.size() - kLogTail);
}

} // namespace

void VideoAudioTrack::setPeakSource(const QString& path, qint64 durationMs, bool enabled, int audioStream)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    const bool hasOutcome = !m_peakProcess.isNull() || !m_peaks.isEmpty() || !m_analysisError.isEmpty();
    // A failed run counts as an answer too, so repeated calls do not start ffmpeg again for the
    // same file. A missing file is different: it fails before its path is stored, so the next call
    // tries again.
    if (enabled && !m_peakSourcePath.isEmpty() && m_peakSourcePath == canonical && audioStream == m_peakStream
        && durationMs == m_peakDurationMs && isPeakSourceUnchanged() && hasOutcome)
        return;

    // Runs for a disabled request as well, which is how that one stops the analysis and hides the
    // lane. For an enabled one the show() below undoes the hiding.
    resetPeakSource();
    if (!enabled)
        return;
    show();
    if (durationMs < 1 || durationMs > kMaxAudioPeakSourceMs || !file.isFile() || !file.isReadable()
        || canonical.isEmpty()) {
        failPeakAnalysis(tr("Die Audioquelle ist nicht verfügbar."));
        return;
    }
    m_peakStream = audioStream;
    m_peakSourcePath = canonical;
    m_peakDurationMs = durationMs;
    m_peakFileSize = file.size();
    m_peakFileModified = file.fileTime(QFileDevice::FileModificationTime);

    const QString program = locateExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty()) {
        failPeakAnalysis(tr("FFmpeg ist für die Audiospur nicht verfügbar."));
        return;
    }
    m_pendingPeaks.start(durationMs);

    // Must be read after resetPeakSource, which raises the number; the handlers below keep this
    // value to recognise their own run.
    const qint64 generation = m_analysisGeneration;
    auto* process = new QProcess(this);
    m_peakProcess = process;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::readyReadStandardOutput, this,
        [this, process, generation] { readPeakOutput(generation, process); });
    connect(process, &QProcess::readyReadStandardError, this,
        [this, process, generation] { readPeakLog(generation, process); });
    connect(process, &QProcess::errorOccurred, this, [this, process, generation](QProcess::ProcessError error) {
        // Other errors end in finished, which reports them.
        if (isCurrentRun(generation, process) && error == QProcess::FailedToStart)
            failPeakAnalysis(tr("Die Audioanalyse konnte nicht gestartet werden."));
    });
    connect(process, &QProcess::finished, this,
        [this, process, generation](int exitCode, QProcess::ExitStatus status) {
            finishPeakAnalysis(generation, process, exitCode, status);
        });
    process->start(program, audioPeakArguments(canonical, audioStream, durationMs), QIODevice::ReadWrite);
    // A start failure can be signalled from within start(). failPeakAnalysis has then already
    // ended the run, and timers started here would count for nothing.
    if (!isCurrentRun(generation, process))
        return; // it could not start, and said so
    // The idle timer is restarted with every chunk of output, while the deadline covers the whole
    // run and is not extended.
    m_idleTimer.start();
    m_deadlineTimer.start(int(audioPeakDeadlineMs(durationMs)));
    setToolTip(tr("Audiospur wird geladen …"));
    update();
}

void VideoAudioTrack::resetPeakSource()
{
    cancelClipDrag();
    // Stopping comes before the fields are cleared, so that nothing of the old run can write into
    // them afterwards. The clips and decoders stay, but the playhead returns to 0.
    stopPeakAnalysis();
    m_peakSourcePath.clear();
    m_peakDurationMs = 0;
    m_peakFileSize = -1;
    m_peakFileModified = QDateTime();
    m_peaks.clear();
    m_pendingPeaks.clear();
    m_analysisError.clear();
    m_outputBuffer.clear();
    m_logTail.clear();
    m_sourceSilent = false;
    m_playheadMs = 0;
    hide();
    update();
}

void VideoAudioTrack::clear()
{
    resetPeakSource();
}

// Both tests are needed: stopping a run changes the generation, whereas a normal finish keeps it
// and only clears the process pointer.
bool VideoAudioTrack::isCurrentRun(qint64 generation, const QProcess* process) const
{
    return generation == m_analysisGeneration && process == m_peakProcess.data();
}

void VideoAudioTrack::readPeakOutput(qint64 generation, QProcess* process)
{
    if (!isCurrentRun(generation, process))
        return;
    while (process->bytesAvailable() > 0) {
        const QByteArray chunk = process->read(kReadChunk);
        if (chunk.isEmpty())
            return;
        m_idleTimer.start();
        m_outputBuffer += chunk;
        qsizetype consumed = 0;
        // Takes all complete lines and cuts them off the buffer once, after the loop. From
        // "ab\ncd\nef" it reads "ab" and "cd", consumed becomes 6, and "ef" waits for the next
        // chunk.
        for (qsizetype end = m_outputBuffer.indexOf('\n'); end >= 0; end = m_outputBuffer.indexOf('\n', consumed)) {
            const QByteArray line = m_outputBuffer.sliced(consumed, end - consumed).trimmed();
            consumed = end + 1;
            if (line.size() > kMaxLine || !m_pendingPeaks.takeLine(line)) {
                // Failing empties the buffer, so consumed no longer fits it and the method has to
                // return at once.
                failPeakAnalysis(tr("Die Antwort der Audioanalyse ist ungültig."));
                return;
            }
        }
        m_outputBuffer.remove(0, consumed);
        if (m_outputBuffer.size() > kMaxLine) {
            failPeakAnalysis(tr("Die Antwort der Audioanalyse ist ungültig."));
            return;
        }
    }
}

void VideoAudioTrack::readPeakLog(qint64 generation, QProcess* process)
{
    if (isCurrentRun(generation, process))
        appendTail(m_logTail, process->readAllStandardError());
}

void VideoAudioTrack::finishPeakAnalysis(qint64 generation, QProcess* process, int exitCode,
    QProcess::ExitStatus status)
{
    if (!isCurrentRun(generation, process))
        return;
    // Fetches output that was not read before the process ended. It has to happen while the run is
    // still current, or readPeakOutput would ignore it; it may itself fail the run, hence the
    // second check.
    readPeakOutput(generation, process);
    if (!isCurrentRun(generation, process))
        return;
    m_idleTimer.stop();
    m_deadlineTimer.stop();
    // Cleared before the checks below, so that a failure there finds no process to stop and leaves
    // this one to deleteLater.
    m_peakProcess.clear();
    process->deleteLater();
    appendTail(m_logTail, process->readAllStandardError());

    if (!isPeakSourceUnchanged()) {
        failPeakAnalysis(tr("Die Audioquelle wurde während der Analyse geändert."));
        return;
    }
    // A successful exit is not enough: there must be at least one frame, and text left without a
    // line break means that the last line was cut off.
    if (exitCode != 0 || status != QProcess::NormalExit || m_pendingPeaks.frameCount() == 0
        || !m_outputBuffer.trimmed().isEmpty()) {
        failPeakAnalysis(tr("Die Audiospur konnte nicht ausgewertet werden."));
        return;
    }
    // Published at once, so painting never sees a half-built table.
    m_peaks = m_pendingPeaks.takeBuckets();
    m_sourceSilent = audioPeakLogSaysSilent(m_logTail);
    m_analysisError.clear();
    setToolTip(tr("Audio"));
    update();
    Q_EMIT peaksReady();
}

void VideoAudioTrack::stopPeakAnalysis()
{
    ++m_analysisGeneration;
    m_idleTimer.stop();
    m_deadlineTimer.stop();
    QProcess* process = m_peakProcess.data();
    if (!process)
        return;
    m_peakProcess.clear();
    disconnect(process, nullptr, this, nullptr);
    // The process outlives this lane until it has ended, and never reaches it
    // again; the application owns it meanwhile, so that one still running when
    // the program ends is reaped with it.
    process->setParent(QCoreApplication::instance());
    // No finished signal will come from a process that is not running, so it is deleted directly.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Two paths lead to deletion, because a process that fails to start reports an error but never
    // finishes. If both apply, the second deleteLater does no harm.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    connect(process, &QProcess::errorOccurred, process, [process] {
        if (process->state() == QProcess::NotRunning)
            process->deleteLater();
    });
    process->kill();
}

void VideoAudioTrack::failPeakAnalysis(const QString& message)
{
    // Stops the run first and emits last, so that listeners already find the error set and the
    // peaks empty. Source path, size and time are kept, which lets setPeakSource recognise the
    // same request again.
    stopPeakAnalysis();
    m_pendingPeaks.clear();
    m_peaks.clear();
    m_sourceSilent = false;
    m_outputBuffer.clear();
    m_analysisError = message;
    setToolTip(message);
    update();
    Q_EMIT analysisFailed(message);
}

bool VideoAudioTrack::isPeakSourceUnchanged() const
{
    if (m_peakSourcePath.isEmpty())
        return false;
    const QFileInfo file(m_peakSourcePath);
    return file.isFile() && file.canonicalFilePath() == m_peakSourcePath && file.size() == m_peakFileSize
        && file.fileTime(QFileDevice::FileModificationTime) == m_peakFileModified;
}

float VideoAudioTrack::peakMaximum(qint64 fromMs, qint64 toMs) const
{
    return audioPeakMaximum(m_peaks, m_peakDurationMs, fromMs, toMs);
}

void VideoAudioTrack::setUpPeakDecoders(const QString& sourcePath, qint64 sourceDurationMs)
{
    QHash<QString, qint64> lengths;
    for (const MediaClip& clip : std::as_const(m_clips)) {
        qint64& length = lengths[sourceKey(clip)];
        // One run per source has to reach the furthest point any of its clips uses: clips of one
        // file ending at 4000 and 9000 ask for 9000 ms. A changed length makes setPeakSource
        // analyse that source anew.
        length = std::max(length, clip.isSourceClip() ? sourceDurationMs : clip.outMs);
    }
    for (auto decoder = m_peakDecoders.begin(); decoder != m_peakDecoders.end();) {
        if (lengths.contains(decoder.key())) {
            ++decoder;
            continue;
        }
        delete decoder.value();
        decoder = m_peakDecoders.erase(decoder);
    }

    QSet<QString> handled;
    for (const MediaClip& clip : std::as_const(m_clips)) {
        const QString key = sourceKey(clip);
        if (handled.contains(key))
            continue;
        handled.insert(key);
        const QString path = clip.isSourceClip() ? sourcePath : clip.path;
        // The recording's first audio stream is the lane's own source.
        if (key == QLatin1String("0:")) {
            setPeakSource(path, lengths.value(key), true, clip.stream);
            continue;
        }
        VideoAudioTrack*& decoder = m_peakDecoders[key];
        if (!decoder) {
            // The lane is the parent, so a decoder is destroyed with it at the latest.
            decoder = new VideoAudioTrack(nullptr, this);
            decoder->setObjectName(QStringLiteral("audioPeakDecoder"));
            connect(decoder, &VideoAudioTrack::peaksReady, this, [this] {
                update();
                Q_EMIT peaksReady();
            });
        }
        decoder->setPeakSource(path, lengths.value(key), true, clip.stream);
        // setPeakSource shows the widget it is called on, so the decoder has to be hidden again
        // after each call.
        decoder->hide();
    }

    // Rebuilt in clip order, because levelAt looks up a decoder by clip index. A source without an
    // entry in the hash is the lane's own.
    m_clipDecoders.clear();
    for (const MediaClip& clip : std::as_const(m_clips))
        m_clipDecoders << m_peakDecoders.value(sourceKey(clip), this);
}

QStringList VideoAudioTrack::clipIdsWithSilentSource() const
{
    if (m_clips.isEmpty())
        return {};
    QSet<const VideoAudioTrack*> checked;
    QStringList ids;
    for (qsizetype i = 0; i < m_clips.size(); ++i) {
        const VideoAudioTrack* decoder = i < m_clipDecoders.size() ? m_clipDecoders.at(i) : nullptr;
        if (!decoder || !decoder->m_sourceSilent)
            return {};
        // The check asks the file system, so it is done once per decoder even when many clips
        // share the source.
        if (!checked.contains(decoder)) {
            if (!decoder->isPeakSourceUnchanged())
                return {};
            checked.insert(decoder);
        }
        ids << m_clips.at(i).id;
    }
    return ids;
}

} // namespace orvanthelix
