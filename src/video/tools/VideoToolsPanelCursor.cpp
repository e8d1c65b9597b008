// The cursor page: the drawn pointer and the click effects.

#include "video/tools/VideoToolsPanel.h"

#include "editor/ColorSwatch.h"
#include "video/model/VideoTimeline.h"
#include "video/tools/VideoSettingsPages.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

// The alpha a click fill starts with when its default is fully transparent.
constexpr int kClickFillStartAlpha = 96;

// Returns a reference into the struct so that applyEffectColor can assign through it; the const
// overload below hands out a copy for reading. Part 0 is the fill, and any other value means the
// outline.
QColor& colorOf(VideoEffectColors& colors, int part)
{
    return part == 0 ? colors.fill : colors.outline;
}

QColor colorOf(const VideoEffectColors& colors, int part)
{
    return part == 0 ? colors.fill : colors.outline;
}

// findData gives -1 for a value that has no item, and that index clears the selection instead of
// leaving a stale entry. The change handlers skip negative indexes, so the cleared selection is
// not written back as an edit.
void selectItemByData(QComboBox* combo, int value)
{
    combo->setCurrentIndex(combo->findData(value));
}

// An event with button 0 does not count as a click. An empty event list gives false, which makes
// refreshCursorPage disable the click controls and show the hint label.
bool hasClickEvents(const VideoCursorTrack& track)
{
    return std::any_of(track.inputEvents.cbegin(), track.inputEvents.cend(),
        [](const VideoInputEvent& event) { return event.button != 0; });
}

} // namespace

