// The properties refresh: the dock's rows and controls brought in line with
// the selected object or the chosen tool's stored style, that style handed to
// the canvas for new objects, and the arrangement controls.

#include "mainwindow/ToolProperties.h"

#include "app/AlignFormLayout.h"
#include "document/Document.h"
#include "document/DocumentEnums.h"
#include "editor/ColorSwatch.h"
#include "editor/EditorView.h"
#include "mainwindow/ArrowPreviewIcon.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/ToolStyleSettings.h"
#include "video/editor/VideoEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

namespace orvanthelix {
namespace {

// The style the panel shows for a selected object; a highlight is drawn in
// its fill colour, which the palette shows as its line colour.
ToolStyle styleOfObject(const Annotation& object)
{
    ToolStyle style;
    style.stroke = object.kind == AnnotationHighlight ? object.fill : object.stroke;
    style.fill = object.fill;
    style.strokeWidth = object.strokeWidth;
    style.opacity = object.opacity;
    style.fontSize = object.fontSize;
    style.fontFamily = object.fontFamily;
    style.textAlignment = object.textAlignment;
    style.lineHeight = object.lineHeight;
    style.bold = object.bold;
    style.italic = object.italic;
    style.underline = object.underline;
    style.strikeOut = object.strikeOut;
    return style;
}

// A selected step shows its own appearance; with another object or none selected, the stored
// setting counts.
int stepAppearanceOf(const Annotation* selected, const QSettings& settings)
{
    return selected && selected->kind == AnnotationStep ? selected->stepAppearance : readStepAppearance(settings);
}

// An automatic shape appearance shows as the explicit one its colours and
// width amount to.
int shownShapeAppearance(int appearance, const ToolStyle& style)
{
    if (appearance != ShapeAutomatic)
        return appearance;
    // The fill is tested first, so a fully transparent fill gives an outline even if the line is
    // invisible too. With a visible fill, a line of alpha 255 and width 3 gives outline and fill,
    // while width 0 gives fill alone.
    if (style.fill.alpha() == 0)
        return ShapeOutline;
    if (style.stroke.alpha() != 0 && style.strokeWidth > 0)
        return ShapeOutlineAndFill;
    return ShapeFill;
}

// Selects the entry with this data without signalling a change, so a refresh is not taken for a
// user's choice. Data the combo lacks makes findData return -1, which leaves no entry selected.
void showEntry(QComboBox* combo, const QVariant& data)
{
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(combo->findData(data));
}

// Sets the button without its toggled signal, for the same reason as showEntry().
void setCheckedQuietly(QAbstractButton* button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

} // namespace

ToolProperties::ToolProperties(
    Host& host, Document& document, EditorView& canvas, EditorActions& actions, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_document(document)
    , m_canvas(canvas)
    , m_actions(&actions)
{
}

// The video editor's annotation view takes the window canvas's place while a video editor is
// active. activeDocument() chooses by the same test, so the two belong together.
EditorView* ToolProperties::activeCanvas() const
{
    if (const VideoEditor* video = m_host.activeVideoEditor())
        return video->annotationView();
    return &m_canvas;
}

Document& ToolProperties::activeDocument() const
{
    if (VideoEditor* video = m_host.activeVideoEditor())
        return video->overlayDocument();
    return m_document;
}

// An image needs a base image; a video needs a path and an editor that is not busy.
bool ToolProperties::hasEditableContent() const
{
    if (const VideoEditor* video = m_host.activeVideoEditor())
        return !video->videoPath().isEmpty() && !video->isEditingBusy();
    return !m_document.state().baseImage.isNull();
}

// While the host is busy the command is dropped, not queued for later.
void ToolProperties::onCanvasUnlessBusy(const std::function<void(EditorView&)>& command)
{
    if (!m_host.isBusy())
        command(*activeCanvas());
}

// Reads the settings anew on each call, replacing whatever style a selected object left in
// m_toolStyle.
void ToolProperties::loadToolStyle()
{
    m_toolStyle = readToolStyle(QSettings(), m_chosenTool);
}

// Brings the panel in line in a fixed order. updatePropertySections() sets m_styleTool and the
// colour target, and m_toolStyle is filled afterwards; the tool-specific, text and palette steps
// at the end read these, so they must stay last. Controls are set with signals blocked. With
// nothing selected, the values are also handed to the canvas for new objects.
void ToolProperties::refreshPropertiesPanel()
{
    updateObjectArrangeControls();
    EditorView* canvas = activeCanvas();
    const Annotation* selected = canvas->selectedAnnotation();
    m_host.updateSidePanels();
    updatePropertySections(selected);
    syncArrowControls(selected);

    const QSettings settings;
    const PropertyControls& c = m_controls;
    {
        const QSignalBlocker blocker(c.sequenceValue);
        const bool step = selected && selected->kind == AnnotationStep;
        c.sequenceValue->setEnabled(step);
        // Without a selected step the field is disabled and shows 1 as a neutral value.
        c.sequenceValue->setValue(step ? selected->sequenceValue : 1);
    }
    {
        const QSignalBlocker blocker(c.concealmentStrength);
        // A selected object shows its own block size, and the canvas default is then left alone;
        // otherwise selecting an object would change what the next new one gets.
        const int blockSize = selected ? selected->blockSize : readBlockSize(settings, m_chosenTool);
        c.concealmentStrength->setValue(blockSize);
        if (!selected)
            canvas->setBlockSize(blockSize);
    }

    // m_toolStyle follows the selection. Once nothing is selected, the chosen tool's stored style
    // is loaded again, so an object's style does not carry over to new ones.
    if (selected)
        m_toolStyle = styleOfObject(*selected);
    else
        loadToolStyle();
    const ToolStyle& style = m_toolStyle;
    {
        const QSignalBlocker width(c.strokeWidth);
        const QSignalBlocker opacity(c.opacity);
        const QSignalBlocker family(c.fontFamily);
        const QSignalBlocker size(c.fontPixelSize);
        c.strokeWidth->setValue(style.strokeWidth);
        // Opacity is held as a fraction and shown in percent: 0.5 becomes 50.
        c.opacity->setValue(style.opacity * 100);
        c.fontFamily->setCurrentFont(QFont(style.fontFamily));
        c.fontPixelSize->setValue(style.fontSize);
    }
    if (!selected) {
        // New objects get the chosen tool's stored style.
        canvas->setAnnotationStyle(style.stroke, style.fill, style.strokeWidth, style.opacity);
        canvas->setAnnotationFont(style.fontFamily, style.fontSize);
        canvas->setTextFormat(
            style.textAlignment, style.lineHeight, style.bold, style.italic, style.underline, style.strikeOut);
        // The head is handed over only for the arrow tool; other tools leave the canvas's head as
        // it was.
        if (m_chosenTool == EditorView::Arrow) {
            const ArrowHead head = readArrowHead(settings);
            canvas->setArrowHead(head.style, head.doubleHeaded);
        }
    }
    syncToolSpecificControls(selected);
    syncTextControls();
    syncColorPalette();
}

// Decides which rows the panel shows and with which texts. propertySections() works from the
// chosen tool, the selected object's kind (-1 for none) and the step appearance; the result is
// then applied to the widgets.
void ToolProperties::updatePropertySections(const Annotation* selected)
{
    const QSettings settings;
    const PropertySections sections =
        propertySections(m_chosenTool, selected ? selected->kind : -1, stepAppearanceOf(selected, settings));
    // Kept for the later steps: the tool whose controls are shown is taken from the sections, not
    // straight from the chosen tool.
    m_styleTool = sections.styleTool;
    m_imageObjectSelected = sections.imageObject;
    const PropertyControls& c = m_controls;

    // The sharing box reads the setting of the tool the sections name for settings, which need not
    // be m_styleTool.
    setCheckedQuietly(c.shareToolStyle, readShareStyle(settings, sections.settingsTool()));
    m_heading->setText(sections.heading);
    m_heading->setToolTip(sections.headingToolTip);
    {
        const QSignalBlocker blocker(c.colorTarget);
        c.colorTarget->setCurrentIndex(colorTargetIndex(settings, m_styleTool));
    }
    c.colorTarget->setEnabled(sections.fillable);

    // Whole rows come and go, labels included.
    auto* form = static_cast<QFormLayout*>(m_panel->layout());
    // Walks the row flags one bit at a time: 1, 2, 4 and so on up to TextFormat. TextFormat must
    // therefore stay the highest flag, as a row with a higher bit would not be reached, and
    // rowField() has to know the field of each bit on the way.
    for (unsigned bit = 1; bit <= unsigned(PropertyRow::TextFormat); bit <<= 1) {
        const auto row = PropertyRow(bit);
        form->setRowVisible(formFieldRow(c.rowField(row)), sections.rows.testFlag(row));
    }
    const bool coloured = sections.rows.testFlag(PropertyRow::ColorHeader);
    // The colour header shows either the line/fill choice or a plain heading, not both; without
    // the header row both are hidden.
    c.colorTarget->setVisible(coloured && sections.fillable);
    c.colorHeading->setVisible(coloured && !sections.fillable);
    // The entries carry tool numbers as data, so the style tool itself finds the entry.
    if (sections.rows.testFlag(PropertyRow::ConcealmentType))
        showEntry(c.concealmentType, m_styleTool);

    // The label is looked up through the form by its field; the cast gives null if that row has no
    // QLabel, and the text is then skipped.
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(formFieldRow(c.opacity))))
        label->setText(sections.opacityLabel);
    c.opacity->setToolTip(sections.opacityToolTip);
    c.help->setText(sections.help);
}

// Fills the controls that belong to one style tool; a tool without a case has none to fill here.
// Each case shows the selected object's values or the stored ones, and gives the canvas the stored
// ones only when nothing is selected.
void ToolProperties::syncToolSpecificControls(const Annotation* selected)
{
    EditorView* canvas = activeCanvas();
    const QSettings settings;
    const PropertyControls& c = m_controls;
    switch (m_styleTool) {
    case EditorView::Dimension: {
        // The stored defaults come first and a selected object overwrites each of the four values
        // used here.
        DimensionDefaults dimension = readDimensionDefaults(settings);
        if (selected) {
            dimension.style = selected->dimensionStyle;
            dimension.shortWitnessLines = selected->shortWitnessLines;
            dimension.labelBackgroundEnabled = selected->labelBackgroundEnabled;
            dimension.labelBackgroundColor = selected->labelBackgroundColor;
        }
        showEntry(c.dimensionStyle, dimension.style);
        setCheckedQuietly(c.shortWitnessLines, dimension.shortWitnessLines);
        setCheckedQuietly(c.labelBackgroundEnabled, dimension.labelBackgroundEnabled);
        setSwatchIcon(c.labelBackgroundColor, dimension.labelBackgroundColor);
        if (!selected) {
            canvas->setDimensionStyle(dimension.style, dimension.shortWitnessLines);
            canvas->setDimensionLabelBackground(dimension.labelBackgroundEnabled, dimension.labelBackgroundColor);
        }
        break;
    }
    case EditorView::Rectangle:
    case EditorView::Ellipse: {
        const int appearance = selected ? selected->shapeAppearance : readShapeAppearance(settings, m_styleTool);
        if (!selected)
            canvas->setShapeAppearance(appearance);
        // The combo shows the resolved appearance, but the canvas got the unresolved one above. An
        // automatic setting thus stays automatic for new shapes, even though the list shows, say,
        // an outline.
        showEntry(c.shapeAppearance, shownShapeAppearance(appearance, m_toolStyle));
        setSwatchIcon(c.shapeStrokeColor, m_toolStyle.stroke);
        setSwatchIcon(c.shapeFillColor, m_toolStyle.fill);
        break;
    }
    case EditorView::Step: {
        const int appearance = stepAppearanceOf(selected, settings);
        // A step's diameter is the shorter side of its bounds: 48 by 40 gives 40.
        const double diameter = selected ? std::min(selected->bounds.width(), selected->bounds.height())
                                         : readStepDiameter(settings);
        showEntry(c.stepAppearance, appearance);
        {
            const QSignalBlocker blocker(c.stepDiameter);
            c.stepDiameter->setValue(diameter);
        }
        if (!selected) {
            canvas->setStepAppearance(appearance);
            canvas->setStepDiameter(diameter);
        }
        break;
    }
    default:
        break;
    }
}

// Shows the arrow head in the dock, the style actions and the tool's icon. It does nothing while
// the two controls or the arrow tool are absent, so it can be called before they exist.
void ToolProperties::syncArrowControls(const Annotation* selected)
{
    const PropertyControls& c = m_controls;
    if (!c.arrowHeadStyle || !c.doubleHeaded || !m_actions->arrowTool)
        return;
    // A caller may pass null; the canvas's own selection is then asked.
    const Annotation* object = selected ? selected : activeCanvas()->selectedAnnotation();
    ArrowHead head;
    if (object && object->kind == AnnotationArrow) {
        head.style = object->arrowHeadStyle;
        head.doubleHeaded = object->doubleHeaded;
    } else {
        // With no arrow selected, even if another object is, the stored head is shown.
        head = readArrowHead(QSettings());
    }
    showEntry(c.arrowHeadStyle, head.style);
    setCheckedQuietly(c.doubleHeaded, head.doubleHeaded);

    const bool enabled = !m_host.isEditingBlocked() && !m_host.isArchiveViewActive() && hasEditableContent();
    c.arrowHeadStyle->setEnabled(enabled);
    c.doubleHeaded->setEnabled(enabled);
    for (QAction* action : std::as_const(m_actions->arrowStyleActions)) {
        action->setEnabled(enabled);
        // setChecked() on an action emits toggled but not triggered, so this does not count as a
        // user's click.
        action->setChecked(action->data().toInt() == head.style);
    }
    m_actions->doubleHeadedArrowAction->setEnabled(enabled);
    m_actions->doubleHeadedArrowAction->setChecked(head.doubleHeaded);

    // The previews show the current head; they are drawn again only when it changed.
    if (m_actions->arrowTool->property("arrowHeadStylePreview") == QVariant(head.style)
        && m_actions->arrowTool->property("doubleHeadedPreview") == QVariant(head.doubleHeaded))
        return;
    // The drawn head is remembered on the tool itself. Before the first drawing these properties
    // are unset and match no head, so the icons are drawn then.
    m_actions->arrowTool->setProperty("arrowHeadStylePreview", head.style);
    m_actions->arrowTool->setProperty("doubleHeadedPreview", head.doubleHeaded);
    m_actions->arrowTool->setIcon(arrowPreviewIcon(head.style, head.doubleHeaded));
    // This action stands for the double-headed form, so its preview has two heads whatever the
    // current setting; the others follow the setting.
    m_actions->doubleHeadedArrowAction->setIcon(arrowPreviewIcon(head.style, true));
    for (int i = 0; i < c.arrowHeadStyle->count(); ++i)
        c.arrowHeadStyle->setItemIcon(i, arrowPreviewIcon(c.arrowHeadStyle->itemData(i).toInt(), head.doubleHeaded));
    for (QAction* action : std::as_const(m_actions->arrowStyleActions))
        action->setIcon(arrowPreviewIcon(action->data().toInt(), head.doubleHeaded));
}

void ToolProperties::syncTextControls()
{
    const PropertyControls& c = m_controls;
    const ToolStyle& style = m_toolStyle;
    {
        const QSignalBlocker blocker(c.lineHeight);
        c.lineHeight->setValue(style.lineHeight);
    }
    // Each alignment button carries its value as a property, and the one equal to the style's
    // alignment is checked.
    for (QToolButton* button : c.alignmentButtons)
        setCheckedQuietly(button, button->property("textAlignment").toInt() == style.textAlignment);
    for (QToolButton* button : c.formatButtons) {
        const QString format = button->property("textFormat").toString();
        // Strike-out is the fallback: a button whose format is none of the three names below shows
        // the strike-out state.
        bool on = style.strikeOut;
        if (format == QLatin1StringView("bold"))
            on = style.bold;
        else if (format == QLatin1StringView("italic"))
            on = style.italic;
        else if (format == QLatin1StringView("underline"))
            on = style.underline;
        setCheckedQuietly(button, on);
    }
}

// Marks the colour of the current target, fill or line. It reads the target combo and m_toolStyle,
// so both have to be up to date before the call.
void ToolProperties::syncColorPalette()
{
    const PropertyControls& c = m_controls;
    const bool fill = c.colorTarget->currentData().toString() == QLatin1StringView("fill");
    const QColor current = fill ? m_toolStyle.fill : m_toolStyle.stroke;
    const QString target = fill ? tr("Füllung: ") : tr("Linie und Text: ");
    bool matched = false;
    for (QPushButton* preset : c.presetButtons) {
        // QColor compares alpha as well: a half-transparent red does not match an opaque red
        // preset.
        const bool same = preset->property("presetColor").value<QColor>() == current;
        matched = matched || same;
        setCheckedQuietly(preset, same);
        preset->setAccessibleName(target + preset->toolTip());
    }
    // The custom colour button is checked when no preset matches, so the palette still shows where
    // the colour comes from.
    setCheckedQuietly(c.customColor, !matched);
    c.customColor->setAccessibleName(fill ? tr("Eigene Füllfarbe") : tr("Eigene Linien- und Textfarbe"));
    // The HexRgb name leaves alpha out, which is why the opacity follows as a percentage: an alpha
    // of 0.5 reads as 50 %.
    c.customColor->setToolTip(tr("Eigene Farbe …\nAktuell: %1 · Deckkraft %2 %")
                                  .arg(current.name(QColor::HexRgb))
                                  .arg(qRound(current.alphaF() * 100)));
}

// Enables the centring and layer controls. The selected object is looked up by id in the active
// document's list, because its position there decides which layer moves are possible.
void ToolProperties::updateObjectArrangeControls()
{
    const EditorView* canvas = activeCanvas();
    const QList<Annotation>& objects = activeDocument().state().annotations;
    qsizetype index = -1;
    if (const Annotation* selected = canvas->selectedAnnotation()) {
        for (qsizetype i = 0; i < objects.size() && index < 0; ++i) {
            if (objects[i].id == selected->id)
                index = i;
        }
    }
    const bool editable = !m_host.isEditingBlocked() && !m_host.isArchiveViewActive();
    // The order of a video's overlays may change while nothing else runs;
    // centring also needs a video to centre on.
    const VideoEditor* video = m_host.activeVideoEditor();
    // The index test matters below: with nothing selected the index is -1, and -1 + 1 < size would
    // otherwise allow a move in a non-empty list.
    const bool layerEnabled = editable && index >= 0 && (!video || !video->isEditingBusy());
    const bool contentEnabled = editable && hasEditableContent();
    for (QAction* action : std::as_const(m_actions->centerActions))
        action->setEnabled(contentEnabled);
    // The dock's buttons may be null, so each is checked before use.
    for (QToolButton* button : {m_controls.centerHorizontal, m_controls.centerVertical}) {
        if (button)
            button->setEnabled(contentEnabled);
    }
    // The positions below assume exactly four layer actions; with another number they are left
    // untouched.
    if (m_actions->layerActions.size() != 4)
        return;
    // The end of the list is the top. With three objects, index 2 can only go down, index 0 only
    // up and index 1 both ways; a single object can do neither.
    const bool towardsTop = layerEnabled && index + 1 < objects.size();
    const bool towardsBottom = layerEnabled && index > 0;
    // Entries 0 and 2 move towards the top, 1 and 3 towards the bottom, so the list's order must
    // match this.
    m_actions->layerActions[0]->setEnabled(towardsTop);
    m_actions->layerActions[1]->setEnabled(towardsBottom);
    m_actions->layerActions[2]->setEnabled(towardsTop);
    m_actions->layerActions[3]->setEnabled(towardsBottom);
}

} // namespace orvanthelix
