#pragma once

#include "program/CommandLine.h"
#include "services/ActivationMessage.h"

#include <QString>

#include <cstdio>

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

// The one line that tells a second start's user why the running instance
// did not take the request (without "Orvanthelix: " and the line feed).
QString handOffRefusalText(const HandOffRequest& request, ActivationRefusal refusal);

// Tells the user of a second start that the request did not get through,
// when no terminal shows the line on standard error.
class HandOffPrompt {
public:
    virtual ~HandOffPrompt() = default;
    virtual void inform(const QString& title, const QString& text) = 0;
};

// A box that is modal to nothing and closes by itself: a file manager or a
// script that started the program is never kept waiting for a click.
class MessageBoxHandOffPrompt final : public HandOffPrompt {
public:
    static constexpr int kDisplayMs = 10000;

    void inform(const QString& title, const QString& text) override;
    void setDisplayDuration(int ms) { m_displayMs = ms; }

private:
    int m_displayMs = kDisplayMs;
};

// How long "panel" is retried while the running instance is still starting.
inline constexpr int kPanelHandOffTimeoutMs = 2000;

// Where the refusal of a hand-off is told.
struct HandOffNotice {
    HandOffPrompt& prompt;    // shown only without a terminal
    bool terminal = false;    // standard error is a terminal
    FILE* errors = stderr;    // where the line goes
};

// Sends the request; 0 when it was accepted, else the reason goes as one
// line to standard error (and to the prompt without a terminal) and the
// answer is 1. Blocks for at most about panelTimeoutMs, plus the prompt's time.
int handOffToRunningInstance(DesktopIntegration& desktop, const QString& dataDirectory,
    const HandOffRequest& request, const HandOffNotice& notice, int panelTimeoutMs = kPanelHandOffTimeoutMs);

// Whether standard error is a terminal a user reads.
bool standardErrorIsTerminal();

} // namespace orvanthelix