// Only creates and wires the controls; refreshCursorPage later gives them their values and enabled
// states. It uses the member pointers set here without checking them, so the page has to be built
// first.
QWidget* VideoToolsPanel::buildCursorPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("videoCursorSettings"));
    auto* layout = new QVBoxLayout(page);
    auto* heading = new QLabel(tr("Cursor"), page);
    heading->setProperty("role", QStringLiteral("propertyHeading"));
    layout->addWidget(heading);

    m_cursorVisibleCheck = new QCheckBox(tr("Cursor anzeigen"), page);
    m_cursorVisibleCheck->setObjectName(QStringLiteral("videoCursorVisible"));
    layout->addWidget(m_cursorVisibleCheck);

    // Each item carries its shape constant as item data. The change handler and selectItemByData
    // both go through that data and not the row number, so rows can be reordered without changing
    // what is stored.
    m_cursorShapeCombo = addComboRow(layout, page, tr("Cursorform"), "videoCursorShape");
    m_cursorShapeCombo->addItem(tr("Standard"), int(CursorShapeStandard));
    m_cursorShapeCombo->addItem(tr("Dunkler Pfeil"), int(CursorShapeDarkArrow));
    m_cursorShapeCombo->addItem(tr("Handzeiger"), int(CursorShapeHand));
    m_cursorShapeCombo->addItem(tr("Fadenkreuz"), int(CursorShapeCrosshair));
    m_cursorShapeCombo->addItem(tr("Touch-Punkt"), int(CursorShapeTouchDot));
    addEffectColorRow(layout, page, false, m_cursorColorButtons);
    addPercentRow(layout, page, tr("Cursorgröße"), "videoCursorSize", &m_cursorSizeSlider, &m_cursorSizeSpin,
        int(kMinEffectScale * 100), int(kMaxEffectScale * 100));
    m_cursorHelpLabel = new QLabel(page);
    m_cursorHelpLabel->setObjectName(QStringLiteral("videoCursorHelp"));
    m_cursorHelpLabel->setWordWrap(true);
    layout->addWidget(m_cursorHelpLabel);
    layout->addSpacing(10);

    auto* clicksHeading = new QLabel(tr("Mausklicks"), page);
    clicksHeading->setProperty("role", QStringLiteral("propertyHeading"));
    layout->addWidget(clicksHeading);
    m_clickStyleCombo = addComboRow(layout, page, tr("Klickeffekt"), "videoClickStyle");
    m_clickStyleCombo->addItem(tr("Ring"), int(ClickRing));
    m_clickStyleCombo->addItem(tr("Doppelring"), int(ClickDoubleRing));
    m_clickStyleCombo->addItem(tr("Gefüllter Punkt"), int(ClickFilledDot));
    m_clickStyleCombo->addItem(tr("Ohne Effekt"), int(ClickHidden));
    addEffectColorRow(layout, page, true, m_clickColorButtons);
    addPercentRow(layout, page, tr("Klickgröße"), "videoClickSize", &m_clickSizeSlider, &m_clickSizeSpin,
        int(kMinEffectScale * 100), int(kMaxEffectScale * 100));
    m_noClicksLabel = new QLabel(tr("Dieses Video enthält keine aufgezeichneten Mausklicks."), page);
    m_noClicksLabel->setWordWrap(true);
    layout->addWidget(m_noClicksLabel);
    layout->addStretch(1);

    // The connections come after the items are in place: the first addItem on an empty combo moves
    // its index from -1 to 0, which would otherwise reach the handler as a user's edit.
    connectPercentRow(m_cursorSizeSlider, m_cursorSizeSpin, CursorScale);
    connectPercentRow(m_clickSizeSlider, m_clickSizeSpin, ClickScale);
    // toggled fires for setChecked in refreshCursorPage as well as for a click. The
    // m_updatingControls test keeps a refresh from turning into a new edit.
    connect(m_cursorVisibleCheck, &QCheckBox::toggled, this, [this](bool visible) {
        if (m_updatingControls || m_busy || !m_cursorVisibleCheck->isEnabled())
            return;
        applyImmediate([visible](VideoPresentation& p) { p.cursorVisible = visible; }, tr("Cursor anzeigen"));
    });
    // With index -1 itemData returns an invalid variant and toInt a plain 0, which would be stored
    // as if it had been chosen; hence the test for a negative index.
    connect(m_cursorShapeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updatingControls || m_busy || !m_cursorShapeCombo->isEnabled() || index < 0)
            return;
        const int shape = m_cursorShapeCombo->itemData(index).toInt();
        applyImmediate([shape](VideoPresentation& p) { p.cursorEffects.shape = shape; }, tr("Cursorform ändern"));
    });
    connect(m_clickStyleCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updatingControls || m_busy || !m_clickStyleCombo->isEnabled() || index < 0)
            return;
        const int style = m_clickStyleCombo->itemData(index).toInt();
        applyImmediate(
            [style](VideoPresentation& p) { p.cursorEffects.clickStyle = style; }, tr("Klickeffekt ändern"));
    });
    return page;
}

// Creates the fill and outline buttons and stores them in the caller's array at the index of their
// part. The click flag selects names and tooltips here, and travels with the part into both
// handlers so that one pair of methods serves all four buttons.
void VideoToolsPanel::addEffectColorRow(QVBoxLayout* layout, QWidget* page, bool click, QToolButton* buttons[2])
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    const QString prefix = click ? QStringLiteral("videoClick") : QStringLiteral("videoCursor");
    const QString accessibleNames[2][2] = {
        {tr("Füllfarbe des Cursors"), tr("Randfarbe des Cursors")},
        {tr("Füllfarbe des Mausklicks"), tr("Randfarbe des Mausklicks")},
    };
    for (const ColorPart part : {FillColor, OutlineColor}) {
        auto* button = new QToolButton(page);
        button->setText(part == FillColor ? tr("Füllfarbe") : tr("Randfarbe"));
        button->setObjectName(prefix + (part == FillColor ? QStringLiteral("FillColor") : QStringLiteral("OutlineColor")));
        button->setIconSize(QSize(14, 14));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The main area of the button emits clicked and opens the colour dialog, while the arrow
        // beside it opens the menu with the reset action.
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setAccessibleName(accessibleNames[click][part]);
        if (!click)
            button->setToolTip(button->accessibleName());
        else
            button->setToolTip(part == FillColor ? tr("Farbe innerhalb des Rings oder Punkts.")
                                                 : tr("Farbe des Rings oder des Punktrands."));
        auto* menu = new QMenu(button);
        // Must stay the first action of the menu, because updateEffectColorButton finds it by
        // position.
        QAction* reset = menu->addAction(tr("Standardfarbe"));
        reset->setObjectName(button->objectName() + QStringLiteral("Reset"));
        button->setMenu(menu);
        connect(button, &QToolButton::clicked, this, [this, click, part] { chooseEffectColor(click, part); });
        // An invalid QColor stands for "no colour of its own": storing it makes the button and the
        // dialog fall back to the default of the current shape or click style.
        connect(reset, &QAction::triggered, this, [this, click, part] { applyEffectColor(click, part, QColor()); });
        row->addWidget(button, 1);
        buttons[part] = button;
    }
    layout->addLayout(row);
}

