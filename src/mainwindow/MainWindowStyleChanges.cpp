// Style changes from the properties: one path that gives a change to the
// selected object, to every object that has the property, and to the stored
// tool defaults; the arrow head, the shape appearance, the palette and its
// colour target, and the colour dialogs.

#include "mainwindow/MainWindow.h"

#include "document/DocumentEnums.h"
#include "document/StyleProperties.h"
#include "editor/EditorView.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/ToolStyleSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>

namespace orvanthelix {

// With a selection and "Stil für andere Werkzeuge" off only the selected
// object changes, and the change becomes its tool's default, except for a
// dimension, whose defaults stay. With it on, every object that has the
// property changes in one step, and the default moves to every tool whose
// objects have it. A refused change stores nothing; the refresh then shows
// the objects as they are.
void MainWindow::changeStyle(const StyleChange& change)
{
    if (m_busy || m_archiveViewActive) {
        refreshPropertiesPanel();
        return;
    }
    EditorView* canvas = activeCanvas();
    if (!canvas)
        return;
    const int tool = m_imageObjectSelected ? imageObjectTool : m_styleTool;
    const bool share = m_properties.shareToolStyle->isChecked();
    const Annotation* selected = canvas->selectedAnnotation();
    const bool storeDefaults = share || tool != EditorView::Dimension || !selected;

    bool applied = true;
    if (selected && share) {
        applied = m_document.applyStyleToAll(change);
    } else if (selected) {
        Annotation edited = *selected;
        if (applyStyleProperty(edited, change))
            applied = m_document.editObject(edited.id, edited);
    }
    if (applied) {
        QSettings settings;
        storeToolStyle(settings, tool, change, share, storeDefaults);
    }
    refreshPropertiesPanel();
}

void MainWindow::changeArrowStyle(const StyleChange& change)
{
    EditorView* canvas = activeCanvas();
    if (m_busy || m_archiveViewActive || !m_actions->arrowTool->isEnabled() || !canvas) {
        syncArrowControls(nullptr);
        return;
    }
    canvas->cancelColorPick();
    setBackgroundMode(false);
    // A selected arrow keeps its selection and takes the change; otherwise
    // the change is the arrow tool's, which becomes the chosen one.
    if (m_styleTool != EditorView::Arrow || !canvas->selectedAnnotation()) {
        canvas->selectAnnotation(QString());
        m_chosenTool = EditorView::Arrow;
        canvas->setTool(EditorView::Arrow);
        storeChosenTool();
    }
    changeStyle(change);
}

void MainWindow::changeShapeAppearance(int index)
{
    if (index < 0 || m_busy)
        return;
    activeCanvas()->cancelColorPick();
    const int appearance = m_properties.shapeAppearance->itemData(index).toInt();
    {
        QSettings settings;
        prepareShapeAppearance(settings, m_styleTool, appearance);
    }
    changeStyle({QStringLiteral("shapeAppearance"), appearance});
}

void MainWindow::changeColorTarget()
{
    QComboBox* target = m_properties.colorTarget;
    if (m_busy) {
        const QSignalBlocker blocker(target);
        target->setCurrentIndex(colorTargetIndex(QSettings(), m_styleTool));
        return;
    }
    activeCanvas()->cancelColorPick();
    QSettings().setValue(toolSettingKey(m_styleTool, QStringLiteral("colorTarget")), target->currentData());
    syncColorPalette();
}

void MainWindow::applyPaletteColor(const QColor& color)
{
    changeColor(color, m_properties.colorTarget->currentData().toString() == QLatin1StringView("fill"));
}

void MainWindow::changeColor(const QColor& color, bool fill)
{
    changeStyle({fill ? QStringLiteral("fill") : QStringLiteral("stroke"), color});
}

void MainWindow::chooseCustomColor(bool fill)
{
    if (m_busy) {
        syncColorPalette();
        return;
    }
    activeCanvas()->cancelColorPick();
    QString title = tr("Linien- und Textfarbe");
    if (fill)
        title = tr("Füllfarbe");
    else if (m_styleTool == EditorView::Rectangle || m_styleTool == EditorView::Ellipse)
        title = tr("Randfarbe");
    const QColor color = m_prompts->chooseColor(this, title, fill ? m_toolStyle.fill : m_toolStyle.stroke, fill);
    if (color.isValid())
        changeColor(color, fill);
    else
        syncColorPalette();
}

void MainWindow::chooseLabelBackgroundColor()
{
    if (m_busy)
        return;
    QPushButton* button = m_properties.labelBackgroundColor;
    const QColor color = m_prompts->chooseColor(
        this, tr("Hintergrundfarbe der Maßzahl"), button->property("swatchColor").value<QColor>(), true);
    if (color.isValid())
        changeStyle({QStringLiteral("dimensionLabelBackgroundColor"), color});
}

} // namespace orvanthelix
