// The properties dock's rows: every control in its order, built once, and
// what each control does when the user changes it.

#include "mainwindow/ToolProperties.h"

#include "app/ActionIcon.h"
#include "app/AlignFormLayout.h"
#include "app/SettingsKeys.h"
#include "document/Document.h"
#include "document/DocumentEnums.h"
#include "editor/ColorSwatch.h"
#include "editor/EditorView.h"
#include "mainwindow/ColorPalette.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/EditorTools.h"
#include "mainwindow/ToolStyleSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

namespace orvanthelix {
namespace {

// Builds the rows of the properties dock from top to bottom and wires each control to what a
// user's change should do. createPropertiesDock makes the panel and its form, then passes the form
// to the four add...Rows methods, which keep their controls in m_controls, where rowField and
// later refreshes find them. Most handlers end in a style change or a canvas command, often behind
// a check that the window is not busy. Each control gets its items, range and starting value
// before its signals are connected, so building the dock changes no style.
constexpr int kPanelMinimumWidth = 240;
constexpr QSize kSquareButtonSize(36, 32);
constexpr QSize kSquareIconSize(20, 20);

// An icon button of the dock's button rows; its tip is also its name.
QToolButton* squareButton(QWidget* row, const char* objectName, ActionIcon icon, const QString& tip)
{
    auto* button = new QToolButton(row);
    button->setObjectName(QLatin1StringView(objectName));
    button->setIcon(actionIcon(icon, QPalette::ButtonText, nullptr));
    button->setIconSize(kSquareIconSize);
    button->setFixedSize(kSquareButtonSize);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    // The row must already have a layout, as the rows from makeControlRow do. The button is
    // appended, so the order of calls is the order on screen.
    row->layout()->addWidget(button);
    return button;
}

// Checkable icon buttons in a row, each with its value in the property.
struct ToggleButton {
    const char* name;
    ActionIcon icon;
    QString tip;
    // Kept on the button as a dynamic property and read back by its click handler, for example
    // int(Qt::AlignLeft) or "bold".
    QVariant value;
};

// Returns the buttons in the order of the list. No button group is set up, so checking one button
// leaves the others as they are; the text format buttons rely on this, since bold and italic can
// be on together.
QList<QToolButton*> addToggleButtons(
    QWidget* row, const char* property, std::initializer_list<ToggleButton> buttons)
{
    QList<QToolButton*> added;
    for (const ToggleButton& entry : buttons) {
        QToolButton* button = squareButton(row, entry.name, entry.icon, entry.tip);
        button->setCheckable(true);
        // The property name must be the one the click handler reads later: "textAlignment" or
        // "textFormat". With a different name the handler would get an invalid value.
        button->setProperty(property, entry.value);
        added.append(button);
    }
    return added;
}

// Each entry carries its value as item data, so handlers read itemData(index) and depend neither
// on the order of the entries nor on their translated text. The first entry added becomes the
// current one.
QComboBox* comboBox(QWidget* parent, const char* objectName, const QList<std::pair<QString, QVariant>>& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1StringView(objectName));
    for (const auto& [text, data] : items)
        combo->addItem(text, data);
    return combo;
}

// A box for whole numbers. The range is set before the value because QDoubleSpinBox clamps a value
// to the range in force when it is set.
QDoubleSpinBox* numberBox(QWidget* parent, const char* objectName, double minimum, double maximum, double value,
    const QString& suffix)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1StringView(objectName));
    box->setDecimals(0);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

// A label over its field, the label the field's buddy.
QWidget* labelledColumn(QWidget* parent, const char* objectName, const QString& text, QWidget* field)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QLatin1StringView(objectName));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(text, column);
    label->setBuddy(field);
    layout->addWidget(label);
    // The field was created as a child of the panel and moves into the column here, so showing or
    // hiding the column takes label and field together.
    field->setParent(column);
    layout->addWidget(field);
    return column;
}

void endRow(QWidget* row)
{
    // The stretch takes up the free width and keeps the buttons at the left. Call this after the
    // last button, since a widget added later would land behind the stretch. The cast holds only
    // for rows with a QHBoxLayout.
    static_cast<QHBoxLayout*>(row->layout())->addStretch();
}

} // namespace

