// The properties dock: its capture options, the arrangement controls of the
// selected object, and the chosen tool's stored style handed to the canvas.

#include "mainwindow/MainWindow.h"

#include "app/SettingsKeys.h"
#include "editor/EditorView.h"
#include "mainwindow/ToolStyleSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

namespace orvanthelix {
namespace {

constexpr int kPanelMinimumWidth = 240;

// Puts a check box back to its stored setting without reporting the change.
void restoreStoredCheck(QCheckBox* box, QLatin1StringView key)
{
    // Holds until the function ends. Otherwise toggled would lead straight back into the store
    // method that called this one.
    const QSignalBlocker blocker(box);
    box->setChecked(readBoolSetting(QSettings(), key));
}

} // namespace

// Nests the form panel in a scroll area and that in the dock, so a low window scrolls the controls
// instead of squeezing them.
void MainWindow::createPropertiesDock()
{
    auto* dock = new QDockWidget(tr("Eigenschaften"), this);
    // QMainWindow recognises a dock by its object name when it saves and restores a layout, so the
    // name has to stay stable.
    dock->setObjectName(QStringLiteral("propertiesDock"));
    // Movable only: the user can neither close the dock nor float it.
    dock->setFeatures(QDockWidget::DockWidgetMovable);

    auto* scroll = new QScrollArea(dock);
    scroll->setObjectName(QStringLiteral("propertiesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With horizontal scrolling off, the area must fit the panel and the vertical scroll bar side
    // by side. A bar of 16 pixels gives 256; with less, the panel's right edge would be cut off.
    scroll->setMinimumWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent) + kPanelMinimumWidth);

    m_propertiesPanel = new QWidget(scroll);
    m_propertiesPanel->setMinimumWidth(kPanelMinimumWidth);
    auto* form = new QFormLayout(m_propertiesPanel);
    form->setSizeConstraint(QLayout::SetMinimumSize);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    // The heading must exist before this method runs; it is only laid out here.
    m_propertyHeading->setWordWrap(true);
    form->addRow(m_propertyHeading);

    m_hideDuringCaptureCheck = new QCheckBox(tr("Bei Aufnahme ausblenden"), m_propertiesPanel);
    m_hideDuringCaptureCheck->setObjectName(QStringLiteral("hideDuringCapture"));
    m_hideDuringCaptureCheck->setToolTip(
        tr("Für eine Aufnahme des eigenen Testbilds kann diese Option ausgeschaltet werden."));
    // Set before the connection is made, so showing the stored value does not write it back.
    m_hideDuringCaptureCheck->setChecked(readBoolSetting(QSettings(), settingKeys::hideDuringCapture));
    connect(m_hideDuringCaptureCheck, &QCheckBox::toggled, this, &MainWindow::storeHideDuringCapture);
    form->addRow(m_hideDuringCaptureCheck);

    m_autoClipboardCheck = new QCheckBox(tr("Bild automatisch kopieren"), m_propertiesPanel);
    m_autoClipboardCheck->setObjectName(QStringLiteral("autoClipboard"));
    m_autoClipboardCheck->setToolTip(
        tr("Das fertige Bild nach Aufnahme und Bearbeitung automatisch in die Zwischenablage übernehmen."));
    m_autoClipboardCheck->setChecked(true);
    form->addRow(m_autoClipboardCheck);

    scroll->setWidget(m_propertiesPanel);
    dock->setWidget(scroll);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    resizeDocks({dock}, {260}, Qt::Horizontal);
}

// While the window is busy the change is refused: if the setting is on and the user clears the
// box, the box is ticked again and the setting stays on.
void MainWindow::storeHideDuringCapture(bool on)
{
    if (m_busy) {
        restoreStoredCheck(m_hideDuringCaptureCheck, settingKeys::hideDuringCapture);
        return;
    }
    QSettings().setValue(settingKeys::hideDuringCapture, on);
}

void MainWindow::storeAutoClipboard(bool on)
{
    if (m_busy) {
        restoreStoredCheck(m_autoClipboardCheck, settingKeys::autoClipboard);
        return;
    }
    QSettings().setValue(settingKeys::autoClipboard, on);
    // Stopped in both cases: switching off drops a copy that is still pending, and switching on
    // begins a fresh wait.
    m_automaticClipboardTimer->stop();
    if (on)
        scheduleAutomaticClipboard();
}

void MainWindow::loadToolStyle()
{
    m_toolStyle = readToolStyle(QSettings(), m_chosenTool);
}

// Brings the arrangement and arrow controls in line in every case. With an object selected it ends
// there, so the stored tool style is not pushed to the canvas during a selection.
void MainWindow::refreshPropertiesPanel()
{
    updateObjectArrangeControls();
    EditorView* canvas = activeCanvas();
    const Annotation* selected = canvas->selectedAnnotation();
    syncArrowControls(selected);
    if (selected)
        return;

    // Nothing selected: new objects get the chosen tool's stored style.
    loadToolStyle();
    const ToolStyle& style = m_toolStyle;
    canvas->setAnnotationStyle(style.stroke, style.fill, style.strokeWidth, style.opacity);
    canvas->setAnnotationFont(style.fontFamily, style.fontSize);
    canvas->setTextFormat(style.textAlignment, style.lineHeight, style.bold, style.italic, style.underline,
        style.strikeOut);
    // The head is stored apart from the general tool style and matters for the arrow tool alone.
    if (m_chosenTool == EditorView::Arrow) {
        const ArrowHead head = readArrowHead(QSettings());
        canvas->setArrowHead(head.style, head.doubleHeaded);
    }
}

// The layer actions depend on where the selected object stands in the document's list, whose end
// is the top. With three objects, index 0 can only go up, index 2 only down and index 1 both ways;
// a single object can do neither. The index stays -1 without a selection or a matching id, which
// disables all four.
void MainWindow::updateObjectArrangeControls()
{
    const EditorView* canvas = activeCanvas();
    const QList<Annotation>& objects = m_document.state().annotations;
    qsizetype index = -1;
    if (const Annotation* selected = canvas->selectedAnnotation()) {
        for (qsizetype i = 0; i < objects.size() && index < 0; ++i) {
            if (objects[i].id == selected->id)
                index = i;
        }
    }
    const bool editable = !editingBlocked();
    const bool layerEnabled = editable && index >= 0;
    // Centring is tied to an image being there, not to a selection.
    const bool contentEnabled = editable && !m_document.state().baseImage.isNull();
    for (QAction* action : std::as_const(m_centerActions))
        action->setEnabled(contentEnabled);
    const bool towardsTop = layerEnabled && index + 1 < objects.size();
    const bool towardsBottom = layerEnabled && index > 0;
    // Entries 0 and 2 lead towards the top, 1 and 3 towards the bottom. The list must hold four
    // actions in this order.
    m_layerActions[0]->setEnabled(towardsTop);
    m_layerActions[1]->setEnabled(towardsBottom);
    m_layerActions[2]->setEnabled(towardsTop);
    m_layerActions[3]->setEnabled(towardsBottom);
}

void MainWindow::syncArrowControls(const Annotation*)
{
    // The head-style menu and the arrow tool's preview follow the properties'
    // own arrow controls; without them there is nothing to bring in line.
}

} // namespace orvanthelix
