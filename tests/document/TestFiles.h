#pragma once

#include <QByteArray>
#include <QString>

// Files as the tests see them, past the code under test.

namespace orvanthelix::test {

// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Replaces the file with exactly these bytes.
bool writeFile(const QString& path, const QByteArray& bytes);
// The permission bits of the file (0600 for owner-only), -1 when it is missing.
int fileMode(const QString& path);

} // namespace orvanthelix::test
