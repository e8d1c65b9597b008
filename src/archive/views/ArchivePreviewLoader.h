#pragma once

#include "archive/CaptureArchiveEntry.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// One load of an archive entry's card picture: the stored thumbnail when it
// is large enough, else a better picture made from the entry (the project
// rendered, or a frame of the video). Runs on the preview pool, holding the
// preview gate from start to end so that no removal deletes files it reads.
// Every failure ends the load with the thumbnail, which may be null; none is
// reported.

namespace orvanthelix {

// A thumbnail file, a decoded PNG and ffmpeg's output are each at most this large.
inline constexpr qint64 kMaxPreviewPngBytes = 8 * 1024 * 1024;
inline constexpr qint64 kMaxPreviewProjectBytes = 128 * 1024 * 1024;

// An absolute path that neither is nor runs through a symbolic link.
bool isSafePreviewPath(const QString& path);

// PNG bytes (never another format) of at most kMaxPreviewPngBytes whose
// header announces at most kArchivePictureBound; null otherwise.
QImage decodePreviewPng(const QByteArray& data);

// The entry's picture, at most kArchivePictureBound, or null when nothing
// could be made. *stopped (when given) tells whether a removal's stop request
// cut the load short: its picture says nothing about the entry and is not to
// be kept.
QImage loadArchivePreview(const CaptureArchiveEntry& entry, bool* stopped = nullptr);

} // namespace orvanthelix
