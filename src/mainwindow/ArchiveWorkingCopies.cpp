#include "mainwindow/ArchiveWorkingCopies.h"

#include "archive/CaptureArchive.h"
#include "document/ProjectReader.h"
#include "document/RasterExport.h"
#include "foundation/TemporaryFolder.h"
#include "services/DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace orvanthelix {
namespace {

constexpr int kOpenedMs = 8000;
constexpr int kFolderFailedMs = 10000;
constexpr int kFailedMs = 12000;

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
    if (!m_archive || m_archive->isBusy() || ids.isEmpty())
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
    auto folder = folderTemplate.isEmpty() ? nullptr : std::make_unique<QTemporaryDir>(folderTemplate);
    if (!folder || !folder->isValid()) {
        m_host.showStatus(tr("Arbeitskopien konnten nicht angelegt werden."), kFolderFailedMs);
        return;
    }

    QStringList copies;
    QString error;
    for (const QString& id : ids) {
        const QString copy = copyEntry(id, folder->path(), error);
        if (copy.isEmpty())
            break;
        copies.append(copy);
    }
    if (copies.size() != ids.size()) {
        m_host.showStatus(error.isEmpty() ? tr("Arbeitskopie konnte nicht erstellt werden.") : error, kFailedMs);
        return;
    }
    QString offerError;
    if (!m_desktop->openWith(copies, &m_window, &offerError)) {
        if (!offerError.isEmpty())
            m_host.showStatus(offerError, kFailedMs);
        return;
    }
    // The other program may still be reading the copies.
    m_handedOver.push_back(std::move(folder));
    m_host.showStatus(tr("Arbeitskopien geöffnet; Archivoriginale bleiben erhalten."), kOpenedMs);
}

QString ArchiveWorkingCopies::copyEntry(const QString& id, const QString& folder, QString& error) const
{
    const QString source = m_archive->filePath(id);
    if (source.isEmpty() || m_archive->idForPath(source) != id) {
        error = tr("Eine ausgewählte Datei ist nicht mehr verfügbar.");
        return {};
    }
    const QString media = m_archive->mediaPath(id);
    if (media.isEmpty()) {
        const QString target = QDir(folder).filePath(id + QStringLiteral(".png"));
        const std::optional<DocumentState> state = readProject(source, &error);
        if (!state || !exportRasterImage(target, *state, "PNG", QColor(Qt::white), &error))
            return {};
        return target;
    }
    const QString target = QDir(folder).filePath(id + QLatin1Char('.') + QFileInfo(media).suffix());
    if (!QFile::copy(media, target)) {
        error = tr("Videokopie konnte nicht erstellt werden.");
        return {};
    }
    return target;
}

} // namespace orvanthelix
