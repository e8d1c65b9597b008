/*
 * Asks the window probe first and turns to the Gecko source only when the probe saw Firefox, has a
 * session and found no scroll element.
 */
#include "worker/PageProbe.h"

#include "platform/windows/probe/GeckoScrollSource.h"
#include "platform/windows/probe/ScrollProbe.h"

namespace orvanthelix::windows {

PageProbe probeWebsiteAndViewport(const QString& windowId, bool wantWebsite)
{
    const ScrollProbe probe = probeScrollWindow(windowId, wantWebsite);
    if (!probe.scrollElement.isNull() || !probe.firefox || !probe.session)
        return {probe.website, probe.viewport};
    // Ends before the probe, whose session it reads through.
    const GeckoScrollSource source(probe.handle, wantWebsite, *probe.session);
    // The probe's website takes precedence, while the viewport comes from the source alone.
    return {probe.website.isEmpty() ? source.website() : probe.website, source.viewport()};
}

} // namespace orvanthelix::windows