// Opens the dialog and returns at once; the chosen colour arrives later through colorSelected, and
// a cancelled dialog changes nothing.
void VideoToolsPanel::chooseEffectColor(bool click, ColorPart part)
{
    QToolButton* button = click ? m_clickColorButtons[part] : m_cursorColorButtons[part];
    if (m_busy || !button->isEnabled())
        return;
    // The colours below are read from the timeline, so a pending edit has to be committed first to
    // be taken into account.
    commitPendingPresentation();
    const VideoCursorEffects& effects = m_timeline.presentation().cursorEffects;
    const VideoEffectColors defaults
        = click ? defaultClickColors(effects.clickStyle, 1) : defaultCursorColors(effects.shape);
    const QColor current = colorOf(click ? effects.clickColors : effects.cursorColors, part);
    QColor start = current;
    if (!start.isValid()) {
        start = colorOf(defaults, part);
        // A default fill with alpha 0 would open the dialog on an invisible colour, and a newly
        // picked hue would stay invisible too. The outline's colour at alpha 96 of 255 is offered
        // instead. A stored fill skips this, even a fully transparent one, since it is valid.
        if (click && part == FillColor && start.alpha() == 0) {
            start = defaults.outline;
            start.setAlpha(kClickFillStartAlpha);
        }
    }
    auto* dialog = new QColorDialog(this);
    dialog->setObjectName(QStringLiteral("videoEffectColorDialog"));
    dialog->setWindowTitle(button->accessibleName());
    dialog->setOption(QColorDialog::ShowAlphaChannel);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    // After the alpha option, which a colour set before it would lose.
    dialog->setCurrentColor(start);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QColorDialog::colorSelected, this,
        [this, click, part](const QColor& color) { applyEffectColor(click, part, color); });
    dialog->open();
}

// Checks the busy and enabled states again, because either can have changed while the dialog was
// open.
void VideoToolsPanel::applyEffectColor(bool click, ColorPart part, const QColor& color)
{
    QToolButton* button = click ? m_clickColorButtons[part] : m_cursorColorButtons[part];
    if (m_busy || !button->isEnabled())
        return;
    applyImmediate(
        [click, part, color](VideoPresentation& p) {
            // Both operands are non-const lvalues of one type, so the conditional yields a
            // reference and the assignment lands in p itself.
            colorOf(click ? p.cursorEffects.clickColors : p.cursorEffects.cursorColors, part) = color;
        },
        tr("Farbe ändern"));
}

