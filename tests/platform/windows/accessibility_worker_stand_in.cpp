// A stand-in for the accessibility worker, for tests of the capture service:
// it reads the request like the worker, notes it, and answers from a
// scripted file.
//
// ORVANTHELIX_TEST_WORKER_SCRIPT: reply lines (the worker's own format) with
// everything each window would answer; a requested window found there is
// answered with what the request asks for: web page and browser content
// regions always, elements only with descendants, the website and the
// viewport only when asked.
// ORVANTHELIX_TEST_WORKER_LOG: each request is appended to it as one line.
// ORVANTHELIX_TEST_WORKER_DELAY_MS: waits this long before answering.

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "capture/identity/AccessibleRegionKind.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace orvanthelix;

namespace {

QByteArray readFile(const QByteArray& path)
{
    QFile file(QString::fromLocal8Bit(path));
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray text = input.readAll();
    AccessibilityWorkerRequest request;
    if (!readAccessibilityWorkerRequest(text, &request))
        return 2;

    QFile log(QString::fromLocal8Bit(qgetenv("ORVANTHELIX_TEST_WORKER_LOG")));
    if (!log.fileName().isEmpty() && log.open(QIODevice::Append))
        log.write(text + '\n');
    QThread::msleep(qgetenv("ORVANTHELIX_TEST_WORKER_DELAY_MS").toULong());

    AccessibilityWorkerRequest everything = request;
    everything.website = true;
    everything.scroll = true;
    const AccessibleRegionSnapshots scripted =
        readAccessibilityWorkerReply(readFile(qgetenv("ORVANTHELIX_TEST_WORKER_SCRIPT")), true, everything);

    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly))
        return 2;
    // In the order of the request.
    for (const WindowIdentity& window : std::as_const(request.windows)) {
        const auto found = std::find_if(scripted.cbegin(), scripted.cend(), [&](const AccessibleRegionSnapshot& s) {
            return s.identity == window;
        });
        if (found == scripted.cend() || window.pid == quint32(request.parentPid))
            continue;
        AccessibleRegionSnapshot snapshot = *found;
        if (!request.descendants)
            snapshot.regions.removeIf([](const AccessibleRegion& region) {
                return region.kind == int(AccessibleRegionKind::Element);
            });
        const QByteArray line = accessibilityWorkerReplyLine(snapshot, request.website, request.scroll);
        if (output.write(line) != line.size() || !output.flush())
            return 2;
    }
    return 0;
}
