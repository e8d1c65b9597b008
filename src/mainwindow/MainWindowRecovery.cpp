// Recovery copies: the periodic private copy of an unsaved image document,
// the session that a save, a new document or a close ends, and the offer of
// the newest copy an earlier session left behind.

#include "mainwindow/MainWindow.h"

#include "mainwindow/PoolTask.h"
#include "mainwindow/RecoveryCopies.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>

namespace orvanthelix {

QString MainWindow::recoveryFilePath() const
{
    return QDir(recoveryFolder(m_dataDirectory)).filePath(m_recoverySessionId + QStringLiteral(".orvanthelix"));
}

void MainWindow::recoverPeriodically()
{
    if (m_busy || m_recoveryWriteRunning || m_documentPromptActive)
        return;
    if (!hasUnsavedChanges() || m_document.state().baseImage.isNull()
        || m_lastRecoveryRevision == m_documentRevision)
        return;
    m_recoveryWriteRunning = true;
    const QString path = recoveryFilePath();
    const int revision = m_documentRevision;
    const int generation = m_recoveryGeneration;
    runOnPool<WriteResult>(
        this, [path, state = m_document.state()] { return writeRecoveryCopy(path, state); },
        [this, path, revision, generation](const WriteResult& result) {
            finishRecoveryWrite(path, revision, generation, result);
        });
}

void MainWindow::finishRecoveryWrite(const QString& path, int revision, int generation, const WriteResult& result)
{
    m_recoveryWriteRunning = false;
    scheduleQuitRetry();
    // The session it belonged to has ended: its copy must not outlive it.
    if (generation != m_recoveryGeneration) {
        QFile::remove(path);
        return;
    }
    if (!result.ok) {
        statusBar()->showMessage(tr("Wiederherstellungskopie konnte nicht gespeichert werden: %1").arg(result.error));
        return;
    }
    m_lastRecoveryRevision = revision;
    // This session's copy now holds what the opened one held.
    if (!m_openedRecoveryPath.isEmpty())
        QFile::remove(std::exchange(m_openedRecoveryPath, QString()));
}

void MainWindow::resetRecoverySession(const QString& keepPath)
{
    ++m_recoveryGeneration;
    m_lastRecoveryRevision = -1;
    const QString current = recoveryFilePath();
    if (!isSameFile(current, keepPath))
        QFile::remove(current);
    const QString opened = std::exchange(m_openedRecoveryPath, QString());
    if (!opened.isEmpty() && !isSameFile(opened, keepPath))
        QFile::remove(opened);
    m_recoverySessionId = newRecoverySessionId();
}

void MainWindow::offerRecoveryCopy()
{
    const QString newest = newestRecoveryCopy(recoveryFolder(m_dataDirectory));
    if (newest.isEmpty())
        return;
    restoreAfterCapture(CaptureRestore::Show);
    const auto answer = m_prompts->ask(this, tr("Ungesichertes Projekt gefunden"),
        tr("Eine frühere Sitzung hat eine lokale Wiederherstellungskopie hinterlassen. Möchtest du die neueste "
           "Kopie öffnen?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        loadImage(newest, true);
}

} // namespace orvanthelix
