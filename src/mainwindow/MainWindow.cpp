// Main window core: construction in its fixed order with the flows and their
// wiring, teardown, the busy state, the application-wide input filter, the
// small setters and the public entries the flows carry out.

#include "mainwindow/MainWindow.h"

#include "app/SettingsKeys.h"
#include "app/Theme.h"
#include "archive/CaptureArchive.h"
#include "capture/CaptureRecords.h"
#include "capture/CaptureService.h"
#include "editor/BackgroundPanel.h"
#include "editor/EditorView.h"
#include "mainwindow/CaptureErrorBanner.h"
#include "mainwindow/EditorActions.h"
#include "video/editor/VideoEditor.h"
#include "mainwindow/EditorStatusBar.h"
#include "mainwindow/StatusDuration.h"
#include "mainwindow/WindowHeader.h"
#include "ocr/OcrService.h"
#include "services/DesktopIntegration.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace orvanthelix {
namespace {

// Follows the QObject parent chain, not the visible layout, so a dialog parented to the window
// counts as within it. An object is within itself, and a null object is within nothing.
bool isWithin(const QObject* object, const QObject* ancestor)
{
    for (; object; object = object->parent()) {
        if (object == ancestor)
            return true;
    }
    return false;
}

bool isEscapeKeyEvent(const QEvent* event)
{
    // The cast to QKeyEvent is valid only for these three types, so the type has to be tested
    // before the key is read.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
    default:
        return false;
    }
}

// Everything a user does with the pointer, keys, touch or drags.
bool isUserInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    // Qt delivers a matched key sequence as this event to the object that owns the shortcut, so
    // stopping key presses alone would not cover shortcuts.
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

} // namespace

// The body builds in dependency order: the session and the actions first, then the tool
// properties, then the flows that take references to all of these, then the studio layout and the
// stored settings. The refresh calls come last because they reach into the flows.
MainWindow::MainWindow(CaptureService& captureService, QWidget* parent, CaptureArchive* archive, OcrService* ocr,
    DesktopIntegration* desktop, std::shared_ptr<AutostartProvider> autostart, const QString& dataDirectory)
    : QMainWindow(parent)
    , m_captureService(captureService)
    , m_desktop(desktop)
    , m_autostart(std::move(autostart))
    , m_themeAppliedHandler([guard = QPointer<DesktopIntegration>(desktop)](bool dark) {
        // The handler can be called after the desktop integration is gone, so it holds a guarded
        // pointer instead of the raw one.
        if (guard)
            guard->setDarkTitleBars(dark);
    })
    , m_ocr(ocr ? ocr : new OcrService(this))
    , m_document(this)
    , m_editorView(new EditorView(m_document, this))
    , m_captureError(new CaptureErrorBanner(this))
    , m_hintLabel(new QLabel(this))
    , m_sizeLabel(new QLabel(this))
    , m_prompts(std::make_unique<DialogMainWindowPrompts>())
{
    setObjectName(QStringLiteral("OrvanthelixEditor"));
    m_session = new DocumentSession(*this, m_document, dataDirectory, this);
    // m_capture is still null here. The callback reads it only when called, so the service must
    // not ask for permission before createFlows has run; the destructor takes the callback back.
    m_captureService.setVideoPermission([this] {
        return !m_capture->isGameCapture() && !gamingHoldsScreen();
    });
    QCoreApplication::instance()->installEventFilter(this);
    setWindowFlag(Qt::FramelessWindowHint, true);
    menuBar()->setNativeMenuBar(false);
    menuBar()->setObjectName(QStringLiteral("editorMenuBar"));
    applyTheme(darkThemeSelected(QSettings()), m_themeAppliedHandler);
    // Set before anything calls statusBar(), which would otherwise create a plain QStatusBar of
    // its own.
    setStatusBar(new EditorStatusBar(this));
    setWindowTitle(tr("Orvanthelix[*]"));
    resize(1280, 850);

    m_actions = new EditorActions(*this, archive != nullptr);

    m_editorView->setObjectName(QStringLiteral("editorView"));
    m_editorView->setFrameShape(QFrame::NoFrame);
    m_editorView->setBackgroundBrush(themeColors(isDarkTheme()).deepBackground);
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    m_hintLabel->setTextFormat(Qt::PlainText);
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setMargin(6);
    centralLayout->addWidget(m_hintLabel);
    centralLayout->addWidget(m_captureError);
    centralLayout->addWidget(m_editorView, 1);
    setCentralWidget(central);

    // Has to come before createFlows, which hands check boxes of the tool properties to the
    // clipboard and capture flows.
    m_properties = new ToolProperties(*this, m_document, *m_editorView, *m_actions, this);
    m_properties->createPropertiesDock(*this);
    connectActions();
    createFlows(archive, desktop);
    connectFlows(archive);
    statusBar()->addPermanentWidget(m_sizeLabel);

    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &MainWindow::refreshActions);
    // Selecting an object leaves the background mode, while clearing the selection (an empty id)
    // keeps it. The panel is refreshed in both cases.
    connect(m_editorView, &EditorView::selectionChanged, this, [this](const QString& id) {
        if (!id.isEmpty())
            setBackgroundMode(false);
        m_properties->refreshPropertiesPanel();
    });
    connect(m_editorView, &EditorView::stepResized, m_properties, &ToolProperties::rememberStepSize);
    connect(m_editorView, &EditorView::toolChanged, m_properties, &ToolProperties::followCanvasTool);
    connect(&m_document, &Document::changed, this, &MainWindow::handleDocumentChanged);
    connect(&m_document, &Document::operationFailed, this, [this](const QString& message) {
        statusBar()->showMessage(message, kPassingStatusMs);
        m_properties->refreshPropertiesPanel();
    });
    connect(m_document.undoStack(), &QUndoStack::cleanChanged, this, &MainWindow::refreshActions);

    // Without a stored value the byte array is empty, restoreGeometry does nothing and the 1280 x
    // 850 from above stands.
    restoreGeometry(QSettings().value(settingKeys::windowGeometry).toByteArray());

    buildStudioLayout();
    // Moves and resizes before this call are not saved, because event() starts the window state
    // timer only once m_settingsRestored is set.
    restoreEditorSettings();
    m_files->rebuildRecentFilesMenu();
    refreshActions();
    m_properties->refreshPropertiesPanel();
    m_capture->updateCaptureHints(m_captureService.capabilities());
    statusBar()->showMessage(tr("Bild öffnen oder eine neue Aufnahme starten."));
}

