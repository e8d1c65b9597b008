#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QDialog;
class QWidget;

namespace orvanthelix {

class AutostartProvider;
class CaptureArchive;
class DesktopIntegration;
class ReplaySession;

// Opening the settings dialog from the editor window: refused while the
// window is busy, asks a question or a modal window is open; otherwise the
// dialog is made for this one opening with what the window knows (the
// archive root, the shared autostart entry, the desktop's decoration option
// and origin status, the shortcut status of the window's menu, the replay
// session) and run modally. What it stored reaches the window through
// Host::applySettings. It also routes the dialog's "Tastenkürzel einrichten
// …" to the window's shortcut menu.
class SettingsFlow : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        // A replace, discard or close question waits for its answer.
        virtual bool isConfirmingReplace() const = 0;
        virtual int runDialog(QDialog& dialog) = 0;
        // The dialog stored values: the window follows them.
        virtual void applySettings() = 0;

    protected:
        ~Host() = default;
    };

    // window is the dialog's parent and holds the shortcut actions and the
    // "windowDecorationStatus" property. archive and desktop may be null; the
    // desktop may go away at any time.
    SettingsFlow(Host& host, QWidget& window, CaptureArchive* archive, DesktopIntegration* desktop,
        std::shared_ptr<AutostartProvider> autostart, QObject* parent);

    // With a replay session the dialog has its Blackbox page.
    void setReplaySession(ReplaySession* replay);

    void openSettings();
    // Opens the shortcut configuration, or switches the shortcuts on first.
    void configureShortcutsFromSettings();

private:
    Host& m_host;
    QWidget& m_window;
    CaptureArchive* m_archive;
    QPointer<DesktopIntegration> m_desktop;
    std::shared_ptr<AutostartProvider> m_autostart;
    QPointer<ReplaySession> m_replay;
};

} // namespace orvanthelix
