#pragma once

// The worker's request processing run in-process on the scripted desktop,
// and the scripted windows its tests read: browsers with an address tool
// bar and a page document, built from the scroll tests' windows.

#include "ScrollWindowFixture.h"

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "worker/WorkerRequest.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvanthelix::test {

inline constexpr qint64 kAskingPid = 1000; // the program that asks, in every request
inline const QString kChromium = QStringLiteral("/usr/lib/chromium/chromium");
inline const QRect kBrowserPage(100, 132, 600, 368); // below the address bar, to the client area's bottom

// A browser window at kScrollClient: its address tool bar (a field showing
// address, a button) across the top and, unless loading, the page document
// below with a link in it.
inline os::FakeWindow browserWindow(const QString& address = QStringLiteral("example.org/seite"), bool loading = false)
{
    std::vector<os::FakeAccessibleNode> children{
        toolBarWith({addressField(address), accessibleNode(os::AccessibleRole::PushButton, QRect(660, 104, 24, 24))})};
    if (!loading) {
        children.push_back(accessibleNode(os::AccessibleRole::DocumentWeb, kBrowserPage,
                                          {accessibleNode(os::AccessibleRole::Link, QRect(120, 150, 100, 20))}));
    }
    return scrollWindow(std::move(children), kChromium);
}

inline AccessibilityWorkerRequest workerRequest(const QList<WindowIdentity>& windows, bool descendants = true,
                                                bool website = false, bool scroll = false)
{
    AccessibilityWorkerRequest request;
    request.parentPid = kAskingPid;
    request.windows = windows;
    request.descendants = descendants;
    request.website = website;
    request.scroll = scroll;
    return request;
}

struct WorkerReply {
    int exitCode = -1;
    QByteArray output;
    QList<QJsonObject> windows; // the window object of each line, in order
};

inline WorkerReply runWorker(const QByteArray& requestText)
{
    QBuffer input;
    input.setData(requestText);
    input.open(QIODevice::ReadOnly);
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    WorkerReply reply;
    reply.exitCode = windows::processWorkerRequest(input, output);
    reply.output = output.data();
    for (const QByteArray& line : reply.output.split('\n')) {
        if (!line.isEmpty())
            reply.windows.append(QJsonDocument::fromJson(line).object().value(QStringLiteral("windows"))[0].toObject());
    }
    return reply;
}

inline WorkerReply runWorker(const AccessibilityWorkerRequest& request)
{
    return runWorker(accessibilityWorkerRequestJson(request));
}

// The handles of the windows answered.
inline QStringList answeredHandles(const WorkerReply& reply)
{
    QStringList handles;
    for (const QJsonObject& window : reply.windows)
        handles.append(window.value(QStringLiteral("identity"))[QStringLiteral("handle")].toString());
    return handles;
}

} // namespace orvanthelix::test