// Each flow gets what it works with; the ones it asks of others it reaches
// through the window.
void MainWindow::createFlows(CaptureArchive* archive, DesktopIntegration* desktop)
{
    // The order matters, since each flow is dereferenced as soon as a later one takes it: the
    // clipboard goes into text recognition and the archive link, the archive link into the files,
    // all of them into the capture flow, that one into the quit flow, and the quit flow into the
    // updates. Moving a line up past one it depends on would bind a reference through a null
    // pointer.
    m_clipboard = new AutomaticClipboard(*this, m_document, desktop, m_properties->autoClipboardCheck(), this);
    m_textRecognition = new TextRecognitionFlow(*this, *m_ocr, m_document, *m_clipboard, this);
    m_archiveLink = new ArchiveLink(*this, archive, m_document, *m_session, *m_clipboard, *m_captureError, this);
    m_files = new DocumentFiles(*this, m_document, *m_session, *m_archiveLink, *m_actions->recentFilesMenu, this);
    const CaptureFlow::Controls captureControls {m_actions->captureTargetCombo, m_actions->captureDelayCombo,
        m_properties->hideDuringCaptureCheck(), m_hintLabel, m_actions->captureAction};
    m_capture = new CaptureFlow(*this, *this, m_captureService, desktop, captureControls,
        {*m_clipboard, *m_textRecognition, *m_archiveLink, *m_files, *m_captureError}, this);
    m_quit = new QuitFlow(*this, *this, archive,
        {m_captureService, *m_capture, *m_textRecognition, *m_files, *m_session, *m_clipboard}, this);
    m_pinning = new ImagePinning(*this, m_document, desktop, this);
    m_share = new ShareFlow(*this, *this, m_document, *m_clipboard, this);
    m_settings = new SettingsFlow(*this, *this, archive, desktop, m_autostart, this);
    m_updates = new UpdateFlow(*this, *this, m_captureService, *m_quit, this);
    m_workingCopies = new ArchiveWorkingCopies(*this, archive, desktop, *this, this);
    m_video = new VideoSession(*this, this);
}

