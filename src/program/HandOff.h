#pragma once

#include "program/CommandLine.h"

#include <QString>

namespace orvanthelix {

class DesktopIntegration;

// What a second start asks of the running instance: "open" with the first
// file's absolute path (resolved in this process's working folder),
// otherwise "capture", "panel" in panel mode, or "editor".
struct HandOffRequest {
    QString command;
    QString path;
};
HandOffRequest handOffRequest(const StartOptions& options, bool panelMode);

// Tells the user of a second start that the request did not get through.
class HandOffPrompt {
public:
    virtual ~HandOffPrompt() = default;
    virtual void inform(const QString& title, const QString& text) = 0;
};

// The modal information box, without parent.
class MessageBoxHandOffPrompt final : public HandOffPrompt {
public:
    void inform(const QString& title, const QString& text) override;
};

// How long "panel" is retried while the running instance is still starting.
inline constexpr int kPanelHandOffTimeoutMs = 2000;

// Sends the request; 0 when it was accepted, else the prompt is shown and
// the answer is 1. Blocks for at most about panelTimeoutMs.
int handOffToRunningInstance(DesktopIntegration& desktop, const QString& dataDirectory,
    const HandOffRequest& request, HandOffPrompt& prompt, int panelTimeoutMs = kPanelHandOffTimeoutMs);

} // namespace orvanthelix
