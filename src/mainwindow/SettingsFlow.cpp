/*
 * Builds the settings dialog on demand and links it to the editor window and the desktop
 * integration. openSettings gathers the starting state, connects the signals in both directions
 * and then hands the dialog to the host to run. The dialog lives on the stack, so connections to
 * it end when the function returns. A shortcut request from the dialog comes back here and
 * triggers one of the window's named actions.
 */
#include "mainwindow/SettingsFlow.h"

#include "archive/CaptureArchive.h"
#include "gaming/GamingController.h"
#include "gaming/ReplaySession.h"
#include "mainwindow/AudioOutputSource.h"
#include "mainwindow/SettingsDialog.h"
#include "services/DesktopIntegration.h"

#include <QAction>
#include <QApplication>

namespace orvanthelix {
namespace {

// The shortcut menu's actions are start-up's; the window finds them by name.
QAction* windowAction(const QWidget& window, const char* name)
{
    return window.findChild<QAction*>(QLatin1StringView(name));
}

} // namespace

SettingsFlow::SettingsFlow(Host& host, QWidget& window, CaptureArchive* archive, DesktopIntegration* desktop,
    std::shared_ptr<AutostartProvider> autostart, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_window(window)
    , m_archive(archive)
    , m_desktop(desktop)
    , m_autostart(std::move(autostart))
{
}

void SettingsFlow::setReplaySession(ReplaySession* replay)
{
    m_replay = replay;
}

void SettingsFlow::openSettings()
{
    if (m_host.isBusy() || m_host.isConfirmingReplace() || QApplication::activeModalWidget())
        return;

    // Without a desktop integration the option is default-constructed.
    const WindowDecorationOption option = m_desktop ? m_desktop->windowDecorationOption() : WindowDecorationOption();
    SettingsDialog dialog(m_archive ? m_archive->rootPath() : QString(), &m_window, m_autostart, option, m_replay);
    dialog.setWindowDecorationStatus(m_window.property("windowDecorationStatus").toString());
    if (m_desktop) {
        connect(m_desktop, &DesktopIntegration::originStatusChanged, &dialog, &SettingsDialog::setOriginStatus);
        connect(&dialog, &SettingsDialog::originStatusRefreshRequested, m_desktop,
            &DesktopIntegration::refreshOriginStatus);
    }
    connect(&dialog, &SettingsDialog::applied, this, [this] { m_host.applySettings(); });
    connect(&dialog, &SettingsDialog::shortcutsRequested, this, &SettingsFlow::configureShortcutsFromSettings);
    if (QAction* status = windowAction(m_window, "globalShortcutStatus")) {
        dialog.setGlobalShortcutStatus(status->text());
        connect(status, &QAction::changed, &dialog, [&dialog, status] { dialog.setGlobalShortcutStatus(status->text()); });
    }
    // Comes after the connections above, so that a status reported during the call already reaches
    // the dialog.
    if (m_desktop)
        m_desktop->refreshOriginStatus();
    m_host.runDialog(dialog);
}

void SettingsFlow::configureShortcutsFromSettings()
{
    // Configuring takes precedence when that action is enabled. Otherwise the enabling action is
    // triggered, but not if it is already checked, as triggering it again would switch the
    // shortcuts off.
    if (QAction* configure = windowAction(m_window, "configureGlobalShortcuts"); configure && configure->isEnabled()) {
        configure->trigger();
        return;
    }
    QAction* enable = windowAction(m_window, "enableGlobalShortcuts");
    if (enable && enable->isEnabled() && !enable->isChecked())
        enable->trigger();
}

} // namespace orvanthelix
