#pragma once

#include "document/DocumentState.h"

#include <QImage>
#include <QJsonObject>
#include <QString>

namespace orvanthelix {

enum class ArchiveWriteMode {
    Image = 0,
    VideoImport = 1,
    VideoUpdate = 2,
};

// Everything one queued write needs, copied into the queue and again into the
// worker task, so the worker never touches the archive object.
struct ArchiveWriteRequest {
    QString id;
    DocumentState state; // Image: the document to store
    int revision = 0;
    ArchiveWriteMode mode = ArchiveWriteMode::Image;
    QString sourcePath; // VideoImport: the video file to copy
    QImage thumbnail;   // video: picture for the entry, may be null
    qint64 durationMs = 0; // VideoUpdate: -1 keeps the stored duration
    QJsonObject project;   // video: the edit to store
    QString label;         // VideoImport: the entry's label
    QString application;
    QString website;
};

// Performs one queued write on the calling thread; the error text, empty on
// success. Works only on its arguments and the file system.
QString writeEntry(const QString& root, const ArchiveWriteRequest& request);

} // namespace orvanthelix
