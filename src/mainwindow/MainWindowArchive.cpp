// Archive integration of the shown image: filing captures, opened and pasted
// images, handing every edit to the archive as a new revision, the archive's
// saved and failed answers, and discarding the shown capture with its entry.

#include "mainwindow/MainWindow.h"

#include "app/SettingsKeys.h"
#include "archive/ArchiveFiles.h"
#include "archive/CaptureArchive.h"
#include "editor/BackgroundPanel.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureErrorBanner.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <QUuid>

#include <algorithm>

namespace orvanthelix {
namespace {

// Keeps the shown image and its archive entry in step. An image gets its entry through addImage,
// automatically or by hand, and later edits go out as new revisions under the same id. The archive
// answers by signal with id and revision, and the handlers compare both with the shown image
// before they touch its saved state. An empty m_archiveEntryId means the image has no entry, and
// m_archivedRevision is -1 until a write is confirmed. Deletion is first recorded as a request and
// runs once the archive is idle.
constexpr int kArchiveFailureStatusMs = 6000;
constexpr int kNothingDeletedStatusMs = 6000;

} // namespace

void MainWindow::connectArchive()
{
    // Connected before the archive check because discarding an image also works without an
    // archive, and saveImageToArchive tests m_archive itself.
    connect(m_saveImageToArchiveAction, &QAction::triggered, this, &MainWindow::saveImageToArchive);
    connect(m_removeCurrentImageAction, &QAction::triggered, this, &MainWindow::removeCurrentCapture);
    if (!m_archive)
        return;
    connect(m_archive, &CaptureArchive::saved, this, &MainWindow::handleArchiveSaved);
    connect(m_archive, &CaptureArchive::failed, this, &MainWindow::handleArchiveFailed);
    connect(m_archive, &CaptureArchive::entryRemoved, this, &MainWindow::handleImageEntryRemoved);
    connect(m_archive, &CaptureArchive::idleChanged, this, &MainWindow::continueAfterArchiveIdle);
}

void MainWindow::updateArchivedImage()
{
    // An image without an entry is skipped here; archiveImageIfAutomatic or saveImageToArchive
    // must give it an id first.
    if (!m_archive || m_archiveEntryId.isEmpty() || m_document.state().baseImage.isNull())
        return;
    // A new attempt starts, so the old failure no longer counts. handleArchiveFailed sets the flag
    // again if this revision fails too.
    m_archiveSaveFailed = false;
    // The state's image and objects are shared, not copied; the archive keeps
    // only the newest waiting revision of the entry.
    m_archive->updateImage(m_archiveEntryId, m_document.state(), m_session->revision(), m_originApplication,
        m_originWebsite);
}

void MainWindow::archiveImageIfAutomatic()
{
    // The test for an empty id keeps one image from being filed twice.
    if (!m_archive || m_document.state().baseImage.isNull() || !m_archiveEntryId.isEmpty() || !m_autoArchiveImages)
        return;
    m_archiveEntryId =
        m_archive->addImage(m_document.state(), m_session->revision(), m_originApplication, m_originWebsite);
    refreshActions();
}

// Files an image that need not be the one on screen: m_archiveEntryId and the session stay
// untouched, and the caller gets the new id. An empty string means nothing was filed.
QString MainWindow::archiveCapture(const QImage& image, const QString& application, const QString& website)
{
    if (!m_archive || !m_autoArchiveImages)
        return {};
    DocumentState capture;
    capture.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    capture.baseImage = image;
    return m_archive->addImage(std::move(capture), 0, application, website);
}

void MainWindow::saveImageToArchive()
{
    // Comes before the checks and the hand-over, so the state and revision read below are those
    // after the commit.
    if (!commitPendingEdits())
        return;
    // Offered exactly in this situation.
    if (!m_archive || m_document.state().baseImage.isNull() || m_busy || m_videoMode || m_archiveViewActive
        || m_archive->isBusy() || m_autoArchiveImages || m_archivedRevision >= 0)
        return;
    if (!m_archiveEntryId.isEmpty()) {
        // Filed already: only a failed write is tried again.
        if (!m_archiveSaveFailed)
            return;
        updateArchivedImage();
    } else {
        m_archiveEntryId =
            m_archive->addImage(m_document.state(), m_session->revision(), m_originApplication, m_originWebsite);
        // Nothing is confirmed for the new entry yet. handleArchiveSaved raises the value, and
        // from 0 upwards this method refuses to file again.
        m_archivedRevision = -1;
        m_archiveSaveFailed = false;
        // With the entry's own path as the save target, handleArchiveSaved can recognise the
        // project as the archive's and mark it saved.
        m_session->setProjectPath(archiveFilePath(m_archive->rootPath(), m_archiveEntryId, QStringLiteral(".orvanthelix")));
        m_captureMessageArchiveId = m_archiveEntryId;
        // Unsaved until the archive confirms the write.
        m_session->setModified(true);
    }
    refreshActions();
    if (!m_archiveSaveFailed)
        statusBar()->showMessage(tr("Aufnahme wird im Archiv gespeichert …"));
}

void MainWindow::handleArchiveSaved(const QString& id, int revision)
{
    // Done before the id check, since these ids belong to captures that are not on screen.
    m_clipboardOnlyArchiveIds.remove(id);
    m_captureError->clearIfArchiveWritten(id, revision);

    if (id != m_archiveEntryId)
        return;
    // An answer for an older revision must not lower the mark: with 5 archived, an answer for 3
    // leaves 5. From -1, revision 0 gives 0, which already counts as archived.
    m_archivedRevision = std::max(m_archivedRevision, revision);
    // Newer edits are still on their way to the archive.
    if (revision != m_session->revision())
        return refreshActions();

    // Reached only for the current revision. If the session is at 7, an answer for 6 is recorded
    // above but leaves the project unsaved, and the answer for 7 gets here.
    m_archiveSaveFailed = false;
    refreshActions();
    const QString path = m_archive->filePath(id);
    // A project of its own that was filed keeps its own file as the save target.
    if (!m_session->projectPath().isEmpty() && m_session->projectPath() != path)
        return;
    if (m_session->projectPath().isEmpty())
        m_session->setProjectPath(path);
    m_session->markSaved(m_session->projectPath());
    refreshActions();
    QString status = tr("Aufnahme und Bearbeitungen im Archiv gespeichert.");
    // The stored id ties the capture message to its entry, so it is not appended to the status of
    // another image.
    if (id == m_captureMessageArchiveId && !m_captureMessage.isEmpty())
        status += QLatin1Char(' ') + m_captureMessage;
    statusBar()->showMessage(status);
}

void MainWindow::handleArchiveFailed(const QString& id, int revision, const QString& error)
{
    const QString message = tr("Archivspeicherung fehlgeschlagen: %1").arg(error);
    // A capture that only went to the clipboard is not on screen.
    if (m_clipboardOnlyArchiveIds.remove(id))
        return showQuickStatus(message);
    statusBar()->showMessage(message, kArchiveFailureStatusMs);

    // The failure of an older revision does not set the flag, because the current revision gets
    // its own answer.
    if (id == m_archiveEntryId && revision == m_session->revision()) {
        m_archiveSaveFailed = true;
        // A project with a file of its own elsewhere keeps its modified state, as the archive is
        // not its save target.
        if (m_session->projectPath().isEmpty() || m_session->projectPath() == m_archive->filePath(id))
            m_session->setModified(true);
        refreshActions();
    }
    // Never filed, and no automatic filing to try again: the user files it by hand.
    const bool fileByHand = id == m_archiveEntryId && m_archivedRevision < 0 && !m_autoArchiveImages;
    // Filing by hand is suggested only when the entry has no confirmed revision and automatic
    // filing is off, which saveImageToArchive also requires.
    m_captureError->showArchiveFailure(id, revision, fileByHand
            ? tr("Archivspeicherung fehlgeschlagen: %1\nÜber ‚Im Archiv speichern‘ erneut versuchen oder das Bild "
                 "über ‚Projekt speichern unter‘ sichern.")
                  .arg(error)
            : tr("Archivspeicherung fehlgeschlagen: %1\nBitte das Bild bei Bedarf über ‚Projekt speichern unter‘ "
                 "sichern.")
                  .arg(error));
}

void MainWindow::handleImageEntryRemoved(const QString& id)
{
    if (id != m_archiveEntryId)
        return;
    // The image stays open, but its file is gone.
    if (m_archive->filePath(id) == m_session->projectPath()) {
        m_session->setProjectPath(QString());
        // Without a file the open image counts as unsaved; an empty editor has nothing to save.
        m_session->setModified(!m_document.state().baseImage.isNull());
    }
    // From here on updateArchivedImage stops at its guard, so further edits are not sent to the
    // removed entry.
    m_archiveEntryId.clear();
    m_archivedRevision = -1;
    m_archiveSaveFailed = false;
    refreshActions();
}

void MainWindow::removeCurrentCapture()
{
    // An image without an entry is discarded without this question. No is the default button.
    if (!m_busy && !m_archiveEntryId.isEmpty() && readBoolSetting(QSettings(), settingKeys::confirmArchiveDelete)) {
        const auto answer = m_prompts->ask(this, tr("Archivdatei löschen"), tr("Diese Archivdatei endgültig löschen?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // Tested after the question is answered, so the state checked is the one at that moment.
    if (m_busy || m_documentPromptActive || m_document.state().baseImage.isNull() || QApplication::activeModalWidget())
        return;
    // The request remembers what it deletes: a change before it runs stops it.
    m_pendingDeleteId = m_archiveEntryId;
    m_pendingDeleteDocumentId = m_document.state().id;
    m_pendingDeleteRevision = m_session->revision();
    m_deletePending = true;
    // Stays set while the request waits. performPendingDelete releases it on each way out once it
    // has taken up the request.
    setBusy(true);
    if (m_archive && !m_archiveEntryId.isEmpty() && m_archive->isBusy()) {
        statusBar()->showMessage(tr("Die laufende Archivspeicherung wird vor dem Löschen abgeschlossen …"));
        return; // continueAfterArchiveIdle runs it
    }
    performPendingDelete();
}

void MainWindow::performPendingDelete()
{
    // Leaves the request pending while the archive is still writing. Without a pending request the
    // call does nothing, so it may be made more than once.
    if (!m_deletePending || (m_archive && !m_pendingDeleteId.isEmpty() && m_archive->isBusy()))
        return;
    m_deletePending = false;
    const QString id = std::exchange(m_pendingDeleteId, QString());
    // Document, revision and entry must all be those of the request. If it was made at revision 4
    // and the session is now at 5, nothing is deleted.
    if (m_document.state().id != m_pendingDeleteDocumentId || m_session->revision() != m_pendingDeleteRevision
        || id != m_archiveEntryId) {
        setBusy(false);
        statusBar()->showMessage(
            tr("Das aktuelle Bild hat sich geändert. Es wurde nichts gelöscht."), kNothingDeletedStatusMs);
        return;
    }

    const bool archived = m_archive && !id.isEmpty();
    // Fetched before the entry is removed, because the list of recent files needs it afterwards.
    const QString path = archived ? m_archive->filePath(id) : QString();
    QString error;
    // A failed removal leaves before any editor state is reset, so image, entry id and project
    // path stay as they were.
    if (archived && !m_archive->remove(id, &error)) {
        setBusy(false);
        m_captureError->showFailure(QStringLiteral("delete"),
            tr("Aufnahme konnte nicht gelöscht werden: %1\nDas Bild bleibt im Editor.").arg(error));
        return;
    }

    // Cleared before the document, so an updateArchivedImage set off by the clearing finds no
    // entry to write to.
    m_archiveEntryId.clear();
    forgetArchiveState();
    m_session->setProjectPath(QString());
    m_archivedRevision = -1;
    m_session->setModified(false);
    m_session->resetRecoverySession(QString());
    m_document.clear();
    m_clipboard->stop();
    m_captureError->clearError();
    if (!path.isEmpty())
        forgetRecentFile(path);
    setBusy(false);
    refreshActions();
    // The local id still tells both cases apart, although the member has been cleared.
    statusBar()->showMessage(id.isEmpty() ? tr("Bild verworfen. Gespeicherte Dateien bleiben erhalten.")
                                          : tr("Aufnahme aus dem Archiv gelöscht. Editor geleert."));
}

} // namespace orvanthelix
