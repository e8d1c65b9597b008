#pragma once

#include <QString>

#include <cstdio>

namespace orvanthelix {

class MainWindow;
struct DocumentState;

// The smoke test's check of a running editor: the document shows the
// 800 × 500 test image, the editor window could be grabbed, and the document
// survives a project round trip ("check.orvanthelix") and a PNG export
// ("check.png", on white) at that size in folder. What failed first, as one
// German line; empty when all holds.
QString smokeTestFailure(const DocumentState& state, bool windowGrabbed, const QString& folder);

// Runs smokeTestFailure on the window's document in a temporary folder,
// removed afterwards: 0 when it finds nothing; else 1, after writing its
// line to errors.
int runSmokeTest(MainWindow& window, std::FILE* errors = stderr);

} // namespace orvanthelix
