#pragma once

#include "document/BackgroundStyle.h"

#include <QJsonObject>
#include <QString>

#include <array>

// The background object as both the project file and the background preset
// file store it. They differ in how they write colours, in whether the
// offsets may be missing and in how they carry the picture; those parts stay
// with each file's reader and writer.

namespace orvanthelix {

// The fourteen keys from "enabled" to "aspectHeight", colours written by
// colorText; never "image". A free aspect is stored as 0 x 0.
QJsonObject backgroundStyleJson(const BackgroundStyle& style, QString (*colorText)(const QColor&));

// An integer key of the background object and its range.
struct BackgroundIntegerKey {
    const char* name;
    int minimum;
    int maximum;
};

// Every integer key but the offsets, which older project files leave out.
inline constexpr std::array<BackgroundIntegerKey, 7> backgroundIntegerKeys{{
    {"padding", 0, 1024},
    {"inset", 0, 1024},
    {"shadow", 0, 100},
    {"radius", 0, 1024},
    {"alignment", 0, 255},
    {"aspectWidth", 0, 100},
    {"aspectHeight", 0, 100},
}};
inline constexpr std::array<BackgroundIntegerKey, 2> backgroundOffsetKeys{{
    {"offsetX", -32768, 32768},
    {"offsetY", -32768, 32768},
}};

// The key holds a whole number within its range.
bool hasBackgroundInteger(const QJsonObject& json, const BackgroundIntegerKey& key);

// Copies every integer key into style, a missing one as 0 and an aspect of
// 0 x 0 as a free aspect. The keys present have been checked.
void readBackgroundIntegers(const QJsonObject& json, BackgroundStyle& style);

} // namespace orvanthelix
