#pragma once

namespace orvanthelix {

// The style values a document accepts for its objects. The validator, the
// project reader and the style properties check against them; the canvas,
// the tool settings and their controls offer no more than these.

// Line width in image pixels, 0..kMaxStrokeWidth.
inline constexpr int kMaxStrokeWidth = 1024;
// Font size in image pixels: above 0 and at most kMaxFontSize.
inline constexpr int kMaxFontSize = 2048;
// Length of a font family name in characters.
inline constexpr int kMaxFontFamilyLength = 200;
// Line height in percent of the normal line spacing.
inline constexpr int kMinLineHeight = 25;
inline constexpr int kMaxLineHeight = 400;
// Side of a pixelation or blur block in image pixels.
inline constexpr int kMinBlockSize = 2;
inline constexpr int kMaxBlockSize = 256;
// The number a step marker shows, from 1.
inline constexpr int kMaxSequenceValue = 999'999;
// Diameter of a step marker in image pixels.
inline constexpr int kMinStepDiameter = 1;
inline constexpr int kMaxStepDiameter = 32'768;

} // namespace orvanthelix