// Gives the widget that was passed to the form for a row, which is not always the control itself:
// ArrowStyle yields the column around the combo box, while StepDiameter yields the spin box, whose
// label the form owns. QFormLayout calls that take a field need exactly this widget. The pointers
// are set by createPropertiesDock, so call this afterwards.
QWidget* PropertyControls::rowField(PropertyRow row) const
{
    // There is no default case, so a compiler that checks enum switches can warn when a new
    // PropertyRow has no widget here. A row added to the enum needs a case as well as a control.
    switch (row) {
    case PropertyRow::ArrowStyle:
        return arrowStyleRow;
    case PropertyRow::DoubleHeaded:
        return doubleHeaded;
    case PropertyRow::ShapeAppearance:
        return shapeAppearanceRow;
    case PropertyRow::ShapeColors:
        return shapeColorRow;
    case PropertyRow::StepAppearance:
        return stepAppearance;
    case PropertyRow::StepDiameter:
        return stepDiameter;
    case PropertyRow::SequenceValue:
        return sequenceValue;
    case PropertyRow::DimensionStyle:
        return dimensionStyle;
    case PropertyRow::ShortWitnessLines:
        return shortWitnessLines;
    case PropertyRow::LabelBackground:
        return labelBackgroundRow;
    case PropertyRow::ConcealmentType:
        return concealmentType;
    case PropertyRow::ConcealmentStrength:
        return concealmentStrength;
    case PropertyRow::ColorHeader:
        return colorHeaderRow;
    case PropertyRow::ColorPalette:
        return colorPalette;
    case PropertyRow::StrokeWidth:
        return strokeWidth;
    case PropertyRow::Opacity:
        return opacity;
    case PropertyRow::FontFamily:
        return fontFamily;
    case PropertyRow::FontSize:
        return fontPixelSize;
    case PropertyRow::TextAlignment:
        return textAlignmentRow;
    case PropertyRow::LineHeight:
        return lineHeight;
    case PropertyRow::TextFormat:
        return textFormatRow;
    }
    return nullptr;
}

