#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QAction;
class QActionGroup;
class QComboBox;
class QMainWindow;
class QMenu;
class QToolBar;

namespace orvanthelix {

// What the states of the editor window's actions follow.
struct ActionState {
    bool hasImage = false;
    // No running operation locks the window.
    bool free = false;
    bool videoMode = false;
    // The video editor holds a video it is neither loading nor exporting;
    // it can delete what is selected on its page.
    bool videoEditable = false;
    bool canDeleteVideoSelection = false;
    bool archiveViewActive = false;
    bool shareDialogOpen = false;
    bool hasArchive = false;
    bool archiveBusy = false;
    bool autoArchiveImages = true;
    // The shown image is filed in the archive; its newest revision reported
    // written (-1 for none); its last write failed.
    bool imageInArchive = false;
    int archivedRevision = -1;
    bool archiveSaveFailed = false;
    // The shown video is filed in the archive.
    bool videoInArchive = false;
    // The tags of the shown entry, the image's or in video mode the video's.
    QStringList tags;
    bool clipboardHasImage = false;
    bool recognisingText = false;
    // A capture or recognition can be cancelled; the editor stays on screen
    // and usable meanwhile, where Escape cancels.
    bool cancelable = false;
    bool editorStaysUsable = false;
    bool canUndo = false;
    bool canRedo = false;
};

// The editor window's command vocabulary: every action with its text,
// object name, icon, shortcut and help, the menus of the menu bar, and the
// capture, zoom and tools toolbars with their drop-down menus, built once.
// The window wires the commands; refresh derives every action's state from
// an ActionState in one fixed order (later steps overwrite earlier ones for
// the same action, so the order is binding).
class EditorActions : public QObject {
    Q_OBJECT

public:
    // The actions, menus and toolbars are the window's children.
    EditorActions(QMainWindow& window, bool withArchive);

    void refresh(const ActionState& state);
    // What setBusy locks and frees.
    void setBusyLocked(bool locked);
    // The video sections of the tools strip.
    void createVideoToolActions();
    // An action appended to menu that opens a page of the vendor's web site
    // (its data is the address); a failure is told in the status bar.
    QAction* addWebsiteAction(QMenu* menu, const QString& text, const QString& objectName, const QString& page);

    QAction* captureAction = nullptr;
    QAction* cancelAction = nullptr;
    QComboBox* captureTargetCombo = nullptr;
    QComboBox* captureDelayCombo = nullptr;
    QAction* openAction = nullptr;
    QAction* openVideoAction = nullptr;
    QAction* captureArchiveAction = nullptr; // only with an archive
    QAction* saveImageToArchiveAction = nullptr;
    QAction* openProjectAction = nullptr;
    QAction* saveProjectAction = nullptr;
    QAction* saveProjectAsAction = nullptr;
    QAction* exportMediaAction = nullptr;
    QAction* shareAction = nullptr; // the "Teilen" menu
    QAction* cloudShareAction = nullptr;
    QAction* emailShareAction = nullptr;
    QAction* gmailShareAction = nullptr;
    QAction* cloudShareSettingsAction = nullptr;
    QAction* editCaptureTagsAction = nullptr;
    QMenu* recentFilesMenu = nullptr;
    QAction* testCardAction = nullptr;
    QAction* removeCurrentImageAction = nullptr;
    QAction* settingsAction = nullptr;
    QAction* supportFaqAction = nullptr;
    QAction* checkForUpdatesAction = nullptr;
    QAction* aboutAction = nullptr; // "Über Orvanthelix"
    QAction* quitAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* pasteImageAction = nullptr;
    QAction* copyImageAction = nullptr;
    QAction* insertImageAction = nullptr;
    QAction* insertClipboardImageAction = nullptr;
    QAction* insertImageFileAction = nullptr;
    QAction* recognizeTextAction = nullptr;
    QAction* deleteSelectionAction = nullptr;
    QList<QAction*> layerActions;  // top, bottom, up, down
    QList<QAction*> centerActions; // horizontal, vertical
    QAction* resetCropAction = nullptr;
    QAction* pinImageAction = nullptr;
    QAction* zoomFitAction = nullptr;
    QAction* zoomActualAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QAction* refreshCapabilitiesAction = nullptr;
    QActionGroup* toolGroup = nullptr;
    QAction* arrowTool = nullptr;
    QList<QAction*> arrowStyleActions;
    QAction* doubleHeadedArrowAction = nullptr;
    QAction* backgroundTool = nullptr;
    QList<QAction*> videoToolActions;
    QToolBar* captureToolbar = nullptr;
    QToolBar* zoomToolbar = nullptr;
    QToolBar* toolsToolbar = nullptr;
    // Actions that need an image and are locked while busy.
    QList<QAction*> imageDependentActions;
    // Actions setBusy locks.
    QList<QAction*> busyLockedActions;

private:
    static void setToolHelp(QAction* action, const QString& help);
    void createMenus(bool withArchive);
    void createCaptureToolbar();
    void createZoomToolbar();
    QAction* createToolAction(int tool);
    void createToolsToolbar();
    void fillActionLists();

    QMainWindow& m_window;
};

} // namespace orvanthelix
