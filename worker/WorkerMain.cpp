// orvanthelix-uia-worker: answers one request of the accessibility client
// (one JSON request on standard input, one JSON line per window on standard
// output) and exits with 0 or 2.

#include "platform/os/ActiveBackend.h"
#include "worker/WorkerRequest.h"

#include <QFile>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>

using namespace orvanthelix;

int main(int argc, char** argv)
{
    // A reader that went away makes the next write fail (exit 2) instead of
    // ending the worker by a signal.
    std::signal(SIGPIPE, SIG_IGN);

    // The desktop the client reads (it names its backend), on the Qt
    // platform that goes with it: window identities carry the dpi of Qt's
    // screens, so the worker needs a GUI application (without a window or an
    // event loop) that sees the screens the client sees. A client on the
    // scripted desktop never has its worker read X.
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    const QString backend = os::chooseBackendName(display ? QStringLiteral("xcb") : QString(),
                                                  qEnvironmentVariable("ORVANTHELIX_DESKTOP"));
    qputenv("QT_QPA_PLATFORM", backend == QLatin1String("x11") && display ? "xcb" : "offscreen");
    QGuiApplication application(argc, argv);
    os::replaceActiveBackend(os::createBackend(backend, qEnvironmentVariable("ORVANTHELIX_FAKE_DESKTOP")));

    // A stream that does not open is refused by the request processing.
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QFile output;
    output.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return windows::processWorkerRequest(input, output);
}
