/*
 * Tracks whether the shown document differs from what was last saved, and keeps a recovery copy of
 * it on disk. A timer hands the current state to a pool task, whose completion returns with the
 * path, revision and generation it began with. Those decide whether the copy counts or is deleted
 * as belonging to an ended session. Saving ends the session: the generation rises, the old copies
 * go and a new session id gives the next copy another file name.
 */
#include "mainwindow/DocumentSession.h"

#include "document/Document.h"
#include "mainwindow/PoolTask.h"
#include "mainwindow/RecoveryCopies.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUndoStack>

namespace orvanthelix {
namespace {

QString resolvedDataDirectory(const QString& given)
{
    return given.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : given;
}

} // namespace

DocumentSession::DocumentSession(Host& host, Document& document, const QString& dataDirectory, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_document(document)
    , m_dataDirectory(resolvedDataDirectory(dataDirectory))
    , m_recoverySessionId(newRecoverySessionId())
    , m_recoveryTimer(new QTimer(this))
{
    m_recoveryTimer->setObjectName(QStringLiteral("recoveryTimer"));
    m_recoveryTimer->setInterval(30000);
    connect(m_recoveryTimer, &QTimer::timeout, this, &DocumentSession::recoverPeriodically);
    m_recoveryTimer->start();
}

bool DocumentSession::hasUnsavedChanges() const
{
    return m_modified || !m_document.undoStack()->isClean();
}

void DocumentSession::markSaved(const QString& keepPath)
{
    // Both have to be cleared, since hasUnsavedChanges() reports either one.
    m_modified = false;
    m_document.undoStack()->setClean();
    resetRecoverySession(keepPath);
}

QString DocumentSession::recoveryFilePath() const
{
    return QDir(recoveryFolder(m_dataDirectory)).filePath(m_recoverySessionId + QStringLiteral(".orvanthelix"));
}

void DocumentSession::recoverPeriodically()
{
    if (m_host.isBusy() || m_recoveryWriteRunning || m_host.isConfirmingReplace())
        return;
    // After a copy of revision 7 succeeds, further ticks do nothing until the revision reaches 8.
    // A failed write leaves the old number, so the next tick tries again.
    if (!hasUnsavedChanges() || m_document.state().baseImage.isNull() || m_lastRecoveryRevision == m_revision)
        return;
    m_recoveryWriteRunning = true;
    const QString path = recoveryFilePath();
    const int revision = m_revision;
    const int generation = m_recoveryGeneration;
    runOnPool<WriteResult>(
        this, [path, state = m_document.state()] { return writeRecoveryCopy(path, state); },
        [this, path, revision, generation](const WriteResult& result) {
            finishRecoveryWrite(path, revision, generation, result);
        });
}

void DocumentSession::finishRecoveryWrite(const QString& path, int revision, int generation, const WriteResult& result)
{
    m_recoveryWriteRunning = false;
    Q_EMIT recoveryWriteFinished();
    // The session it belonged to has ended: its copy must not outlive it.
    if (generation != m_recoveryGeneration) {
        // The path captured at the start is used here, because recoveryFilePath() already names
        // the new session's file.
        QFile::remove(path);
        return;
    }
    if (!result.ok) {
        m_host.showStatus(tr("Wiederherstellungskopie konnte nicht gespeichert werden: %1").arg(result.error), 0);
        return;
    }
    m_lastRecoveryRevision = revision;
    // This session's copy now holds what the opened one held.
    if (!m_openedRecoveryPath.isEmpty())
        QFile::remove(std::exchange(m_openedRecoveryPath, QString()));
}

void DocumentSession::resetRecoverySession(const QString& keepPath)
{
    ++m_recoveryGeneration;
    // Revisions count up from 0, so -1 matches none and the next unsaved state is written.
    m_lastRecoveryRevision = -1;
    // Must be read before the new id is drawn below, or the old copy would stay on disk.
    const QString current = recoveryFilePath();
    if (!isSameFile(current, keepPath))
        QFile::remove(current);
    const QString opened = std::exchange(m_openedRecoveryPath, QString());
    if (!opened.isEmpty() && !isSameFile(opened, keepPath))
        QFile::remove(opened);
    m_recoverySessionId = newRecoverySessionId();
}

QString DocumentSession::newestRecoveryCopy() const
{
    return orvanthelix::newestRecoveryCopy(recoveryFolder(m_dataDirectory));
}

} // namespace orvanthelix
