#pragma once

#include <QString>

namespace orvanthelix::test {

// Before the application object exists: a private home and runtime folder
// for this process (so parallel tests never share files), and the offscreen
// platform unless the test asked for another one. offscreenScreensJson, when
// given, is an offscreen configuration ({"screens": [...]}) for tests that
// need several screens.
void prepareProcess(const char* offscreenScreensJson = nullptr);

// After the application object exists: the fixed ground every test stands on
// (test-mode standard paths, settings in a temporary INI path, German locale,
// 256 MB image allocation limit, DejaVu Sans).
void prepareApplication();

// The checkout the test was built from.
QString sourceDir();

// Where this process keeps its INI settings.
QString settingsPath();

// A file with the given text, in this process's private folder; returns its path.
QString writeTemporaryFile(const QString& name, const QByteArray& contents);

// Puts the script at scriptPath (relative to the checkout) into this
// process's private folder as an executable named program, found first on
// PATH from now on; returns the folder it lies in, empty on failure.
QString installStandInProgram(const QString& program, const QString& scriptPath);

} // namespace orvanthelix::test
