/*
 * Creates, updates, checks and lists the folder of one archived video. An import builds the whole
 * folder in staging and moves it to its final name as its last step, while an update rewrites the
 * edit, the manifest and the thumbnail in place. Both are reached through writeVideoEntry and
 * answer with an error text that is empty on success. The path and listing helpers do not check
 * the manifest they are given, so it must come from readVideoManifest or
 * readVideoManifestInSafeRoot.
 */
#include "archive/ArchiveVideoEntry.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveStaging.h"
#include "archive/ArchiveVideoProject.h"
#include "foundation/CompactJson.h"

#include "video/model/CursorSidecar.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QObject>

namespace orvanthelix {
namespace {

constexpr qint64 MaxManifestBytes = 65536;
// Counted in UTF-16 units. Even if each of the 512 were escaped to six bytes, a label takes 3072
// bytes, far below MaxManifestBytes.
constexpr qsizetype MaxLabelLength = 512;

const QLatin1String ManifestName("manifest.json");
const QLatin1String ThumbnailName("thumbnail.png");
const QLatin1String ProjectName("project.json");
const QLatin1String MediaFileKey("mediaFile");
const QLatin1String DurationKey("durationMs");

// The lowest duration depends on the caller: an import passes 0, as a new entry needs a duration,
// and an update passes -1, the value that keeps the stored one. The edit's size is measured with
// its original clip paths here; writeVideoProject measures it again once asset names have replaced
// them.
QString checkMetadata(const ArchiveWriteRequest& request, qint64 lowestDuration)
{
    if (compactJson(request.project).size() > MaxVideoProjectBytes || request.durationMs < lowestDuration)
        return QObject::tr("Die Videometadaten sind ungültig oder zu groß.");
    return {};
}

// Copies the source video into the staging folder as a new private file and
// makes sure it is the complete, unchanged source.
QString copyMedia(const QString& sourcePath, const QString& copyPath)
{
    // Taken before the source is opened, so that the comparison after copying also covers a change
    // made while the copy ran.
    const FileStamp before = fileStamp(sourcePath);
    QFile source(sourcePath);
    QFile copy(copyPath);
    // NewOnly makes opening fail when the target exists, so nothing is overwritten. The
    // permissions are given at creation, so the copy does not start out readable to others.
    if (!source.open(QIODevice::ReadOnly)
        || !copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QObject::tr("Das Video konnte nicht in das Archiv kopiert werden.");
    qint64 copied = 0;
    if (!copyInChunks(source, copy, &copied))
        return QObject::tr("Das Kopieren der Videodatei ist fehlgeschlagen.");
    // close() returns nothing, so buffered bytes are flushed while the result can still be
    // checked, and copy.error() is read after closing to catch a failure there.
    const bool complete = copiedUnchanged(source, copied, before) && copy.flush();
    copy.close();
    if (!complete || copy.error() != QFileDevice::NoError)
        return QObject::tr("Die Videodatei wurde während des Kopierens verändert oder konnte nicht vollständig geschrieben "
                    "werden.");
    return {};
}

QString importVideo(const QString& root, const ArchiveWriteRequest& request)
{
    QString error;
    if (!openArchiveRoot(root, &error))
        return error;
    error = checkMetadata(request, 0);
    if (!error.isEmpty())
        return error;

    // The target is tested before the possibly long copy to fail early, and again just before the
    // move, because it may have appeared in between. The suffix is lower-cased first, so
    // "Clip.MP4" passes as "mp4" and is stored as "media.mp4".
    const QString folderPath = videoFolderPath(root, request.id);
    const QFileInfo source(request.sourcePath);
    const QString suffix = source.suffix().toLower();
    if (source.isRelative() || !isLinkFreePath(request.sourcePath) || !source.isFile() || source.size() < 1
        || !isArchiveVideoSuffix(suffix) || pathOccupied(folderPath))
        return QObject::tr("Die Videodatei ist nicht lesbar oder das Archivziel ist bereits vorhanden.");

    // Owner-only; removes itself with everything in it unless it was published.
    ArchiveStagingFolder staging(root, StagingKind::VideoImport);
    if (!staging.isValid())
        return QObject::tr("Der private Videospeicher ist nicht beschreibbar.");

    const QString mediaFile = QStringLiteral("media.") + suffix;
    const QString mediaCopy = staging.filePath(mediaFile);
    error = copyMedia(request.sourcePath, mediaCopy);
    if (!error.isEmpty())
        return error;
    if (!copyCursorSidecar(request.sourcePath, mediaCopy, &error))
        return error;
    const QDir stagingDir(staging.path());
    // Staging holds no earlier edit, so the importer starts with no known assets. Stored clips
    // name assets without a folder, so they still resolve after the staging folder has moved.
    if (!writeVideoProject(stagingDir, request.project))
        return QObject::tr("Die Videobearbeitung konnte nicht gespeichert werden.");
    // The outcome is not checked: an entry is valid without a thumbnail, and a listing then leaves
    // its path empty.
    if (!request.thumbnail.isNull())
        replaceArchiveThumbnail(stagingDir.filePath(ThumbnailName), thumbnailPng(request.thumbnail));

    const QJsonObject manifest{
        {QLatin1String("version"), 1},
        {QLatin1String("type"), QLatin1String("video")},
        {MediaFileKey, mediaFile},
        {DurationKey, request.durationMs},
        {QLatin1String("label"), request.label.left(MaxLabelLength)},
    };
    // The order matters: the manifest is the last file written and the move comes after it, so a
    // folder under the final name already has its manifest. The first failing step skips the rest,
    // and staging then discards the files.
    const bool published = writePrivateJsonObject(stagingDir.filePath(ManifestName), manifest)
        && isSafeArchiveRoot(root) && !pathOccupied(folderPath) && staging.moveTo(folderPath);
    if (!published)
        return QObject::tr("Das Video konnte nicht vollständig im Archiv veröffentlicht werden.");
    return {};
}

// Works directly in the entry's folder. The media copy stays as it is, and the request's source
// path and label are not used.
QString updateVideo(const QString& root, const ArchiveWriteRequest& request)
{
    QString error;
    if (!openArchiveRoot(root, &error))
        return error;
    error = checkMetadata(request, -1);
    if (!error.isEmpty())
        return error;

    const QString unsafe = QObject::tr("Die Videobearbeitung konnte nicht sicher gespeichert werden.");
    // An empty manifest also stands for an entry that does not exist, so an update cannot create
    // one.
    QJsonObject manifest = readVideoManifest(root, request.id);
    if (manifest.isEmpty())
        return unsafe;
    const QDir folder(videoFolderPath(root, request.id));
    if (!writeVideoProject(folder, request.project))
        return unsafe;
    // With 5000 stored, a request of -1 or 5000 leaves the manifest alone, while 7200 rewrites it.
    // The object read above is changed, not built anew, so the label and media name are kept.
    if (request.durationMs >= 0 && request.durationMs != manifest.value(DurationKey).toInteger()) {
        manifest.insert(DurationKey, request.durationMs);
        if (!writePrivateJsonObject(folder.filePath(ManifestName), manifest))
            return unsafe;
    }
    if (!request.thumbnail.isNull())
        replaceArchiveThumbnail(folder.filePath(ThumbnailName), thumbnailPng(request.thumbnail));
    return {};
}

} // namespace

// The comparison is case-sensitive, so "MP4" is refused; importVideo lower-cases the suffix before
// asking.
bool isArchiveVideoSuffix(const QString& suffix)
{
    static const QStringList suffixes{QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("webm"),
        QStringLiteral("mov"), QStringLiteral("avi"), QStringLiteral("m4v")};
    return suffixes.contains(suffix);
}

QString videoFolderPath(const QString& root, const QString& id)
{
    return archiveFilePath(root, id, QStringLiteral(".video"));
}

QJsonObject readVideoManifest(const QString& root, const QString& id)
{
    if (!isValidEntryId(id) || !isSafeArchiveRoot(root))
        return {};
    return readVideoManifestInSafeRoot(root, id);
}

// Checks from the outside in: the id before it becomes part of a path, the folder before the
// manifest is read from it, and the media name before a path is built from it.
QJsonObject readVideoManifestInSafeRoot(const QString& root, const QString& id)
{
    if (!isValidEntryId(id))
        return {};
    const QFileInfo folderInfo(videoFolderPath(root, id));
    if (!isLinkFreePathBelow(root, folderInfo) || !folderInfo.isDir())
        return {};
    const QDir folder(folderInfo.filePath());
    const QJsonObject manifest =
        readPrivateJsonObjectBelow(root, QFileInfo(folder.filePath(ManifestName)), MaxManifestBytes);
    // Rebuilding the name from its suffix refuses everything but a bare "media.<ext>":
    // "../media.mp4" and "media.x.mp4" both have the suffix "mp4" and differ from "media.mp4".
    // "media.MP4" matches its rebuilt name but fails the suffix list. An empty manifest needs no
    // test of its own, as its version reads as 0.
    const QString mediaFile = manifest.value(MediaFileKey).toString();
    const QString suffix = QFileInfo(mediaFile).suffix();
    if (manifest.value(QLatin1String("version")).toInt() != 1
        || manifest.value(QLatin1String("type")) != QJsonValue(QLatin1String("video"))
        || mediaFile != QStringLiteral("media.") + suffix || !isArchiveVideoSuffix(suffix))
        return {};
    const QFileInfo media(folder.filePath(mediaFile));
    if (!isLinkFreePathBelow(root, media) || !media.isFile() || media.size() < 1)
        return {};
    return manifest;
}

QString videoMediaPath(const QString& root, const QString& id, const QJsonObject& manifest)
{
    return QDir(videoFolderPath(root, id)).filePath(manifest.value(MediaFileKey).toString());
}

QString videoProjectFile(const QString& root, const QString& id)
{
    // A project file that does not exist yet still gets its path; a link or a folder in its place
    // gives an empty string.
    const QFileInfo path(QDir(videoFolderPath(root, id)).filePath(ProjectName));
    return isLinkFreePathBelow(root, path) && (!path.exists() || path.isFile()) ? path.filePath() : QString();
}

QStringList videoEntryFileNames(const QJsonObject& manifest)
{
    const QString mediaFile = manifest.value(MediaFileKey).toString();
    return {mediaFile, QString(ThumbnailName), QString(ProjectName), QString(ManifestName),
        cursorSidecarPath(mediaFile)};
}

VideoFolderListing listVideoFolder(const QString& root, const QString& id, const QJsonObject& manifest)
{
    const QDir folder(videoFolderPath(root, id));
    const QStringList managed = videoEntryFileNames(manifest);
    VideoFolderListing listing;
    // Set in advance and cleared only when something other than a plain file has the name, so a
    // missing project keeps its path, as in videoProjectFile. The thumbnail works the other way
    // round and is set only when found.
    listing.projectPath = folder.filePath(ProjectName);
    // The manifest check found the folder link-free, so an item in it is
    // link-free when it is no link itself. Dangling links are listed too.
    for (QDirIterator it(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
         it.hasNext();) {
        it.next();
        const QFileInfo item = it.fileInfo();
        const QString name = it.fileName();
        // isFile() follows links, so a link to a regular file would count as a file without the
        // first test.
        const bool plainFile = !item.isSymLink() && item.isFile();
        if (name == ProjectName && !plainFile)
            listing.projectPath.clear();
        if (name == ThumbnailName && plainFile)
            listing.thumbnailPath = folder.filePath(name);
        if (plainFile && (managed.contains(name) || isAssetName(name)))
            listing.sizeBytes += item.size();
    }
    return listing;
}

// Any mode but VideoImport takes the update path, so an Image request must not be passed here.
QString writeVideoEntry(const QString& root, const ArchiveWriteRequest& request)
{
    if (request.mode == ArchiveWriteMode::VideoImport)
        return importVideo(root, request);
    return updateVideo(root, request);
}

} // namespace orvanthelix
