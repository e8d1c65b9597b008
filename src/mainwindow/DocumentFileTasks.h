#pragma once

#include "document/DocumentState.h"
#include "document/PictureFile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The editor window's file work that runs on pool threads: each task takes
// copies, touches no window state and returns a self-contained record.
// Re-entrant.

namespace orvanthelix {

struct LoadResult {
    std::optional<DocumentState> document; // absent when loading failed
    QString error;                         // the message for the user then
};

struct WriteResult {
    bool ok = false;
    QString error; // the message when ok is false
};

// Decided by the name alone: a video suffix ("mp4", "mkv", "webm", "mov",
// "avi", "m4v") and the project names ".orvanthelix" and the older
// ".pellumbra", in any letter case.
bool isVideoFileName(const QString& path);
bool isProjectFileName(const QString& path);

// A project file through the project reader; anything else as a PNG or JPEG
// image within the document's budgets, tested before its pixels are decoded.
LoadResult readDocumentFile(const QString& path);

// An image to insert as an object: a PNG or JPEG within the same limits as
// an opened image.
PictureFile readInsertImage(const QString& path);

WriteResult writeProjectFile(const QString& path, const DocumentState& state);
// format "PNG" or "JPEG"; JPEG is flattened onto white.
WriteResult exportImageFile(const QString& path, const DocumentState& state, const QByteArray& format);

} // namespace orvanthelix
