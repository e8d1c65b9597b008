// Style changes from the properties: one path that gives a change to the
// selected object, to every object that has the property, and to the stored
// tool defaults; the arrow head, the shape appearance, the palette and its
// colour target, and the colour dialogs.

#include "mainwindow/ToolProperties.h"

#include "document/Document.h"
#include "document/DocumentEnums.h"
#include "document/StyleProperties.h"
#include "editor/EditorView.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/ToolStyleSettings.h"
#include "video/editor/VideoEditor.h"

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
void ToolProperties::changeStyle(const StyleChange& change)
{
    if (m_host.isBusy() || m_host.isArchiveViewActive()) {
        refreshPropertiesPanel();
        return;
    }
    EditorView* canvas = activeCanvas();
    if (!canvas)
        return;
    const int tool = m_imageObjectSelected ? imageObjectTool : m_styleTool;
    const bool share = m_controls.shareToolStyle->isChecked();
    const Annotation* selected = canvas->selectedAnnotation();
    const bool storeDefaults = share || tool != EditorView::Dimension || !selected;

    bool applied = true;
    VideoEditor* video = m_host.activeVideoEditor();
    if (selected && share) {
        // A video's overlays change in one timeline step.
        applied = video ? video->applyStyleToAllOverlays(change.property, change.value)
                        : m_document.applyStyleToAll(change);
    } else if (selected) {
        Annotation edited = *selected;
        if (applyStyleProperty(edited, change))
            applied = activeDocument().editObject(edited.id, edited);
    }
    if (applied) {
        QSettings settings;
        storeToolStyle(settings, tool, change, share, storeDefaults);
    }
    refreshPropertiesPanel();
}

void ToolProperties::changeArrowStyle(const StyleChange& change)
{
    EditorView* canvas = activeCanvas();
    if (m_host.isBusy() || m_host.isArchiveViewActive() || !m_actions->arrowTool->isEnabled() || !canvas) {
        syncArrowControls(nullptr);
        return;
    }
    canvas->cancelColorPick();
    m_host.setBackgroundMode(false);
    if (VideoEditor* video = m_host.activeVideoEditor())
        video->pause();
    // A selected arrow keeps its selection and takes the change; otherwise
    // the change is the arrow tool's, which becomes the chosen one.
    if (m_styleTool != EditorView::Arrow || !canvas->selectedAnnotation()) {
        canvas->selectAnnotation(QString());
        m_chosenTool = EditorView::Arrow;
        giveCanvasTool(EditorView::Arrow);
        storeChosenTool();
    }
    changeStyle(change);
}

void ToolProperties::changeShapeAppearance(int index)
{
    if (index < 0 || m_host.isBusy())
        return;
    activeCanvas()->cancelColorPick();
    const int appearance = m_controls.shapeAppearance->itemData(index).toInt();
    {
        QSettings settings;
        prepareShapeAppearance(settings, m_styleTool, appearance);
    }
    changeStyle({QStringLiteral("shapeAppearance"), appearance});
}

void ToolProperties::changeColorTarget()
{
    QComboBox* target = m_controls.colorTarget;
    if (m_host.isBusy()) {
        const QSignalBlocker blocker(target);
        target->setCurrentIndex(colorTargetIndex(QSettings(), m_styleTool));
        return;
    }
    activeCanvas()->cancelColorPick();
    QSettings().setValue(toolSettingKey(m_styleTool, QStringLiteral("colorTarget")), target->currentData());
    syncColorPalette();
}

void ToolProperties::applyPaletteColor(const QColor& color)
{
    changeColor(color, m_controls.colorTarget->currentData().toString() == QLatin1StringView("fill"));
}

void ToolProperties::changeColor(const QColor& color, bool fill)
{
    changeStyle({fill ? QStringLiteral("fill") : QStringLiteral("stroke"), color});
}

void ToolProperties::chooseCustomColor(bool fill)
{
    if (m_host.isBusy()) {
        syncColorPalette();
        return;
    }
    activeCanvas()->cancelColorPick();
    QString title = tr("Linien- und Textfarbe");
    if (fill)
        title = tr("Füllfarbe");
    else if (m_styleTool == EditorView::Rectangle || m_styleTool == EditorView::Ellipse)
        title = tr("Randfarbe");
    const QColor color = m_host.chooseColor(title, fill ? m_toolStyle.fill : m_toolStyle.stroke, fill);
    if (color.isValid())
        changeColor(color, fill);
    else
        syncColorPalette();
}

void ToolProperties::chooseLabelBackgroundColor()
{
    if (m_host.isBusy())
        return;
    QPushButton* button = m_controls.labelBackgroundColor;
    const QColor color = m_host.chooseColor(
        tr("Hintergrundfarbe der Maßzahl"), button->property("swatchColor").value<QColor>(), true);
    if (color.isValid())
        changeStyle({QStringLiteral("dimensionLabelBackgroundColor"), color});
}

} // namespace orvanthelix