// Nests the panel in a scroll area and that in the dock. It reads the action lists of m_actions
// while building, so those must be filled first, and it is meant to run once: a second call would
// replace the pointers in m_controls with those of a second set of rows.
void ToolProperties::createPropertiesDock(QMainWindow& window)
{
    auto* dock = new QDockWidget(tr("Eigenschaften"), &window);
    // QMainWindow::saveState and restoreState recognise a dock by its object name, so changing it
    // would lose a saved position.
    dock->setObjectName(QStringLiteral("propertiesDock"));
    // Movable alone means that the user can neither close the dock nor float it as a window of its
    // own.
    dock->setFeatures(QDockWidget::DockWidgetMovable);

    auto* scroll = new QScrollArea(dock);
    scroll->setObjectName(QStringLiteral("propertiesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal bar off, content that is too wide would be cut off, so the minimum
    // leaves room for the vertical bar beside the panel. A bar 16 px wide gives 16 + 240 = 256,
    // just under the starting width of 260 set below.
    scroll->setMinimumWidth(window.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + kPanelMinimumWidth);

    m_panel = new QWidget(scroll);
    m_panel->setMinimumWidth(kPanelMinimumWidth);
    auto* form = new QFormLayout(m_panel);
    // The panel's minimum size follows its rows, so a low window makes the area scroll instead of
    // squeezing the controls.
    form->setSizeConstraint(QLayout::SetMinimumSize);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_heading = new QLabel(m_panel);
    m_heading->setWordWrap(true);
    form->addRow(m_heading);
    // Each of these calls appends to the same form, so their order is the order of the rows in the
    // dock.
    addObjectRows(form);
    addToolRows(form);
    addColorRows(form);
    addStyleRows(form);

    m_hideDuringCaptureCheck = new QCheckBox(tr("Bei Aufnahme ausblenden"), m_panel);
    m_hideDuringCaptureCheck->setObjectName(QStringLiteral("hideDuringCapture"));
    m_hideDuringCaptureCheck->setToolTip(
        tr("Für eine Aufnahme des eigenen Testbilds kann diese Option ausgeschaltet werden."));
    // This box starts from the stored setting, while the clipboard box below starts switched on.
    // Neither is connected here; their owner reaches them through hideDuringCaptureCheck() and
    // autoClipboardCheck().
    m_hideDuringCaptureCheck->setChecked(readBoolSetting(QSettings(), settingKeys::hideDuringCapture));
    form->addRow(m_hideDuringCaptureCheck);

    m_autoClipboardCheck = new QCheckBox(tr("Bild automatisch kopieren"), m_panel);
    m_autoClipboardCheck->setObjectName(QStringLiteral("autoClipboard"));
    m_autoClipboardCheck->setToolTip(
        tr("Das fertige Bild nach Aufnahme und Bearbeitung automatisch in die Zwischenablage übernehmen."));
    m_autoClipboardCheck->setChecked(true);
    form->addRow(m_autoClipboardCheck);

    auto* help = new QLabel(tr("Text mit Doppelklick bearbeiten.\nBild mit mittlerer Maustaste verschieben.\n\n"
                               "Projekte enthalten das Originalbild. Zum Teilen PNG/JPEG exportieren.\n\n"
                               "Schwärzen verdeckt vollständig; Verpixeln ist ein optischer Effekt."),
        m_panel);
    help->setObjectName(QStringLiteral("propertiesHelp"));
    help->setProperty("role", QStringLiteral("muted"));
    help->setWordWrap(true);
    form->addRow(help);
    m_controls.help = help;

    // The panel goes into the scroll area only after its layout is in place, because QScrollArea
    // expects the layout to exist when setWidget is called.
    scroll->setWidget(m_panel);
    dock->setWidget(scroll);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    // Works only on a dock that is already in the window, hence after addDockWidget.
    window.resizeDocks({dock}, {260}, Qt::Horizontal);
}

// Builds two rows of icon buttons: one mirrors the layer actions, the other centres an object.
// They act on objects and touch no style, which is why nothing here goes through changeStyle.
void ToolProperties::addObjectRows(QFormLayout* form)
{
    QWidget* layers = makeControlRow(m_panel, "objectLayerControls");
    for (QAction* action : std::as_const(m_actions->layerActions)) {
        auto* button = new QToolButton(layers);
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        // The default action supplies the icon, the tool tip, the enabled state and the click, so
        // the button needs no connection and follows the action when that is disabled. The name
        // and sizes set here belong to the button alone.
        button->setDefaultAction(action);
        button->setIconSize(kSquareIconSize);
        button->setFixedSize(kSquareButtonSize);
        button->setAccessibleName(action->text());
        layers->layout()->addWidget(button);
    }
    endRow(layers);
    form->addRow(layers);

    QWidget* centring = makeControlRow(m_panel, "objectCenterControls");
    PropertyControls& c = m_controls;
    c.centerHorizontal = squareButton(centring, "centerObjectHorizontal", ActionIcon::CenterHorizontal,
        tr("Objekt horizontal auf der Ausgabefläche zentrieren"));
    c.centerVertical = squareButton(centring, "centerObjectVertical", ActionIcon::CenterVertical,
        tr("Objekt vertikal auf der Ausgabefläche zentrieren"));
    endRow(centring);
    form->addRow(centring);
    // Both clicks pass a command that receives its canvas as an argument. onCanvasUnlessBusy
    // therefore decides at the click whether it runs and on which canvas, and nothing is tied to
    // m_canvas when the dock is built.
    connect(c.centerHorizontal, &QToolButton::clicked, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.centerHorizontally(); }); });
    connect(c.centerVertical, &QToolButton::clicked, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.centerVertically(); }); });
}

