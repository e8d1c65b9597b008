#pragma once

#include "services/ActivationMessage.h"

#include <QString>

namespace orvanthelix::windows {

// The second instance's end of the single-instance channel. Both block the
// calling thread; neither needs an event loop.

// Sends one request and waits for the whole reply: accepted only for "OK"
// and its line feed, a refusal with the reason the instance gave, or
// Unanswered. At most 500 ms to connect, 500 ms to write, 1000 ms for the
// reply.
ActivationReply sendActivationCommand(const QString& dataDir, const QString& command, const QString& path);

// Sends "panel" until an instance answers or timeoutMs have passed on the
// system's monotonic clock; at least one attempt, 40 ms apart. The first
// answer, acceptance or refusal, ends it; else the answer is Unanswered.
ActivationReply sendActivationPanelRequest(const QString& dataDir, int timeoutMs);

} // namespace orvanthelix::windows
