// The export job's end of a run: the encoder's exit, the check of the result
// against the request, and the copy into the target.
#include "video/export/VideoExportJob.h"

#include "foundation/SaveFileCommit.h"
#include "video/export/ExportVerification.h"

namespace orvanthelix {

void VideoExportJob::onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!m_running) {
        // The run ended while this process still wrote into the folder.
        m_tempDir.reset();
        return;
    }
    m_watchdog.stop();
    m_processErrors.append(m_process.readAllStandardError());
    if (exitStatus != QProcess::NormalExit || exitCode != 0) {
        fail(tr("Der Videoexport ist fehlgeschlagen.\n%1")
                 .arg(m_processErrors.text().right(kReportedErrorChars)));
        return;
    }
    if (!m_verifying) {
        startVerification();
        return;
    }
    if (!appendProbeOutput(m_process.readAllStandardOutput()))
        return;
    QString message;
    if (!resultMatches(&message)) {
        fail(message);
        return;
    }
    startCopy();
}

void VideoExportJob::startVerification()
{
    m_verifying = true;
    m_probeOutput.clear();
    // The whole check has one limit; its output does not extend it.
    m_watchdog.start(m_verificationLimitMs);
    startProcess(QStringLiteral("ffprobe"),
        m_gifOptions ? gifProbeArguments(m_tempOutputPath) : mediaInfoProbeArguments(m_tempOutputPath));
}

bool VideoExportJob::appendProbeOutput(const QByteArray& bytes)
{
    m_probeOutput += bytes;
    if (m_probeOutput.size() <= kMaxProbeAnswerBytes)
        return true;
    fail(tr("Ungültige Video-Prüfantwort."));
    return false;
}

bool VideoExportJob::resultMatches(QString* message) const
{
    if (m_gifOptions) {
        if (verifyGifProbe(m_probeOutput, m_outputSize, *m_gifOptions))
            return true;
        *message = tr("Die exportierte Datei hat die GIF-Prüfung nicht bestanden.");
        return false;
    }
    QString parserMessage;
    const Mp4Expectation expected{m_expectedDurationMs, m_outputSize, m_expectAudio, m_media.fps, m_segmentCount};
    if (verifyMp4Probe(m_probeOutput, expected, &parserMessage))
        return true;
    *message = tr("Die exportierte Datei hat die Video-/Tonprüfung nicht bestanden. %1").arg(parserMessage);
    return false;
}

void VideoExportJob::startCopy()
{
    m_copying = true;
    m_copySource = std::make_unique<QFile>(m_tempOutputPath);
    m_copyTarget = std::make_unique<QSaveFile>(m_targetPath);
    // Never write the target in place: the old file stays until the commit.
    m_copyTarget->setDirectWriteFallback(false);
    if (!m_copySource->open(QIODevice::ReadOnly) || !m_copyTarget->open(QIODevice::WriteOnly)) {
        fail(tr("Die geprüfte Videodatei kann nicht am Ziel gespeichert werden."));
        return;
    }
    copyNextChunk();
}

void VideoExportJob::copyNextChunk()
{
    if (!m_running || !m_copying)
        return;
    const QByteArray chunk = m_copySource->read(kCopyChunkBytes);
    if (m_copySource->error() != QFileDevice::NoError || m_copyTarget->write(chunk) != chunk.size()) {
        fail(tr("Beim Speichern des Videos ist ein Schreibfehler aufgetreten."));
        return;
    }
    if (!m_copySource->atEnd()) {
        // One chunk per turn of the event loop, so a cancel gets in between.
        QTimer::singleShot(0, this, &VideoExportJob::copyNextChunk);
        return;
    }
    if (!commitSaveFile(*m_copyTarget)) {
        fail(tr("Das Video konnte nicht sicher gespeichert werden."));
        return;
    }
    m_copyTarget.reset();
    m_copySource.reset();
    m_tempDir.reset();
    m_running = false;
    m_copying = false;
    m_verifying = false;
    Q_EMIT progress(100);
    Q_EMIT completed(m_targetPath);
}

} // namespace orvanthelix
