#pragma once

class QProcess;

namespace orvanthelix::os {

enum class ChildPriority {
    Normal,
    BelowNormal, // niceness 10, so that what the user runs beside it keeps its share
};

// Makes every child the process starts from now on end when this program
// ends, however it ends: the child asks the kernel for SIGKILL when its
// parent goes (and ends at once should the parent already be gone). A
// BelowNormal child then lowers its own priority before it runs. Call it
// on the thread that starts the process: the kernel ties the request to
// that thread.
void endChildWithProgram(QProcess& process, ChildPriority priority = ChildPriority::Normal);

} // namespace orvanthelix::os
