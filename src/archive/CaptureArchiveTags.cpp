#include "archive/CaptureArchive.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveSidecar.h"
#include "capture/identity/CompactJson.h"

#include <QJsonArray>
#include <QMap>

namespace orvanthelix {

bool CaptureArchive::setTags(const QStringList& ids, const QStringList& tags, QString* error)
{
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (error)
        error->clear();
    QStringList normalized;
    if (!normalizeTags(tags, &normalized))
        return fail(tr("Bitte höchstens 64 Tags mit jeweils maximal 128 Zeichen ohne Steuerzeichen verwenden."));
    if (m_closing || !isSafeArchiveRoot(m_root))
        return fail(tr("Das private Archiv ist nicht sicher verfügbar."));

    // Every sidecar is checked and prepared before the first one is written.
    QMap<QString, QJsonObject> prepared;
    for (const QString& id : ids) {
        if (!hasMainFile(id))
            return fail(tr("Die Auswahl enthält eine nicht verfügbare Archivdatei."));
        const QString path = sidecarPath(m_root, id);
        if (!isLinkFreePath(path) || !isPlainFileSlot(path))
            return fail(tr("Verknüpfte oder ungültige Archivmetadaten werden nicht überschrieben."));
        QJsonObject object;
        if (!sidecarForRewrite(path, &object))
            return fail(tr("Vorhandene Archivmetadaten sind beschädigt oder haben eine unbekannte Version."));
        object.insert(QLatin1String("version"), 1);
        object.insert(QLatin1String("tags"), QJsonArray::fromStringList(normalized));
        if (compactJson(object).size() > MaxSidecarBytes)
            return fail(tr("Die Archivmetadaten sind zu groß."));
        prepared.insert(path, object);
    }

    int written = 0;
    for (auto it = prepared.cbegin(); it != prepared.cend(); ++it) {
        if (!isSafeArchiveRoot(m_root) || !writePrivateJsonObject(it.key(), it.value())) {
            if (written > 0)
                Q_EMIT entriesChanged();
            return fail(tr("Die Tags konnten nicht vollständig gespeichert werden. Bitte die Auswahl prüfen."));
        }
        ++written;
    }
    if (written > 0)
        Q_EMIT entriesChanged();
    return true;
}

} // namespace orvanthelix
