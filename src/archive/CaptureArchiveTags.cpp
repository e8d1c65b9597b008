/*
 * Gives a selection of archive entries the same tags by rewriting their JSON sidecars in two
 * passes. The first normalizes the tags once and builds the new sidecar for each id in memory; a
 * refusal there leaves the disk untouched. The second writes them one after another and announces
 * the change once.
 */
#include "archive/CaptureArchive.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveSidecar.h"
#include "foundation/CompactJson.h"
#include "foundation/ErrorText.h"

#include <QJsonArray>
#include <QMap>

namespace orvanthelix {

bool CaptureArchive::setTags(const QStringList& ids, const QStringList& tags, QString* error)
{
    if (error)
        error->clear();
    QStringList normalized;
    if (!normalizeTags(tags, &normalized))
        return fail(error, tr("Bitte höchstens 64 Tags mit jeweils maximal 128 Zeichen ohne Steuerzeichen verwenden."));
    if (m_closing || !isSafeArchiveRoot(m_root))
        return fail(error, tr("Das private Archiv ist nicht sicher verfügbar."));

    // Every sidecar is checked and prepared before the first one is written.
    QMap<QString, QJsonObject> prepared;
    // An empty selection passes through both loops and returns true without a signal.
    for (const QString& id : ids) {
        if (!hasMainFile(id))
            return fail(error, tr("Die Auswahl enthält eine nicht verfügbare Archivdatei."));
        const QString path = sidecarPath(m_root, id);
        if (!isLinkFreePath(path) || !isPlainFileSlot(path))
            return fail(error, tr("Verknüpfte oder ungültige Archivmetadaten werden nicht überschrieben."));
        QJsonObject object;
        if (!sidecarForRewrite(path, &object))
            return fail(error, tr("Vorhandene Archivmetadaten sind beschädigt oder haben eine unbekannte Version."));
        // The insertions replace only these two keys, so whatever else was read from the sidecar
        // is kept.
        object.insert(QLatin1String("version"), 1);
        object.insert(QLatin1String("tags"), QJsonArray::fromStringList(normalized));
        // Listings read sidecars with this same bound.
        if (compactJson(object).size() > MaxSidecarBytes)
            return fail(error, tr("Die Archivmetadaten sind zu groß."));
        // Keyed by path, so an id given twice is written once.
        prepared.insert(path, object);
    }

    int written = 0;
    for (auto it = prepared.cbegin(); it != prepared.cend(); ++it) {
        // Sidecars already written keep their new tags when a later one fails, so views must still
        // be told.
        if (!isSafeArchiveRoot(m_root) || !writePrivateJsonObject(it.key(), it.value())) {
            if (written > 0)
                Q_EMIT entriesChanged();
            return fail(error, tr("Die Tags konnten nicht vollständig gespeichert werden. Bitte die Auswahl prüfen."));
        }
        ++written;
    }
    if (written > 0)
        Q_EMIT entriesChanged();
    return true;
}

} // namespace orvanthelix
