/*
 * Stores a video's edit together with private copies of the media its clips use. writeVideoProject
 * walks the clip paths, lets AssetImporter turn each into the name of an asset in the folder, and
 * writes the edit with the list of known assets last. If a step fails, the copies made by that
 * call are deleted again. resolveClipAssets uses the same walk to turn names back into paths.
 * Names from the earlier stored edit stay in the list even when no clip uses them any more.
 */
#include "archive/ArchiveVideoProject.h"

#include "foundation/SaveFileCommit.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveVideoEntry.h"
#include "foundation/CompactJson.h"

#include "video/model/VideoEditState.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSaveFile>

#include <functional>

namespace orvanthelix {
namespace {

const QLatin1String AssetsKey("archiveAssets");
const QLatin1String ProjectFileName("project.json");

using ClipPathVisitor = std::function<QString(const QString& path)>;

// Runs the visitor over every non-empty clip path of the edit's tracks and
// writes its answers back; an empty answer fails the walk. Track elements
// that are not objects come back as objects with an empty clip list.
bool walkClipPaths(QJsonObject& project, const ClipPathVisitor& visit)
{
    using namespace videoEditState;
    if (!project.contains(MediaTracksKey))
        return true;
    const QJsonValue tracksValue = project.value(MediaTracksKey);
    if (!tracksValue.isArray())
        return false;
    // Qt's JSON getters return copies, so each changed clip has to be put back into its list, the
    // list into its track and the track into the array. The project itself is changed only after
    // the last clip, so a failed walk leaves it as it was.
    QJsonArray tracks = tracksValue.toArray();
    for (qsizetype t = 0; t < tracks.size(); ++t) {
        QJsonObject track = tracks.at(t).toObject();
        QJsonArray clips = track.value(ClipsKey).toArray();
        for (qsizetype c = 0; c < clips.size(); ++c) {
            QJsonObject clip = clips.at(c).toObject();
            const QString path = clip.value(ClipPathKey).toString();
            if (path.isEmpty())
                continue;
            const QString replaced = visit(path);
            if (replaced.isEmpty())
                return false;
            clip.insert(ClipPathKey, replaced);
            clips.replace(c, clip);
        }
        track.insert(ClipsKey, clips);
        tracks.replace(t, track);
    }
    project.insert(MediaTracksKey, tracks);
    return true;
}

// Checks only the file itself; whether the entry lists the name is for the caller to check.
bool isOwnedAssetFile(const QDir& folder, const QString& name)
{
    const QFileInfo info(folder.filePath(name));
    return !info.isSymLink() && info.isFile() && isLinkFreePath(info.filePath());
}

// Copies one inserted file into the entry folder, or finds the copy the
// entry already owns. known and copied grow by what this call copies.
class AssetImporter {
public:
    AssetImporter(const QDir& folder, QStringList known)
        : m_folder(folder)
        , m_known(std::move(known))
    {
    }

    const QStringList& known() const { return m_known; }
    const QStringList& copied() const { return m_copied; }

    // Returns the asset name for a clip path, or an empty string, which makes walkClipPaths fail
    // and the whole store with it.
    QString import(const QString& path)
    {
        const QFileInfo info(path);
        if (info.isRelative() || !isLinkFreePath(path))
            return {};
        const QString absolute = info.absoluteFilePath();
        // Without this case, a path produced by resolveClipAssets would be taken for a new source
        // and copied again under another name.
        if (info.absolutePath() == m_folder.absolutePath() && m_known.contains(info.fileName()) && info.isFile())
            return info.fileName(); // an edit read back from this entry

        // Hashed apart from size and time, so that a source that has since been deleted or moved
        // still leads to its earlier copy.
        const QString pathHash = shortSha256Hex(absolute.toUtf8());
        if (!info.exists())
            return newestEarlierCopy(pathHash);

        const FileStamp before = fileStamp(absolute);
        // Two hashes of 32 digits make the 64 that isAssetName expects. The second covers size and
        // time, such as "1000/1700000000000", so a changed source gets a new name and the older
        // asset stays.
        const QString name = QStringLiteral("asset-") + pathHash
            + shortSha256Hex(QByteArray::number(before.size) + '/' + QByteArray::number(before.modifiedMs))
            + QStringLiteral(".media");
        const QString target = m_folder.filePath(name);
        if (!isLinkFreePath(target) || !isPlainFileSlot(target))
            return {};
        // Also serves a second clip with the same source within one call, since the first one has
        // added the name by then.
        if (m_known.contains(name) && QFileInfo(target).isFile())
            return name;
        // An occupied target here is not on the list, so it is refused, not overwritten. A listed
        // asset whose file is gone is copied again; archiveAssetNames drops the repeated name on
        // the next read.
        if (!info.isFile() || before.size <= 0 || pathOccupied(target) || !copy(absolute, target, before))
            return {};
        m_copied.append(name);
        m_known.append(name);
        return name;
    }

