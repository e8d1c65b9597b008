// Tool selection: choosing a tool, converting a selected area effect, the
// check marks of the tool actions, the remembered step size and the tool
// restored at start.

#include "mainwindow/ToolProperties.h"

#include "app/SettingsKeys.h"
#include "document/Document.h"
#include "document/DocumentEnums.h"
#include "editor/EditorView.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/ToolStyleSettings.h"
#include "video/editor/VideoEditor.h"

#include <QAction>
#include <QActionGroup>
#include <QSettings>

namespace orvanthelix {
namespace {

// The kind a concealment tool turns a selected area effect into; -1 for other tools.
int concealmentKind(int tool)
{
    // The four tools here are those offered by the dock's concealment combo box. A tool missing
    // from this list would merely be chosen and leave the selected object unconverted.
    switch (tool) {
    case EditorView::Redaction:
    case EditorView::Pixelate:
    case EditorView::Blur:
    case EditorView::BlurSmooth:
        return annotationKindOfTool(tool);
    default:
        return -1;
    }
}

} // namespace

void ToolProperties::storeChosenTool() const
{
    // Saves the member and not an argument, so callers set m_chosenTool first.
    QSettings().setValue(settingKeys::tool, m_chosenTool);
}

void ToolProperties::chooseTool(int tool)
{
    EditorView* canvas = activeCanvas();
    if (m_host.isBusy() || !canvas) {
        // The clicked action may have checked itself already, so a refused choice has to restore
        // the marks.
        syncToolActionChecks();
        return;
    }
    m_host.setBackgroundMode(false);
    if (VideoEditor* video = m_host.activeVideoEditor())
        video->setVideoToolSection(-1);
    // True means that the click has been dealt with, even if nothing was converted, so the normal
    // choice must not follow.
    if (convertSelectedConcealment(tool))
        return;
    // Set before the canvas gets the tool, so that a toolChanged report during that call has the
    // last word and is what gets stored.
    m_chosenTool = tool;
    giveCanvasTool(tool);
    storeChosenTool();
    refreshPropertiesPanel();
}

void ToolProperties::giveCanvasTool(int tool)
{
    if (VideoEditor* video = m_host.activeVideoEditor())
        video->setTool(tool);
    else
        m_canvas.setTool(EditorView::Tool(tool));
}

// Returns false when the tool or the selection is not an area effect, and true once it has taken
// over, including when the window is busy or the edit is refused.
bool ToolProperties::convertSelectedConcealment(int tool)
{
    const int kind = concealmentKind(tool);
    if (kind < 0)
        return false;
    EditorView* canvas = activeCanvas();
    const Annotation* selected = canvas ? canvas->selectedAnnotation() : nullptr;
    if (!selected || !isAreaEffectKind(selected->kind))
        return false;
    VideoEditor* video = m_host.activeVideoEditor();
    if (m_host.isBusy() || (video && video->isEditingBusy()))
        return true;
    if (video)
        video->pause();

    // Copied because the edit may replace the object that selected points to; selected is not used
    // after editObject.
    const QString id = selected->id;
    if (selected->kind != kind) {
        Annotation converted = *selected;
        converted.kind = kind;
        // A redaction has to cover completely: a blur with opacity 0.4 becomes solid black with
        // opacity 1.0.
        if (kind == AnnotationRedaction) {
            converted.fill = QColor(Qt::black);
            converted.opacity = 1.0;
        }
        if (!activeDocument().editObject(id, converted))
            return true;
    }
    m_chosenTool = tool;
    giveCanvasTool(tool);
    // Selects the object again, since changing the tool may drop the selection.
    canvas->selectAnnotation(id);
    storeChosenTool();
    refreshPropertiesPanel();
    return true;
}

void ToolProperties::followCanvasTool(int tool)
{
    m_host.setBackgroundMode(false);
    m_chosenTool = tool;
    checkToolActions(tool);
    // Reports that arrive while settings are still being restored must not overwrite the stored
    // tool.
    if (m_host.areSettingsRestored()) {
        storeChosenTool();
        refreshPropertiesPanel();
    }
}

void ToolProperties::followVideoCanvasTool(int tool)
{
    // Escape back to Select on the video canvas is shown, not stored.
    if (!m_host.activeVideoEditor())
        return;
    m_chosenTool = tool;
    checkToolActions(tool);
    refreshPropertiesPanel();
}

void ToolProperties::connectVideoCanvas(EditorView& canvas)
{
    connect(&canvas, &EditorView::toolChanged, this, &ToolProperties::followVideoCanvasTool);
    connect(&canvas, &EditorView::stepResized, this, &ToolProperties::rememberStepSize);
    connect(&canvas, &EditorView::colorPicked, this, [this](const QColor& color) {
        // Mirrors the check for the window's own canvas, so a pick counts on one of the two only.
        // Connect each canvas once, or a pick is applied twice.
        if (m_host.activeVideoEditor() && !m_host.isBusy())
            applyPaletteColor(color);
    });
}

void ToolProperties::chooseVideoSection(int section)
{
    VideoEditor* video = m_host.activeVideoEditor();
    if (m_host.isBusy() || !video || m_host.isArchiveViewActive()) {
        syncToolActionChecks();
        return;
    }
    video->setVideoToolSection(section);
    refreshPropertiesPanel();
}

void ToolProperties::checkToolActions(int tool)
{
    if (!m_actions->toolGroup)
        return;
    for (QAction* action : m_actions->toolGroup->actions()) {
        bool ok = false;
        const int actionTool = action->property("editorTool").toInt(&ok);
        // Actions without a number in editorTool are skipped; their value would read as 0 and
        // match tool 0.
        if (ok)
            action->setChecked(actionTool == tool);
    }
}

void ToolProperties::syncToolActionChecks()
{
    if (!m_actions->toolGroup)
        return;
    // The sections belong to the video editor's page.
    const bool sectionsOn = m_host.isVideoMode() && !m_host.isArchiveViewActive();
    const VideoEditor* video = m_host.activeVideoEditor();
    const bool sectionsEnabled =
        sectionsOn && !m_host.isEditingBlocked() && video && !video->videoPath().isEmpty();
    for (QAction* action : std::as_const(m_actions->videoToolActions)) {
        action->setVisible(sectionsOn);
        action->setEnabled(sectionsEnabled);
        action->setChecked(sectionsOn && action->property("videoToolSection").toInt() == m_host.videoToolSection());
    }
    // An open section keeps the only mark set here; background mode comes next, then the chosen
    // tool.
    if (sectionsOn && m_host.videoToolSection() >= 0)
        return;
    if (m_host.isBackgroundMode())
        m_actions->backgroundTool->setChecked(true);
    else
        checkToolActions(m_chosenTool);
}

void ToolProperties::restoreChosenTool()
{
    bool ok = false;
    const int tool = QSettings().value(settingKeys::tool).toInt(&ok);
    // A missing or non-numeric entry leaves ok false, and a number outside the tool range is
    // ignored, so the current tool stays.
    if (ok && tool >= 0 && tool < editorToolCount) {
        // The canvas may refuse the tool (Crop without an image): the choice
        // and the check marks stay with the tool it reports.
        m_canvas.setTool(EditorView::Tool(tool));
        m_chosenTool = m_canvas.currentTool();
        checkToolActions(m_chosenTool);
    }
}

void ToolProperties::rememberStepSize(double diameter, double fontSize)
{
    QSettings settings;
    // The diameter is stored for the marker tool alone, while the font size goes through
    // storeToolStyle with the tool's sharing flag.
    settings.setValue(toolSettingKey(EditorView::Step, QStringLiteral("diameter")), diameter);
    storeToolStyle(settings, EditorView::Step, {QStringLiteral("fontSize"), fontSize},
        readShareStyle(settings, EditorView::Step), true);
}


} // namespace orvanthelix
