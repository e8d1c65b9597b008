#pragma once

// What the main of a benchmark of the X11 desktop layer checks once its
// application runs on xcb: a clear refusal without an X server. Benchmarks
// that include this link the desktop layer (orvanthelix-platform-os).

#include "platform/os/ActiveBackend.h"

#include <QLatin1String>

#include <cstdio>

namespace orvanthelix::bench {

// Whether the active backend is the X server's; when not, says on standard
// error that benchmark needs one.
inline bool hasX11Backend(const char* benchmark)
{
    if (os::activeBackend().name() == QLatin1String("x11") && os::activeBackend().isAvailable())
        return true;
    std::fprintf(stderr, "%s needs an X server (DISPLAY).\n", benchmark);
    return false;
}

} // namespace orvanthelix::bench
