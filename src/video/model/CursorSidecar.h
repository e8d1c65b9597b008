#pragma once

#include "video/model/VideoCursorTrack.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// The cursor-track sidecar: a JSON file named like its video followed by
// ".cursor.json", bound to exactly that video by the SHA-256 of its bytes.
// Every failure reports one translated message; the functions are stateless
// and safe on any thread.

namespace orvanthelix {

// The limits of a sidecar file, which its writers keep as well.
inline constexpr qint64 kCursorSidecarMaxBytes = 33'554'432;
inline constexpr qsizetype kCursorSidecarMaxSamples = 216'000;
inline constexpr qsizetype kCursorSidecarMaxEvents = 100'000;

// The sidecar beside videoPath: videoPath followed by ".cursor.json".
QString cursorSidecarPath(const QString& videoPath);

// Reads and validates the sidecar of videoPath. An invalid expectedSourceSize
// skips the size comparison, expectedDurationMs <= 0 the duration comparison
// (which allows 200 ms either way). A missing sidecar is a success with an
// empty track, defaultVisible true and rawJson untouched. On success the given
// outputs receive the track, the default visibility and the file's exact
// bytes; on failure they stay as they were. Output pointers may be null.
bool readCursorSidecar(const QString& videoPath, QSize expectedSourceSize, qint64 expectedDurationMs,
    VideoCursorTrack* track, bool* defaultVisible, QByteArray* rawJson, QString* error);

// The cursor track of a video as the editor and the part merge load it:
// readCursorSidecar without the raw bytes. error (may be null) is cleared
// first; a null track or defaultVisible fails with the sidecar message.
bool loadCursorTrack(const QString& videoPath, QSize expectedSourceSize, qint64 expectedDurationMs,
    VideoCursorTrack* track, bool* defaultVisible, QString* error);

// Copies the sidecar of sourceVideoPath unchanged beside targetVideoPath,
// which must be a byte-identical copy of the source video: atomically, owner
// read and write only, never through a symbolic link. No source sidecar: true
// and nothing is written. On failure an existing target sidecar stays as it was.
bool copyCursorSidecar(const QString& sourceVideoPath, const QString& targetVideoPath, QString* error);

// The lower-case hexadecimal SHA-256 of a regular file's bytes, streamed; empty
// when the path is no regular file or cannot be read completely.
QByteArray sha256HexOfFile(const QString& path);

} // namespace orvanthelix