void MainWindow::connectFlows(CaptureArchive* archive)
{
    connectFileActions();
    connectClipboard();
    connectSettingsAndHelp();
    connect(m_session, &DocumentSession::recoveryWriteFinished, this, &MainWindow::scheduleQuitRetry);
    connect(m_capture, &CaptureFlow::captureUiActiveChanged, this, &MainWindow::captureUiActiveChanged);
    // The capture hint gives way to every message and to the archive view,
    // and says nothing between captures.
    const auto followHint = [this] {
        // All three conditions must hold: no message in the status bar, a hint wanted by the
        // capture flow, and no archive view. A change of the archive view alone does not run this
        // lambda; it is evaluated on the two signals below.
        m_hintLabel->setVisible(
            statusBar()->currentMessage().isEmpty() && m_capture->wantsHint() && !m_modes.archiveView);
    };
    connect(statusBar(), &QStatusBar::messageChanged, m_hintLabel, followHint);
    connect(m_capture, &CaptureFlow::hintWantedChanged, m_hintLabel, followHint);
    // The signals report changes only, so the first state has to be set by hand.
    followHint();
    connect(m_actions->captureAction, &QAction::triggered, m_capture,
        [this] { m_capture->startSelectedCapture(CaptureFlow::Origin::Editor); });
    connect(m_actions->cancelAction, &QAction::triggered, m_capture, &CaptureFlow::cancelCapture);
    connect(m_actions->pinImageAction, &QAction::triggered, m_pinning, &ImagePinning::pinImage);
    const std::pair<QAction*, ShareMethod> shareEntries[] = {{m_actions->cloudShareAction, ShareMethod::CloudLink},
        {m_actions->emailShareAction, ShareMethod::EmailAttachment},
        {m_actions->gmailShareAction, ShareMethod::GmailDraft},
        {m_actions->cloudShareSettingsAction, ShareMethod::CloudSettings}};
    // The init-capture copies the method into each lambda, which runs long after the loop variable
    // is gone; before C++20 a structured binding could not be captured by its plain name.
    for (const auto& [action, method] : shareEntries)
        connect(action, &QAction::triggered, m_share, [this, method = method] { m_share->share(method); });
    connect(m_quit, &QuitFlow::shutdownAccepted, this, &MainWindow::shutdownAccepted);
    connect(m_quit, &QuitFlow::shutdownCancelled, this, &MainWindow::shutdownCancelled);
    connect(m_quit, &QuitFlow::gamingStopRequested, this, &MainWindow::gamingStopRequested);
    connect(m_actions->saveImageToArchiveAction, &QAction::triggered, m_archiveLink, &ArchiveLink::saveImageToArchive);
    // One action serves both pages, so the mode is read when it is triggered and not when it is
    // connected.
    connect(m_actions->removeCurrentImageAction, &QAction::triggered, this, [this] {
        if (m_modes.video)
            m_video->removeCurrentVideo();
        else
            m_archiveLink->removeCurrentCapture();
    });
    // Without an archive there is no idle signal, and continueAfterArchiveIdle is not connected.
    if (archive)
        connect(archive, &CaptureArchive::idleChanged, this, &MainWindow::continueAfterArchiveIdle);
    if (m_actions->captureArchiveAction)
        connect(m_actions->captureArchiveAction, &QAction::triggered, this, &MainWindow::showArchive);
    // m_archiveBar is not set yet when this connection is made; the lambda reads the member at
    // trigger time. The bar and the actions are refreshed only when editEntryTags returns true.
    connect(m_actions->editCaptureTagsAction, &QAction::triggered, this, [this] {
        const QString id = m_modes.video ? m_video->archiveEntryId() : m_archiveLink->entryId();
        if (m_archiveLink->editEntryTags(this, id)) {
            m_archiveBar->updateSelectionStatus();
            refreshActions();
        }
    });
}