// Creates the rows for arrows, shapes, markers and dimensions all at once, whichever tool is
// chosen; no row is hidden here. Arrow changes go through changeArrowStyle, shape appearance
// through changeShapeAppearance, marker changes through restyleStep, and dimension changes
// straight to changeStyle.
void ToolProperties::addToolRows(QFormLayout* form)
{
    PropertyControls& c = m_controls;
    QWidget* panel = m_panel;
    // A marker's look ends a colour pick first.
    const auto restyleStep = [this](const char* property, const QVariant& value) {
        // The connections below keep copies of this lambda long after the method has returned, so
        // it may capture this but no reference to a local variable.
        if (m_host.isBusy())
            return;
        activeCanvas()->cancelColorPick();
        changeStyle({QLatin1StringView(property), value});
    };

    // Arrows: the combo repeats the tool menu's head styles.
    c.arrowHeadStyle = new QComboBox(panel);
    c.arrowHeadStyle->setObjectName(QStringLiteral("arrowHeadStyle"));
    // The entries are copies taken now, so the actions must exist before the dock is built.
    // Because the data is copied too, the combo box and the menu send the same value for the same
    // head style.
    for (const QAction* action : std::as_const(m_actions->arrowStyleActions))
        c.arrowHeadStyle->addItem(action->icon(), action->text(), action->data());
    c.arrowHeadStyle->setIconSize(QSize(48, 22));
    // The combo box asks for room for its icon and seven characters only. Sized by its longest
    // entry, it could push the panel wider than the dock.
    c.arrowHeadStyle->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.arrowHeadStyle->setMinimumContentsLength(7);
    c.arrowHeadStyle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    c.arrowHeadStyle->setToolTip(tr("Pfeilart für neue Pfeile oder den ausgewählten Pfeil ändern."));
    c.arrowStyleRow = labelledColumn(panel, "arrowStyleControls", tr("Pfeilart"), c.arrowHeadStyle);
    // labelledColumn returns only the column, so its label is looked up by type; it has no object
    // name until this line gives it one.
    c.arrowStyleRow->findChild<QLabel*>()->setObjectName(QStringLiteral("arrowHeadStyleLabel"));
    form->addRow(c.arrowStyleRow);
    c.doubleHeaded = new QCheckBox(tr("Doppelpfeil"), panel);
    c.doubleHeaded->setObjectName(QStringLiteral("doubleHeadedArrow"));
    c.doubleHeaded->setToolTip(tr("Eine Pfeilspitze an beiden Enden anzeigen."));
    form->addRow(c.doubleHeaded);
    // An index of -1 means no current entry and has no data, so it is skipped. The signal also
    // fires when code sets the index, so code that merely shows an object's head style has to
    // block it, or it would restyle the object.
    connect(c.arrowHeadStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            changeArrowStyle({QStringLiteral("arrowHeadStyle"), m_controls.arrowHeadStyle->itemData(index)});
    });
    connect(c.doubleHeaded, &QCheckBox::toggled, this,
        [this](bool on) { changeArrowStyle({QStringLiteral("doubleHeaded"), on}); });
    // triggered comes from an activation and not from setChecked, so updating the check marks of
    // these actions does not lead back here. The combo box and check box above differ: their
    // signals also fire for changes made by code.
    for (QAction* action : std::as_const(m_actions->arrowStyleActions)) {
        connect(action, &QAction::triggered, this,
            [this, action] { changeArrowStyle({QStringLiteral("arrowHeadStyle"), action->data()}); });
    }
    connect(m_actions->doubleHeadedArrowAction, &QAction::triggered, this,
        [this](bool on) { changeArrowStyle({QStringLiteral("doubleHeaded"), on}); });

    // Rectangles and ellipses.
    c.shapeAppearance = comboBox(panel, "shapeAppearance",
        {{tr("Nur Rahmen"), int(ShapeOutline)}, {tr("Rahmen und Fläche"), int(ShapeOutlineAndFill)},
            {tr("Nur Fläche"), int(ShapeFill)}});
    c.shapeAppearance->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    c.shapeAppearanceRow = labelledColumn(panel, "shapeAppearanceControls", tr("Darstellung"), c.shapeAppearance);
    form->addRow(c.shapeAppearanceRow);
    c.shapeColorRow = makeControlRow(panel, "shapeColorButtons");
    c.shapeStrokeColor = new QPushButton(tr("Randfarbe"), c.shapeColorRow);
    c.shapeStrokeColor->setObjectName(QStringLiteral("shapeStrokeColor"));
    c.shapeFillColor = new QPushButton(tr("Füllfarbe"), c.shapeColorRow);
    c.shapeFillColor->setObjectName(QStringLiteral("shapeFillColor"));
    for (QPushButton* button : {c.shapeStrokeColor, c.shapeFillColor}) {
        setSwatchIcon(button, QColor(Qt::transparent));
        static_cast<QHBoxLayout*>(c.shapeColorRow->layout())->addWidget(button, 1);
    }
    form->addRow(c.shapeColorRow);
    connect(c.shapeAppearance, &QComboBox::currentIndexChanged, this, &ToolProperties::changeShapeAppearance);
    // These two buttons fix the colour they change, false for the outline and true for the fill,
    // whereas the custom button of the palette asks colorTarget.
    connect(c.shapeStrokeColor, &QPushButton::clicked, this, [this] { chooseCustomColor(false); });
    connect(c.shapeFillColor, &QPushButton::clicked, this, [this] { chooseCustomColor(true); });

    // Numbered markers.
    c.stepAppearance = comboBox(panel, "stepAppearance",
        {{tr("Mit Rand"), int(StepOutlined)}, {tr("Ohne Rand"), int(StepFlat)}, {tr("Leichtes 3D"), int(StepRaised)}});
    form->addRow(tr("Nummernstil"), c.stepAppearance);
    c.stepDiameter =
        numberBox(panel, "stepDiameter", kMinStepDiameter, kMaxStepDiameter, 48, QStringLiteral(" px"));
    // Without keyboard tracking a typed number is reported once, when editing ends. Typing 120
    // then makes one style change instead of further ones for the digits on the way.
    c.stepDiameter->setKeyboardTracking(false);
    form->addRow(tr("Durchmesser"), c.stepDiameter);
    connect(c.stepAppearance, &QComboBox::currentIndexChanged, this, [this, restyleStep](int index) {
        if (index >= 0)
            restyleStep("stepAppearance", m_controls.stepAppearance->itemData(index));
    });
    // restyleStep is captured by copy because the local variable is gone by the time the user
    // changes the box.
    connect(c.stepDiameter, &QDoubleSpinBox::valueChanged, this,
        [restyleStep](double diameter) { restyleStep("stepDiameter", diameter); });

    // Dimensions.
    c.dimensionStyle = comboBox(panel, "dimensionStyle",
        {{tr("Baubemaßung"), int(DimensionArchitectural)}, {tr("Maschinenbau"), int(DimensionMechanical)}});
    form->addRow(tr("Bemaßungsart"), c.dimensionStyle);
    c.shortWitnessLines = new QCheckBox(tr("Kurze Maßhilfslinien"), panel);
    c.shortWitnessLines->setObjectName(QStringLiteral("shortWitnessLines"));
    c.shortWitnessLines->setToolTip(tr("Die Hilfslinien nur an den Enden der Maßlinie zeichnen."));
    form->addRow(c.shortWitnessLines);
    c.labelBackgroundRow = makeControlRow(panel, "dimensionLabelBackgroundControls");
    c.labelBackgroundEnabled = new QCheckBox(tr("Maßzahl hinterlegen"), c.labelBackgroundRow);
    c.labelBackgroundEnabled->setObjectName(QStringLiteral("dimensionLabelBackgroundEnabled"));
    c.labelBackgroundEnabled->setToolTip(tr("Eine abgerundete Farbfläche hinter der Maßzahl anzeigen."));
    c.labelBackgroundColor = new QPushButton(tr("Farbe …"), c.labelBackgroundRow);
    c.labelBackgroundColor->setObjectName(QStringLiteral("dimensionLabelBackgroundColor"));
    c.labelBackgroundColor->setToolTip(tr("Hintergrundfarbe der Maßzahl"));
    c.labelBackgroundColor->setAccessibleName(tr("Hintergrundfarbe der Maßzahl"));
    setSwatchIcon(c.labelBackgroundColor, QColor(Qt::white));
    // The check box takes the spare width, so the colour button keeps its natural size at the
    // right edge.
    static_cast<QHBoxLayout*>(c.labelBackgroundRow->layout())->addWidget(c.labelBackgroundEnabled, 1);
    c.labelBackgroundRow->layout()->addWidget(c.labelBackgroundColor);
    form->addRow(c.labelBackgroundRow);
    connect(c.dimensionStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            changeStyle({QStringLiteral("dimensionStyle"), m_controls.dimensionStyle->itemData(index)});
    });
    // The style property has a different name from the control: shortWitnessLines in the dock,
    // dimensionShortWitnessLines in the style change. The label background rows below follow the
    // same pattern.
    connect(c.shortWitnessLines, &QCheckBox::toggled, this,
        [this](bool on) { changeStyle({QStringLiteral("dimensionShortWitnessLines"), on}); });
    connect(c.labelBackgroundEnabled, &QCheckBox::toggled, this,
        [this](bool on) { changeStyle({QStringLiteral("dimensionLabelBackgroundEnabled"), on}); });
    connect(c.labelBackgroundColor, &QPushButton::clicked, this, &ToolProperties::chooseLabelBackgroundColor);
}