// Reads the displayed presentation, so a pending edit shows in the controls before it is
// committed. The cursor track comes from the timeline and decides what can be edited at all.
void VideoToolsPanel::refreshCursorPage()
{
    const VideoPresentation& presentation = displayedPresentation();
    const VideoCursorEffects& effects = presentation.cursorEffects;
    const VideoCursorTrack& track = m_timeline.cursorTrack();
    const bool hasCursorData = !track.samples.isEmpty();

    m_cursorVisibleCheck->setChecked(presentation.cursorVisible);
    selectItemByData(m_cursorShapeCombo, effects.shape);
    // Rounded, not truncated: a double 1.15 times 100 is slightly below 115 and would otherwise
    // show as 114.
    const int cursorPercent = int(std::lround(presentation.cursorScale * 100));
    m_cursorSizeSlider->setValue(cursorPercent);
    m_cursorSizeSpin->setValue(cursorPercent);
    for (QWidget* control : {static_cast<QWidget*>(m_cursorVisibleCheck), static_cast<QWidget*>(m_cursorShapeCombo),
             static_cast<QWidget*>(m_cursorSizeSlider), static_cast<QWidget*>(m_cursorSizeSpin)})
        control->setEnabled(hasCursorData);

    // Recorded pointer pictures keep their own colours in the standard shape.
    bool anyPicture = false;
    // Stays false together with anyPicture for the other shapes and when no sample is visible;
    // hidden samples are skipped because their picture is not drawn.
    bool anyWithout = false;
    if (effects.shape == CursorShapeStandard) {
        for (const VideoCursorSample& sample : track.samples) {
            if (!sample.visible)
                continue;
            (sample.shape.isNull() ? anyWithout : anyPicture) = true;
        }
    }
    if (!hasCursorData)
        m_cursorHelpLabel->setText(tr("Dieses Video enthält keine getrennten Cursordaten. Ein fest aufgenommener "
                                      "Zeiger kann nachträglich nicht verändert werden."));
    else if (anyPicture)
        m_cursorHelpLabel->setText(
            tr("Aufgezeichnete Cursorbilder behalten im Standardmodus ihre Farben. Andere Cursorformen sind einfärbbar."));
    else
        m_cursorHelpLabel->setText(tr("Form, Größe und Sichtbarkeit des aufgezeichneten Zeigers sind bearbeitbar."));

    const bool hasClicks = hasClickEvents(track);
    selectItemByData(m_clickStyleCombo, effects.clickStyle);
    m_clickStyleCombo->setEnabled(hasClicks);
    const int clickPercent = int(std::lround(effects.clickScale * 100));
    m_clickSizeSlider->setValue(clickPercent);
    m_clickSizeSpin->setValue(clickPercent);
    // The style combo depends on hasClicks alone, so that another style can still be picked after
    // the effect was hidden. Size and colours have nothing to act on then and are disabled.
    const bool clickEffectShown = hasClicks && effects.clickStyle != ClickHidden;
    m_clickSizeSlider->setEnabled(clickEffectShown);
    m_clickSizeSpin->setEnabled(clickEffectShown);
    m_noClicksLabel->setVisible(!hasClicks);

    // The colours are pointless only when every visible sample brings its own picture. Three
    // samples with pictures disable the buttons; if one of the three has none, anyWithout is true
    // and they stay enabled, as that sample can take the colours.
    const bool cursorColorsMatter = hasCursorData && !(anyPicture && !anyWithout);
    const VideoEffectColors cursorDefaults = defaultCursorColors(effects.shape);
    const VideoEffectColors clickDefaults = defaultClickColors(effects.clickStyle, 1);
    for (const ColorPart part : {FillColor, OutlineColor}) {
        updateEffectColorButton(cursorColorsMatter, m_cursorColorButtons[part], colorOf(effects.cursorColors, part),
            colorOf(cursorDefaults, part));
        updateEffectColorButton(clickEffectShown, m_clickColorButtons[part], colorOf(effects.clickColors, part),
            colorOf(clickDefaults, part));
    }
}

// The swatch shows the colour in effect, which is the stored one if valid and the default
// otherwise. The reset action is enabled only while a stored colour exists to be removed.
void VideoToolsPanel::updateEffectColorButton(bool enabled, QToolButton* button, const QColor& color,
    const QColor& defaultColor)
{
    setSwatchIcon(button, color.isValid() ? color : defaultColor);
    button->setEnabled(enabled);
    if (QMenu* menu = button->menu(); menu && !menu->actions().isEmpty())
        menu->actions().constFirst()->setEnabled(enabled && color.isValid());
}

} // namespace orvanthelix