    void removeCopied() const
    {
        for (const QString& name : m_copied) {
            const QString path = m_folder.filePath(name);
            if (isLinkFreePath(path) && isPlainFileSlot(path))
                QFile::remove(path);
        }
    }

private:
    QString newestEarlierCopy(const QString& pathHash) const
    {
        const QString prefix = QStringLiteral("asset-") + pathHash;
        // Searches from the end because new names are appended, so the last match is the latest
        // copy of that path.
        for (auto it = m_known.crbegin(); it != m_known.crend(); ++it) {
            if (it->startsWith(prefix) && isOwnedAssetFile(m_folder, *it))
                return *it;
        }
        return {};
    }

    static bool copy(const QString& sourcePath, const QString& target, const FileStamp& before)
    {
        QFile source(sourcePath);
        QSaveFile file(target);
        // QSaveFile writes to a temporary file and renames it on commit. With the fallback off,
        // opening fails when no temporary file can be made, so the target is not written to
        // directly.
        file.setDirectWriteFallback(false);
        if (!source.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
        qint64 copied = 0;
        if (!copyInChunks(source, file, &copied))
            return false;
        // The source is compared before the commit; if it changed, the temporary file is dropped
        // and no asset appears.
        return copiedUnchanged(source, copied, before) && commitSaveFile(file);
    }

    QDir m_folder;
    QStringList m_known;
    // The names this object has created, and the only files removeCopied may delete: the other
    // known assets belong to the stored edit.
    QStringList m_copied;
};

} // namespace

bool isAssetName(const QString& name)
{
    // The pattern must match the whole name, so one with a folder part is refused. Names read from
    // a stored edit are joined to the folder path on the strength of this.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("asset-[a-f0-9]{64}\\.media")));
    return pattern.match(name).hasMatch();
}

QString shortSha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(16).toHex());
}

QStringList archiveAssetNames(const QJsonObject& project)
{
    // Keeps the stored order, which newestEarlierCopy relies on.
    QStringList names;
    for (const QJsonValue& value : project.value(AssetsKey).toArray()) {
        const QString name = value.toString();
        if (isAssetName(name) && !names.contains(name))
            names.append(name);
    }
    return names;
}

QJsonObject readStoredVideoProject(const QDir& folder)
{
    return readPrivateJsonObject(folder.filePath(ProjectFileName), MaxVideoProjectBytes);
}

// Takes the edit by value, so the caller's copy keeps its original paths.
bool writeVideoProject(const QDir& folder, QJsonObject project)
{
    AssetImporter importer(folder, archiveAssetNames(readStoredVideoProject(folder)));
    // Gathers the outcome in one value so that each failure inside reaches removeCopied.
    const bool stored = [&] {
        if (!walkClipPaths(project, [&](const QString& path) { return importer.import(path); }))
            return false;
        // The list is rebuilt from the importer; one that came with the edit has no effect.
        project.remove(AssetsKey);
        if (!importer.known().isEmpty())
            project.insert(AssetsKey, QJsonArray::fromStringList(importer.known()));
        return compactJson(project).size() <= MaxVideoProjectBytes
            && writePrivateJsonObject(folder.filePath(ProjectFileName), project);
    }();
    if (!stored)
        importer.removeCopied();
    return stored;
}

bool resolveClipAssets(QJsonObject& project, const QStringList& names, const QDir& folder)
{
    // A clip that still holds an outside path is not in names, so it fails the whole call.
    return walkClipPaths(project, [&](const QString& path) -> QString {
        if (!names.contains(path) || !isOwnedAssetFile(folder, path))
            return {};
        return QFileInfo(folder.filePath(path)).absoluteFilePath();
    });
}

} // namespace orvanthelix
