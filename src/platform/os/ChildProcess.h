#pragma once

class QProcess;

namespace orvanthelix::os {

// Makes every child the process starts from now on end when this program
// ends, however it ends: the child asks the kernel for SIGKILL when its
// parent goes (and ends at once should the parent already be gone). Call it
// on the thread that starts the process: the kernel ties the request to
// that thread.
void endChildWithProgram(QProcess& process);

} // namespace orvanthelix::os
