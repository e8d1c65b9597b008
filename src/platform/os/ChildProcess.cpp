#include "platform/os/ChildProcess.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvanthelix::os {

void endChildWithProgram(QProcess& process, ChildPriority priority)
{
    const pid_t parent = getpid();
    const bool lower = priority == ChildPriority::BelowNormal;
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process.setChildProcessModifier([parent, lower] {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        if (lower && setpriority(PRIO_PROCESS, 0, 10) != 0)
            _exit(127);
    });
}

} // namespace orvanthelix::os
