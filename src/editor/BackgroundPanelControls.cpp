// The widgets of the background panel, how they show the document's
// background, and the panel's colours.

#include "editor/BackgroundPanel.h"

#include "document/BackgroundStyleJson.h"
#include "document/Document.h"
#include "editor/BackgroundGradients.h"
#include "editor/CircleSwatchLayout.h"
#include "editor/ColorSwatch.h"
#include "editor/SquareSwatchLayout.h"
#include "editor/SwatchButton.h"
#include "video/recording/WheelSafeSlider.h"
#include "video/widgets/TransientErrorLabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanthelix {
namespace {

// These names tie widgets to code elsewhere in the file. TileProperty is matched by the
// QToolButton[backgroundTile="true"] rules in refreshTheme, so renaming it means changing the
// style sheet too. The other two store a button's flags or colour, which syncControls reads back
// to decide what is checked.
constexpr char TileProperty[] = "backgroundTile";
constexpr char AlignmentProperty[] = "backgroundAlignment";
constexpr char ColorProperty[] = "backgroundColor";

// The label is only marked for translation here; buildControls passes it through tr() when it
// creates the button, so the table itself holds plain source strings.
struct AlignmentChoice {
    const char* label;
    int flags;
};

// Row by row from the top left: entry i belongs in row i / 3, column i % 3. The grid in
// buildControls and the block drawn by alignmentIcon use the same formula, so reordering entries
// would make icons and flags disagree. Each entry combines exactly one vertical and one horizontal
// flag, because syncControls compares the whole value.
const AlignmentChoice AlignmentChoices[] = {
    {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Oben links"), Qt::AlignTop | Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Oben mittig"), Qt::AlignTop | Qt::AlignHCenter},
    {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Oben rechts"), Qt::AlignTop | Qt::AlignRight},
    {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Mittig links"), Qt::AlignVCenter | Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Zentriert"), Qt::AlignVCenter | Qt::AlignHCenter},
    {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Mittig rechts"), Qt::AlignVCenter | Qt::AlignRight},
    {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Unten links"), Qt::AlignBottom | Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Unten mittig"), Qt::AlignBottom | Qt::AlignHCenter},
    {QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Unten rechts"), Qt::AlignBottom | Qt::AlignRight},
};

// Pairs a swatch's tooltip with the number in its object name. The colour is not stored here;
// buildControls takes it from the colour list at the same index.
struct PaletteChoice {
    int number; // of the object name; not the layout order
    const char* name;
};

// Layout order: the standard colours, then the light ones, eight per row.
const PaletteChoice StandardChoices[] = {
    {0, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Schwarz")},
    {1, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Weiß")},
    {2, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Rot")},
    {8, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Orange")},
    {3, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Gelb")},
    {4, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Grün")},
    {5, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Blau")},
    {6, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Violett")},
};
// Entry i is paired with lightSwatchColors().at(i), so both must keep the same order. The number
// has no part in that: "Grau" at index 1 gets the second light colour but the object name
// backgroundColor7.
const PaletteChoice LightChoices[] = {
    {10, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Dunkelgrau")},
    {7, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Grau")},
    {9, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Rosa")},
    {11, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Hellorange")},
    {12, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Hellgelb")},
    {13, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Hellgrün")},
    {14, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Hellblau")},
    {15, QT_TRANSLATE_NOOP("orvanthelix::BackgroundPanel", "Hellviolett")},
};

// The default QSize is invalid and stands for the automatic format. It must stay first, since
// syncControls selects index 0 for an empty ratio and searches for the others from index 1.
const QSize AspectRatios[] = {QSize(), QSize(1, 1), QSize(16, 9), QSize(4, 3), QSize(3, 2), QSize(9, 16)};

// For buttons that show only an icon, a colour or a symbol: the accessible name gives screen
// readers the text that others see as the tooltip.
void setTips(QWidget* widget, const QString& text)
{
    widget->setToolTip(text);
    widget->setAccessibleName(text);
}

// A guide line with the two blocks centred on it; rotated for the vertical one.
QIcon centringIcon(const QPalette& palette, bool vertical)
{
    // Drawn at twice the 24 by 24 units used below, so the icon has pixels to spare on
    // high-density screens. The scale of 2 lets all coordinates stay in the smaller grid.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    if (vertical) {
        // Moving by 24 before rotating keeps the picture inside the pixmap: a point (x, y) lands
        // at (24 - y, x). The guide line from (12, 3) to (12, 21) thus runs from (21, 12) to (3,
        // 12), which is horizontal.
        painter.translate(24, 0);
        painter.rotate(90);
    }
    painter.setPen(QPen(palette.color(QPalette::ButtonText), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(QPointF(12, 3), QPointF(12, 21));
    painter.setBrush(palette.color(QPalette::Base));
    painter.drawRect(QRectF(6, 6, 12, 4));
    painter.drawRect(QRectF(8, 14, 8, 4));
    painter.end();
    return QIcon(pixmap);
}

// A frame with a small block at the position of alignment number index.
QIcon alignmentIcon(const QPalette& palette, int index)
{
    QPixmap pixmap(20, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette.color(QPalette::Text);
    painter.setPen(QPen(text, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1, 1, 18, 16), 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(text);
    // The block moves in steps of 4 units. Index 5 is column 2, row 1, so it starts at (11, 7);
    // index 8 starts at (11, 11) and ends at (17, 15), two units inside the frame, the same gap as
    // index 0 has at the top left.
    painter.drawRoundedRect(QRectF(3 + 4 * (index % 3), 3 + 4 * (index / 3), 6, 4), 1, 1);
    painter.end();
    return QIcon(pixmap);
}

// Leaves out the alpha channel, so the style sheet gets plain #rrggbb and a translucent palette
// colour comes out opaque.
QString hexName(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

} // namespace

// Returns the label so that a caller can adjust it further, as buildControls does to enlarge the
// title. All section labels share one object name, so it does not identify a single label.
QLabel* BackgroundPanel::addSectionLabel(QVBoxLayout* layout, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("backgroundSection"));
    QFont font = label->font();
    font.setWeight(QFont::Weight(700));
    label->setFont(font);
    layout->addWidget(label);
    return label;
}

// Builds one setting as a caption with spin box and a slider beneath. The slider takes objectName
// itself and the spin box adds "Value", for example backgroundPadding and backgroundPaddingValue.
// Both get the same range, so either can show any value the other produces.
void BackgroundPanel::addNumber(QVBoxLayout* layout, const QString& label, const char* objectName,
    const BackgroundIntegerKey& range, const QString& suffix, int BackgroundStyle::*field, const QString& toolTip)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    QSpinBox* spinBox = addValueBox(
        column, label, QLatin1String(objectName) + QStringLiteral("Value"), field, range, suffix, 86, toolTip);

    auto* slider = new WheelSafeSlider(Qt::Horizontal);
    slider->setObjectName(QLatin1String(objectName));
    slider->setRange(range.minimum, range.maximum);
    slider->setToolTip(toolTip);
    slider->setAccessibleName(label);
    column->addWidget(slider);
    layout->addLayout(column);

    // The handlers keep the row's index rather than a reference, because adding further rows may
    // move the entries in memory. This requires that rows are not removed or reordered afterwards.
    const std::size_t row = m_numberRows.size();
    m_numberRows.push_back({slider, spinBox, field});
    // Connected only after setRange, which can itself change the value and emit valueChanged.
    // Press, change and release are passed on separately, so the row handlers can tell a drag from
    // a single step; the spin box goes straight to applyNumber instead.
    connect(slider, &QSlider::sliderPressed, this, [this, row] { sliderPressed(row); });
    connect(slider, &QSlider::valueChanged, this, [this, row](int value) { sliderValueChanged(row, value); });
    connect(slider, &QSlider::sliderReleased, this, [this, row] { sliderReleased(row); });
}

// Also used without a slider for the two offsets. The pointer to member lets one handler serve
// every integer field of BackgroundStyle; the range is set before the signal is connected, so
// building the box does not write to the style.
QSpinBox* BackgroundPanel::addValueBox(QBoxLayout* layout, const QString& label, const QString& objectName,
    int BackgroundStyle::*field, const BackgroundIntegerKey& range, const QString& suffix, int width,
    const QString& toolTip)
{
    auto* line = new QHBoxLayout;
    auto* caption = new QLabel(label);
    auto* spinBox = new QSpinBox;
    spinBox->setObjectName(objectName);
    spinBox->setRange(range.minimum, range.maximum);
    spinBox->setSuffix(suffix);
    // A typed number is applied once, on Return or when the box loses focus.
    spinBox->setKeyboardTracking(false);
    spinBox->setFixedWidth(width);
    spinBox->setToolTip(toolTip);
    caption->setBuddy(spinBox);
    line->addWidget(caption, 1);
    line->addWidget(spinBox);
    layout->addLayout(line);
    connect(spinBox, &QSpinBox::valueChanged, this, [this, field](int value) { applyNumber(field, value); });
    return spinBox;
}

void BackgroundPanel::applyNumber(int BackgroundStyle::*field, int value)
{
    // Changes this one field and leaves enabled and kind as they are, so a number cannot switch
    // the background on.
    applyStyleChange([field, value](BackgroundStyle& style) { style.*field = value; });
}

// Creates the widgets and connects them; their state comes from syncControls and their colours and
// icons from refreshTheme. Both use the member pointers set here without checking them, so this
// must run before either. Handlers do not set other widgets directly but go through the style or a
// method of the panel.
void BackgroundPanel::buildControls()
{
    setObjectName(QStringLiteral("backgroundPanel"));
    setMinimumWidth(0);
    auto* panelLayout = new QVBoxLayout(this);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("backgroundScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The contents follow the viewport's width, and with the horizontal bar off anything wider
    // would be cut off. That is why the widgets below are kept narrow or allowed to shrink.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelLayout->addWidget(scroll);

    m_contents = new QWidget;
    m_contents->setObjectName(QStringLiteral("backgroundContents"));
    auto* layout = new QVBoxLayout(m_contents);
    layout->setContentsMargins(18, 20, 18, 20);
    layout->setSpacing(10);

    QLabel* title = addSectionLabel(layout, tr("Hintergrund"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
    title->setFont(titleFont);

    addSectionLabel(layout, tr("Presets"));
    auto* presetRow = new QHBoxLayout;
    m_presetBox = new QComboBox;
    m_presetBox->setObjectName(QStringLiteral("backgroundSavedPresets"));
    m_presetBox->setMinimumWidth(0);
    // Without this policy the box would ask for the width of its longest entry, and one long
    // preset name could widen the whole panel.
    m_presetBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_presetBox->setMinimumContentsLength(8);
    m_presetBox->setToolTip(tr("Gespeicherten Hintergrund mit allen Einstellungen laden."));
    m_presetBox->setAccessibleName(tr("Hintergrund-Presets"));
    m_savePresetButton = new QToolButton;
    m_savePresetButton->setObjectName(QStringLiteral("backgroundSavePreset"));
    m_savePresetButton->setText(QStringLiteral("+"));
    setTips(m_savePresetButton, tr("Aktuellen Hintergrund als Preset speichern …"));
    m_removePresetButton = new QToolButton;
    m_removePresetButton->setObjectName(QStringLiteral("backgroundRemovePreset"));
    m_removePresetButton->setText(QStringLiteral("\u2212"));
    setTips(m_removePresetButton, tr("Ausgewähltes Preset löschen; die aktuelle Gestaltung bleibt erhalten."));
    presetRow->addWidget(m_presetBox, 1);
    presetRow->addWidget(m_savePresetButton);
    presetRow->addWidget(m_removePresetButton);
    layout->addLayout(presetRow);
    // activated is emitted only when the user picks an entry, even the one already selected, so a
    // preset can be loaded again by choosing it. Index 0 is the entry for the user's own settings
    // and has no preset to load.
    connect(m_presetBox, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            applyPreset(m_presetBox->itemData(index).toString());
    });
    connect(m_savePresetButton, &QToolButton::clicked, this, &BackgroundPanel::askPresetName);
    connect(m_removePresetButton, &QToolButton::clicked, this,
        [this] { deletePreset(m_presetBox->currentData().toString()); });

    m_noneButton = new QPushButton(tr("Ohne Hintergrund"));
    m_noneButton->setObjectName(QStringLiteral("backgroundNone"));
    m_noneButton->setCheckable(true);
    m_noneButton->setToolTip(tr("Hintergrund entfernen und die ursprünglichen Bildmaße wiederherstellen."));
    layout->addWidget(m_noneButton);
    // Clears only the switch. Colours, kind, image and numbers stay in the style, so the tiles and
    // buttons that set enabled again find the old padding and shadow.
    connect(m_noneButton, &QPushButton::clicked, this,
        [this] { applyStyleChange([](BackgroundStyle& style) { style.enabled = false; }); });

    addSectionLabel(layout, tr("Farbverläufe"));
    auto* gradientGrid = new SquareSwatchLayout;
    gradientGrid->setContentsMargins(0, 0, 0, 0);
    gradientGrid->setSpacing(7);
    const QList<GradientSwatch> gradients = backgroundGradients();
    for (qsizetype i = 0; i < gradients.size(); ++i) {
        // A copy, because the click handler outlives the local list and needs its own colours.
        const GradientSwatch gradient = gradients.at(i);
        auto* tile = new SwatchButton(gradient.color, gradient.color2, gradient.color3);
        tile->setObjectName(QStringLiteral("backgroundGradient%1").arg(i));
        tile->setCheckable(true);
        tile->setProperty(TileProperty, true);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tile->setMinimumSize(24, 24);
        setTips(tile, tr(gradient.name));
        gradientGrid->addWidget(tile);
        m_gradientTiles.append(tile);
        connect(tile, &QToolButton::clicked, this, [this, gradient] {
            // Sets kind and all three colours together, the same fields that syncControls compares
            // to find the checked tile. An image already in the style is not removed.
            applyStyleChange([gradient](BackgroundStyle& style) {
                style.enabled = true;
                style.kind = BackgroundGradient;
                style.color = gradient.color;
                style.color2 = gradient.color2;
                style.color3 = gradient.color3;
            });
        });
    }
    layout->addLayout(gradientGrid);

    addSectionLabel(layout, tr("Einfarbig"));
    auto* palette = new QWidget;
    palette->setObjectName(QStringLiteral("backgroundSolidPalette"));
    palette->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    CircleSwatchLayout* swatches = createCircleSwatchLayout(9, 10);
    palette->setLayout(swatches);
    // Captures by reference and is called only within this function. The inner click handler lives
    // as long as the swatch and therefore copies the colour.
    const auto addColorSwatch = [&](const PaletteChoice& choice, const QColor& color) {
        auto* swatch = new QToolButton;
        swatch->setObjectName(QStringLiteral("backgroundColor%1").arg(choice.number));
        setTips(swatch, tr(choice.name));
        swatch->setProperty(ColorProperty, color);
        configureColorSwatch(swatch, SolidColorSwatch, color);
        swatches->addWidget(swatch);
        m_colorSwatches.append(swatch);
        connect(swatch, &QToolButton::clicked, this, [this, color] { applySolidColor(color); });
    };
    const QList<QColor> standard = standardSwatchColors();
    // Name and colour are joined by index alone. Both the table and the list need at least eight
    // entries, and index 3 must be orange in both for the tooltip to fit the swatch.
    for (int i = 0; i < 8; ++i)
        addColorSwatch(StandardChoices[i], standard.at(i));
    m_transparentSwatch = new QToolButton;
    m_transparentSwatch->setObjectName(QStringLiteral("backgroundTransparent"));
    m_transparentSwatch->setAccessibleName(tr("Transparent"));
    m_transparentSwatch->setToolTip(tr("Den Außenbereich transparent lassen; PNG erhält die Transparenz."));
    configureColorSwatch(m_transparentSwatch, TransparentSwatch, QColor());
    swatches->addWidget(m_transparentSwatch);
    // Transparency is an ordinary solid background with alpha 0, so no separate kind is needed.
    // syncControls recognises it by the alpha value alone.
    connect(m_transparentSwatch, &QToolButton::clicked, this, [this] { applySolidColor(QColor(0, 0, 0, 0)); });
    const QList<QColor> light = lightSwatchColors();
    for (int i = 0; i < 8; ++i)
        addColorSwatch(LightChoices[i], light.at(i));
    // Has no colour property and is kept out of m_colorSwatches, since it stands for whatever
    // solid colour no other swatch matches.
    m_customColorSwatch = new QToolButton;
    m_customColorSwatch->setObjectName(QStringLiteral("backgroundCustomColor"));
    m_customColorSwatch->setAccessibleName(tr("Eigene Farbe …"));
    m_customColorSwatch->setToolTip(tr("Eine eigene Hintergrundfarbe auswählen."));
    configureColorSwatch(m_customColorSwatch, CustomColorSwatch, QColor());
    swatches->addWidget(m_customColorSwatch);
    connect(m_customColorSwatch, &QToolButton::clicked, this, &BackgroundPanel::chooseCustomColor);
    layout->addWidget(palette);

    addSectionLabel(layout, tr("Bildhintergrund"));
    m_imageButton = new QPushButton(tr("Eigenes Bild öffnen …"));
    m_imageButton->setObjectName(QStringLiteral("backgroundImage"));
    m_imageButton->setToolTip(tr("Ein Bild lokal öffnen. Es wird im Orvanthelix-Projekt eingebettet."));
    layout->addWidget(m_imageButton);
    connect(m_imageButton, &QPushButton::clicked, this, &BackgroundPanel::chooseBackgroundImage);

    m_imageBlurBox = new QCheckBox(tr("Eigenes Bild weichzeichnen"));
    m_imageBlurBox->setObjectName(QStringLiteral("backgroundImageBlur"));
    m_imageBlurBox->setToolTip(tr("Das ausgewählte Hintergrundbild weichzeichnen."));
    layout->addWidget(m_imageBlurBox);
    // toggled also fires when code changes the box, which is why syncControls blocks its signals.
    // Without an image the style is left alone. Unchecking does not remove the background: it
    // returns to the sharp image, and either direction turns the background on.
    connect(m_imageBlurBox, &QCheckBox::toggled, this, [this](bool checked) {
        applyStyleChange([checked](BackgroundStyle& style) {
            if (style.image.isNull())
                return;
            style.enabled = true;
            style.kind = checked ? BackgroundBlurred : BackgroundImage;
        });
    });

    m_captureBlurButton = new QPushButton(tr("Aufnahme weichzeichnen"));
    m_captureBlurButton->setObjectName(QStringLiteral("backgroundCaptureBlur"));
    m_captureBlurButton->setCheckable(true);
    m_captureBlurButton->setToolTip(tr("Die sichtbare, bearbeitete Aufnahme als weichgezeichneten Hintergrund verwenden."));
    layout->addWidget(m_captureBlurButton);
    connect(m_captureBlurButton, &QPushButton::clicked, this, [this] {
        applyStyleChange([](BackgroundStyle& style) {
            style.enabled = true;
            style.kind = BackgroundBlurred;
            // Clearing the image is what selects the capture as the source: the kind is the same
            // as for a blurred image of the user's own, and syncControls tells the two apart by
            // whether an image is present.
            style.image = QImage();
        });
    });

    // Holds everything that matters only with a background, so that syncControls can disable it in
    // one call.
    m_settingsGroup = new QWidget;
    auto* settings = new QVBoxLayout(m_settingsGroup);
    settings->setContentsMargins(0, 8, 0, 0);
    settings->setSpacing(12);
    addNumber(settings, tr("Außenabstand"), "backgroundPadding", backgroundPaddingKey, tr(" px"),
        &BackgroundStyle::padding,
        tr("Außenabstand bei zentrierter Ausrichtung. Randpositionen verschieben die Aufnahme bündig an die Bildkante."));
    addNumber(settings, tr("Schatten"), "backgroundShadow", backgroundShadowKey, tr(" %"), &BackgroundStyle::shadow,
        tr("Stärke des weichen Schattens unter der Aufnahme."));
    addNumber(settings, tr("Ecken"), "backgroundRadius", backgroundRadiusKey, tr(" px"), &BackgroundStyle::radius,
        tr("Rundung der Aufnahme. Vorhandene transparente Bereiche bleiben erhalten."));

    const QString offsetTip = tr("Die Aufnahme verschieben. Überstehende Teile werden nur in der Ausgabe abgeschnitten.");
    m_offsetX = addValueBox(settings, tr("Verschiebung X"), QStringLiteral("backgroundOffsetX"), &BackgroundStyle::offsetX,
        backgroundOffsetXKey, tr(" px"), 106, offsetTip);
    m_offsetY = addValueBox(settings, tr("Verschiebung Y"), QStringLiteral("backgroundOffsetY"), &BackgroundStyle::offsetY,
        backgroundOffsetYKey, tr(" px"), 106, offsetTip);

    auto* centring = new QHBoxLayout;
    centring->setSpacing(6);
    // Returns the button so that the caller can keep it for its click handler and for
    // refreshTheme, which supplies the icon.
    const auto addCentring = [&](const char* objectName, const QString& label) {
        auto* button = new QToolButton;
        button->setObjectName(QLatin1String(objectName));
        setTips(button, label);
        button->setFixedSize(36, 32);
        button->setIconSize(QSize(24, 24));
        centring->addWidget(button);
        return button;
    };
    m_centerHorizontal = addCentring("backgroundCenterHorizontal", tr("Horizontal zentrieren"));
    m_centerVertical = addCentring("backgroundCenterVertical", tr("Vertikal zentrieren"));
    centring->addStretch();
    settings->addLayout(centring);
    connect(m_centerHorizontal, &QToolButton::clicked, this, [this] {
        applyStyleChange([](BackgroundStyle& style) {
            // Removes every horizontal flag except the one set next and keeps the vertical part.
            // "Unten rechts" becomes AlignBottom | AlignHCenter, which equals the entry "Unten
            // mittig", so that button is shown as checked if offsetY is 0 too.
            style.alignment &= ~int(Qt::AlignLeft | Qt::AlignRight | Qt::AlignJustify | Qt::AlignAbsolute);
            style.alignment |= Qt::AlignHCenter;
            style.offsetX = 0;
        });
    });
    connect(m_centerVertical, &QToolButton::clicked, this, [this] {
        applyStyleChange([](BackgroundStyle& style) {
            // The mirror case: only vertical flags are cleared, and offsetX keeps its value.
            // Adding AlignVCenter without clearing first would leave a mix such as top and centre
            // that matches no entry of AlignmentChoices.
            style.alignment &= ~int(Qt::AlignTop | Qt::AlignBottom | Qt::AlignBaseline);
            style.alignment |= Qt::AlignVCenter;
            style.offsetY = 0;
        });
    });

    auto* placement = new QHBoxLayout;
    auto* alignmentColumn = new QVBoxLayout;
    addSectionLabel(alignmentColumn, tr("Ausrichtung"));
    auto* alignmentGrid = new QGridLayout;
    alignmentGrid->setSpacing(3);
    alignmentGrid->setAlignment(Qt::AlignLeft);
    for (int i = 0; i < 9; ++i) {
        const AlignmentChoice& choice = AlignmentChoices[i];
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("backgroundAlignment%1").arg(i));
        button->setCheckable(true);
        button->setProperty(TileProperty, true);
        // Stored as an int so that syncControls can compare it directly with style.alignment.
        button->setProperty(AlignmentProperty, choice.flags);
        setTips(button, tr(choice.label));
        button->setFixedSize(28, 26);
        button->setIconSize(QSize(20, 18));
        alignmentGrid->addWidget(button, i / 3, i % 3);
        m_alignmentButtons.append(button);
        const int flags = choice.flags;
        connect(button, &QToolButton::clicked, this, [this, flags] {
            applyStyleChange([flags](BackgroundStyle& style) {
                // A chosen position starts without any shift. The offsets must go back to 0 here,
                // as syncControls checks a position button only while both are 0.
                style.alignment = flags;
                style.offsetX = 0;
                style.offsetY = 0;
            });
        });
    }
    alignmentColumn->addLayout(alignmentGrid);
    placement->addLayout(alignmentColumn);

    auto* ratioColumn = new QVBoxLayout;
    addSectionLabel(ratioColumn, tr("Seitenverhältnis"));
    m_ratioBox = new QComboBox;
    m_ratioBox->setObjectName(QStringLiteral("backgroundRatio"));
    m_ratioBox->setToolTip(tr("Das Format des fertigen Bildes. Die Aufnahme wird vollständig erhalten."));
    for (const QSize& ratio : AspectRatios) {
        const QString text = ratio.isValid() ? tr("%1:%2").arg(ratio.width()).arg(ratio.height()) : tr("Automatisch");
        m_ratioBox->addItem(text, ratio);
    }
    ratioColumn->addWidget(m_ratioBox);
    ratioColumn->addStretch();
    placement->addLayout(ratioColumn, 1);
    settings->addLayout(placement);
    // Connected after the box is filled, because adding the first item to an empty combo box makes
    // it current and emits this signal. The index is -1 when syncControls finds no matching ratio
    // or the box is emptied, and then there is no format to apply.
    connect(m_ratioBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        const QSize ratio = m_ratioBox->itemData(index).toSize();
        applyStyleChange([ratio](BackgroundStyle& style) { style.aspectRatio = ratio; });
    });
    layout->addWidget(m_settingsGroup);

    m_errorLabel = new TransientErrorLabel(m_contents);
    m_errorLabel->setObjectName(QStringLiteral("backgroundError"));
    layout->addWidget(m_errorLabel);
    layout->addStretch();

    // Comes last because a scroll area expects the widget's layout to be in place when the widget
    // is set. The scroll area then owns the contents.
    scroll->setWidget(m_contents);
}

// Copies the document's background into the widgets, never the other way. Widgets that report
// every value change have their signals blocked while they are set, since they would otherwise
// write the value back as a new edit. The buttons need no blocker: they are connected to clicked,
// which setChecked does not emit.
void BackgroundPanel::syncControls()
{
    if (!documentAlive())
        return;
    const DocumentState& state = m_document.state();
    const BackgroundStyle& style = state.background;
    // While the background is off, the stored kind and colour are ignored, so no tile or swatch is
    // checked and only the button for no background is.
    const bool solid = style.enabled && style.kind == BackgroundSolid;

    m_contents->setEnabled(!state.baseImage.isNull());
    syncPresetBox();
    m_noneButton->setChecked(!style.enabled);
    m_settingsGroup->setEnabled(style.enabled);

    for (SwatchButton* tile : std::as_const(m_gradientTiles)) {
        // All three colours must match. Two gradients that share their first two colours are still
        // told apart by the third.
        tile->setChecked(style.enabled && style.kind == BackgroundGradient && style.color == tile->color()
            && style.color2 == tile->color2() && style.color3 == tile->color3());
    }
    bool paletteChecked = false;
    for (QToolButton* swatch : std::as_const(m_colorSwatches)) {
        const bool checked = solid && style.color == swatch->property(ColorProperty).value<QColor>();
        swatch->setChecked(checked);
        paletteChecked = paletteChecked || checked;
    }
    m_transparentSwatch->setChecked(solid && style.color.alpha() == 0);
    // The fallback for an opaque or translucent solid colour that is not in the palette. A custom
    // choice equal to a palette colour checks that palette swatch instead, so the loop above has
    // to run first.
    m_customColorSwatch->setChecked(solid && style.color.alpha() > 0 && !paletteChecked);

    const bool hasImage = !style.image.isNull();
    m_imageButton->setText(hasImage ? tr("Eigenes Bild ersetzen …") : tr("Eigenes Bild öffnen …"));
    {
        const QSignalBlocker blocker(m_imageBlurBox);
        m_imageBlurBox->setEnabled(hasImage);
        // The check box and the capture button share BackgroundBlurred; hasImage decides which of
        // them is on, so they are never checked together.
        m_imageBlurBox->setChecked(style.enabled && style.kind == BackgroundBlurred && hasImage);
    }
    m_captureBlurButton->setChecked(style.enabled && style.kind == BackgroundBlurred && !hasImage);

    for (const NumberRow& row : m_numberRows)
        showRowValue(row, style.*row.field, true);
    {
        const QSignalBlocker blockX(m_offsetX);
        const QSignalBlocker blockY(m_offsetY);
        m_offsetX->setValue(style.offsetX);
        m_offsetY->setValue(style.offsetY);
    }
    // With any offset the capture no longer sits at a named position. For "Oben links" with an
    // offsetX of 12, no button is checked, though the alignment flags still match.
    const bool centredPlacement = style.offsetX == 0 && style.offsetY == 0;
    for (QToolButton* button : std::as_const(m_alignmentButtons))
        button->setChecked(centredPlacement && style.alignment == button->property(AlignmentProperty).toInt());

    // Stays -1 for a ratio that the list lacks, such as 21:9, and the box then shows no selection
    // rather than a wrong one. An empty ratio means automatic whether it is invalid or 0 by 0.
    int ratioIndex = -1;
    if (style.aspectRatio.isEmpty()) {
        ratioIndex = 0;
    } else {
        for (int i = 1; i < m_ratioBox->count(); ++i) {
            if (m_ratioBox->itemData(i).toSize() == style.aspectRatio)
                ratioIndex = i;
        }
    }
    const QSignalBlocker ratioBlocker(m_ratioBox);
    m_ratioBox->setCurrentIndex(ratioIndex);
}

// Shows a value in a row without reporting it as an edit. With includeSpinBox false only the
// slider moves and the spin box keeps its number. Both widgets limit the value to their range, and
// with signals blocked a limited value is not written back to the style.
void BackgroundPanel::showRowValue(const NumberRow& row, int value, bool includeSpinBox)
{
    {
        const QSignalBlocker blocker(row.slider);
        row.slider->setValue(value);
    }
    if (includeSpinBox) {
        const QSignalBlocker blocker(row.spinBox);
        row.spinBox->setValue(value);
    }
}

void BackgroundPanel::refreshTheme()
{
    // Setting the style sheet sends change events to the widgets. If one of them leads back here,
    // the flag ends the inner call instead of letting the two repeat without end.
    if (m_refreshingTheme)
        return;
    m_refreshingTheme = true;
    // Resets the flag on every way out of the function, so a later theme change is not ignored.
    const auto done = qScopeGuard([this] { m_refreshingTheme = false; });

    const QPalette palette = QApplication::palette();
    // A lightness runs from 0 to 255, so a window colour of 127 counts as dark and 128 as light.
    // Only the border colour depends on it.
    const bool dark = palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
    const QColor border = dark ? palette.color(QPalette::Mid) : QColor(0xc7cdd6);
    // The placeholders follow the order of the arguments below: %1 base, %2 text, %3 mid, %4
    // alternate base, %5 highlight, %6 link, %7 border. One arg() call fills them all, so a new
    // colour has to be added at the end or the numbers shift.
    const QString sheet = QStringLiteral(
        "QWidget#backgroundContents { background:%1; color:%2; }\n"
        "QScrollArea#backgroundScroll { background:%1; border:0; }\n"
        "QPushButton { background:%1; color:%2; border:1px solid %7; border-radius:6px; padding:6px 5px; }\n"
        "QPushButton:hover { background:%4; }\n"
        "QPushButton:checked { border-color:%5; }\n"
        "QToolButton[backgroundTile=\"true\"] { padding:2px; background:transparent; border:2px solid transparent; border-radius:7px; }\n"
        "QToolButton[backgroundTile=\"true\"]:hover { background:%4; }\n"
        "QToolButton[backgroundTile=\"true\"]:checked { border-color:%5; }\n"
        "QToolButton[backgroundTile=\"true\"]:focus { border-color:%5; }\n"
        "QSlider::groove:horizontal { background:%3; height:4px; border-radius:2px; }\n"
        "QSlider::sub-page:horizontal { background:%5; border-radius:2px; }\n"
        "QSlider::handle:horizontal { background:%5; width:12px; margin:-5px 0; border-radius:6px; }\n"
        "QLabel#backgroundError { color:%6; }")
        .arg(hexName(palette.color(QPalette::Base)), hexName(palette.color(QPalette::Text)),
            hexName(palette.color(QPalette::Mid)), hexName(palette.color(QPalette::AlternateBase)),
            hexName(palette.color(QPalette::Highlight)), hexName(palette.color(QPalette::Link)), hexName(border));
    setStyleSheet(sheet);

    // The icons are pixmaps with the palette's colours painted in, so unlike the style sheet rules
    // they must be drawn again for each theme.
    m_centerHorizontal->setIcon(centringIcon(palette, false));
    m_centerVertical->setIcon(centringIcon(palette, true));
    for (int i = 0; i < m_alignmentButtons.size(); ++i)
        m_alignmentButtons.at(i)->setIcon(alignmentIcon(palette, i));
}

} // namespace orvanthelix
