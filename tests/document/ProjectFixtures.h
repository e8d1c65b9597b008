#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// ZIP containers for the project file tests, the benchmarks and the fuzz
// seeds. Hostile containers are built with libarchive's writer or by
// patching the headers of a written one.

namespace orvanthelix::test {

struct ZipMember {
    enum Type { Regular, Symlink, Directory };
    QString name;
    QByteArray bytes; // the link target for a symbolic link
    Type type = Regular;
};

// A ZIP written by libarchive with the given writer options.
QByteArray zipBytes(const QList<ZipMember>& members, const char* options = "zip:compression=store",
    const char* passphrase = nullptr);
// The members of a ZIP in stored order, read with libarchive; empty on any error.
QList<ZipMember> zipMembers(const QByteArray& zip);
// The bytes of one member (empty when it is missing).
QByteArray zipMember(const QByteArray& zip, const QString& name);

// Where a member sits in a ZIP written by zipBytes or writeProject.
struct ZipRecord {
    qsizetype localHeader = -1;
    qsizetype centralHeader = -1;
    qsizetype data = -1;      // first byte of the member's data
    qint64 storedSize = 0;    // bytes of data as stored
    qsizetype descriptor = -1; // data descriptor after the data, -1 without one
};
std::optional<ZipRecord> zipRecord(const QByteArray& zip, const QString& name);
// Sets the member's uncompressed size in every header that records it.
bool patchDeclaredSize(QByteArray& zip, const QString& name, quint32 size);

} // namespace orvanthelix::test
