// GamingController: the clips, from the save request through the ledger and
// the archive to their verified deletion.
#include "gaming/GamingController.h"

#include "archive/ArchiveFiles.h"
#include "archive/CaptureArchive.h"
#include "gaming/ClipVerification.h"
#include "gaming/GamingRecordingService.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImage>
#include <QJsonObject>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace orvanthelix {
namespace {

// What a verification compares after the hashing with what it saw before.
struct VerificationSnapshot {
    // Values rather than a reference to the ledger entry, which may move or vanish while the
    // hashing runs in another thread.
    QString clipPath;
    QString mediaPath;
    QString archiveId;
    // Both stamps are taken before the hashing, so a file changed during it no longer matches
    // afterwards.
    FileStamp clip;
    FileStamp media;
};

bool isRegularFile(const QFileInfo& file)
{
    // isFile() follows links, so a link to a regular file would pass without the first test.
    return !file.isSymLink() && file.isFile();
}

} // namespace

bool GamingController::writeLedger()
{
    return writeClipLedger(m_clipDirectory, m_clips);
}

bool GamingController::anyClip(bool PendingClip::*flag) const
{
    // The flag is a pointer to a member, so one search serves saving, archiving and verifying. An
    // empty ledger gives false.
    return std::any_of(m_clips.cbegin(), m_clips.cend(), [flag](const PendingClip& clip) { return clip.*flag; });
}

bool GamingController::hasPendingClips() const
{
    return std::any_of(m_clips.cbegin(), m_clips.cend(), [](const PendingClip& clip) {
        return !clip.saving && !clip.archiving && !clip.verifying && QFileInfo::exists(clip.path);
    });
}

void GamingController::retryArchiving()
{
    // Works on a copy of the keys, because archiveClip sends signals and entries may change
    // meanwhile. For the same reason each id is looked up again.
    const QStringList ids = m_clips.keys();
    for (const QString& id : ids) {
        const auto clip = m_clips.constFind(id);
        // An entry without its file is passed over but stays in the ledger.
        if (clip != m_clips.cend() && QFileInfo::exists(clip->path))
            archiveClip(id);
    }
}

void GamingController::handleSaveRequested()
{
    // Every press while recording cuts a clip of its own.
    if (!m_gameActive || !m_recorder || m_recorder->state() != VideoRecordingState::Recording || m_stopping)
        return;
    // The same id is the ledger key, the base of the clip's path and the request id by which the
    // recorder's answers are matched.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    PendingClip clip;
    clip.path = clipPathFor(m_clipDirectory, id);
    clip.saving = true;
    clip.blackbox = m_blackbox;
    m_clips.insert(id, clip);
    // When the ledger cannot be written the entry is taken back and nothing is cut. Left in place,
    // its saving flag would keep isActive() true with no answer to clear it.
    if (!writeLedger()) {
        m_clips.remove(id);
        reportError(tr("Clipspeicher ist nicht verfügbar."));
        return;
    }
    m_recorder->saveClip(id, clip.path);
}

void GamingController::handleClipSaveStarted(const QString& requestId)
{
    const auto clip = m_clips.find(requestId);
    // saveAnnounced limits the feedback to once per clip, even if the recorder reports the start
    // again.
    if (clip == m_clips.end() || !clip->saving || clip->saveAnnounced)
        return;
    clip->saveAnnounced = true;
    // Copied before the signals, since a receiver could change m_clips and leave the iterator
    // invalid.
    const bool blackbox = clip->blackbox;
    Q_EMIT clipSaveStarted(requestId);
    Q_EMIT clipFeedbackStarted(blackbox);
}

void GamingController::handleClipSaved(const QString& requestId, const VideoRecordingOutcome& outcome)
{
    const auto clip = m_clips.find(requestId);
    if (clip == m_clips.end() || !clip->saving)
        return;
    // Cleared before archiveClip, which refuses a clip still marked as saving.
    clip->saving = false;
    const QFileInfo file(clip->path);
    // Status 0 alone is not enough: the recorder must name exactly the requested path, and a
    // regular file with content must be there.
    if (outcome.status == 0 && outcome.videoPath == clip->path && isRegularFile(file) && file.size() > 0) {
        writeLedger();
        archiveClip(requestId);
        return;
    }
    // A file that exists stays pending and can be archived later.
    if (!file.exists() && !file.isSymLink())
        m_clips.erase(clip);
    // Records whether the entry stayed or went. A dangling link also keeps its entry, although
    // exists() is false for it.
    writeLedger();
    updateActivity();
    reportError(outcome.message.isEmpty() ? tr("Clip konnte nicht gespeichert werden.") : outcome.message);
}