// Builds the header with the stroke or fill choice and the picker, then the palette, then the
// sharing option. Preset colours and picked colours meet in applyPaletteColor, while the custom
// button opens a choice through chooseCustomColor.
void ToolProperties::addColorRows(QFormLayout* form)
{
    PropertyControls& c = m_controls;
    QWidget* panel = m_panel;

    c.colorHeaderRow = makeControlRow(panel, "colorHeaderRow");
    auto* header = static_cast<QHBoxLayout*>(c.colorHeaderRow->layout());
    header->setSpacing(8);
    c.colorHeading = new QLabel(tr("LINIE / TEXT"), c.colorHeaderRow);
    c.colorHeading->setObjectName(QStringLiteral("colorHeading"));
    c.colorHeading->setProperty("role", QStringLiteral("muted"));
    header->addWidget(c.colorHeading, 1);
    // The data strings are part of the logic: the custom button below compares the current one
    // with "fill" and treats anything else as the stroke. Rename a value in both places or not at
    // all.
    c.colorTarget = comboBox(c.colorHeaderRow, "colorTarget",
        {{tr("Linie / Text"), QStringLiteral("stroke")}, {tr("Füllung"), QStringLiteral("fill")}});
    c.colorTarget->setToolTip(tr("Wähle, ob die gemeinsame Palette die Linie oder die Füllung verändert."));
    header->addWidget(c.colorTarget, 1);
    c.colorPicker = new QToolButton(c.colorHeaderRow);
    c.colorPicker->setObjectName(QStringLiteral("colorPickerButton"));
    c.colorPicker->setAutoRaise(true);
    // Without border and padding the 18 px icon fits into the fixed 20 px button.
    c.colorPicker->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: 0; padding: 0; }"));
    c.colorPicker->setIcon(actionIcon(ActionIcon::ColorPicker, QPalette::WindowText, c.colorHeaderRow));
    c.colorPicker->setIconSize(QSize(18, 18));
    c.colorPicker->setFixedSize(20, 20);
    c.colorPicker->setToolTip(tr("Farbe aus der Aufnahme wählen (Esc zum Abbrechen)"));
    c.colorPicker->setAccessibleName(c.colorPicker->toolTip());
    header->addWidget(c.colorPicker, 0, Qt::AlignVCenter);
    form->addRow(c.colorHeaderRow);
    connect(c.colorTarget, &QComboBox::currentIndexChanged, this, &ToolProperties::changeColorTarget);
    // This only starts the pick. The colour arrives later through EditorView::colorPicked, handled
    // below for the window's own canvas and in connectVideoCanvas for the video editor's.
    connect(c.colorPicker, &QToolButton::clicked, this,
        [this] { onCanvasUnlessBusy([](EditorView& canvas) { canvas.startColorPick(); }); });
    // A colour picked on the image canvas behind the video page is not the
    // video's.
    connect(&m_canvas, &EditorView::colorPicked, this, [this](const QColor& color) {
        // Busy is checked again because the window may have become busy between the start of the
        // pick and its result.
        if (!m_host.isBusy() && !m_host.activeVideoEditor())
            applyPaletteColor(color);
    });

    // Created before the palette because createColorPalette takes it as an argument. Its click is
    // connected separately below, since it has no fixed colour to hand to applyPaletteColor.
    c.customColor = new QPushButton(panel);
    c.colorPalette = createColorPalette(panel, QStringLiteral("color"), c.customColor, c.presetButtons,
        [this](const QColor& color) { applyPaletteColor(color); });
    c.colorPalette->setObjectName(QStringLiteral("colorPalette"));
    form->addRow(c.colorPalette);
    connect(c.customColor, &QPushButton::clicked, this, [this] {
        chooseCustomColor(m_controls.colorTarget->currentData().toString() == QLatin1StringView("fill"));
    });

    c.shareToolStyle = new QCheckBox(tr("Stil für andere Werkzeuge"), panel);
    c.shareToolStyle->setObjectName(QStringLiteral("shareToolStyle"));
    c.shareToolStyle->setToolTip(
        tr("Geänderte Eigenschaften als Vorgaben für passende Werkzeuge übernehmen. Bei einer Auswahl auch auf die "
           "passenden Elemente im aktuellen Bild oder Video anwenden."));
    form->addRow(c.shareToolStyle);
    connect(c.shareToolStyle, &QCheckBox::toggled, this, [this](bool on) {
        // The box has already flipped when this signal arrives, so a refused change refreshes the
        // panel to show the real state. The refresh must set the box with its signals blocked, or
        // this handler would run again.
        if (m_host.isBusy()) {
            refreshPropertiesPanel();
            return;
        }
        // The option is stored separately for each tool, under the tool whose style the dock shows
        // and not under m_chosenTool. A selected image object uses imageObjectTool as its key.
        // Only the flag is written; no style is copied at this moment.
        const int tool = m_imageObjectSelected ? imageObjectTool : m_styleTool;
        QSettings().setValue(toolSettingKey(tool, QStringLiteral("shareStyle")), on);
    });
}

