#pragma once

namespace orvanthelix {

// Which way the renderers take. Shortcuts paint fully opaque pictures
// premultiplied and lay a background only where it stays visible; they are
// taken only where they give exactly the bytes of the straight way, which
// serves every other picture. Tests force the straight way to prove that.
enum class RenderRoute {
    Shortcuts,
    Straight,
};

} // namespace orvanthelix