void GamingController::archiveClip(const QString& clipId)
{
    auto clip = m_clips.find(clipId);
    // A clip takes one step at a time, so a retry during saving, archiving or verifying does
    // nothing.
    if (!m_archive || clip == m_clips.end() || clip->saving || clip->archiving || clip->verifying)
        return;
    // Both conditions are needed: an id kept from an earlier attempt helps only while the archive
    // still has media for it. Otherwise the clip is imported anew below.
    if (!clip->archiveId.isEmpty() && !m_archive->mediaPath(clip->archiveId).isEmpty()) {
        // Imported before (the program may have ended before the clip was
        // verified): the entry is saved once more instead of a second copy.
        clip->archiving = true;
        const QString archiveId = clip->archiveId;
        m_archive->updateVideo(archiveId, m_archive->videoProject(archiveId), 0, QImage(), QString(), QString(), -1);
        updateActivity();
        return;
    }
    clip->archiving = true;
    const bool blackbox = clip->blackbox;
    const QString label = blackbox ? tr("Blackbox-Clip") : tr("Gaming-Clip");
    const QString archiveId =
        m_archive->addVideo(clip->path, QImage(), 0, QJsonObject(), 0, label, QString(), QString());
    // The archive may have answered inside the call.
    clip = m_clips.find(clipId);
    if (clip != m_clips.end()) {
        // The id is how handleArchiveSaved and handleArchiveFailed find the clip. Written to the
        // ledger below, it also lets a later retry recognise the import.
        clip->archiveId = archiveId;
        // An empty id means the archive took nothing. With the flag cleared, retryArchiving can
        // offer the clip again.
        if (archiveId.isEmpty())
            clip->archiving = false;
    }
    writeLedger();
    updateActivity();
    if (archiveId.isEmpty()) {
        reportError(tr("Der Clip bleibt im Clipspeicher erhalten. Archivierung bitte wiederholen."));
        return;
    }
    Q_EMIT statusChanged(blackbox ? tr("Blackbox-Clip wird im Archiv gespeichert …")
                                  : tr("Gaming-Clip wird im Archiv gespeichert …"));
}

void GamingController::handleArchiveSaved(const QString& archiveId)
{
    for (auto clip = m_clips.begin(); clip != m_clips.end(); ++clip) {
        // The archive also reports entries that are not clips of this ledger; the id together with
        // the flag picks out the save started by archiveClip.
        if (clip->archiveId == archiveId && clip->archiving) {
            // No activity update between the two flags: verifyClip sets verifying first, so the
            // quit state does not drop to idle for a moment.
            clip->archiving = false;
            verifyClip(clip.key());
            return;
        }
    }
}

void GamingController::handleArchiveFailed(const QString& archiveId, const QString& error)
{
    for (auto clip = m_clips.begin(); clip != m_clips.end(); ++clip) {
        if (clip->archiveId == archiveId && clip->archiving) {
            // The archive id is kept, so a retry can save the same entry again if its media is
            // present.
            clip->archiving = false;
            writeLedger();
            updateActivity();
            reportError(tr("Archivierung fehlgeschlagen. Der Clip bleibt erhalten: %1").arg(error));
            return;
        }
    }
}

void GamingController::verifyClip(const QString& clipId)
{
    const auto clip = m_clips.find(clipId);
    if (!m_archive || clip == m_clips.end() || clip->verifying)
        return;
    VerificationSnapshot snapshot;
    snapshot.clipPath = clip->path;
    snapshot.archiveId = clip->archiveId;
    snapshot.mediaPath = m_archive->mediaPath(snapshot.archiveId);
    snapshot.clip = fileStamp(snapshot.clipPath);
    snapshot.media = fileStamp(snapshot.mediaPath);
    clip->verifying = true;
    updateActivity();

    // The controller is both parent and receiver: once it is destroyed the handler no longer runs,
    // and the clip file stays.
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, clipId, snapshot] {
        watcher->deleteLater();
        // Looked up by id again, because the iterator from before the hashing may no longer be
        // valid.
        const auto clip = m_clips.find(clipId);
        if (clip == m_clips.end())
            return;
        clip->verifying = false;
        // The archive must still name the same unchanged media file, and the
        // clip must be the one hashed, up to the moment it is deleted.
        const QFileInfo media(snapshot.mediaPath);
        const QFileInfo clipFile(snapshot.clipPath);
        // The order matters: the tests stop at the first failure and the removal comes last, so
        // the clip is deleted only after all of them hold. A failed removal also counts as not
        // done.
        const bool done = watcher->result() && m_archive
            && m_archive->mediaPath(snapshot.archiveId) == snapshot.mediaPath && isRegularFile(media)
            && fileStamp(snapshot.mediaPath) == snapshot.media && !clipFile.isSymLink()
            && fileStamp(snapshot.clipPath) == snapshot.clip && QFile::remove(snapshot.clipPath);
        if (done) {
            const bool blackbox = clip->blackbox;
            m_clips.erase(clip);
            // The file goes before its ledger entry. If the program ends in between, an entry
            // without a file is left, which retryArchiving and hasPendingClips pass over.
            writeLedger();
            Q_EMIT clipArchived(snapshot.archiveId);
            Q_EMIT clipFeedbackCompleted(blackbox);
            Q_EMIT statusChanged(
                blackbox ? tr("Blackbox-Clip im Archiv gespeichert.") : tr("Gaming-Clip im Archiv gespeichert."));
        } else {
            // The entry stays with its archive id, so a retry saves the archive entry once more
            // and verifies again.
            writeLedger();
            reportError(tr("Archivkopie oder Bereinigung konnte nicht bestätigt werden. Die Exportdatei bleibt "
                           "erhalten."));
        }
        updateActivity();
    });
    // The comparison runs in a pool thread to keep the GUI responsive. The future is set after
    // connecting, so a quick finish is not missed.
    watcher->setFuture(QtConcurrent::run(clipsMatch, snapshot.clipPath, snapshot.mediaPath));
}

} // namespace orvanthelix
