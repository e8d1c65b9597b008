#pragma once

#include "document/Document.h"
#include "mainwindow/ArchiveBar.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/ArchiveWorkingCopies.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureFlow.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/DocumentSession.h"
#include "mainwindow/ImagePinning.h"
#include "mainwindow/MainWindowPrompts.h"
#include "mainwindow/QuitFlow.h"
#include "mainwindow/SettingsFlow.h"
#include "mainwindow/ShareFlow.h"
#include "mainwindow/TextRecognitionFlow.h"
#include "mainwindow/ToolProperties.h"
#include "mainwindow/UpdateFlow.h"
#include "mainwindow/VideoSession.h"
#include "share/ShareMethod.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QBoxLayout;
class QCloseEvent;
class QDialog;
class QDockWidget;
class QIODevice;
class QJsonObject;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QStackedWidget;
class QTimer;
class QUndoStack;

namespace orvanthelix {

struct ActionState;
class AutostartProvider;
class BackgroundPanel;
class CaptureArchive;
class CaptureArchiveDialog;
class CaptureErrorBanner;
class CaptureService;
class CredentialStore;
class DesktopIntegration;
class EditorActions;
class EditorView;
class EmailComposer;
class OcrService;
class ReplaySession;
class VideoEditor;

// The image editor window and the hub of the running program. Start-up builds
// exactly one and keeps it until shut-down; the services handed in must
// outlive it (the desktop integration may go away at any time). Everything
// runs on the user-interface thread.
//
// The window is the composition root of the editor: it owns the open
// document and its canvas, builds the widgets and the flows, connects them,
// locks itself while long work runs, and forwards its public entries to the
// flow that owns them. Each flow holds its own state and reaches the window
// only through its Host interface, which the window implements:
// - EditorActions: every action, menu and toolbar, and their refresh;
// - ToolProperties: the chosen tool, its stored style and the properties dock;
// - DocumentSession: the document's file, unsaved state, revision and
//   recovery copies;
// - DocumentFiles: the replace guard, opening, saving and exporting;
// - ArchiveLink: the shown image's entry in the capture archive;
// - AutomaticClipboard: what the window copies, and the automatic copy;
// - TextRecognitionFlow: text recognition of the image or a chosen region;
// - CaptureFlow: the capture flows from the request to the result;
// - QuitFlow: closing the window and quitting;
// - ImagePinning: the finished image pinned above the desktop;
// - ShareFlow: the share dialog opened for the finished image;
// - ArchiveBar: the recent-captures strip, the storage and selection figure
//   and the delete button under the canvas, and the workspace page's
//   selection;
// - ArchiveWorkingCopies: archive entries handed to another program as
//   working copies;
// - SettingsFlow: opening the settings dialog and its shortcut request;
// - UpdateFlow: the update dialog and the quit its installer asks for;
// - VideoSession: the video on the video page, its opening and what follows
//   the embedded editor's answers.
// The window's own facets: MainWindow.cpp (construction, teardown, busy
// state, events, the public entries), MainWindowActions.cpp (the commands it
// carries out itself), MainWindowHost.cpp (documents and its answers to the
// flows), MainWindowClipboard.cpp (pasted and inserted images),
// MainWindowRefresh.cpp (the refresh after each change), MainWindowModes.cpp
// (workspace modes, the archive view and side panels), MainWindowStudio.cpp and
// MainWindowStudioHeader.cpp (the studio layout and the window state),
// MainWindowSettings.cpp (applying the settings, the about box and the help
// menu's commands).
class MainWindow : public QMainWindow, private AutomaticClipboard::Host, private DocumentSession::Host,
                   private ArchiveLink::Host, private DocumentFiles::Host,
                   private CaptureFlow::Host, private QuitFlow::Host,
                   private ToolProperties::Host, private TextRecognitionFlow::Host,
                   private ImagePinning::Host, private ShareFlow::Host,
                   private ArchiveBar::Host, private ArchiveWorkingCopies::Host,
                   private SettingsFlow::Host, private UpdateFlow::Host, private VideoSession::Host {
    Q_OBJECT

public:
    // How the current capture is shared (its home is the share library).
    using ShareMethod = orvanthelix::ShareMethod;

    // Without a recogniser the window makes and owns its own; an empty data
    // directory means the writable application-data location.
    MainWindow(CaptureService& captureService, QWidget* parent, CaptureArchive* archive, OcrService* ocr,
        DesktopIntegration* desktop, std::shared_ptr<AutostartProvider> autostart, const QString& dataDirectory);
    ~MainWindow() override;

    // Locks the window while long work runs; the window also counts as busy
    // while a capture's selection interface is up.
    void setBusy(bool busy) override;
    bool isBusy() const override { return m_busy; }
    // Gaming mode outside its blackbox mode holds the screen: no recording.
    void setGamingActive(bool active, bool blackbox);
    // What the share dialogs use; both may be null and may go away at any
    // time.
    void setCredentialStore(CredentialStore* store);
    void setEmailComposer(EmailComposer* composer);
    // Opens the share dialog for the current image (see ShareFlow).
    void shareCurrentMediaAs(ShareMethod method);
    // The open share dialog, or null.
    QDialog* shareDialog() const;
    // Start-up shows the editor only when it is hidden and nothing uses it.
    bool isHiddenAndIdle() const;
    // While the capture panel is in use, closing the editor only hides it.
    void setCapturePanelOperational(bool operational);
    // What start-up's handlers ask before they act on the window.
    bool isCaptureUiActive() const override { return m_capture->isCaptureUiActive(); }
    bool isVideoMode() const override { return m_modes.video; }
    bool isGameCapture() const { return m_capture->isGameCapture(); }
    bool isConfirmingReplace() const override;
    bool isClosing() const override { return m_quit->isClosing(); }
    bool isQuitRequested() const override { return m_quit->isQuitRequested(); }
    // A menu of the menu bar, before "Hilfe" (or last without it).
    QMenu* addMenu(const QString& title);
    // The system frame (native) or the frameless window with its own chrome.
    void setWindowDecoration(bool native, const QString& status);
    // Shows the notice above the canvas for 6 s.
    void showCaptureError(const QString& text);
    // Gaming mode's session, for the settings' Blackbox page (may be null).
    void setReplaySession(ReplaySession* replay);
    // Brings the window in line with the stored settings, as the settings
    // dialog left them; emits settingsChanged.
    void applySettings() override;
    // Where update dialogs made from now on ask (null: their own manager).
    void setUpdateSource(QNetworkAccessManager* network, const UpdateSource& source);

    QString dataDirectory() const { return m_session->dataDirectory(); }
    Document& document() { return m_document; }
    EditorView* editorView() const { return m_editorView; }
    OcrService* ocr() const { return m_ocr; }
    // The tool the user chose (EditorView::Tool).
    int chosenTool() const { return m_properties->chosenTool(); }
    // Replaces the window's questions and dialogs; null keeps the current ones.
    void setPrompts(std::unique_ptr<MainWindowPrompts> prompts);

    // Documents in and out. loadImage is the single entry for opening a file:
    // images and projects load in the background after the replace guard; a
    // restored recovery copy counts as unsaved. Both refuse while busy.
    void loadImage(const QString& path, bool fromRecovery = false);
    void showTestCard();
    // Videos play on the video page: openVideo hands a file to the embedded
    // editor (the page shows once it has opened), chooseOpenVideo asks for one.
    void openVideo(const QString& path) override;
    void chooseOpenVideo();
    // Switches between the image page and the video page (MainWindowModes.cpp).
    void setVideoMode(bool video) override;
    // The embedded video editor, the page "embeddedVideoEditor".
    VideoEditor* videoEditor() const { return m_video->editor(); }
    bool isOpeningVideo() const { return m_video->isOpeningVideo(); }
    // Writes the image document to path, a plain project file or the archive
    // entry it names. done (may be empty) is called exactly once, with true
    // only when it was written and the document did not change meanwhile.
    void saveProjectTo(const QString& path, std::function<void(bool)> done = {});
    // The copy of the running recovery session, and the offer of the newest
    // copy an earlier session left behind.
    QString recoveryFilePath() const;
    void offerRecoveryCopy();
    // Where the event lines go: standard output unless a device is set
    // (nullptr restores it). The device is not owned.
    void setEventDevice(QIODevice* device);

    // A close that waits for gaming mode, running work and the save prompt.
    void requestQuit();
    void setGamingBusyForQuit(bool busy);

    // Capture flows: the editor's "Neue Aufnahme" and the activation command,
    // the capture panel's buttons, the global shortcut, and the panel's
    // selection tools. Each passes the guards, counts down, gets the window
    // out of the way and asks the capture service.
    void startSelectedCapture();
    void startCaptureFromPanel();
    void startCaptureFromShortcut();
    void startColorPickCapture();
    void startMeasureCapture();
    void startDirectTextRecognition();
    // Cancels a running capture (a screen video being recorded keeps the
    // screen and the editor stays away) and shows the editor.
    void showEditor();
    // Shows the editor and toggles between its page and the archive
    // workspace; nothing without an archive, while busy or while a replace
    // or close waits for an answer.
    void showArchive();

Q_SIGNALS:
    // A capture flow started (true) or ended (false).
    void captureUiActiveChanged(bool active);
    void busyChanged(bool busy);
    // The window closed for good; start-up then quits the application.
    void shutdownAccepted();
    void shutdownCancelled();
    // A short status text to mirror on the capture panel.
    void quickToolMessage(const QString& message);
    // A quit was requested: gaming mode must stop.
    void gamingStopRequested();
    // The stored settings changed; whoever reads them reads them again.
    void settingsChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createFlows(CaptureArchive* archive, DesktopIntegration* desktop);
    void connectFlows(CaptureArchive* archive);
    // Busy state and the canvas commands act on (MainWindow.cpp).
    // In video mode the video editor's canvas and timeline.
    EditorView* activeCanvas() const;
    QUndoStack* activeUndoStack();
    // Runs command on the active canvas unless the window is busy.
    void onCanvasUnlessBusy(const std::function<void(EditorView&)>& command);
    void undoOrRedo(bool redo);
    // A waiting discard, replace or close goes on once the archive is idle.
    void continueAfterArchiveIdle(bool idle);
    void scheduleQuitRetry();

    // The commands the window carries out itself (MainWindowActions.cpp).
    void connectActions();

    // The settings, the about box and the help menu (MainWindowSettings.cpp).
    void connectSettingsAndHelp();
    void showAbout();

    // Refresh (MainWindowRefresh.cpp).
    void refreshActions() override;
    void refreshCanvasHeader(bool hasImage, const QString& name);
    void handleDocumentChanged();

    // Layout and window state (MainWindowStudio.cpp, MainWindowStudioHeader.cpp).
    void buildStudioLayout();
    void buildToolStrip(QWidget* body);
    QWidget* buildCanvasPage();
    void stylePropertiesDock();
    QWidget* buildMediaSidebar(QWidget* body);
    // The archive workspace page and its filters in the sidebar; null without
    // an archive.
    CaptureArchiveDialog* buildArchiveWorkspace(QWidget* sidebar);
    void buildArchiveBar(QWidget* central, QBoxLayout* centralLayout, CaptureArchiveDialog* workspace);
    void buildStatusFooter();
    // The embedded video editor as the second page, its sidebar first in the
    // media sidebar.
    void buildVideoPage();
    void connectVideoPage();
    QMenu* buildCaptureOptionsMenu();
    void refillCaptureToolbar(QMenu* captureOptions);
    QWidget* createCaptureActionCluster(QWidget* parent);
    void buildHeaderCorners();
    // The editor settings restored at the end of construction.
    void restoreEditorSettings();
    void saveWindowState() override;

    // Workspace modes, the archive view and side panels (MainWindowModes.cpp).
    void setBackgroundMode(bool on) override;
    void chooseBackgroundTool();
    void updateSidePanels() override;
    void updateSidebarWidth();
    void refreshVideoActions(const ActionState& state);
    // The page of the current mode: the video editor or the image canvas.
    QWidget* editorPage() const;
    // Switches the central stack between the editor page and the archive
    // workspace.
    void setArchiveViewActive(bool active);

    // Pasted and inserted images (MainWindowClipboard.cpp).
    void connectClipboard();
    void pasteImage();
    void insertClipboardImage();
    void chooseInsertImage();
    bool insertImage(QImage image);
    // The document an inserted image goes to: the video's overlays in video
    // mode, else the image document.
    Document& insertTarget();

    // Documents and the answers to the flows (MainWindowHost.cpp).
    void connectFileActions();
    bool hasUnsavedChanges() const { return m_session->hasUnsavedChanges(); }
    int documentRevision() const override { return m_session->revision(); }
    // The canvas's unfinished gesture or text becomes part of the document.
    bool commitPendingEdits() override;
    void cancelTextRecognition() override;
    void reapplyZoom() override;
    void showImagePage() override;
    // The status bar for 2400 ms and the capture panel.
    void showQuickStatus(const QString& message) override;
    // The status bar, for timeoutMs (0: until the next message).
    void showStatus(const QString& message, int timeoutMs) override;
    void clearStatus(const QString& message) override;
    void addRecentFile(const QString& path) override;
    bool closeVideoEditor() override { return m_video->closeEditor(); }
    void showVideoEditorAgain() override { m_video->showEditorAgain(); }
    bool exportVideo() override { return m_video->exportVideo(); }
    // The video page as the capture flow sees it (MainWindowVideo.cpp).
    VideoEditor* shownVideoEditor() const override;
    bool openRecordedVideo(const QString& path, const QString& application, const QString& website) override;
    bool filesRecordedVideos() const override;
    void showArchiveView() override;
    // One JSON record per line, keys in alphabetical order, flushed at once.
    void writeEventLine(const QJsonObject& record) override;
    QMessageBox::StandardButton ask(const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton) override;
    QString openFileName(const QString& title, const QString& directory, const QString& filter) override;
    QString saveFileName(
        const QString& title, const QString& directory, const QString& filter, QString* selectedFilter) override;
    QColor chooseColor(const QString& title, const QColor& initial, bool showAlpha) override;
    void inform(QMessageBox::Icon icon, const QString& title, const QString& text) override;
    int runDialog(QDialog& dialog) override;
    // Every occurrence of path leaves the recent files.
    void forgetRecentFile(const QString& path) override;
    bool isEditingBlocked() const override { return m_busy && !m_capture->editorStaysVisible(); }
    bool editorStaysVisible() const override { return m_capture->editorStaysVisible(); }
    bool showsImagePage() const override { return !m_modes.video && !m_modes.archiveView; }
    bool isArchiveViewActive() const override { return m_modes.archiveView; }
    int videoToolSection() const override { return m_modes.videoToolSection; }
    bool isBackgroundMode() const override { return m_modes.background; }
    bool areSettingsRestored() const override { return m_settingsRestored; }
    VideoEditor* activeVideoEditor() const override;
    bool gamingHoldsScreen() const override { return m_gaming.active && !m_gaming.blackbox; }
    bool isGamingActive() const override { return m_gaming.active; }
    bool isCapturePanelOperational() const override { return m_capturePanelOperational; }
    bool isShareDialogOpen() const override { return m_share->isDialogOpen(); }

    // Services handed in.
    CaptureService& m_captureService;
    QPointer<DesktopIntegration> m_desktop;
    std::shared_ptr<AutostartProvider> m_autostart;
    // Forwards the theme's dark flag to the desktop's title bars.
    std::function<void(bool)> m_themeAppliedHandler;

    // State.
    bool m_busy = false;
    // Gaming mode's state as start-up reports it.
    struct GamingState {
        bool active = false;
        bool blackbox = false; // active in its blackbox (window-capture) mode
    } m_gaming;
    bool m_capturePanelOperational = false;
    // From the end of restoreEditorSettings: tool changes are stored and
    // moves and resizes save the window state.
    bool m_settingsRestored = false;

    // Where the event lines go; null for standard output.
    QIODevice* m_eventDevice = nullptr;
    // Workspace modes: the video page or the archive view instead of the
    // image canvas, the background mode of the image editor, and the video
    // section open in the tools strip (-1 for none).
    struct WorkspaceModes {
        bool video = false;
        bool archiveView = false;
        bool background = false;
        int videoToolSection = -1;
    } m_modes;

    // Owned (the recogniser only when the window made it), in the order of
    // construction.
    OcrService* m_ocr = nullptr;
    Document m_document;
    EditorView* m_editorView = nullptr;
    CaptureErrorBanner* m_captureError = nullptr;
    QLabel* m_hintLabel = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QTimer* m_windowStateTimer = nullptr;
    std::unique_ptr<MainWindowPrompts> m_prompts;

    // The flows, children of the window.
    DocumentSession* m_session = nullptr;
    AutomaticClipboard* m_clipboard = nullptr;
    ArchiveLink* m_archiveLink = nullptr;
    DocumentFiles* m_files = nullptr;
    CaptureFlow* m_capture = nullptr;
    QuitFlow* m_quit = nullptr;
    EditorActions* m_actions = nullptr;
    ToolProperties* m_properties = nullptr;
    TextRecognitionFlow* m_textRecognition = nullptr;
    ImagePinning* m_pinning = nullptr;
    ShareFlow* m_share = nullptr;
    SettingsFlow* m_settings = nullptr;
    UpdateFlow* m_updates = nullptr;
    ArchiveBar* m_archiveBar = nullptr;
    ArchiveWorkingCopies* m_workingCopies = nullptr;
    VideoSession* m_video = nullptr;

    // Studio layout.
    QStackedWidget* m_workspaceStack = nullptr;
    QWidget* m_mediaSidebar = nullptr;
    QDockWidget* m_propertiesDock = nullptr;
    QWidget* m_videoSidebar = nullptr;
    QAction* m_videoSplitAction = nullptr;
    QAction* m_videoRemoveAction = nullptr;
    QAction* m_videoSaveToArchiveAction = nullptr;
    BackgroundPanel* m_backgroundPanel = nullptr;
    QLabel* m_imageTitle = nullptr;
    QLabel* m_imageArchiveStatus = nullptr;
    QLabel* m_saveStatus = nullptr;
    QWidget* m_emptyState = nullptr;
};

} // namespace orvanthelix
