/*
 * Ties the image in the editor to its archive entry. m_entryId names the entry and
 * m_archivedRevision the newest revision known to be written, with -1 for none. Images are handed
 * over by addImage or updateImage, and the outcome arrives later through the archive's signals,
 * where id and revision must be compared because the user may have edited on or opened something
 * else. Deleting is a request that may have to wait until the archive is idle. listArchive
 * separately caches sizes and tags, so that selection changes need no new listing.
 */
#include "mainwindow/ArchiveLink.h"

#include "app/SettingsKeys.h"
#include "archive/ArchiveFiles.h"
#include "archive/CaptureArchive.h"
#include "archive/views/TagDialog.h"
#include "document/Document.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureErrorBanner.h"
#include "mainwindow/DocumentSession.h"
#include "mainwindow/StatusDuration.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <algorithm>

namespace orvanthelix {
namespace {

// Used to work out an entry's path before its file exists.
constexpr QLatin1StringView kProjectSuffix{".orvanthelix"};

} // namespace

ArchiveLink::ArchiveLink(Host& host, CaptureArchive* archive, Document& document, DocumentSession& session,
    AutomaticClipboard& clipboard, CaptureErrorBanner& banner, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_archive(archive)
    , m_document(document)
    , m_session(session)
    , m_clipboard(clipboard)
    , m_banner(banner)
    , m_autoArchiveImages(readBoolSetting(QSettings(), settingKeys::autoArchiveImages))
{
    if (!m_archive)
        return;
    connect(m_archive, &CaptureArchive::saved, this, &ArchiveLink::handleArchiveSaved);
    connect(m_archive, &CaptureArchive::failed, this, &ArchiveLink::handleArchiveFailed);
    connect(m_archive, &CaptureArchive::entryRemoved, this, &ArchiveLink::handleImageEntryRemoved);
}

// The session must already hold the opened file, because its current revision is recorded as
// archived. After a recovery the entry id is left as it stands instead of being looked up from the
// path.
void ArchiveLink::adoptOpenedFile(const QString& path, bool fromRecovery)
{
    if (m_archive && !fromRecovery)
        m_entryId = m_archive->idForPath(path);
    forgetArchiveState();
    m_archivedRevision = m_entryId.isEmpty() ? -1 : m_session.revision();
}

// Resets origin, messages and the archived revision, but does not touch m_entryId.
void ArchiveLink::adoptNewImage()
{
    forgetArchiveState();
    m_archivedRevision = -1;
}

// An empty id means that the capture was not filed. Origin and message are kept in that case too,
// for a later filing by hand.
void ArchiveLink::adoptCapture(
    const QString& archiveId, const QString& message, const QString& application, const QString& website)
{
    m_entryId = archiveId;
    m_originApplication = application;
    m_originWebsite = website;
    m_captureMessage = message;
    // handleArchiveSaved repeats the message only when this very entry is confirmed.
    m_captureMessageArchiveId = archiveId;
    if (m_archive && !archiveId.isEmpty()) {
        // The image as shown becomes the entry's current revision.
        m_session.setProjectPath(m_archive->filePath(archiveId));
        updateArchivedImage();
        m_host.refreshActions();
    }
}

void ArchiveLink::adoptSavedEntry(const QString& id, int savedRevision)
{
    // Compared before m_entryId is overwritten; another entry must not inherit the origin of the
    // old one.
    const bool sameEntry = id == m_entryId;
    if (!sameEntry) {
        m_originApplication.clear();
        m_originWebsite.clear();
    }
    m_entryId = id;
    // For the same entry a late report cannot lower the figure: 7 stays 7 when revision 5 is
    // reported. For another entry the reported 5 is taken as it is.
    m_archivedRevision = sameEntry ? std::max(m_archivedRevision, savedRevision) : savedRevision;
    m_saveFailed = false;
}

QString ArchiveLink::entryForPath(const QString& path) const
{
    if (!m_archive)
        return {};
    const QString id = m_archive->idForPath(path);
    if (!id.isEmpty() || m_entryId.isEmpty())
        return id;
    // The shown entry before its first write has put its file on the disk.
    const QString entryFile = archiveFilePath(m_archive->rootPath(), m_entryId, kProjectSuffix);
    // The given path is made absolute and cleaned first, so that a different spelling of the same
    // file still matches.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()) == entryFile ? m_entryId : QString();
}

// The entry id and the archived revision are not reset here; callers set them to suit their case.
void ArchiveLink::forgetArchiveState()
{
    m_originApplication.clear();
    m_originWebsite.clear();
    m_saveFailed = false;
    m_captureMessage.clear();
    m_captureMessageArchiveId.clear();
}

// Hands the current revision to the archive. The result comes back through handleArchiveSaved or
// handleArchiveFailed with the same revision number.
void ArchiveLink::updateArchivedImage()
{
    if (!m_archive || m_entryId.isEmpty() || m_document.state().baseImage.isNull())
        return;
    // A new attempt begins, so an earlier failure no longer counts.
    m_saveFailed = false;
    // The state's image and objects are shared, not copied; the archive keeps
    // only the newest waiting revision of the entry.
    m_archive->updateImage(m_entryId, m_document.state(), m_session.revision(), m_originApplication, m_originWebsite);
}

// Requires an empty entry id, so an image that is already filed does not get a second entry.
void ArchiveLink::archiveImageIfAutomatic()
{
    if (!m_archive || m_document.state().baseImage.isNull() || !m_entryId.isEmpty() || !m_autoArchiveImages)
        return;
    m_entryId = m_archive->addImage(m_document.state(), m_session.revision(), m_originApplication, m_originWebsite);
    m_host.refreshActions();
}

// Only the change from off to on files the open image; setting the same value again does nothing
// more.
void ArchiveLink::setAutoArchiveImages(bool on)
{
    const bool switchedOn = on && !m_autoArchiveImages;
    m_autoArchiveImages = on;
    if (switchedOn)
        archiveImageIfAutomatic();
}

// Files a capture without touching the open document: it gets a state with a fresh id and starts
// at revision 0. The result is empty when nothing was filed.
QString ArchiveLink::archiveCapture(const QImage& image, const QString& application, const QString& website)
{
    if (!m_archive || !m_autoArchiveImages)
        return {};
    DocumentState capture;
    capture.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    capture.baseImage = image;
    return m_archive->addImage(std::move(capture), 0, application, website);
}

// Remembered until the archive answers, so that a failure is reported as a quick status and not
// against the image in the editor.
void ArchiveLink::noteClipboardOnlyCapture(const QString& id)
{
    if (!id.isEmpty())
        m_clipboardOnlyIds.insert(id);
}

void ArchiveLink::saveImageToArchive()
{
    // Pending edits go first, because they can change the state and the revision that are filed
    // below.
    if (!m_host.commitPendingEdits())
        return;
    // Offered exactly in this situation.
    if (!m_archive || m_document.state().baseImage.isNull() || m_host.isBusy() || !m_host.showsImagePage()
        || m_archive->isBusy() || m_autoArchiveImages || m_archivedRevision >= 0)
        return;
    if (!m_entryId.isEmpty()) {
        // Filed already: only a failed write is tried again.
        if (!m_saveFailed)
            return;
        updateArchivedImage();
    } else {
        m_entryId = m_archive->addImage(m_document.state(), m_session.revision(), m_originApplication, m_originWebsite);
        m_archivedRevision = -1;
        m_saveFailed = false;
        // This path must equal what filePath returns for the entry later, since handleArchiveSaved
        // compares the two before it marks the session as saved.
        m_session.setProjectPath(archiveFilePath(m_archive->rootPath(), m_entryId, kProjectSuffix));
        // Moves the capture's message to the new entry, so that it is shown again with the
        // confirmation.
        m_captureMessageArchiveId = m_entryId;
        // Unsaved until the archive confirms the write.
        m_session.setModified(true);
    }
    m_host.refreshActions();
    // A failure that has been reported by now keeps its own message.
    if (!m_saveFailed)
        m_host.showStatus(tr("Aufnahme wird im Archiv gespeichert …"), 0);
}

void ArchiveLink::handleArchiveSaved(const QString& id, int revision)
{
    // A pending first answer may claim the report; then nothing here is updated.
    if (m_firstAnswers && m_firstAnswers->takeSaved(id, revision))
        return;
    m_clipboardOnlyIds.remove(id);
    m_banner.clearIfArchiveWritten(id, revision);

    if (id != m_entryId)
        return;
    // With revision 4 archived and the session at 6, a report for 5 raises the figure to 5 and
    // ends here; only the report for 6 marks the session as saved.
    m_archivedRevision = std::max(m_archivedRevision, revision);
    // Newer edits are still on their way to the archive.
    if (revision != m_session.revision())
        return m_host.refreshActions();

    m_saveFailed = false;
    m_host.refreshActions();
    const QString path = m_archive->filePath(id);
    // A project of its own that was filed keeps its own file as the save target.
    if (!m_session.projectPath().isEmpty() && m_session.projectPath() != path)
        return;
    if (m_session.projectPath().isEmpty())
        m_session.setProjectPath(path);
    // Reached only when the written revision is the one in the editor and the entry's file is the
    // save target.
    m_session.markSaved(m_session.projectPath());
    m_host.refreshActions();
    QString status = tr("Aufnahme und Bearbeitungen im Archiv gespeichert.");
    if (id == m_captureMessageArchiveId && !m_captureMessage.isEmpty())
        status += QLatin1Char(' ') + m_captureMessage;
    m_host.showStatus(status, 0);
}

void ArchiveLink::handleArchiveFailed(const QString& id, int revision, const QString& error)
{
    if (m_firstAnswers && m_firstAnswers->takeFailed(id, revision, error))
        return;
    const QString message = tr("Archivspeicherung fehlgeschlagen: %1").arg(error);
    // A capture that only went to the clipboard is not on screen.
    if (m_clipboardOnlyIds.remove(id))
        return m_host.showQuickStatus(message);
    m_host.showStatus(message, kPassingStatusMs);

    // A failure of an older revision leaves the session's state alone, as it says nothing about
    // the current one.
    if (id == m_entryId && revision == m_session.revision()) {
        m_saveFailed = true;
        // A project with a save target of its own is not marked as changed, because its file is
        // independent of the archive.
        if (m_session.projectPath().isEmpty() || m_session.projectPath() == m_archive->filePath(id))
            m_session.setModified(true);
        m_host.refreshActions();
    }
    // Never filed, and no automatic filing to try again: the user files it by hand.
    const bool fileByHand = id == m_entryId && m_archivedRevision < 0 && !m_autoArchiveImages;
    // The banner gets id and revision, which handleArchiveSaved later passes to
    // clearIfArchiveWritten when a write succeeds.
    m_banner.showArchiveFailure(id, revision,
        fileByHand
            ? tr("Archivspeicherung fehlgeschlagen: %1\nÜber ‚Im Archiv speichern‘ erneut versuchen oder das Bild "
                 "über ‚Projekt speichern unter‘ sichern.")
                  .arg(error)
            : tr("Archivspeicherung fehlgeschlagen: %1\nBitte das Bild bei Bedarf über ‚Projekt speichern unter‘ "
                 "sichern.")
                  .arg(error));
}

void ArchiveLink::handleImageEntryRemoved(const QString& id)
{
    if (m_firstAnswers && m_firstAnswers->takeRemoved(id))
        return;
    if (id != m_entryId)
        return;
    // The image stays open, but its file is gone.
    if (m_archive->filePath(id) == m_session.projectPath()) {
        m_session.setProjectPath(QString());
        // Only an actual image counts as unsaved; an empty editor has nothing to lose.
        m_session.setModified(!m_document.state().baseImage.isNull());
    }
    // With no id and -1 as revision, the image counts as never filed and can be filed again as a
    // new entry.
    m_entryId.clear();
    m_archivedRevision = -1;
    m_saveFailed = false;
    m_host.refreshActions();
}

// Deletes the entry and empties the editor, or just discards an image that was never filed. Only a
// filed entry is asked about here, and only when the setting wants it.
void ArchiveLink::removeCurrentCapture()
{
    if (!m_host.isBusy() && !m_entryId.isEmpty() && readBoolSetting(QSettings(), settingKeys::confirmArchiveDelete)) {
        const auto answer = m_host.ask(tr("Archivdatei löschen"), tr("Diese Archivdatei endgültig löschen?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // Tested after the question, since the state may have changed while it was open.
    if (m_host.isBusy() || m_host.isConfirmingReplace() || m_document.state().baseImage.isNull()
        || QApplication::activeModalWidget())
        return;
    // The request remembers what it deletes: a change before it runs stops it.
    m_pendingDeleteId = m_entryId;
    m_pendingDeleteDocumentId = m_document.state().id;
    m_pendingDeleteRevision = m_session.revision();
    m_deletePending = true;
    // Locks the window until performPendingDelete is through; each of its ways out past the
    // pending check releases the lock.
    m_host.setBusy(true);
    if (m_archive && !m_entryId.isEmpty() && m_archive->isBusy()) {
        m_host.showStatus(tr("Die laufende Archivspeicherung wird vor dem Löschen abgeschlossen …"), 0);
        return; // continueDeleteAfterArchiveIdle runs it
    }
    performPendingDelete();
}

// To be called when the archive has become idle. True tells the caller that a delete was waiting,
// whatever came of it.
bool ArchiveLink::continueDeleteAfterArchiveIdle()
{
    if (!m_deletePending)
        return false;
    performPendingDelete();
    return true;
}

void ArchiveLink::performPendingDelete()
{
    if (!m_deletePending || (m_archive && !m_pendingDeleteId.isEmpty() && m_archive->isBusy()))
        return;
    // Cleared before the work starts, so that a nested call cannot run the same request again.
    m_deletePending = false;
    const QString id = std::exchange(m_pendingDeleteId, QString());
    // If the delete was asked for at revision 3 and the image is at 4 by now, nothing is removed.
    // A different document or entry stops it in the same way.
    if (m_document.state().id != m_pendingDeleteDocumentId || m_session.revision() != m_pendingDeleteRevision
        || id != m_entryId) {
        m_host.setBusy(false);
        m_host.showStatus(tr("Das aktuelle Bild hat sich geändert. Es wurde nichts gelöscht."), kPassingStatusMs);
        return;
    }

    const bool archived = m_archive && !id.isEmpty();
    // Read before the removal, because the recent files list needs the path afterwards.
    const QString path = archived ? m_archive->filePath(id) : QString();
    QString error;
    // The editor is emptied only after the removal has succeeded, so an error leaves both the
    // image and its link to the entry intact.
    if (archived && !m_archive->remove(id, &error)) {
        m_host.setBusy(false);
        m_banner.showFailure(QStringLiteral("delete"),
            tr("Aufnahme konnte nicht gelöscht werden: %1\nDas Bild bleibt im Editor.").arg(error));
        return;
    }

    m_entryId.clear();
    forgetArchiveState();
    m_session.setProjectPath(QString());
    m_archivedRevision = -1;
    // The discarded image must no longer count as unsaved work or be kept for recovery.
    m_session.setModified(false);
    m_session.resetRecoverySession(QString());
    m_document.clear();
    m_clipboard.stop();
    m_banner.clearError();
    if (!path.isEmpty())
        m_host.forgetRecentFile(path);
    // The lock goes before the refresh, so that the actions are worked out for an idle window.
    m_host.setBusy(false);
    m_host.refreshActions();
    m_host.showStatus(id.isEmpty() ? tr("Bild verworfen. Gespeicherte Dateien bleiben erhalten.")
                                   : tr("Aufnahme aus dem Archiv gelöscht. Editor geleert."),
        0);
}

// After this no archive signal reaches the link, although the archive pointer is kept.
void ArchiveLink::detach()
{
    if (m_archive)
        disconnect(m_archive, nullptr, this, nullptr);
}

// False means that nothing was changed: there is no entry, something is busy, or the dialog did
// not apply anything.
bool ArchiveLink::editEntryTags(QWidget* parent, const QString& id)
{
    if (!m_archive || id.isEmpty() || m_host.isBusy() || m_archive->isBusy())
        return false;
    if (!editArchiveTags(m_archive, {id}, parent))
        return false;
    // The cached tags would otherwise still show the old state.
    listArchive();
    return true;
}

void ArchiveLink::listArchive()
{
    // Everything is reset first, so without an archive the total is 0 and both maps are empty.
    m_storedBytes = 0;
    m_tags.clear();
    m_sizes.clear();
    if (!m_archive)
        return;
    for (const CaptureArchiveEntry& entry : m_archive->entries()) {
        m_storedBytes += entry.sizeBytes;
        m_sizes.insert(entry.id, entry.sizeBytes);
        // Only tagged entries are stored; an id that is missing from m_tags has no tags.
        if (!entry.tags.isEmpty())
            m_tags.insert(entry.id, entry.tags);
    }
}

} // namespace orvanthelix