// The flows and the canvas are QObject children, so they are deleted by the base class destructor,
// after this body and after members such as m_document are gone. They therefore have to let go of
// the window and the document here, while both are still whole.
MainWindow::~MainWindow()
{
    // The callback captures this and the service outlives the window, so it must not stay behind.
    m_captureService.setVideoPermission({});
    // The application object may already be gone. Removing the filter first keeps eventFilter from
    // consulting the capture flow during the teardown.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    // Nothing of an open share dialog may reach the window from here on.
    m_share->closeDialog();
    m_pinning->closeAll();
    m_video->detach();
    m_textRecognition->detach();
    if (CaptureArchive* archive = m_archiveLink->archive()) {
        // Cut before the detach, so that an idle change from here on cannot run
        // continueAfterArchiveIdle on flows that are being taken down.
        disconnect(archive, nullptr, this, nullptr);
        m_archiveLink->detach();
    }
    m_clipboard->stop();
    if (m_windowStateTimer)
        m_windowStateTimer->stop();
    m_quit->stop();
    // The document and its undo stack are destroyed after this body. Signals they send on the way
    // out would otherwise call refreshActions or handleDocumentChanged on a window whose own
    // members are disappearing.
    disconnect(m_document.undoStack(), nullptr, this, nullptr);
    disconnect(&m_document, nullptr, this, nullptr);
    disconnect(&m_captureService, nullptr, this, nullptr);
    m_capture->detach();
}

void MainWindow::setPrompts(std::unique_ptr<MainWindowPrompts> prompts)
{
    // Null is ignored, so this setter cannot leave the window without prompts to ask through.
    if (prompts)
        m_prompts = std::move(prompts);
}

void MainWindow::setBusy(bool requested)
{
    // A request to unlock does not win over a running capture: setBusy(false) with the capture
    // interface up still leaves m_busy true, and a later call has to release it.
    const bool effective = requested || m_capture->isCaptureUiActive();
    const bool wasBusy = m_busy;
    m_busy = effective;
    // isEditingBlocked() reads m_busy, so this must follow the assignment. The two values can
    // differ: when a capture keeps the editor visible, effective is true and enabled is true as
    // well, and eventFilter holds back the input instead of greyed-out widgets.
    const bool enabled = !isEditingBlocked();

    if (m_backgroundPanel)
        m_backgroundPanel->setInteractionBlocked(effective);
    m_editorView->setEnabled(enabled);
    // The editor is told about the busy state itself, but its canvas follows enabled, just like
    // the image canvas above.
    if (VideoEditor* editor = m_video->editor()) {
        editor->setHostBusy(effective);
        editor->annotationView()->setEnabled(enabled);
    }
    m_properties->panel()->setEnabled(enabled);
    m_actions->setBusyLocked(!enabled);
    if (m_archiveBar)
        m_archiveBar->setLocked(!enabled);

    // The undo, redo and cancel actions and the background panel follow the
    // busy state there.
    refreshActions();
    if (m_archiveBar)
        m_archiveBar->updateSelectionStatus();
    m_capture->updateCaptureHints(m_captureService.capabilities());
    // Everything above runs on each call, so a repeated call brings the widgets back in line, but
    // listeners hear only real changes.
    if (effective != wasBusy)
        Q_EMIT busyChanged(effective);
    // Runs whenever the call ends unlocked, even if the window was not busy before, so a quit that
    // waited for the work gets another try.
    if (!effective)
        scheduleQuitRetry();
}

void MainWindow::setCredentialStore(CredentialStore* store)
{
    m_share->setCredentialStore(store);
}

void MainWindow::setEmailComposer(EmailComposer* composer)
{
    m_share->setEmailComposer(composer);
}

void MainWindow::shareCurrentMediaAs(ShareMethod method)
{
    m_share->share(method);
}

QDialog* MainWindow::shareDialog() const
{
    return m_share->dialog();
}

void MainWindow::setGamingActive(bool active, bool blackbox)
{
    m_gaming.active = active;
    // The blackbox flag counts only while gaming mode is active: (false, true) is stored as false,
    // false. With (true, false) gamingHoldsScreen() is true and video recording is refused; with
    // (true, true) it is false.
    m_gaming.blackbox = active && blackbox;
}

bool MainWindow::isHiddenAndIdle() const
{
    // Being hidden does not prove the window unused, since a capture also gets it out of the way;
    // the capture and quit flows are asked as well.
    return !isVisible() && !m_capture->isCaptureUiActive() && !m_quit->isClosing()
        && !m_capture->isSelectionToolCapture();
}

void MainWindow::startSelectedCapture()
{
    m_capture->startSelectedCapture(CaptureFlow::Origin::Editor);
}

void MainWindow::startCaptureFromPanel()
{
    m_capture->startSelectedCapture(CaptureFlow::Origin::Panel);
}

void MainWindow::startCaptureFromShortcut()
{
    m_capture->startSelectedCapture(CaptureFlow::Origin::GlobalShortcut);
}

