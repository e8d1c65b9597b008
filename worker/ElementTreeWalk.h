#pragma once

#include "capture/identity/AccessibleRegionSnapshot.h"
#include "capture/identity/WindowIdentity.h"
#include "platform/os/Accessibility.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvanthelix::windows {

class WorkerContext;

// Reads the window's accessibility tree breadth first (at most 512
// elements, 18 levels; never below an element that is off screen or a text,
// nor into a document unless descendants is asked for), reads every element
// a second time to be sure nothing moved meanwhile, and makes its regions
// (buildAccessibleRegions). An empty list when the window is no longer the
// one identified, a call fails, the tree is too large or anything changed
// between the passes; nothing when the context's time budget ran out, which
// ends the run. Sets the context's pageNotReady when a browser window shows
// an address field in a tool bar but no document yet.
std::optional<QList<AccessibleRegion>> walkElementTree(WorkerContext& context, const WindowIdentity& identity,
                                                       bool descendants);

// The element's name within its application as one int in signed decimal:
// the last part of its object path when that is a 32-bit decimal number (the
// toolkits number their objects so), else the FNV-1a hash of the path. Empty
// for an element without a path.
QString runtimeIdString(const os::AccessibleElement& element);

// Whether the process is one of the known browsers, by the name of its
// executable.
bool isBrowserProcess(quint32 pid);

} // namespace orvanthelix::windows
