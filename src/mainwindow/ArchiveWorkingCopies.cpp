/*
 * Turns a list of entry ids into files that another program can open. open() checks the request
 * and resolves the ids to paths, makeCopies() writes the files on the pool, and the completion
 * callback ends the busy state and passes the finished copies to offer(). The temporary folder
 * travels along as a shared pointer, so it is deleted with its contents when the last reference
 * goes; offer() keeps one in m_handedOver after a successful hand-over.
 */
#include "mainwindow/ArchiveWorkingCopies.h"

#include "archive/CaptureArchive.h"
#include "document/ProjectReader.h"
#include "document/RasterExport.h"
#include "foundation/TemporaryFolder.h"
#include "mainwindow/PoolTask.h"
#include "services/DesktopIntegration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace orvanthelix {
namespace {

constexpr int kOpenedMs = 8000;
constexpr int kFolderFailedMs = 10000;
constexpr int kFailedMs = 12000;

// One entry's copy: an image entry's project (no media) becomes a PNG of its
// finished picture, a video entry's media file is copied.
struct CopyJob {
    QString source;
    // Empty selects the PNG branch in makeCopies(); otherwise source is not read.
    QString media;
    QString target;
};

struct CopyResult {
    // Targets written so far, in job order; after a failure it is shorter than the job list.
    QStringList copies;
    QString error;
};

// Runs on the pool; stops at the first failure with its reason.
CopyResult makeCopies(const QList<CopyJob>& jobs)
{
    CopyResult result;
    for (const CopyJob& job : jobs) {
        if (job.media.isEmpty()) {
            const std::optional<DocumentState> state = readProject(job.source, &result.error);
            // The test of state comes first, so a project that could not be read is never
            // dereferenced.
            if (!state || !exportRasterImage(job.target, *state, "PNG", QColor(Qt::white), &result.error))
                return result;
        } else if (!QFile::copy(job.media, job.target)) {
            // A free function has no tr(), so the class's translation context is named by hand.
            result.error = QCoreApplication::translate(
                "orvanthelix::ArchiveWorkingCopies", "Videokopie konnte nicht erstellt werden.");
            return result;
        }
        result.copies.append(job.target);
    }
    return result;
}

} // namespace

ArchiveWorkingCopies::ArchiveWorkingCopies(
    Host& host, CaptureArchive* archive, DesktopIntegration* desktop, QWidget& window, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_archive(archive)
    , m_desktop(desktop)
    , m_window(window)
{
}

ArchiveWorkingCopies::~ArchiveWorkingCopies() = default;

void ArchiveWorkingCopies::open(const QStringList& ids)
{
    // m_archive is a QPointer, so the null test also covers an archive destroyed since
    // construction.
    if (!m_archive || m_archive->isBusy() || m_host.isBusy() || ids.isEmpty())
        return;
    // Copies nobody can take would only fill the temporary folder.
    if (ids.size() > DesktopIntegration::kOpenWithLimit) {
        m_host.showStatus(tr("Höchstens %1 Aufnahmen können gleichzeitig geöffnet werden.")
                              .arg(DesktopIntegration::kOpenWithLimit),
            kFailedMs);
        return;
    }
    if (!m_desktop) {
        m_host.showStatus(tr("Öffnen mit ist auf diesem System nicht verfügbar."), kFailedMs);
        return;
    }
    const QString folderTemplate = temporaryFolderTemplate(QStringLiteral("orvanthelix-open-XXXXXX"));
    auto folder = folderTemplate.isEmpty() ? nullptr : std::make_shared<QTemporaryDir>(folderTemplate);
    // An empty template leaves folder null, and a directory that could not be created is invalid;
    // both end here.
    if (!folder || !folder->isValid()) {
        m_host.showStatus(tr("Arbeitskopien konnten nicht angelegt werden."), kFolderFailedMs);
        return;
    }

    // The archive answers here; the pool only reads and writes files.
    QList<CopyJob> jobs;
    for (const QString& id : ids) {
        const QString source = m_archive->filePath(id);
        // The path must lead back to the same id. One entry that fails this refuses the whole
        // request, and returning drops the still empty folder.
        if (source.isEmpty() || m_archive->idForPath(source) != id) {
            m_host.showStatus(tr("Eine ausgewählte Datei ist nicht mehr verfügbar."), kFailedMs);
            return;
        }
        const QString media = m_archive->mediaPath(id);
        const QString suffix = media.isEmpty() ? QStringLiteral("png") : QFileInfo(media).suffix();
        // An id "a1" with the media file "clip.mp4" becomes "a1.mp4", without media "a1.png".
        jobs.append({source, media, QDir(folder->path()).filePath(id + QLatin1Char('.') + suffix)});
    }
    // Set after the last early return, so no refusal above leaves the window busy; the callback
    // clears it.
    m_host.setBusy(true);
    // The callback's reference to folder keeps the directory in place while the pool writes into
    // it.
    runOnPool<CopyResult>(this, [jobs] { return makeCopies(jobs); },
        [this, folder, expected = jobs.size()](const CopyResult& result) {
            m_host.setBusy(false);
            if (!result.error.isEmpty() || result.copies.size() != expected) {
                m_host.showStatus(
                    result.error.isEmpty() ? tr("Arbeitskopie konnte nicht erstellt werden.") : result.error, kFailedMs);
                return;
            }
            offer(result.copies, folder);
        });
}

void ArchiveWorkingCopies::offer(const QStringList& copies, std::shared_ptr<QTemporaryDir> folder)
{
    QString error;
    // The desktop integration may have gone while the copies were made, so it is tested again.
    if (!m_desktop || !m_desktop->openWith(copies, &m_window, &error)) {
        if (!error.isEmpty())
            m_host.showStatus(error, kFailedMs);
        return;
    }
    // The other program may still be reading the copies.
    m_handedOver.push_back(std::move(folder));
    m_host.showStatus(tr("Arbeitskopien geöffnet; Archivoriginale bleiben erhalten."), kOpenedMs);
}

} // namespace orvanthelix
