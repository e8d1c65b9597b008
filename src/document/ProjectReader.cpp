#include "document/ProjectReader.h"

#include "document/DocumentValidation.h"
#include "document/ProjectDocumentParser.h"
#include "document/ProjectFormat.h"
#include "foundation/BoundedFileRead.h"
#include "foundation/ErrorText.h"

#include <QFile>
#include <QMap>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace orvanthelix {
namespace {

// What the ZIP reader pulls from: the opened project and one block buffer.
struct ProjectReadSource {
    os::FileDescriptor descriptor; // outlives the file that reads through it
    QFile file;
    QByteArray block = QByteArray(projectZipBlockBytes, Qt::Uninitialized);
};

la_ssize_t readProjectBlock(archive* zip, void* client, const void** buffer)
{
    auto* source = static_cast<ProjectReadSource*>(client);
    const qint64 count = source->file.read(source->block.data(), source->block.size());
    if (count < 0) {
        archive_set_error(zip, EIO, "Project read failed");
        return la_ssize_t(count);
    }
    *buffer = source->block.constData();
    return la_ssize_t(count);
}

la_int64_t seekProjectArchive(archive* zip, void* client, la_int64_t offset, int whence)
{
    auto* source = static_cast<ProjectReadSource*>(client);
    qint64 origin = 0;
    switch (whence) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        origin = source->file.pos();
        break;
    case SEEK_END:
        origin = source->file.size();
        break;
    default:
        return ARCHIVE_FATAL;
    }
    // The offset is bounded first, so that origin + offset cannot overflow.
    const bool inRange = offset >= -maxProjectFileBytes && offset <= maxProjectFileBytes
        && origin + offset >= 0 && origin + offset <= maxProjectFileBytes;
    if (!inRange || !source->file.seek(origin + offset)) {
        archive_set_error(zip, EIO, "Invalid project archive offset");
        return ARCHIVE_FATAL;
    }
    return origin + offset;
}

bool isKnownMember(const QString& name)
{
    return name == projectDocumentMember || name == projectOriginalMember || name == projectBackgroundMember
        || name == projectPreviewMember || isProjectObjectMember(name);
}

bool isPlainRegularEntry(archive_entry* entry)
{
    return archive_entry_filetype(entry) == AE_IFREG && !archive_entry_symlink(entry) && !archive_entry_hardlink(entry)
        && !archive_entry_is_encrypted(entry) && archive_entry_size_is_set(entry);
}

