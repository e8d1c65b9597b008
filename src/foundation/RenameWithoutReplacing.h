#pragma once

#include <QString>

namespace orvanthelix {

// Moves from to to, failing when anything (also a dangling link) is at to.
// QFile::rename looks first and, should the rename then fail, falls back to a
// copy that truncates the target, so a file that appeared in between would be
// lost; published recordings and clips must never replace the user's files.
bool renameWithoutReplacing(const QString& from, const QString& to);

} // namespace orvanthelix
