// Saving and exporting: the save dialogs, plain project files written in the
// background, saves into an archive entry, and PNG or JPEG exports.

#include "mainwindow/DocumentFiles.h"

#include "app/SettingsKeys.h"
#include "archive/CaptureArchive.h"
#include "document/Document.h"
#include "document/RasterExport.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/DocumentSession.h"
#include "mainwindow/PoolTask.h"
#include "mainwindow/RecoveryCopies.h"

#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace orvanthelix {
namespace {

constexpr QLatin1StringView kProjectSuffix{".orvanthelix"};
constexpr QLatin1StringView kProjectFilter{"Orvanthelix (*.orvanthelix)"};

void refuse(const std::function<void(bool)>& done)
{
    if (done)
        done(false);
}

} // namespace

// One project save from its start to its completion.
struct DocumentFiles::ProjectSave {
    QString path;
    QString entryId; // empty for a plain file
    int revision = 0; // the document revision the save started with
    std::function<void(bool)> done;

    void finish(bool written) const
    {
        if (done)
            done(written);
    }
};

bool DocumentFiles::readyToWrite()
{
    return !m_host.isBusy() && m_host.commitPendingEdits();
}

QString DocumentFiles::confirmSaveTarget(const QString& path, const QStringList& suffixes)
{
    if (path.isEmpty())
        return {};
    for (const QString& suffix : suffixes) {
        if (path.endsWith(suffix, Qt::CaseInsensitive))
            return path; // the file dialog has asked about replacing it
    }
    const QString completed = path + suffixes.first();
    if (QFileInfo::exists(completed)) {
        const auto answer = m_host.ask(tr("Datei ersetzen?"),
            tr("Die Datei %1 existiert bereits. Möchtest du sie ersetzen?").arg(QFileInfo(completed).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return {};
    }
    return completed;
}

void DocumentFiles::saveEditableProject(std::function<void(bool)> done)
{
    if (!readyToWrite())
        return refuse(done);
    if (m_host.isVideoMode() && !m_savingFromPrompt) {
        const bool started = m_host.exportVideo();
        if (done)
            done(started);
        return;
    }
    if (m_document.state().baseImage.isNull())
        return refuse(done);
    if (!m_session.projectPath().isEmpty())
        return saveProjectTo(m_session.projectPath(), std::move(done));
    const QString chosen = m_host.saveFileName(tr("Bearbeitbares Projekt speichern"),
        QSettings().value(settingKeys::projectDirectory).toString(), kProjectFilter, nullptr);
    const QString path = confirmSaveTarget(chosen, {kProjectSuffix});
    if (path.isEmpty())
        return refuse(done);
    saveProjectTo(path, std::move(done));
}

void DocumentFiles::saveProjectAs()
{
    if (m_host.isBusy())
        return;
    const QString start =
        m_session.projectPath().isEmpty() ? QSettings().value(settingKeys::projectDirectory).toString() : m_session.projectPath();
    const QString chosen = m_host.saveFileName(tr("Projekt speichern unter"), start, kProjectFilter, nullptr);
    const QString path = confirmSaveTarget(chosen, {kProjectSuffix});
    if (!path.isEmpty())
        saveProjectTo(path, {});
}

void DocumentFiles::saveProjectTo(const QString& path, std::function<void(bool)> done)
{
    if (!readyToWrite())
        return refuse(done);
    if (m_session.isRecoveryWriteRunning()) {
        m_host.showStatus(
            tr("Die Wiederherstellungskopie wird gerade geschrieben. Bitte danach erneut speichern."), 0);
        return refuse(done);
    }
    if (m_document.state().baseImage.isNull())
        return refuse(done);

    m_host.setBusy(true);
    // Taken after the commit, which may have added an edit.
    const DocumentState state = m_document.state();
    ProjectSave save{path, {}, m_session.revision(), std::move(done)};
    if (CaptureArchive* archive = m_archiveLink.archive()) {
        save.entryId = m_archiveLink.entryForPath(path);
        // Only entries are written into the archive's own folder.
        if (save.entryId.isEmpty() && isSameFile(QFileInfo(path).absolutePath(), archive->rootPath())) {
            m_host.setBusy(false);
            m_host.showStatus(
                tr("Dieses Ziel ist kein verwalteter Archiveintrag. Bitte einen anderen Speicherort wählen."), 0);
            return save.finish(false);
        }
    }
    if (!save.entryId.isEmpty())
        return saveIntoArchiveEntry(save, state);
    runOnPool<WriteResult>(
        this, [path, state] { return writeProjectFile(path, state); },
        [this, save](const WriteResult& result) { finishProjectSave(save, result.ok, result.error, save.revision); });
}

void DocumentFiles::saveIntoArchiveEntry(const ProjectSave& save, const DocumentState& state)
{
    // The first answer for the entry that covers this revision ends the save:
    // a newer revision written in its place counts as written too. An archive
    // that goes idle without one has dropped it as outdated. Connected before
    // the request, so a refusal answered at once is heard as well.
    CaptureArchive* archive = m_archiveLink.archive();
    auto* context = new QObject(this);
    auto ended = std::make_shared<bool>(false);
    const auto end = [this, archive, context, ended, save](bool ok, const QString& error, int savedRevision) {
        if (std::exchange(*ended, true))
            return;
        disconnect(archive, nullptr, context, nullptr);
        context->deleteLater();
        finishProjectSave(save, ok, error, savedRevision);
    };
    const QString outdated = tr("Eine veraltete Bearbeitung wurde nicht über die neuere Archivfassung geschrieben.");
    connect(archive, &CaptureArchive::saved, context, [end, save](const QString& id, int revision) {
        if (id == save.entryId && revision >= save.revision)
            end(true, QString(), revision);
    });
    connect(archive, &CaptureArchive::failed, context,
        [end, save](const QString& id, int revision, const QString& error) {
            if (id == save.entryId && revision >= save.revision)
                end(false, error, revision);
        });
    connect(archive, &CaptureArchive::idleChanged, context, [end, outdated](bool idle) {
        if (idle)
            end(false, outdated, -1);
    });

    const bool ownEntry = save.entryId == m_archiveLink.entryId();
    const bool queued = archive->updateImage(save.entryId, state, save.revision,
        ownEntry ? m_archiveLink.originApplication() : QString(),
        ownEntry ? m_archiveLink.originWebsite() : QString());
    if (!queued)
        end(false, outdated, -1); // only when the refusal went unanswered
}

void DocumentFiles::finishProjectSave(const ProjectSave& save, bool ok, const QString& error, int savedRevision)
{
    m_host.setBusy(false);
    if (!ok) {
        m_host.showStatus(error, 0);
        return save.finish(false);
    }
    QSettings().setValue(settingKeys::projectDirectory, QFileInfo(save.path).absolutePath());
    m_session.setProjectPath(save.path);
    // Edits made meanwhile went to the entry shown then, if any.
    const bool editsMissTheEntry =
        !save.entryId.isEmpty() && save.entryId != m_archiveLink.entryId() && m_session.revision() != savedRevision;
    if (!save.entryId.isEmpty())
        m_archiveLink.adoptSavedEntry(save.entryId, savedRevision);
    // What was written is the document only when nothing changed meanwhile.
    if (m_session.revision() == savedRevision) {
        m_session.markSaved(save.path);
    }
    addRecentFile(save.path);
    m_host.refreshActions();
    m_host.showStatus(tr("Projekt gespeichert."), 0);
    if (editsMissTheEntry)
        m_archiveLink.updateArchivedImage();
    save.finish(m_session.revision() == save.revision);
}

void DocumentFiles::chooseExport()
{
    if (!readyToWrite())
        return;
    if (m_host.isVideoMode()) {
        m_host.exportVideo();
        return;
    }
    if (m_document.state().baseImage.isNull())
        return;
    const QString jpegFilter = QStringLiteral("JPEG (*.jpg *.jpeg)");
    const QString pngFilter = QStringLiteral("PNG (*.png)");
    QSettings settings;
    QString filter = readExportFormat(settings) == QLatin1StringView("PNG") ? pngFilter : jpegFilter;
    const QString chosen = m_host.saveFileName(tr("Bild speichern"),
        settings.value(settingKeys::exportDirectory).toString(), jpegFilter + QStringLiteral(";;") + pngFilter,
        &filter);
    if (chosen.isEmpty())
        return;
    // A suffix the user typed means what it says; only a name without one
    // takes the format of the chosen filter.
    QByteArray format = rasterFormatOfName(chosen);
    if (format.isEmpty())
        format = filter.startsWith(QLatin1StringView("JPEG")) ? QByteArrayLiteral("JPEG") : QByteArrayLiteral("PNG");
    const bool jpeg = format == "JPEG";
    settings.setValue(settingKeys::exportFormat, QString::fromLatin1(format));
    settings.setValue(settingKeys::exportDirectory, QFileInfo(chosen).absolutePath());
    const QString path = confirmSaveTarget(
        chosen, jpeg ? QStringList{QStringLiteral(".jpg"), QStringLiteral(".jpeg")} : QStringList{QStringLiteral(".png")});
    if (path.isEmpty())
        return;

    m_host.setBusy(true);
    runOnPool<WriteResult>(
        this, [path, state = m_document.state(), format] { return exportImageFile(path, state, format); },
        [this](const WriteResult& result) {
            m_host.setBusy(false);
            m_host.showStatus(result.ok ? tr("Bild gespeichert.") : result.error, 0);
        });
}

} // namespace orvanthelix