quint64 littleEndian(const QByteArray& bytes, qsizetype at, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

// A project has at most its four fixed members and one image per object, each
// with a short name. libarchive's seeking ZIP reader indexes the whole central
// directory before it hands out the first entry, so a hostile directory of
// millions of entries would cost seconds and gigabytes before any entry check
// could refuse it: the end record it will use is checked first.
//
// That is the end record nearest the end of the file whose directory fits
// before it, or which a ZIP64 locator precedes; bytes that only look like an
// end record (inside a member's data, say) are neither used nor checked. The
// reader walks the directory from its start up to the end record, whatever
// the counts say: a plain record's directory starts its size before the
// record, a ZIP64 one at the offset its record gives. Where both apply both
// are checked, as the reader falls back to the plain record when it refuses
// the ZIP64 one. The search covers the longest comment a record can have.
bool centralDirectoryFitsProject(QFile& file)
{
    constexpr quint64 maxEntries = 4 + quint64(maxDocumentObjects);
    constexpr quint64 maxDirectoryBytes = maxEntries * 1024;
    constexpr qsizetype endRecordBytes = 22;
    constexpr qsizetype locatorBytes = 20;
    constexpr qsizetype zip64RecordBytes = 56;

    const qint64 size = file.size();
    const qint64 tailStart = std::max<qint64>(0, size - (endRecordBytes + 65535));
    if (!file.seek(tailStart))
        return false;
    const QByteArray tail = file.read(size - tailStart);
    for (qsizetype at = tail.size() - endRecordBytes; at >= 0; --at) {
        if (littleEndian(tail, at, 4) != 0x06054b50)
            continue;
        const quint64 recordAt = quint64(tailStart + at);
        const quint64 entries = littleEndian(tail, at + 10, 2);
        const quint64 directoryBytes = littleEndian(tail, at + 12, 4);
        const bool directoryFits = littleEndian(tail, at + 16, 4) + directoryBytes <= recordAt;

        QByteArray zip64Record;
        if (at >= locatorBytes && littleEndian(tail, at - locatorBytes, 4) == 0x07064b50) {
            const quint64 zip64At = littleEndian(tail, at - locatorBytes + 8, 8);
            if (size >= zip64RecordBytes && zip64At <= quint64(size - zip64RecordBytes) && file.seek(qint64(zip64At)))
                zip64Record = file.read(zip64RecordBytes);
            if (zip64Record.size() != zip64RecordBytes)
                zip64Record.clear();
        }
        if (!directoryFits && zip64Record.isEmpty())
            continue;

        bool fits = true;
        if (directoryFits) // with a ZIP64 record its count holds, the plain one may be a placeholder
            fits = directoryBytes <= maxDirectoryBytes && (!zip64Record.isEmpty() || entries <= maxEntries);
        if (!zip64Record.isEmpty()) {
            const quint64 directoryAt = littleEndian(zip64Record, 48, 8);
            fits = fits && littleEndian(zip64Record, 32, 8) <= maxEntries && directoryAt <= recordAt
                && recordAt - directoryAt <= maxDirectoryBytes;
        }
        return file.seek(0) && fits;
    }
    return file.seek(0);
}

// The members of a project, read from the ZIP container under its budgets.
class ProjectContainerReader {
public:
    ProjectContainerReader(ProjectReadSource& source, QString* error)
        : m_source(source)
        , m_error(error)
        , m_totalLimit(std::min(maxProjectDataBytes, projectUnpackRatio * source.file.size() + projectUnpackAllowance))
    {
    }

    bool read();

    QByteArray documentJson;
    QByteArray basePng;
    QByteArray backgroundPng;
    QMap<QString, QByteArray> objectPngs;
    QSet<QString> seen;

private:
    bool readEntry(archive* zip, archive_entry* entry);
    bool readMemberData(archive* zip, qint64 declared, QByteArray* bytes);

    ProjectReadSource& m_source;
    QString* m_error;
    const qint64 m_totalLimit;
    qint64 m_total = 0;
};

bool ProjectContainerReader::read()
{
    const std::unique_ptr<archive, decltype(&archive_read_free)> zip(archive_read_new(), archive_read_free);
    if (!zip || archive_read_support_format_zip(zip.get()) != ARCHIVE_OK
        || archive_read_support_filter_none(zip.get()) != ARCHIVE_OK
        || archive_read_set_seek_callback(zip.get(), seekProjectArchive) != ARCHIVE_OK
        || archive_read_open(zip.get(), &m_source, nullptr, readProjectBlock, nullptr) != ARCHIVE_OK)
        return fail(m_error, QObject::tr("Die Datei ist kein lesbares ZIP-Projektarchiv."));

    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK) {
        if (!readEntry(zip.get(), entry))
            return false;
    }
    if (status != ARCHIVE_EOF || archive_read_has_encrypted_entries(zip.get()) > 0
        || !seen.contains(projectDocumentMember) || !seen.contains(projectOriginalMember)
        || archive_read_close(zip.get()) != ARCHIVE_OK)
        return fail(m_error, QObject::tr("Das Projektarchiv ist beschädigt oder unvollständig."));
    return true;
}

