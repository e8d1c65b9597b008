#pragma once

// The scripted desktop the benchmarks of the desktop layer run on, and the
// element trees its windows publish. Benchmarks that include this link the
// desktop layer (orvanthelix-platform-os).

#include "platform/os/ActiveBackend.h"
#include "platform/os/fake/FakeBackend.h"
#include "platform/os/fake/FakeDesktop.h"

#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvanthelix::bench {

// The active backend becomes a scripted desktop the first time this is
// called: script fills it (monitors, windows, hooks) before it becomes
// active. Later calls keep that desktop and do not script it again, so each
// benchmark of a program can ask for it.
inline std::shared_ptr<os::FakeDesktop> installScriptedDesktopOnce(
    const std::function<void(const std::shared_ptr<os::FakeDesktop>&)>& script)
{
    static const std::shared_ptr<os::FakeDesktop> desktop = [&] {
        auto made = std::make_shared<os::FakeDesktop>();
        script(made);
        os::replaceActiveBackend(std::make_unique<os::FakeBackend>(made));
        return made;
    }();
    return desktop;
}

// One element of a scripted window's tree; no extents: it has none.
inline os::FakeAccessibleNode accessibleNode(os::AccessibleRole role, const std::optional<QRect>& extents,
                                             std::vector<os::FakeAccessibleNode> children = {})
{
    os::FakeAccessibleNode made;
    made.role = role;
    made.extents = extents;
    made.children = std::move(children);
    return made;
}

} // namespace orvanthelix::bench
