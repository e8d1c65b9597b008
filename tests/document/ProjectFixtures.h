#pragma once

#include "document/DocumentState.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

// Documents and ZIP containers for the project file tests, the benchmarks and
// the fuzz seeds. Hostile containers are built with libarchive's writer or by
// patching the headers of a written one.

namespace orvanthelix::test {

// A 32-bit straight-alpha picture with varied colour and alpha; noise pictures
// hardly compress, pattern pictures compress like a screenshot.
QImage patternImage(QSize size, int seed);
QImage noiseImage(QSize size, quint32 seed);

// One object of every kind (two image objects, at positions 2 and 10), a
// crop, a background image and a dimension scale defined by a dimension object.
DocumentState everyKindDocument(QSize baseSize = QSize(64, 48), QSize objectImageSize = QSize(12, 9));
// A document with a base image and nothing else.
DocumentState plainDocument(QSize baseSize = QSize(32, 24));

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

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace orvanthelix::test