void ToolProperties::addStyleRows(QFormLayout* form)
{
    PropertyControls& c = m_controls;
    QWidget* panel = m_panel;
    const auto restyle = [this](const QString& property, const QVariant& value) {
        // Most rows below share this check, which drops a change while the window is busy. Like
        // restyleStep, the lambda is copied into the connections and so captures nothing but this.
        if (!m_host.isBusy())
            changeStyle({property, value});
    };

    // The item data is the tool number, not the annotation kind, because the handler below looks
    // for the tool's action. The texts come from toolActionText, so the tools are not named a
    // second time here.
    QList<std::pair<QString, QVariant>> concealments;
    for (const int tool : {EditorView::Pixelate, EditorView::Blur, EditorView::BlurSmooth, EditorView::Redaction})
        concealments.append({toolActionText(tool), tool});
    c.concealmentType = comboBox(panel, "concealmentType", concealments);
    c.concealmentType->setToolTip(tr("Die Verdeckungsart des ausgewählten Bereichs sofort ändern."));
    form->addRow(tr("Verdeckungsart"), c.concealmentType);
    c.concealmentStrength = new QSpinBox(panel);
    c.concealmentStrength->setObjectName(QStringLiteral("concealmentStrength"));
    c.concealmentStrength->setRange(kMinBlockSize, kMaxBlockSize);
    c.concealmentStrength->setSuffix(QStringLiteral(" px"));
    c.concealmentStrength->setToolTip(tr("Blockgröße beziehungsweise Unschärfestärke in Bildpixeln."));
    form->addRow(tr("Stärke"), c.concealmentStrength);
    // Only the user's choice: the refresh shows the selected kind without converting it.
    connect(c.concealmentType, &QComboBox::activated, this, [this](int index) {
        if (m_host.isBusy())
            return;
        const int tool = m_controls.concealmentType->itemData(index).toInt();
        // Triggering the tool's own action sends this choice down the same path as a click on the
        // tool, so the conversion is not repeated here. QComboBox::activated also comes when the
        // current entry is picked again. A tool without an action is ignored.
        if (QAction* action = actionOfTool(m_actions->toolGroup->actions(), tool))
            action->activate(QAction::Trigger);
    });
    connect(c.concealmentStrength, &QSpinBox::valueChanged, this,
        [restyle](int size) { restyle(QStringLiteral("blockSize"), size); });

    // Keyboard tracking stays on here, so typing 12 sets the width to 1 and then to 12.
    c.strokeWidth = numberBox(panel, "strokeWidth", 0, kMaxStrokeWidth, 3, QStringLiteral(" px"));
    c.strokeWidth->setToolTip(tr("Linienbreite in ganzen Bildpixeln (0–1024)."));
    form->addRow(tr("Linienbreite"), c.strokeWidth);
    c.opacity = numberBox(panel, "opacity", 0, 100, 100, QStringLiteral(" %"));
    c.opacity->setToolTip(tr("Deckkraft in ganzen Prozent (0–100)."));
    form->addRow(tr("Deckkraft"), c.opacity);
    connect(c.strokeWidth, &QDoubleSpinBox::valueChanged, this,
        [restyle](double width) { restyle(QStringLiteral("strokeWidth"), width); });
    // The spotlight's opacity is how dark its surroundings become.
    connect(c.opacity, &QDoubleSpinBox::valueChanged, this, [this, restyle](double percent) {
        // The box counts in percent and the style in fractions, so 45 is passed on as 0.45.
        // m_styleTool is read at each change, so the same box serves the spotlight and the other
        // tools.
        restyle(m_styleTool == EditorView::Spotlight ? QStringLiteral("spotlightOpacity") : QStringLiteral("opacity"),
            percent / 100);
    });

    c.fontFamily = new QFontComboBox(panel);
    c.fontFamily->setObjectName(QStringLiteral("fontFamily"));
    // Font names can be long. Eight characters and an explicit minimum of 100 px keep the combo
    // box from widening the panel.
    c.fontFamily->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.fontFamily->setMinimumContentsLength(8);
    c.fontFamily->setMinimumWidth(100);
    form->addRow(tr("Schrift"), c.fontFamily);
    c.fontPixelSize =
        numberBox(panel, "fontPixelSize", kMinFontSize, kMaxFontSize, 24, QStringLiteral(" px"));
    c.fontPixelSize->setToolTip(tr("Schriftgröße in ganzen Bildpixeln (1–2048)."));
    form->addRow(tr("Schriftgröße"), c.fontPixelSize);
    // Only the family name is taken from the font; size, bold, italic and the other formats have
    // controls of their own.
    connect(c.fontFamily, &QFontComboBox::currentFontChanged, this,
        [restyle](const QFont& font) { restyle(QStringLiteral("fontFamily"), font.family()); });
    connect(c.fontPixelSize, &QDoubleSpinBox::valueChanged, this,
        [restyle](double size) { restyle(QStringLiteral("fontSize"), size); });

    c.textAlignmentRow = makeControlRow(panel, "textAlignmentControls");
    c.alignmentButtons = addToggleButtons(c.textAlignmentRow, "textAlignment",
        {{"textAlignLeft", ActionIcon::AlignLeft, tr("Text linksbündig"), int(Qt::AlignLeft)},
            {"textAlignCenter", ActionIcon::AlignCenter, tr("Text zentriert"), int(Qt::AlignHCenter)},
            {"textAlignJustify", ActionIcon::AlignJustify, tr("Text im Blocksatz"), int(Qt::AlignJustify)},
            {"textAlignRight", ActionIcon::AlignRight, tr("Text rechtsbündig"), int(Qt::AlignRight)}});
    for (QToolButton* button : std::as_const(c.alignmentButtons)) {
        // clicked comes from the user and not from setChecked, so a refresh can set the check
        // marks without restyling. The checked state is not used: a click on the current alignment
        // sends the same value again.
        connect(button, &QToolButton::clicked, this,
            [restyle, button] { restyle(QStringLiteral("textAlignment"), button->property("textAlignment")); });
    }
    endRow(c.textAlignmentRow);
    form->addRow(c.textAlignmentRow);

    c.lineHeight = numberBox(panel, "textLineHeight", kMinLineHeight, kMaxLineHeight, 100, QStringLiteral(" %"));
    // With tracking on, typing 250 would pass through 25, which is already a valid line height,
    // and the text would collapse for a moment.
    c.lineHeight->setKeyboardTracking(false);
    c.lineHeight->setToolTip(tr("Zeilenhöhe relativ zum normalen Zeilenabstand (25–400 %)"));
    form->addRow(tr("Zeilenhöhe"), c.lineHeight);
    // Unlike the opacity, the line height is passed on in percent: 150 stays 150.
    connect(c.lineHeight, &QDoubleSpinBox::valueChanged, this,
        [restyle](double percent) { restyle(QStringLiteral("lineHeight"), percent); });

    c.textFormatRow = makeControlRow(panel, "textFormatControls");
    c.formatButtons = addToggleButtons(c.textFormatRow, "textFormat",
        {{"textBold", ActionIcon::Bold, tr("Fett"), QStringLiteral("bold")},
            {"textItalic", ActionIcon::Italic, tr("Kursiv"), QStringLiteral("italic")},
            {"textStrikeOut", ActionIcon::StrikeOut, tr("Durchgestrichen"), QStringLiteral("strikeOut")},
            {"textUnderline", ActionIcon::Underline, tr("Unterstrichen"), QStringLiteral("underline")}});
    for (QToolButton* button : std::as_const(c.formatButtons)) {
        // Here the button's property holds the name of the style property and the checked state is
        // the value: switching Bold on sends bold = true. Each format therefore changes without
        // touching the other three.
        connect(button, &QToolButton::clicked, this,
            [restyle, button](bool on) { restyle(button->property("textFormat").toString(), on); });
    }
    endRow(c.textFormatRow);
    form->addRow(c.textFormatRow);

    c.sequenceValue = new QSpinBox(panel);
    c.sequenceValue->setObjectName(QStringLiteral("sequenceValue"));
    c.sequenceValue->setRange(1, 999'999);
    // Starts disabled because the number belongs to a selected marker, and with nothing selected
    // there is none to change.
    c.sequenceValue->setEnabled(false);
    c.sequenceValue->setToolTip(
        tr("Nummer des ausgewählten Markers. Neue Marker folgen der höchsten vorhandenen Nummer."));
    form->addRow(tr("Markernummer"), c.sequenceValue);
    // The number goes straight to the canvas and not through changeStyle, since it belongs to one
    // marker and is no default for a tool. Code that only shows a marker's number must block this
    // signal, or it would write the number back.
    connect(c.sequenceValue, &QSpinBox::valueChanged, this,
        [this](int value) { onCanvasUnlessBusy([value](EditorView& canvas) { canvas.setSequenceValue(value); }); });
}


} // namespace orvanthelix
