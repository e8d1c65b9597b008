#pragma once

#include "archive/CaptureArchiveEntry.h"

#include "foundation/BoundedFileRead.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The sidecar "<id>.library.json" of an entry: version 1 with tags,
// application, website and the step-capture mark. Writers change only their
// own keys and never overwrite a sidecar they cannot read.

namespace orvanthelix {

inline constexpr qint64 MaxSidecarBytes = 65536;
inline constexpr qsizetype MaxTags = 64;
inline constexpr qsizetype MaxTagLength = 128; // UTF-16 code units, after trimming

// A character of the category QChar::Other_Control, which no tag or origin may hold.
bool hasControlCharacter(const QString& text);

// Trims every tag and drops empty ones and repeats; false for more than 64
// input strings, a tag over 128 UTF-16 code units or a control character.
bool normalizeTags(const QStringList& input, QStringList* output);

// Fills the tags, origin and step mark of a listed entry from its sidecar and
// adds the sidecar's size; an unreadable sidecar leaves those fields empty.
// For a root that has just passed isSafeArchiveRoot.
void applySidecar(const QString& root, CaptureArchiveEntry& entry);
// The same from a sidecar a folder scan has read (at most MaxSidecarBytes).
void applySidecarContents(const os::BoundedFileContents& contents, CaptureArchiveEntry& entry);

// The existing sidecar object for a rewrite: an empty object when there is
// none, nothing when it is linked, not a file, damaged or of another version.
bool sidecarForRewrite(const QString& path, QJsonObject* object);

// Records where the entry was captured from; empty values keep what is stored.
bool writeOrigin(const QString& root, const QString& id, const QString& application, const QString& website);

} // namespace orvanthelix
