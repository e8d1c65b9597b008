#pragma once

#include "platform/os/Accessibility.h"

#include <QRect>
#include <QString>

#include <cmath>

namespace orvanthelix::os {

// What the program accepts of another program's accessibility answers; an
// answer beyond these counts as a failed call, in every backend.
inline constexpr int kMaxAccessibleListEntries = 512;       // children, attributes, interface names
inline constexpr int kMaxAccessibleTextCharacters = 32768; // a text, an attribute value
inline constexpr int kMaxAccessibleCoordinate = 1000000;   // any edge, either sign

// Screen extents as reported: x, y, width, height.
inline bool isAcceptableExtents(qint64 x, qint64 y, qint64 width, qint64 height)
{
    const auto within = [](qint64 value) { return value >= -kMaxAccessibleCoordinate && value <= kMaxAccessibleCoordinate; };
    return within(x) && within(y) && within(width) && within(height) && within(x + width) && within(y + height);
}

inline bool isAcceptableExtents(const QRect& extents)
{
    return isAcceptableExtents(extents.x(), extents.y(), extents.width(), extents.height());
}

inline bool isAcceptableScrollValue(const AccessibleScrollValue& value)
{
    return std::isfinite(value.current) && std::isfinite(value.minimum) && std::isfinite(value.maximum);
}

// Counts characters (code points), as the accessibility protocol does.
inline bool isAcceptableText(const QString& text)
{
    if (text.size() <= kMaxAccessibleTextCharacters)
        return true;
    if (text.size() > 2 * qsizetype(kMaxAccessibleTextCharacters))
        return false;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++characters;
    }
    return characters <= kMaxAccessibleTextCharacters;
}

} // namespace orvanthelix::os
