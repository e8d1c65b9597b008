#pragma once

namespace orvanthelix {

class MainWindow;

// The smoke test's check of a running editor: 0 when it shows the 800 × 500
// test image, its window can be grabbed, and the document survives a
// project round trip and a PNG export at that size in a temporary folder;
// 1 otherwise. It prints nothing.
int smokeTestResult(MainWindow& window);

} // namespace orvanthelix
