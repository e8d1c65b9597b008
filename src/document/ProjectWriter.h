#pragma once

#include "document/DocumentState.h"

#include <QByteArray>
#include <QString>

namespace orvanthelix {

// Stores the state as a project file: an uncompressed ZIP with
// "document.json", "raster/original.png", "raster/background.png" (when the
// background holds an image) and one "raster/objects/<n>.png" per image
// object. Only states that validate are written; all encoded members stay
// within one 256 MiB budget; the file is replaced atomically, so on failure
// the previous file stays as it was and no temporary file is left. error
// (may be null) is cleared and receives the failure's message. Re-entrant.
bool writeProject(const QString& path, const DocumentState& state, QString* error = nullptr);

// The bytes writeProject would store, for callers that publish the file
// themselves (owner-only files, for example). Empty, with error set, on the
// same refusals. Re-entrant.
QByteArray encodeProject(const DocumentState& state, QString* error = nullptr);

} // namespace orvanthelix
