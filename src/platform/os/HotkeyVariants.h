#pragma once

#include <QList>
#include <QtGlobal>

namespace orvanthelix::os {

inline constexpr quint16 kCapsLockModifier = 0x02; // X's Lock

// The modifier sets a hotkey is taken with so that it works whatever the
// state of Caps Lock and Num Lock: with neither, either and both. numLock is
// the keyboard's Num Lock modifier (0 when it has none).
inline QList<quint16> lockVariants(quint16 modifiers, quint16 numLock)
{
    QList<quint16> variants;
    for (const quint16 locks : {quint16(0), kCapsLockModifier, numLock, quint16(kCapsLockModifier | numLock)}) {
        const auto variant = quint16(modifiers | locks);
        if (!variants.contains(variant))
            variants.append(variant);
    }
    return variants;
}

} // namespace orvanthelix::os