bool ProjectContainerReader::readEntry(archive* zip, archive_entry* entry)
{
    if ((archive_format(zip) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP)
        return fail(m_error, QObject::tr("Es werden ausschließlich ZIP-Projektarchive unterstützt."));
    const char* utf8Name = archive_entry_pathname_utf8(entry);
    const QString name = utf8Name ? QString::fromUtf8(utf8Name) : QString();
    if (!isKnownMember(name) || seen.contains(name) || !isPlainRegularEntry(entry))
        return fail(m_error, QObject::tr("Das Projekt enthält unzulässige, doppelte, verlinkte oder verschlüsselte ZIP-Einträge."));
    seen.insert(name);

    // The declared size is tested before any storage is reserved for it.
    const qint64 declared = archive_entry_size(entry);
    const qint64 memberLimit = name == projectDocumentMember ? maxDocumentJsonBytes : maxProjectDataBytes;
    if (declared < 0 || declared > memberLimit || declared > m_totalLimit - m_total)
        return fail(m_error, QObject::tr("Das Projekt überschreitet das Datenbudget oder das zulässige ZIP-Entpackverhältnis."));

    QByteArray* bytes = nullptr;
    if (name == projectDocumentMember)
        bytes = &documentJson;
    else if (name == projectOriginalMember)
        bytes = &basePng;
    else if (name == projectBackgroundMember)
        bytes = &backgroundPng;
    else if (name != projectPreviewMember)
        bytes = &objectPngs[name];
    return readMemberData(zip, declared, bytes);
}

// Reads exactly the declared size into *bytes (only counted when bytes is
// null), then asks for one byte more: surplus data is caught without
// unpacking it, and the end of the member lets the ZIP reader check its CRC.
// Reads never reach past the declared size, as the ZIP reader drops what a
// call had gathered when it meets the member's end with an error.
bool ProjectContainerReader::readMemberData(archive* zip, qint64 declared, QByteArray* bytes)
{
    if (bytes)
        bytes->resize(declared);
    QByteArray scratch(bytes ? 0 : std::min<qint64>(declared, projectZipBlockBytes), Qt::Uninitialized);
    char probe = 0;
    qint64 received = 0;
    for (;;) {
        char* target = &probe;
        qint64 wanted = 1;
        if (received < declared) {
            wanted = std::min<qint64>(declared - received, projectZipBlockBytes);
            target = bytes ? bytes->data() + received : scratch.data();
        }
        const la_ssize_t count = archive_read_data(zip, target, size_t(wanted));
        if (count < 0)
            return fail(m_error, QObject::tr("Ein ZIP-Eintrag ist beschädigt oder unvollständig."));
        if (count == 0)
            break;
        // Within the declared size the running total stays within its budgets,
        // as the declared size was tested against them.
        if (received == declared)
            return fail(m_error, QObject::tr("Ein ZIP-Eintrag überschreitet seine deklarierte Größe oder das Datenbudget."));
        received += count;
        m_total += count;
    }
    if (received < declared)
        return fail(m_error, QObject::tr("Ein ZIP-Eintrag ist beschädigt oder unvollständig."));
    return true;
}

} // namespace

std::optional<DocumentState> readProject(const QString& path, QString* error)
{
    clearError(error);
    ProjectReadSource source;
    source.descriptor = std::move(os::openRegularFile(path).descriptor);
    if (!source.descriptor.isOpen()
        || !source.file.open(source.descriptor.get(), QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        fail(error, QObject::tr("Die Projektdatei kann nicht gelesen werden."));
        return std::nullopt;
    }
    const qint64 size = source.file.size();
    if (size < 1 || size > maxProjectFileBytes) {
        fail(error, QObject::tr("Die Projektdatei überschreitet die zulässige Archivgröße oder ist leer."));
        return std::nullopt;
    }

    if (!centralDirectoryFitsProject(source.file)) {
        fail(error, QObject::tr("Das Projekt enthält unzulässige, doppelte, verlinkte oder verschlüsselte ZIP-Einträge."));
        return std::nullopt;
    }
    ProjectContainerReader container(source, error);
    if (!container.read())
        return std::nullopt;
    if (container.seen.contains(projectBackgroundMember) && container.backgroundPng.isEmpty()) {
        fail(error, QObject::tr("Das eingebettete Hintergrundbild ist leer."));
        return std::nullopt;
    }
    return parseDocumentJson(container.documentJson, container.basePng, container.backgroundPng,
        container.objectPngs, error);
}

} // namespace orvanthelix