void MainWindow::startColorPickCapture()
{
    // This and the next two entries name their capture mode themselves and start with the editor
    // as origin, unlike startCaptureFromPanel.
    m_capture->startCapture(int(CaptureMode::ColorPick), CaptureFlow::Origin::Editor);
}

void MainWindow::startMeasureCapture()
{
    m_capture->startCapture(int(CaptureMode::Measure), CaptureFlow::Origin::Editor);
}

void MainWindow::startDirectTextRecognition()
{
    m_capture->startCapture(int(CaptureMode::TextRecognition), CaptureFlow::Origin::Editor);
}

void MainWindow::showEditor()
{
    m_capture->showEditor();
}

void MainWindow::requestQuit()
{
    m_quit->requestQuit();
}

void MainWindow::setGamingBusyForQuit(bool busy)
{
    m_quit->setGamingBusyForQuit(busy);
}

void MainWindow::scheduleQuitRetry()
{
    m_quit->scheduleQuitRetry();
}

void MainWindow::continueAfterArchiveIdle(bool idle)
{
    // Only the change to idle can let waiting work go on; the change to busy is ignored.
    if (!idle)
        return;
    // A discard of the shown capture goes before anything else that waited.
    if (m_archiveLink->continueDeleteAfterArchiveIdle() || m_files->continueReplaceAfterArchiveIdle())
        return;
    // Reached only when neither a discard nor a replace went on. The || stops at the first that
    // did, so one idle signal resumes at most one of the three, and a waiting close is left for a
    // later one.
    m_quit->continueCloseAfterArchiveIdle();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_quit->handleClose(event);
}

void MainWindow::onCanvasUnlessBusy(const std::function<void(EditorView&)>& command)
{
    if (m_busy)
        return;
    // There may be no canvas to act on; the command is then dropped without a message, as it is
    // while busy.
    if (EditorView* canvas = activeCanvas())
        command(*canvas);
}

void MainWindow::undoOrRedo(bool redo)
{
    // In the archive view the editor page is not shown, so a step taken there would change
    // something the user cannot see.
    if (m_busy || m_modes.archiveView)
        return;
    // In video mode this is the timeline's stack, otherwise the image document's. QUndoStack
    // ignores an undo or redo with nothing left to step to.
    QUndoStack* stack = activeUndoStack();
    if (redo)
        stack->redo();
    else
        stack->undo();
    refreshActions();
}

bool MainWindow::event(QEvent* event)
{
    // The base class goes first, so the code below sees the window after the event has taken
    // effect; its result is returned unchanged.
    const bool result = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::WindowStateChange:
        updateMaximizeButton(this);
        break;
    case QEvent::ApplicationFontChange:
    case QEvent::LayoutRequest:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        applyMenuBarMetrics(this);
        break;
    default:
        break;
    }
    // Starting a running QTimer restarts its interval, so a stream of moves and resizes pushes the
    // timeout back until they pause. The timer may be null, and nothing is scheduled until the
    // settings are restored.
    if (m_settingsRestored && m_windowStateTimer) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::WindowStateChange:
            m_windowStateTimer->start();
            break;
        default:
            break;
        }
    }
    return result;
}

// Installed on the application, so it runs for events of objects outside this window too. Testing
// m_busy first lets nearly idle passes end at once and keeps m_capture from being read during
// construction, when it is still null.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // While a capture keeps the editor on screen and enabled, its input is
    // swallowed instead; Escape and "Abbrechen" still cancel the capture.
    if (!m_busy || !m_capture->editorStaysVisible() || !isWithin(watched, this) || watched == m_actions->cancelAction)
        return QMainWindow::eventFilter(watched, event);
    // A tool button that shows the cancel action is a separate object from the action, so it needs
    // its own exception or its clicks would be swallowed below.
    if (const auto* button = qobject_cast<QToolButton*>(watched); button && button->defaultAction() == m_actions->cancelAction)
        return QMainWindow::eventFilter(watched, event);
    // All three Escape events are consumed but only the key press cancels, so one stroke asks for
    // one cancel. Accepting ShortcutOverride makes Qt deliver the key as an ordinary press instead
    // of matching it to a shortcut, and that press then arrives here.
    if (isEscapeKeyEvent(event)) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_capture->cancelCapture();
        return true;
    }
    // Returning true stops the event before its target sees it. Painting, timers, layout and other
    // events that are not input pass on, so the visible editor keeps updating during the capture.
    if (isUserInputEvent(event->type())) {
        event->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace orvanthelix
