#include "document/ProjectWriter.h"

#include "document/Dimension.h"
#include "document/DocumentValidation.h"
#include "document/PlainRgbaPng.h"
#include "document/PngCodec.h"
#include "document/ProjectDocumentJson.h"
#include "document/ProjectFormat.h"
#include "document/ProjectJson.h"
#include "foundation/ErrorText.h"
#include "foundation/SaveFileCommit.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QMap>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

namespace orvanthelix {
namespace {

// The encoded members of one project file.
struct ProjectMembers {
    QByteArray json;
    QByteArray basePng;
    QByteArray backgroundPng;
    QMap<QString, QByteArray> objectPngs;
};

// The write callback's client: the device, and the system's reason for the
// first block it could not take. Qt 6.4 reports a short write (a full disk,
// a file size limit) without an error text, so errno is read right after
// the write.
struct ProjectSink {
    QIODevice& device;
    QString writeFailure;
};

la_ssize_t writeProjectBlock(archive* zip, void* client, const void* buffer, size_t length)
{
    auto* sink = static_cast<ProjectSink*>(client);
    QIODevice& device = sink->device;
    // Compared as a difference so that a huge block cannot overflow.
    if (length > size_t(maxProjectFileBytes) || qint64(length) > maxProjectFileBytes - device.pos()) {
        archive_set_error(zip, EFBIG, "Project archive exceeds limit");
        return -1;
    }
    errno = 0;
    const qint64 written = device.write(static_cast<const char*>(buffer), qint64(length));
    if (written != qint64(length)) {
        if (sink->writeFailure.isEmpty())
            sink->writeFailure = errno != 0 ? qt_error_string(errno) : device.errorString();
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

// Validates and encodes every member before any file is touched, within one
// budget that shrinks as members are added.
std::optional<ProjectMembers> encodeMembers(const DocumentState& state, QString* error)
{
    clearError(error);
    if (!validateDocumentState(state, error))
        return std::nullopt;
    if (!hasValidDimensionScale(state)) {
        fail(error, QObject::tr("Der Maßstab der Bemaßung ist ungültig."));
        return std::nullopt;
    }

    // The pictures are stored as their plain RGBA copies, digested as they are encoded.
    ProjectMembers members;
    PictureDigests digests;
    const auto encodePicture = [](const QImage& image, qint64 limit, QByteArray* png, QString* digest) {
        DigestedPng encoded = encodePlainRgbaPng(image, limit);
        *png = std::move(encoded.png);
        *digest = encoded.sha256.size() == 32 ? QString::fromLatin1(encoded.sha256.toHex()) : sha256Hex(*png);
        return !png->isEmpty();
    };
    if (!encodePicture(state.baseImage, maxProjectDataBytes, &members.basePng, &digests.base)) {
        fail(error, QObject::tr("Das Basisbild konnte nicht innerhalb des Speicherbudgets kodiert werden."));
        return std::nullopt;
    }
    qint64 encoded = members.basePng.size();

    if (!state.background.image.isNull()) {
        if (!encodePicture(state.background.image, maxProjectDataBytes - encoded, &members.backgroundPng,
                &digests.background)) {
            fail(error, QObject::tr("Das Hintergrundbild kann nicht innerhalb des Speicherbudgets gespeichert werden."));
            return std::nullopt;
        }
        encoded += members.backgroundPng.size();
    }

    for (qsizetype position = 0; position < state.annotations.size(); ++position) {
        const Annotation& object = state.annotations[position];
        if (object.kind != AnnotationImage)
            continue;
        const QByteArray png = annotationImagePng(object.image, maxProjectDataBytes - encoded, error);
        if (png.isEmpty())
            return std::nullopt;
        encoded += png.size();
        members.objectPngs.insert(projectObjectMember(position), png);
    }

    members.json = QJsonDocument(documentJson(state, digests, members.objectPngs)).toJson(QJsonDocument::Compact);
    if (members.json.size() > maxDocumentJsonBytes || members.json.size() > maxProjectDataBytes - encoded) {
        fail(error, QObject::tr("Die Projektdaten überschreiten das Speicherbudget."));
        return std::nullopt;
    }
    return members;
}

// Writes the ZIP container of the members to the open device. On failure the
// device holds an unfinished container, which the caller discards.
bool writeContainer(QIODevice& device, const ProjectMembers& members, QString* error)
{
    ProjectSink sink{device, {}};
    // Freed before the caller discards the device: freeing an unfinished
    // archive still writes to it.
    const std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(), archive_write_free);
    // A device the system refused to fill says why: a full disk reads as such.
    const auto refuse = [&](const QString& message) {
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
        || !writeZipEntry(zip.get(), projectDocumentMember, members.json))
        return refuse(incomplete);
    if (!writeZipEntry(zip.get(), projectOriginalMember, members.basePng)
        || (!members.backgroundPng.isEmpty()
            && !writeZipEntry(zip.get(), projectBackgroundMember, members.backgroundPng)))
        return refuse(incomplete);
    for (auto it = members.objectPngs.cbegin(); it != members.objectPngs.cend(); ++it) {
        if (!writeZipEntry(zip.get(), it.key(), it.value()))
            return refuse(QObject::tr("Ein eingebettetes Bildobjekt konnte nicht vollständig geschrieben werden."));
    }
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        return refuse(QObject::tr("Das Projektarchiv konnte nicht abgeschlossen werden."));
    return true;
}

} // namespace

bool writeProject(const QString& path, const DocumentState& state, QString* error)
{
    const std::optional<ProjectMembers> members = encodeMembers(state, error);
    if (!members)
        return false;

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered: the archive writer hands over whole blocks, and a write
    // error then surfaces at the member being written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, QObject::tr("Das Projektziel kann nicht geöffnet werden: %1").arg(file.errorString()));
    if (!writeContainer(file, *members, error)) {
        file.cancelWriting();
        return false;
    }
    QString reason;
    if (!commitSaveFile(file, &reason))
        return fail(error, QObject::tr("Das Projekt konnte nicht atomisch gespeichert werden: %1").arg(reason));
    return true;
}

QByteArray encodeProject(const DocumentState& state, QString* error)
{
    const std::optional<ProjectMembers> members = encodeMembers(state, error);
    if (!members)
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!writeContainer(buffer, *members, error))
        return {};
    return buffer.buffer();
}

} // namespace orvanthelix
