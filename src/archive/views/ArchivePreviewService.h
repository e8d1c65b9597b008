#pragma once

#include "archive/CaptureArchiveEntry.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

// The process-wide service behind every card picture of the archive views.
// It answers at once, from its cache or with nothing; on a miss it loads the
// picture on a pool of its own (one thread, so loads never overlap, and at
// most kMaxLoadsInFlight loads queued or running), keeps the result and
// repaints the views that asked. Created on first use; lives until the
// program ends. Everything here runs on the user-interface thread only.

namespace orvanthelix {

// What the cache knows an entry's picture by: its kind and, for each of its
// paths, the path with the file's size and modification time as they are
// now. A changed file gives another key, so nothing ever has to be dropped
// from the cache: an old picture simply ages out.
QString previewKey(const CaptureArchiveEntry& entry);

namespace archive_preview {

// About 64 MiB of pictures; a picture costs its bytes / 1024, at least 1.
inline constexpr int kCacheCostLimit = 65536;
inline constexpr int kMaxLoadsInFlight = 16;

// The picture of key, or null while there is none, in which case a load is
// started (when an application object exists and the limit allows it) and
// repaintTarget is updated when it, or any other load, has finished. A load
// that failed gives a null picture too; it is kept like any other.
QImage cached(const CaptureArchiveEntry& entry, const QString& key, QPointer<QWidget> repaintTarget);

// How many loads are queued or running.
int loadsInFlight();
// The summed cost of the pictures kept now.
int cacheCost();

} // namespace archive_preview
} // namespace orvanthelix
