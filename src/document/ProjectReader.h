#pragma once

#include "document/DocumentState.h"

#include <QString>

#include <optional>

namespace orvanthelix {

// Reads a project file into a document, trusting nothing in it: the ZIP
// container is read under fixed budgets before any JSON is parsed, every JSON
// object is held to its exact key set, types and ranges, every PNG member is
// tied to its reference by SHA-256 digest and declared size, and the result
// must pass validateDocumentState. Empty, with error (may be null) set to one
// message, on any refusal. Re-entrant; callers run it on worker threads.
std::optional<DocumentState> readProject(const QString& path, QString* error = nullptr);

} // namespace orvanthelix
