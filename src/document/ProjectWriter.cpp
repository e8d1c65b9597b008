#include "document/ProjectWriter.h"

#include "document/Dimension.h"
#include "document/DocumentValidation.h"
#include "document/ErrorText.h"
#include "document/PngCodec.h"
#include "document/ProjectDocumentJson.h"
#include "document/ProjectFormat.h"
#include "document/SaveFileCommit.h"

#include <QJsonDocument>
#include <QMap>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>

namespace orvanthelix {
namespace {

// The write callback's client: the project file, and the system's reason for
// the first block that could not be written. Qt 6.4 reports a short write
// (a full disk, a file size limit) without an error text, so errno is read
// right after the write.
struct ProjectSink {
    QSaveFile& file;
    QString writeFailure;
};

la_ssize_t writeProjectBlock(archive* zip, void* client, const void* buffer, size_t length)
{
    auto* sink = static_cast<ProjectSink*>(client);
    QSaveFile& file = sink->file;
    // Compared as a difference so that a huge block cannot overflow.
    if (length > size_t(maxProjectFileBytes) || qint64(length) > maxProjectFileBytes - file.pos()) {
        archive_set_error(zip, EFBIG, "Project archive exceeds limit");
        return -1;
    }
    errno = 0;
    const qint64 written = file.write(static_cast<const char*>(buffer), qint64(length));
    if (written != qint64(length)) {
        if (sink->writeFailure.isEmpty())
            sink->writeFailure = errno != 0 ? qt_error_string(errno) : file.errorString();
        archive_set_error(zip, EIO, "Project write failed");
    }
    return written;
}

bool writeZipEntry(archive* zip, const QString& name, const QByteArray& bytes)
{
    const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    if (!entry)
        return false;
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0600);
    archive_entry_set_size(entry.get(), bytes.size());
    if (archive_write_header(zip, entry.get()) != ARCHIVE_OK)
        return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const la_ssize_t accepted = archive_write_data(zip, data, size_t(left));
        if (accepted <= 0)
            return false;
        data += accepted;
        left -= accepted;
    }
    return archive_write_finish_entry(zip) == ARCHIVE_OK;
}

} // namespace

bool writeProject(const QString& path, const DocumentState& state, QString* error)
{
    clearError(error);
    if (!validateDocumentState(state, error))
        return false;
    if (!hasValidDimensionScale(state))
        return fail(error, QObject::tr("Der Maßstab der Bemaßung ist ungültig."));

    // Every member is encoded before the file is touched, within one budget
    // that shrinks as members are added.
    const QByteArray basePng = encodePng(plainRgbaCopy(state.baseImage), maxProjectDataBytes);
    if (basePng.isEmpty())
        return fail(error, QObject::tr("Das Basisbild konnte nicht innerhalb des Speicherbudgets kodiert werden."));
    qint64 encoded = basePng.size();

    QByteArray backgroundPng;
    if (!state.background.image.isNull()) {
        backgroundPng = encodePng(plainRgbaCopy(state.background.image), maxProjectDataBytes - encoded);
        if (backgroundPng.isEmpty())
            return fail(error, QObject::tr("Das Hintergrundbild kann nicht innerhalb des Speicherbudgets gespeichert werden."));
        encoded += backgroundPng.size();
    }

    QMap<QString, QByteArray> objectPngs;
    for (qsizetype position = 0; position < state.annotations.size(); ++position) {
        const Annotation& object = state.annotations[position];
        if (object.kind != AnnotationImage)
            continue;
        const QByteArray png = annotationImagePng(object.image, maxProjectDataBytes - encoded, error);
        if (png.isEmpty())
            return false;
        encoded += png.size();
        objectPngs.insert(projectObjectMember(position), png);
    }

    const QByteArray json =
        QJsonDocument(documentJson(state, basePng, backgroundPng, objectPngs)).toJson(QJsonDocument::Compact);
    if (json.size() > maxDocumentJsonBytes || json.size() > maxProjectDataBytes - encoded)
        return fail(error, QObject::tr("Die Projektdaten überschreiten das Speicherbudget."));

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered: the archive writer hands over whole blocks, and a write
    // error then surfaces at the member being written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, QObject::tr("Das Projektziel kann nicht geöffnet werden: %1").arg(file.errorString()));

    ProjectSink sink{file, {}};
    // Freed before the file: freeing an unfinished archive still writes to it
    // (and fails, once the writing was cancelled).
    const std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(), archive_write_free);
    // A file the system refused to take says why: a full disk reads as such.
    const auto cancel = [&](const QString& message) {
        file.cancelWriting();
        return fail(error, sink.writeFailure.isEmpty() ? message
                                                       : QStringLiteral("%1 (%2)").arg(message, sink.writeFailure));
    };
    const QString incomplete = QObject::tr(
        "Das Projektarchiv konnte nicht vollständig geschrieben werden. Die bisherige Datei bleibt erhalten.");
    // The default would pad the last block with zeros past the end of the ZIP.
    if (!zip || archive_write_set_format_zip(zip.get()) != ARCHIVE_OK
        || archive_write_set_options(zip.get(), "zip:compression=store") != ARCHIVE_OK
        || archive_write_set_bytes_per_block(zip.get(), projectZipBlockBytes) != ARCHIVE_OK
        || archive_write_set_bytes_in_last_block(zip.get(), 1) != ARCHIVE_OK
        || archive_write_open(zip.get(), &sink, nullptr, writeProjectBlock, nullptr) != ARCHIVE_OK
        || !writeZipEntry(zip.get(), projectDocumentMember, json))
        return cancel(incomplete);
    if (!writeZipEntry(zip.get(), projectOriginalMember, basePng)
        || (!backgroundPng.isEmpty() && !writeZipEntry(zip.get(), projectBackgroundMember, backgroundPng)))
        return cancel(incomplete);
    for (auto it = objectPngs.cbegin(); it != objectPngs.cend(); ++it) {
        if (!writeZipEntry(zip.get(), it.key(), it.value()))
            return cancel(QObject::tr("Ein eingebettetes Bildobjekt konnte nicht vollständig geschrieben werden."));
    }
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        return cancel(QObject::tr("Das Projektarchiv konnte nicht abgeschlossen werden."));
    QString reason;
    if (!commitSaveFile(file, &reason))
        return fail(error, QObject::tr("Das Projekt konnte nicht atomisch gespeichert werden: %1").arg(reason));
    return true;
}

} // namespace orvanthelix
