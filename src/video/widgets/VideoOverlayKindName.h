#pragma once

#include <QString>

namespace orvanthelix {

// The shown name of an overlay's annotation kind ("Pfeil", "Text" …);
// "Einblendung" for a kind without one.
QString videoOverlayKindName(int kind);

} // namespace orvanthelix
