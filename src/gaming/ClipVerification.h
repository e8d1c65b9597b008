#pragma once

#include <QString>

namespace orvanthelix {

// Whether the archive's media file is a byte-for-byte copy of the clip: the
// paths differ, the clip has at least one byte and the media file its size,
// both are regular files (no symbolic link) with equal SHA-256, and the
// clip's size and modification time were the same before and after it was
// hashed. Reads both files whole; any thread.
bool clipsMatch(const QString& clipPath, const QString& mediaPath);

} // namespace orvanthelix
