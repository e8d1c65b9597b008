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

// An integer key of the background object and its range. Each range is
// written here once: the readers, the style check and the editor's controls
// all take it from these constants.
struct BackgroundIntegerKey {
    const char* name;
    int minimum;
    int maximum;

    constexpr bool contains(int value) const { return value >= minimum && value <= maximum; }
};

inline constexpr BackgroundIntegerKey backgroundPaddingKey{"padding", 0, 1024};
inline constexpr BackgroundIntegerKey backgroundInsetKey{"inset", 0, 1024};
inline constexpr BackgroundIntegerKey backgroundShadowKey{"shadow", 0, 100};
inline constexpr BackgroundIntegerKey backgroundRadiusKey{"radius", 0, 1024};
inline constexpr BackgroundIntegerKey backgroundAlignmentKey{"alignment", 0, 255};
// 0 x 0 is the free aspect; any other ratio has both sides from 1.
inline constexpr BackgroundIntegerKey backgroundAspectWidthKey{"aspectWidth", 0, 100};
inline constexpr BackgroundIntegerKey backgroundAspectHeightKey{"aspectHeight", 0, 100};
inline constexpr BackgroundIntegerKey backgroundOffsetXKey{"offsetX", -32768, 32768};
inline constexpr BackgroundIntegerKey backgroundOffsetYKey{"offsetY", -32768, 32768};

// Every integer key but the offsets, which older project files leave out.
inline constexpr std::array<BackgroundIntegerKey, 7> backgroundIntegerKeys{{
    backgroundPaddingKey,
    backgroundInsetKey,
    backgroundShadowKey,
    backgroundRadiusKey,
    backgroundAlignmentKey,
    backgroundAspectWidthKey,
    backgroundAspectHeightKey,
}};
inline constexpr std::array<BackgroundIntegerKey, 2> backgroundOffsetKeys{{backgroundOffsetXKey, backgroundOffsetYKey}};

// The key holds a whole number within its range.
bool hasBackgroundInteger(const QJsonObject& json, const BackgroundIntegerKey& key);

// Copies every integer key into style, a missing one as 0 and an aspect of
// 0 x 0 as a free aspect. The keys present have been checked.
void readBackgroundIntegers(const QJsonObject& json, BackgroundStyle& style);

} // namespace orvanthelix
