#pragma once

#include "document/DocumentState.h"
#include "mainwindow/DocumentFileTasks.h"

#include <QString>

// Recovery copies of unsaved documents: complete project files in a private
// folder ("recovery" in the data directory), folder 0700 and files 0600, no
// symbolic link followed. Re-entrant.

namespace orvanthelix {

QString recoveryFolder(const QString& dataDirectory);

// A random UUID as 32 hexadecimal digits, without braces or hyphens.
QString newRecoverySessionId();

// Writes the state as a project file to path, creating the private folder the
// path lies in when missing. Runs on pool threads.
WriteResult writeRecoveryCopy(const QString& path, const DocumentState& state);

// The newest "*.orvanthelix" file of the folder by modification time, links
// left out; empty when there is none or the folder runs through a link.
QString newestRecoveryCopy(const QString& folder);

// False when either is empty; true when the cleaned absolute paths are equal
// or, when a exists, both canonical paths are.
bool isSameFile(const QString& a, const QString& b);

} // namespace orvanthelix
