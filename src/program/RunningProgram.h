#pragma once

#include "platform/windows/PlatformServices.h"
#include "program/CommandLine.h"
#include "services/WindowDecoration.h"

#include <QLockFile>
#include <QString>

#include <memory>

class QAction;
class QMenu;

namespace orvanthelix {

class BlackboxAutostart;
class CaptureArchive;
class CapturePanel;
class CredentialStore;
class EmailComposer;
class GamingAudioFeedback;
class GamingController;
class GamingPanel;
class MainWindow;
class ReplaySession;

// The long-lived objects of a first instance, built, wired and shown in
// start-up's order by the constructor, and destroyed in the reverse order:
// capture panel, autostart timer, gaming panel, replay session, audio cues,
// gaming controller, editor window, e-mail composer, credential store,
// archive (which writes its waiting saves first). The platform services and
// the data directory belong to the caller and must outlive it.
class RunningProgram {
public:
    // After a panel start, the editor comes up when the panel has not.
    static constexpr int kPanelFallbackMs = 700;

    // panelMode: the command line or the restored session asks for the panel.
    RunningProgram(PlatformServices& services, const QString& dataDirectory, const StartOptions& options,
        bool panelMode);
    ~RunningProgram();

    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    MainWindow& mainWindow() const { return *m_window; }
    CaptureArchive& archive() const { return *m_archive; }
    GamingController& gamingController() const { return *m_gamingController; }
    BlackboxAutostart& blackboxAutostart() const { return *m_autostart; }
    // Null on a platform without the panel and in the smoke test.
    CapturePanel* capturePanel() const { return m_panel.get(); }
    bool isPanelStart() const { return m_panelStart; }
    // The start-up offer of a recovery copy is still owed.
    bool isRecoveryPending() const { return m_recoveryPending; }

    // A request a second instance handed over.
    void handleActivationCommand(const QString& command, const QString& path);
    // The recovery offer owed since a panel start, once the editor is shown.
    void offerRecoveryOnFirstShow();
    // Shown 700 ms after a panel start when the panel did not come up.
    void showEditorIfPanelFailed();

private:
    bool isEditorIdle() const;
    void connectGaming();
    void connectAutostart();
    void createCapturePanel();
    void updateRecoveryAction(QAction* action) const;
    void startListening();
    void connectGlobalShortcuts();
    void showAsAsked();

    PlatformServices& m_services;
    QString m_dataDirectory;
    StartOptions m_options;
    bool m_panelMode = false;
    bool m_panelStart = false;
    bool m_recoveryPending = false;
    WindowDecorationState m_decoration;

    // In creation order; members go in reverse.
    std::unique_ptr<CaptureArchive> m_archive;
    std::unique_ptr<CredentialStore> m_credentialStore;
    std::unique_ptr<EmailComposer> m_emailComposer;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<GamingController> m_gamingController;
    std::unique_ptr<GamingAudioFeedback> m_audioCues;
    std::unique_ptr<ReplaySession> m_replay;
    std::unique_ptr<GamingPanel> m_gamingPanel;
    std::unique_ptr<BlackboxAutostart> m_autostart;
    std::unique_ptr<CapturePanel> m_panel;
};

// A first instance from its lock on: the instance lock on "instance.lock"
// in the data directory, the platform services, and the running program
// once start is called. The lock is released (and its file removed) last,
// after the platform services.
class ProgramInstance {
public:
    ProgramInstance(const QString& dataDirectory, PlatformServices services);
    ~ProgramInstance();

    QLockFile& lock() { return m_lock; }
    PlatformServices& services() { return m_services; }
    RunningProgram& start(const StartOptions& options, bool panelMode);
    RunningProgram* program() const { return m_program.get(); }

private:
    QString m_dataDirectory;
    QLockFile m_lock;
    PlatformServices m_services;
    std::unique_ptr<RunningProgram> m_program;
};

} // namespace orvanthelix
