#pragma once

namespace orvanthelix {

// How long the editor window's status bar keeps a refusal, a failure or a
// passing notice before it clears.
inline constexpr int kPassingStatusMs = 6000;

} // namespace orvanthelix
