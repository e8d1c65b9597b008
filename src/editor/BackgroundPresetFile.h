#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace orvanthelix {

// The background preset file: {"version": 1, "presets": [{"name", "style"}, …]}
// as compact UTF-8 JSON, shared by every background panel of the user. The
// file layer checks the list and the names; a style is read only when it is
// applied (see BackgroundPresetStyle.h).

inline constexpr qint64 maxBackgroundPresetFileBytes = 134'217'728; // 128 MiB, read and written
inline constexpr int maxBackgroundPresets = 32;
inline constexpr int maxBackgroundPresetNameLength = 80; // UTF-16 code units

// "background-presets.json" in the writable application data location.
QString defaultBackgroundPresetFile();

// The whole file, checked: at most 128 MiB, version 1, at most 32 entries,
// each an object with a name that is not blank, at most 80 code units long
// and unique, and a "style" object. A missing file is an empty list. presets
// is cleared first and holds the entries only on success.
bool readBackgroundPresets(const QString& path, QJsonArray& presets);

// The position of the first entry of that name in a list read from the
// file; -1 without one.
qsizetype indexOfBackgroundPreset(const QJsonArray& presets, const QString& name);

// Replaces the file atomically with owner-only permissions; the old file
// stays on every failure, also when the result would exceed 128 MiB.
bool writeBackgroundPresets(const QString& path, const QJsonArray& presets);

// How a locked change of the file ended. The file is written only on Done.
enum class PresetFileChange {
    Done,
    FolderFailed, // the folder of the file could not be created
    Locked,       // another panel or process is changing the file
    ReadFailed,
    LimitReached, // the name is new and the file already holds 32 presets
    NotFound,     // no preset of that name
    WriteFailed,
};

// Under the file's lock: replaces the first entry of that name in place, or
// appends one. name must already be a valid, trimmed name. Creates the folder.
// On Done, written (may be null) receives the list as it now stands in the file.
PresetFileChange storeBackgroundPreset(const QString& path, const QString& name, const QJsonObject& style,
    QJsonArray* written = nullptr);

// Under the file's lock: removes the first entry of that name.
PresetFileChange removeBackgroundPreset(const QString& path, const QString& name, QJsonArray* written = nullptr);

} // namespace orvanthelix
