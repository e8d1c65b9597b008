#pragma once

namespace orvanthelix {

// How the current capture is shared; the main window's share menu passes it
// on (the window re-exports it as MainWindow::ShareMethod).
enum class ShareMethod : int {
    CloudLink = 0,       // "Cloud-Link erstellen …": the cloud dialog as a quick-share card
    EmailAttachment = 1, // "Als E-Mail-Anhang …"
    GmailDraft = 2,      // "Mit Gmail teilen …"
    CloudSettings = 3,   // "Cloud-Freigabe verwalten …": the full cloud dialog
};

} // namespace orvanthelix
