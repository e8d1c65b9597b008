#pragma once

#include "document/DocumentState.h"

#include <QByteArray>
#include <QColor>
#include <QString>

namespace orvanthelix {

// Writes the finished picture of the document (renderDocument) to path as
// "png" or as "jpeg"/"jpg" (any letter case). PNG keeps the alpha channel;
// JPEG is flattened onto jpegBackground, which must be fully opaque. Neither
// carries a resolution, colour space or text. The file is replaced atomically:
// a failure leaves a previous file unchanged. False with one message in error
// (may be null; cleared on entry) on failure. Re-entrant, safe on any thread.
bool exportRasterImage(const QString& path, const DocumentState& state, const QByteArray& format,
    const QColor& jpegBackground, QString* error = nullptr);

// The format exportRasterImage writes that the suffix of path names: "PNG"
// for ".png", "JPEG" for ".jpg" and ".jpeg", in any letter case; empty for
// any other name.
QByteArray rasterFormatOfName(const QString& path);

} // namespace orvanthelix
