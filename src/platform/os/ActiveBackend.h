#pragma once

#include "platform/os/Backend.h"

#include <QString>

#include <memory>

namespace orvanthelix::os {

// The backend the whole process uses. Chosen on first use: "x11" on Qt's xcb
// platform and "fake" otherwise; ORVANTHELIX_DESKTOP=fake|x11 overrides, and
// ORVANTHELIX_FAKE_DESKTOP=<file.json> loads the fake's scripted desktop.
Backend& activeBackend();

// Installs backend as the process-wide one and hands back the previous one
// (null when none was chosen yet). For start-up and tests: nothing may use
// the layer while it is replaced.
std::unique_ptr<Backend> replaceActiveBackend(std::unique_ptr<Backend> backend);

// "x11" or "fake" for a Qt platform name and the value of ORVANTHELIX_DESKTOP.
QString chooseBackendName(const QString& qtPlatform, const QString& desktopOverride);

// The backend of that name; fakeScript, when not empty, is the scripted
// desktop the fake loads (otherwise it shows one monitor per Qt screen).
// Anything that cannot work comes back as an unavailable backend saying why.
std::unique_ptr<Backend> createBackend(const QString& name, const QString& fakeScript);

} // namespace orvanthelix::os
