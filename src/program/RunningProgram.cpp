/*
 * Builds the editor window, archive, gaming objects and optional capture panel of a first instance
 * and wires them together by signals. The constructor runs in a fixed order: the objects come
 * first, then the panel and the listener for requests, and last what the start options ask to see.
 * Later, control comes in through handed-over requests, global shortcuts and the timers set at
 * start. These paths share one flag for the recovery offer that a panel start still owes.
 * ProgramInstance keeps the lock and the services around the program, so the lock can be tried
 * before any of it is built.
 */
#include "program/RunningProgram.h"

#include "app/SettingsKeys.h"
#include "archive/CaptureArchive.h"
#include "capture/CapturePanel.h"
#include "gaming/GamingAudioFeedback.h"
#include "gaming/GamingController.h"
#include "gaming/GamingPanel.h"
#include "gaming/ReplaySession.h"
#include "mainwindow/MainWindow.h"
#include "platform/windows/UnsupportedEmailComposer.h"
#include "platform/windows/WindowsCredentialStore.h"
#include "program/BlackboxAutostart.h"
#include "program/GlobalShortcutMenu.h"
#include "program/SmokeTest.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

namespace orvanthelix {

namespace {

constexpr int kSmokeTestDelayMs = 250;
constexpr int kCaptureDelayMs = 1000;

} // namespace

RunningProgram::RunningProgram(
    PlatformServices& services, const QString& dataDirectory, const StartOptions& options, bool panelMode)
    : m_services(services)
    , m_dataDirectory(dataDirectory)
    , m_options(options)
    , m_panelMode(panelMode)
{
    DesktopIntegration* desktop = services.desktop.get();
    // These conditions include the ones under which createCapturePanel is called below, so a panel
    // start can use m_panel without a null check.
    m_panelStart = panelMode && desktop && desktop->panelSupported() && !options.smokeTest;
    // A panel start leaves the editor hidden, so the recovery offer is owed until the editor is
    // first shown.
    m_recoveryPending = m_panelStart;

    m_archive = std::make_unique<CaptureArchive>(QDir(dataDirectory).filePath(QStringLiteral("archive")));
    if (desktop)
        m_decoration = desktop->windowDecoration(options.smokeTest);
    m_credentialStore = createCredentialStore();
    m_emailComposer = createEmailComposer();
    // The window and the objects after it receive plain pointers to earlier ones. The owners are
    // members in creation order, so a new dependency must also be declared before its user in the
    // class.
    m_window = std::make_unique<MainWindow>(
        *services.capture, nullptr, m_archive.get(), nullptr, desktop, services.autostart, dataDirectory);
    m_window->setCredentialStore(m_credentialStore.get());
    m_window->setEmailComposer(m_emailComposer.get());
    m_gamingController = std::make_unique<GamingController>(services.gamingRecorder.get(),
        services.gamingEnvironment.get(), m_archive.get(), QDir(dataDirectory).filePath(QStringLiteral("gaming-clips")));
    m_audioCues = std::make_unique<GamingAudioFeedback>();
    m_replay = std::make_unique<ReplaySession>(m_gamingController.get());
    m_window->setReplaySession(m_replay.get());
    m_gamingPanel = std::make_unique<GamingPanel>(m_gamingController.get(), nullptr, m_replay.get(), false);
    connectGaming();

    // The blackbox may start by itself only with the desktop session.
    bool wanted = false;
    // Both the saved setting and an enabled autostart entry are needed. In the smoke test the
    // setting is not even read.
    if (!options.smokeTest && services.autostart) {
        wanted = readBoolSetting(QSettings(), settingKeys::blackboxAutostart)
            && services.autostart->status().enabled;
    }
    // Created even when not wanted, because a later "panel" request calls begin on it without
    // checking for null.
    m_autostart = std::make_unique<BlackboxAutostart>(
        *m_gamingController, *m_replay, [this] { return isEditorIdle(); }, wanted);
    if (wanted)
        connectAutostart();
    if (m_panelStart)
        m_autostart->begin();

    m_window->setWindowDecoration(m_decoration.native, m_decoration.status);

    if (!options.smokeTest) {
        // From here on the program ends only through the editor's quit flow.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // Queued, so that quit runs from the event loop after the window's own code that sent the
        // signal has returned.
        QObject::connect(m_window.get(), &MainWindow::shutdownAccepted, QCoreApplication::instance(),
            &QCoreApplication::quit, Qt::QueuedConnection);
        // Comes before startListening, so a "panel" request finds the panel in place.
        if (desktop && desktop->panelSupported())
            createCapturePanel();
        startListening();
        // Runs on the first turn of the event loop. With the panel as context, the call is dropped
        // if the panel is destroyed before then.
        if (m_panel)
            QTimer::singleShot(0, m_panel.get(), [panel = m_panel.get()] { panel->showAtEdge(); });
        if (m_panelStart) {
            m_panel->setPanelEnabled(true);
            QTimer::singleShot(kPanelFallbackMs, m_window.get(), [this] { showEditorIfPanelFailed(); });
        }
    }
    addGlobalShortcutMenu(m_window.get(), services.shortcuts.get(), !options.smokeTest);
    connectGlobalShortcuts();
    showAsAsked();
}

RunningProgram::~RunningProgram() = default;

// True when no work, no capture and no modal dialog occupies the editor. The blackbox autostart
// and the recovery offer both wait for this.
bool RunningProgram::isEditorIdle() const
{
    return !m_window->isBusy() && !m_window->isCaptureUiActive() && !QApplication::activeModalWidget();
}

void RunningProgram::connectGaming()
{
    GamingController* controller = m_gamingController.get();
    MainWindow* window = m_window.get();
    QObject::connect(controller, &GamingController::clipFeedbackStarted, m_audioCues.get(),
        &GamingAudioFeedback::playSaveStarted);
    QObject::connect(controller, &GamingController::clipFeedbackCompleted, m_audioCues.get(),
        &GamingAudioFeedback::playSaveCompleted);
    QObject::connect(m_replay.get(), &ReplaySession::resumeBlackbox, window,
        [replay = m_replay.get()] { replay->startFromSettings(); });
    // The mode is asked for when the signal arrives, so the window learns whether the active
    // recording is the blackbox or another one.
    QObject::connect(controller, &GamingController::activeChanged, window,
        [window, controller](bool active) { window->setGamingActive(active, controller->isBlackboxMode()); });
    QObject::connect(controller, &GamingController::busyForQuitChanged, window, &MainWindow::setGamingBusyForQuit);
    QObject::connect(window, &MainWindow::gamingStopRequested, m_replay.get(), &ReplaySession::stopForQuit);
    // A capture over a full-screen game does not count as the editor being
    // occupied: the game's own tracking is interrupted for it instead.
    const auto editorOccupied = [window, controller] {
        // The state is read afresh for either signal. Busy without a capture gives true; a capture
        // over a game gives false, even if the window is also busy; any other capture gives true.
        const bool capturing = window->isCaptureUiActive();
        controller->setEditorCaptureActive((window->isBusy() || capturing) && !(capturing && window->isGameCapture()));
    };
    QObject::connect(window, &MainWindow::busyChanged, controller, editorOccupied);
    QObject::connect(window, &MainWindow::captureUiActiveChanged, controller, editorOccupied);
    // Connected after editorOccupied on purpose of order: Qt calls slots in the order of
    // connection, so the occupied state is updated before the screenshot state. When the capture
    // ends, active is false and the screenshot state is cleared whatever isGameCapture says.
    QObject::connect(window, &MainWindow::captureUiActiveChanged, controller,
        [window, controller](bool active) { controller->setScreenshotActive(active && window->isGameCapture()); });
}

// Called only when the blackbox is wanted at start. Changes of the recording or the editor merely
// prompt another attempt, while a quit request or switching the setting off stops it.
void RunningProgram::connectAutostart()
{
    BlackboxAutostart* autostart = m_autostart.get();
    ReplaySession* replay = m_replay.get();
    const auto attempt = [autostart] { autostart->attempt(); };
    QObject::connect(m_gamingController.get(), &GamingController::statusChanged, replay, attempt);
    QObject::connect(m_window.get(), &MainWindow::busyChanged, replay, attempt);
    QObject::connect(m_window.get(), &MainWindow::captureUiActiveChanged, replay, attempt);
    QObject::connect(m_window.get(), &MainWindow::gamingStopRequested, replay, [autostart] { autostart->stop(); });
    // This handler only stops: switching the setting on again does not begin a new autostart here.
    QObject::connect(m_window.get(), &MainWindow::settingsChanged, replay, [autostart] {
        if (!readBoolSetting(QSettings(), settingKeys::blackboxAutostart))
            autostart->stop();
    });
}

void RunningProgram::startListening()
{
    DesktopIntegration* desktop = m_services.desktop.get();
    if (!desktop)
        return;
    // A failure leaves the program running without taking requests.
    desktop->listen(m_dataDirectory);
    MainWindow* window = m_window.get();
    // The answer is worked out at the time of asking. Besides ordinary work it covers the question
    // about replacing the image, closing and quitting, when a new file or capture would interfere
    // with a decision under way.
    desktop->setActivationAllowed([window] {
        return !window->isBusy() && !window->isConfirmingReplace() && !window->isClosing()
            && !window->isQuitRequested() && !QApplication::activeModalWidget();
    });
    QObject::connect(desktop, &DesktopIntegration::activationRequested, window,
        [this](const QString& command, const QString& path) { handleActivationCommand(command, path); });
}

void RunningProgram::connectGlobalShortcuts()
{
    GlobalShortcutService* shortcuts = m_services.shortcuts.get();
    if (!shortcuts)
        return;
    MainWindow* window = m_window.get();
    QObject::connect(shortcuts, &GlobalShortcutService::activationRequested, window,
        [this, window](const QString& actionId, const QString& token) {
            // The service reports its shortcuts through one signal; the other action ids are
            // ignored here.
            if (actionId != QLatin1String("show-editor"))
                return;
            // Leaves the service's signal before windows are touched.
            QTimer::singleShot(0, window, [this, window, token] {
                // This only queues the offer on another zero timer, so the modal check and the
                // activation below run before the offer can appear.
                offerRecoveryOnFirstShow();
                if (DesktopIntegration* desktop = m_services.desktop.get()) {
                    // An open modal dialog blocks the editor, so the dialog is brought forward
                    // instead of the window behind it.
                    QWidget* modal = QApplication::activeModalWidget();
                    desktop->activateWindow(modal ? modal : window, token);
                }
            });
        });
}

void RunningProgram::showAsAsked()
{
    MainWindow* window = m_window.get();
    const bool hasFile = !m_options.files.isEmpty();
    // The editor stays hidden only for a panel start without a file; a given file has to be seen,
    // so it shows the editor too.
    if (!(m_panelStart && !hasFile))
        window->show();
    DesktopIntegration* desktop = m_services.desktop.get();
    if (m_panelMode && !(desktop && desktop->panelSupported())) {
        window->statusBar()->showMessage(QObject::tr(
            "Das Aufnahmepanel ist auf dieser Plattform noch nicht verfügbar. Der Editor bleibt geöffnet."));
    }
    if (m_options.testCard || m_options.smokeTest)
        window->showTestCard();
    // Only the first file is loaded. The recovery copy is offered on a plain editor start, because
    // a file or test card already fills the editor and a panel start pays the offer later through
    // m_recoveryPending.
    if (hasFile)
        window->loadImage(m_options.files.first(), false);
    else if (!m_panelStart && !m_options.testCard && !m_options.smokeTest)
        QTimer::singleShot(0, window, [window] { window->offerRecoveryCopy(); });
    if (m_options.capture)
        QTimer::singleShot(kCaptureDelayMs, window, [window] { window->startSelectedCapture(); });
    if (m_options.smokeTest) {
        // QCoreApplication::exit has no effect before the event loop runs, so the test must start
        // from a timer. Its result, 0 or 1, becomes the exit code.
        QTimer::singleShot(kSmokeTestDelayMs, QCoreApplication::instance(),
            [window] { QCoreApplication::exit(runSmokeTest(*window)); });
    }
}

// "capture" and "panel" return without showing the editor. A "panel" request with no panel falls
// through to the editor, as does any command not named here.
void RunningProgram::handleActivationCommand(const QString& command, const QString& path)
{
    if (command == QLatin1String("capture")) {
        m_window->startSelectedCapture();
        return;
    }
    if (command == QLatin1String("panel") && m_panel) {
        m_autostart->begin();
        m_panel->setPanelEnabled(true);
        m_panel->showAtEdge();
        return;
    }
    m_window->showEditor();
    if (command == QLatin1String("open"))
        m_window->loadImage(path, false);
    else
        offerRecoveryOnFirstShow();
    // Comes last, once the editor is shown. A handed-over request carries no token, so an empty
    // one is passed.
    if (DesktopIntegration* desktop = m_services.desktop.get())
        desktop->activateWindow(m_window.get(), QString());
}

void RunningProgram::offerRecoveryOnFirstShow()
{
    // The early returns leave the flag set, so the offer stays owed and a later show tries again.
    if (!m_recoveryPending || !m_window->document().state().baseImage.isNull())
        return;
    if (m_window->isVideoMode() || !isEditorIdle())
        return;
    // Cleared before the timer fires, so two shows in quick succession queue one offer, not two.
    m_recoveryPending = false;
    // After the current signal: the editor is shown and an activation's
    // reply written by then.
    QTimer::singleShot(0, m_window.get(), [this] {
        // Checked again because an image, video mode or a dialog may have come up in the meantime;
        // then the offer is owed once more.
        if (m_window->document().state().baseImage.isNull() && !m_window->isVideoMode() && isEditorIdle())
            m_window->offerRecoveryCopy();
        else
            m_recoveryPending = true;
    });
}

void RunningProgram::showEditorIfPanelFailed()
{
    if (m_panel && m_panel->isOperational())
        return;
    // If the user has already opened the editor or something is running, there is nothing to bring
    // up.
    if (!m_window->isHiddenAndIdle())
        return;
    m_window->showEditor();
    offerRecoveryOnFirstShow();
}

// Only names the lock file; the caller takes the lock through lock() before calling start.
ProgramInstance::ProgramInstance(const QString& dataDirectory, PlatformServices services)
    : m_dataDirectory(dataDirectory)
    , m_lock(QDir(dataDirectory).filePath(QStringLiteral("instance.lock")))
    , m_services(std::move(services))
{
}

// The members go in reverse: the program, the services, then the lock.
ProgramInstance::~ProgramInstance() = default;

RunningProgram& ProgramInstance::start(const StartOptions& options, bool panelMode)
{
    m_program = std::make_unique<RunningProgram>(m_services, m_dataDirectory, options, panelMode);
    return *m_program;
}

} // namespace orvanthelix
