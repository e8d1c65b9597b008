#pragma once

#include "document/BackgroundStyle.h"

#include <QJsonObject>

#include <optional>

namespace orvanthelix {

// The "style" object of one entry of the background preset file: the
// background object of the project file, with colours written alpha first,
// both offsets required, unknown keys ignored and the picture carried inline
// as base64 PNG under "image".

// The fourteen keys from "enabled" to "aspectHeight"; never "image".
QJsonObject backgroundStyleToPresetJson(const BackgroundStyle& style);

// The style, or nothing when a key is missing, of the wrong type, out of
// range, when "image" is not a PNG within the image budget, or when the
// finished style fails the background checks.
std::optional<BackgroundStyle> backgroundStyleFromPresetJson(const QJsonObject& object);

} // namespace orvanthelix
