// Action refresh: every action state and status text is derived from the
// window's state here, in one fixed order, after each change.

#include "mainwindow/MainWindow.h"

#include "document/BackgroundGeometry.h"
#include "editor/EditorView.h"

#include <QAction>
#include <QLabel>
#include <QUndoStack>

namespace orvanthelix {

void MainWindow::handleDocumentChanged()
{
    ++m_documentRevision;
    // The clipboard no longer holds anything of the window's older document.
    ++m_clipboardGeneration;
    m_clipboardHoldRevision = -1;
    cancelTextRecognition();
    scheduleAutomaticClipboard();
    refreshActions();
    refreshPropertiesPanel();
}

void MainWindow::refreshActions()
{
    const DocumentState& state = m_document.state();
    const bool hasImage = !state.baseImage.isNull();
    const bool free = !editingBlocked();

    if (hasImage) {
        const QSize baseSize = state.crop.isEmpty() ? state.baseImage.size() : state.crop.size();
        const QSize output = backgroundGeometry(baseSize, state.background).canvasSize;
        m_sizeLabel->setText(
            tr("%1 × %2 Pixel · %3 Objekte").arg(output.width()).arg(output.height()).arg(state.annotations.size()));
    } else {
        m_sizeLabel->setText(tr("Kein Bild"));
    }

    for (QAction* action : std::as_const(m_imageDependentActions))
        action->setEnabled(hasImage && free);

    QUndoStack* stack = activeUndoStack();
    setWindowModified(hasUnsavedChanges());
    m_undoAction->setEnabled(free && stack->canUndo());
    m_redoAction->setEnabled(free && stack->canRedo());

    syncArrowControls(nullptr);
    updateObjectArrangeControls();
    syncToolActionChecks();

    for (QAction* action : std::as_const(m_unofferedActions))
        action->setEnabled(false);
}

} // namespace orvanthelix
