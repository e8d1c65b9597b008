/*
 * Writes ZIP containers in memory with libarchive, reads them back, and finds and changes single
 * header fields in the raw bytes. zipBytes collects the output through appendToArray; zipMembers
 * reads a container and zipMember picks from its result. zipRecord parses the headers itself to
 * get byte offsets, which patchDeclaredSize then writes to. Failures come back as an empty value,
 * nullopt or false.
 */
#include "ProjectFixtures.h"

#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace orvanthelix::test {
namespace {

// libarchive takes the return value as the number of bytes consumed, so the full length has to be
// reported. client is the array that zipBytes passes when it opens the archive.
la_ssize_t appendToArray(archive*, void* client, const void* buffer, size_t length)
{
    static_cast<QByteArray*>(client)->append(static_cast<const char*>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

quint32 le32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

} // namespace

QByteArray zipBytes(const QList<ZipMember>& members, const char* options, const char* passphrase)
{
    // libarchive refuses an empty name as a fatal error, after which it
    // cannot free its output buffer any more.
    if (std::any_of(members.cbegin(), members.cend(), [](const ZipMember& member) { return member.name.isEmpty(); }))
        return {};
    // Declared before the archive so that it is destroyed after it: freeing an archive that is
    // still open can write once more through the callback.
    QByteArray bytes;
    const std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(), archive_write_free);
    // The format comes first because the options are addressed to it. A last block of 1 byte turns
    // off the padding at the end, which zipRecord relies on when it looks for the end record
    // exactly 22 bytes before the end.
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK
        || archive_write_set_options(zip.get(), options) != ARCHIVE_OK
        || (passphrase && archive_write_set_passphrase(zip.get(), passphrase) != ARCHIVE_OK)
        || archive_write_set_bytes_in_last_block(zip.get(), 1) != ARCHIVE_OK
        || archive_write_open(zip.get(), &bytes, nullptr, appendToArray, nullptr) != ARCHIVE_OK)
        return {};
    for (const ZipMember& member : members) {
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), member.name.toUtf8().constData());
        archive_entry_set_perm(entry.get(), 0600);
        // A link's target travels in the entry header, so no data is written for it below. It is
        // passed as a C string and ends at the first zero byte.
        if (member.type == ZipMember::Symlink) {
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), member.bytes.constData());
        } else {
            archive_entry_set_filetype(entry.get(), member.type == ZipMember::Directory ? AE_IFDIR : AE_IFREG);
            archive_entry_set_size(entry.get(), member.type == ZipMember::Directory ? 0 : member.bytes.size());
        }
        if (archive_write_header(zip.get(), entry.get()) != ARCHIVE_OK)
            return {};
        if (member.type == ZipMember::Regular && !member.bytes.isEmpty()
            && archive_write_data(zip.get(), member.bytes.constData(), size_t(member.bytes.size())) != member.bytes.size())
            return {};
    }
    // Closing writes the central directory, so the bytes are a whole ZIP only after it succeeds.
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        return {};
    return bytes;
}

QList<ZipMember> zipMembers(const QByteArray& bytes)
{
    const std::unique_ptr<archive, decltype(&archive_read_free)> zip(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(zip.get());
    if (archive_read_open_memory(zip.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        return {};
    QList<ZipMember> members;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK) {
        // Only name and bytes are filled in; type stays Regular whatever the entry was.
        ZipMember member;
        member.name = QString::fromUtf8(archive_entry_pathname_utf8(entry));
        char block[16384];
        la_ssize_t count = 0;
        while ((count = archive_read_data(zip.get(), block, sizeof block)) > 0)
            member.bytes.append(block, qsizetype(count));
        if (count < 0)
            return {};
        members.append(member);
    }
    // The loop also ends on a warning or an error. Only a proper end of the archive lets the
    // collected members out.
    return status == ARCHIVE_EOF ? members : QList<ZipMember>();
}

QByteArray zipMember(const QByteArray& zip, const QString& name)
{
    for (const ZipMember& member : zipMembers(zip)) {
        if (member.name == name)
            return member.bytes;
    }
    return {};
}

std::optional<ZipRecord> zipRecord(const QByteArray& zip, const QString& name)
{
    // The end of central directory record, without a comment, closes the file.
    const qsizetype end = zip.size() - 22;
    if (end < 0 || le32(zip, end) != 0x06054b50)
        return std::nullopt;
    // The end record holds the number of entries at offset 10 and the start of the central
    // directory at 16.
    const int entries = le16(zip, end + 10);
    qsizetype central = le32(zip, end + 16);
    for (int index = 0; index < entries && central + 46 <= zip.size(); ++index) {
        if (le32(zip, central) != 0x02014b50)
            return std::nullopt;
        const int nameLength = le16(zip, central + 28);
        const int extraLength = le16(zip, central + 30);
        const int commentLength = le16(zip, central + 32);
        if (zip.mid(central + 46, nameLength) == name.toUtf8()) {
            ZipRecord record;
            record.centralHeader = central;
            record.localHeader = le32(zip, central + 42);
            record.storedSize = le32(zip, central + 20);
            // The local header has its own name and extra lengths, and its extra field may differ
            // from the central one. With a 5-byte name and no extra field, a header at 0 puts the
            // data at 30 + 5 = 35.
            const qsizetype local = record.localHeader;
            record.data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
            // Flag bit 3 says that a descriptor follows the data. Its signature is optional, so it
            // is skipped when present and the offset then points at the CRC.
            if (le16(zip, local + 6) & 0x8) {
                record.descriptor = record.data + record.storedSize;
                if (le32(zip, record.descriptor) == 0x08074b50)
                    record.descriptor += 4;
            }
            return record;
        }
        central += 46 + nameLength + extraLength + commentLength;
    }
    return std::nullopt;
}

bool patchDeclaredSize(QByteArray& zip, const QString& name, quint32 size)
{
    const std::optional<ZipRecord> record = zipRecord(zip, name);
    if (!record)
        return false;
    // The fields are overwritten in place, so no offset moves. In the descriptor the size comes
    // after the CRC and the stored size, 4 bytes each, hence 8.
    qToLittleEndian(size, zip.data() + record->centralHeader + 24);
    qToLittleEndian(size, zip.data() + record->localHeader + 22);
    if (record->descriptor >= 0)
        qToLittleEndian(size, zip.data() + record->descriptor + 8);
    return true;
}

} // namespace orvanthelix::test
