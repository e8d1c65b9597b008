// The wiring of the commands this window carries out itself: undo and redo,
// the canvas commands, zoom, the tools and the background tool.

#include "mainwindow/MainWindow.h"

#include "capture/CaptureService.h"
#include "editor/EditorView.h"
#include "mainwindow/EditorActions.h"
#include "video/editor/VideoEditor.h"

#include <QAction>
#include <QActionGroup>

#include <array>

namespace orvanthelix {

// Binds the toolbar and menu actions to what they do when triggered. Canvas commands go through
// onCanvasUnlessBusy, which receives a small lambda to run on an EditorView, so the connections
// need not know which canvas is active. Undo, redo and the background tool go to methods of the
// window. Deletion may go to the video editor, and resetting the crop acts on the image document
// directly.
void MainWindow::connectActions()
{
    for (QAction* action : m_actions->toolGroup->actions()) {
        bool ok = false;
        // toInt sets ok to false when the property is missing or not a number. That separates tool
        // 0 from an action without a tool, which gets no connection here.
        const int tool = action->property("editorTool").toInt(&ok);
        if (ok)
            connect(action, &QAction::triggered, m_properties, [this, tool] { m_properties->chooseTool(tool); });
    }
    connect(m_actions->undoAction, &QAction::triggered, this, [this] { undoOrRedo(false); });
    connect(m_actions->redoAction, &QAction::triggered, this, [this] { undoOrRedo(true); });
    // On the video page the editor deletes the selected overlay, else the
    // selected zoom section, else the marked clips.
    connect(m_actions->deleteSelectionAction, &QAction::triggered, this, [this] {
        // The busy test belongs to the condition, so a busy window takes the else branch even on
        // the video page.
        if (VideoEditor* video = activeVideoEditor(); video && !m_busy)
            video->deleteSelection();
        else
            onCanvasUnlessBusy([](EditorView& canvas) { canvas.deleteSelection(); });
    });
    // The order must match m_actions->layerActions, since the loop pairs both by index: action 2
    // gets bringForward. A fifth action would read past this array, so extend both together.
    const std::array<void (EditorView::*)(), 4> layerCommands = {
        &EditorView::bringToFront, &EditorView::sendToBack, &EditorView::bringForward, &EditorView::sendBackward};
    for (qsizetype i = 0; i < m_actions->layerActions.size(); ++i) {
        connect(m_actions->layerActions[i], &QAction::triggered, this, [this, command = layerCommands[i]] {
            onCanvasUnlessBusy([command](EditorView& canvas) { (canvas.*command)(); });
        });
    }
    connect(m_actions->centerActions[0], &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.centerHorizontally(); }); });
    connect(m_actions->centerActions[1], &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.centerVertically(); }); });
    // A default QRect is null, and passing it is how the crop is taken away.
    connect(m_actions->resetCropAction, &QAction::triggered, this, [this] {
        // Always the image document's crop, whichever canvas is active.
        if (!m_busy)
            m_document.setCrop(QRect());
    });
    connect(m_actions->zoomFitAction, &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.fitToWindow(); }); });
    connect(m_actions->zoomActualAction, &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.zoomToActualSize(); }); });
    connect(m_actions->zoomInAction, &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.zoomIn(); }); });
    connect(m_actions->zoomOutAction, &QAction::triggered, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.zoomOut(); }); });
    // Connected straight to the service, with no check of m_busy in between.
    connect(m_actions->refreshCapabilitiesAction, &QAction::triggered, &m_captureService, &CaptureService::refreshCapabilities);
    connect(m_actions->backgroundTool, &QAction::triggered, this, &MainWindow::chooseBackgroundTool);
}

} // namespace orvanthelix
