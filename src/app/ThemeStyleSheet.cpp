/*
 * Builds the Qt style sheet of the light or the dark look from one text template. themeStyleSheet
 * first puts the sheet together, adding the rules that only one look has, then swaps the
 * placeholder words for colours and last for image names. The pieces are joined before the colour
 * pass because they contain placeholders themselves. Most colours come from themeColors,
 * neutralBorderColor and workspaceBackground; a few shades are literals picked here by the flag.
 * The work is plain text substitution without state between calls, so the order of the steps is
 * what keeps the result well formed.
 */
#include "app/Theme.h"

#include <QLatin1StringView>

#include <utility>

namespace orvanthelix {
namespace {

// The sheet of both looks. Words starting with "@" are filled in by
// themeStyleSheet; widgets are matched by object name and by the dynamic
// properties "role" and "toolDropdown". Where rules of equal specificity set
// the same property the later one wins, so the order below matters.
constexpr QLatin1StringView styleSheetTemplate{R"qss(
QMainWindow#OrvanthelixEditor { background: @background; color: @text; border: 1px solid @line; }
QMainWindow#OrvanthelixEditor::separator { background: @line; width: 1px; height: 1px; }
QWidget#headerControls { background: @background; }

QToolBar#captureToolbar, QWidget#propertiesPanel, QWidget#archiveBar, QWidget#captureArchiveStrip { background: @panel; color: @text; }
QWidget#editorCanvas, QWidget#canvasHeader, QWidget#zoomBar { background: @canvas; color: @muted; }
QWidget#archiveBar { border-top: 1px solid @line; }
QWidget#captureActionCluster { background: transparent; }

QWidget#archiveWorkspace { background: @canvas; color: @text; }
QWidget#archiveFilters { background: @panel; color: @text; border-left: 1px solid @line; }
QWidget#archiveWorkspaceHeader { background: @canvas; color: @text; }
QWidget#archiveWorkspaceHeader QToolButton { background: transparent; color: @text; border: 1px solid @line; border-radius: 6px; padding: 7px; }
QWidget#archiveWorkspaceHeader QToolButton:hover { background: @soft; }
QListWidget#captureArchiveList { background: @canvas; color: @text; border: 0; outline: 0; }
QListWidget#captureArchiveList::item { background: @panel; border: 1px solid @line; border-radius: 8px; padding: 6px; }
QListWidget#captureArchiveList::item:selected { background: @selected; border: 2px solid @accent; color: @text; }
QListWidget#captureArchiveList::item:hover { border-color: @active; }
QTreeWidget#archiveFilterTree { background: @panel; color: @text; border: 0; outline: 0; }
QTreeWidget#archiveFilterTree::item { padding: 7px 3px; border-radius: 5px; }
QTreeWidget#archiveFilterTree::item:selected { background: @selected; color: @active; }
QLabel#archiveWorkspaceStatus { color: @muted; }

QWidget#videoWorkspace, QWidget#videoTimelineContents { background: @videoWorkspace; color: @text; }
QGraphicsView#videoAnnotationView { border: 1px solid @line; border-radius: 6px; }
QScrollArea#videoFilmstripScroll { background: @videoWorkspace; border: 1px solid @line; border-left: 0; border-right: 1px solid transparent; border-bottom: 1px solid transparent; border-radius: 6px; }
QWidget#videoWorkspace QPushButton { background: @control; color: @text; border: 1px solid @neutralBorder; border-radius: 6px; padding: 6px 9px; }
QWidget#videoWorkspace QPushButton:hover { background: @soft; }
QWidget#videoWorkspace QPushButton:checked { background: @selected; border-color: @active; }
QWidget#videoWorkspace QPushButton:disabled { color: @iconMuted; }

QToolBar#captureToolbar { border: 0; border-bottom: 1px solid @line; padding: 8px 12px; spacing: 5px; }
QToolBar#captureToolbar::separator { background: @line; width: 1px; height: 26px; margin: 5px; }
QToolBar#toolsToolbar { background: @panel; border: 0; border-right: 1px solid @line; spacing: 5px; padding: 10px 7px; }
QToolBar#toolsToolbar::separator { background: @line; width: 24px; height: 1px; margin: 6px 4px; }
QDockWidget#propertiesDock { background: @panel; color: @text; border: 0; border-left: 1px solid @line; }
QScrollArea#propertiesScroll { background: @panel; border: 0; }
QWidget#propertiesPanel { border: 0; }
QListWidget#archiveThumbnails { background: @panel; color: @text; border: 0; outline: 0; }
QListWidget#archiveThumbnails::item { border: 1px solid transparent; border-radius: 4px; }
QListWidget#archiveThumbnails::item:selected { background: @selected; border-color: @active; color: @text; }
QLabel#archiveStripStatus { color: @muted; font-size: 11px; }
QStatusBar#editorFooter, QWidget#editorFooter { background: @background; color: @muted; border-top: 1px solid @line; }
QStatusBar#editorFooter::item { border: 0; }
QLabel#editorBrand { color: @text; font-size: 18px; font-weight: 600; padding: 0; }
QWidget#windowControls QToolButton { background: transparent; color: @text; border: 1px solid transparent; border-radius: 6px; padding: 4px; }
QWidget#windowControls QToolButton:hover { background: @soft; border-color: @line; }
QWidget#windowControls QToolButton:pressed { background: @selected; }
QWidget#windowControls QToolButton#windowCloseButton:hover { background: @selected; border-color: @active; }

QLabel[role="emptyTitle"] { color: @text; font-size: 22px; font-weight: 600; }
QLabel#propertyHeading, QLabel[role="propertyHeading"] { color: @text; font-size: 16px; font-weight: 600; }
QLabel[role="muted"], QLabel#propertiesHelp, QWidget#canvasHeader QLabel { color: @muted; }
QWidget#zoomBar QLabel { color: @text; }

QToolBar#captureToolbar QToolButton, QWidget#captureActionCluster QToolButton, QToolBar#toolsToolbar QToolButton, QWidget#canvasHeader QToolButton, QWidget#zoomBar QToolButton, QWidget#archiveBar QToolButton { background: transparent; color: @text; border: 1px solid transparent; border-radius: 7px; padding: 6px; }
QToolBar#captureToolbar QToolButton:hover, QWidget#captureActionCluster QToolButton:hover, QToolBar#toolsToolbar QToolButton:hover, QWidget#canvasHeader QToolButton:hover, QWidget#zoomBar QToolButton:hover, QWidget#archiveBar QToolButton:hover { background: @soft; }
QToolBar#captureToolbar QToolButton, QWidget#captureActionCluster QToolButton { min-height: 30px; padding: 7px 8px; }
QToolBar#toolsToolbar QToolButton { min-width: 30px; min-height: 30px; padding: 6px; }
QToolBar#toolsToolbar QToolButton[toolDropdown="true"]::menu-button { subcontrol-origin: padding; subcontrol-position: center right; width: 12px; background: transparent; border: none; border-radius: 0; }
QToolBar#toolsToolbar QToolButton[toolDropdown="true"]::menu-arrow { image: url(:/orvanthelix/theme/@chevron); width: 8px; height: 8px; }
QToolBar#toolsToolbar QToolButton[toolDropdown="true"]::menu-indicator { image: url(:/orvanthelix/theme/@chevron); width: 8px; height: 8px; subcontrol-origin: padding; subcontrol-position: center right; }
QToolBar#toolsToolbar QToolButton:checked { background: @selected; color: @active; }
QToolBar#toolsToolbar QToolButton:pressed, QWidget#zoomBar QToolButton:pressed { background: @selected; }
@backgroundToolRules
QWidget#mediaSidebar, QWidget#videoSidebar, QWidget#videoSidebarContents, QWidget#videoToolsPanel, QWidget#videoClipControls, QWidget#videoOverlayControls, QScrollArea#propertiesScroll > QWidget#qt_scrollarea_viewport, QScrollArea#videoSidebarScroll, QScrollArea#videoSidebarScroll > QWidget#qt_scrollarea_viewport, QStackedWidget#videoToolsSections, QStackedWidget#videoToolsSections > QWidget { background: @panel; }

QToolBar#captureToolbar QToolButton#primaryCaptureButton, QPushButton#primaryCaptureButton { background: @accent; color: white; border: 1px solid @accent; border-radius: 7px; padding: 4px 28px 4px 12px; font-weight: 600; min-height: 26px; }
QToolBar#captureToolbar QToolButton#primaryCaptureButton:hover, QPushButton#primaryCaptureButton:hover { background: @primaryHover; border-color: @primaryHover; }
QToolBar#captureToolbar QToolButton#primaryCaptureButton:disabled, QPushButton#primaryCaptureButton:disabled { background: @soft; border-color: @neutralBorder; color: @muted; }
QToolBar#captureToolbar QToolButton#primaryCaptureButton::menu-button { subcontrol-origin: padding; subcontrol-position: center right; width: 24px; border: none; }
QToolBar#captureToolbar QToolButton#primaryCaptureButton::menu-arrow { image: url(:/orvanthelix/theme/chevron-dark.svg); width: 10px; height: 10px; }
QToolBar#captureToolbar QToolButton[role="outlinedAction"], QWidget#captureActionCluster QToolButton[role="outlinedAction"] { border: 1px solid @neutralBorder; background: @control; }
QToolBar#captureToolbar QToolButton[role="outlinedAction"]:hover, QWidget#captureActionCluster QToolButton[role="outlinedAction"]:hover { background: @soft; }
QToolBar#captureToolbar QToolButton#shareButton, QWidget#captureActionCluster QToolButton#shareButton { padding-right: 10px; }
QToolBar#captureToolbar QToolButton#shareButton::menu-indicator, QWidget#captureActionCluster QToolButton#shareButton::menu-indicator { subcontrol-origin: padding; subcontrol-position: center right; right: 4px; image: url(:/orvanthelix/theme/@chevron); width: 10px; height: 10px; }
QWidget#canvasHeader QToolButton { color: @iconMuted; min-width: 20px; min-height: 20px; }
QToolBar#captureToolbar QToolButton:disabled, QWidget#captureActionCluster QToolButton:disabled, QToolBar#toolsToolbar QToolButton:disabled, QWidget#canvasHeader QToolButton:disabled, QWidget#zoomBar QToolButton:disabled, QWidget#archiveBar QToolButton:disabled { color: @iconMuted; }

QWidget#objectLayerControls QToolButton, QWidget#objectCenterControls QToolButton, QWidget#textAlignmentControls QToolButton, QWidget#textFormatControls QToolButton { background: @control; color: @text; border: 1px solid @neutralBorder; border-radius: 5px; padding: 3px; }
QWidget#objectLayerControls QToolButton:hover, QWidget#objectCenterControls QToolButton:hover, QWidget#textAlignmentControls QToolButton:hover, QWidget#textFormatControls QToolButton:hover { background: @soft; }
QWidget#textAlignmentControls QToolButton:checked, QWidget#textFormatControls QToolButton:checked { background: @selected; color: @active; border-color: @active; }
QWidget#objectLayerControls QToolButton:disabled, QWidget#objectCenterControls QToolButton:disabled { color: @iconMuted; }
QWidget#propertiesPanel QCheckBox { spacing: 7px; color: @text; }

QPushButton#videoZoomManual, QPushButton#videoZoomFollowCursor, QPushButton#videoZoomApplyAll { background: @control; color: @text; border: 1px solid @neutralBorder; border-radius: 6px; padding: 6px 9px; min-height: 20px; }
QPushButton#videoZoomManual:enabled:hover, QPushButton#videoZoomFollowCursor:enabled:hover, QPushButton#videoZoomApplyAll:enabled:hover { background: @soft; }
QPushButton#videoZoomManual:focus, QPushButton#videoZoomFollowCursor:focus, QPushButton#videoZoomApplyAll:focus { border-color: @accent; }
QPushButton#videoZoomManual:disabled, QPushButton#videoZoomFollowCursor:disabled, QPushButton#videoZoomApplyAll:disabled { background: @soft; color: @iconMuted; border-color: @neutralBorder; }
QPushButton#videoZoomManual:enabled:checked, QPushButton#videoZoomFollowCursor:enabled:checked { background: @accent; color: white; border-color: @accent; }
QPushButton#videoZoomManual:checked:hover, QPushButton#videoZoomFollowCursor:checked:hover { background: @primaryHover; border-color: @primaryHover; }

QComboBox#colorTarget { padding: 6px 28px 6px 9px; }
QLineEdit, QAbstractSpinBox, QComboBox, QTextEdit, QPlainTextEdit { background: @field; color: @text; border: 1px solid @neutralBorder; border-radius: 6px; padding: 5px 8px; selection-background-color: @accent; selection-color: white; }
QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:focus, QTextEdit:focus, QPlainTextEdit:focus { border-color: @accent; }
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: @iconMuted; background: @soft; }
QAbstractSpinBox { padding-right: 4px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 20px; border: none; background: @soft; }
QAbstractSpinBox::up-button { subcontrol-position: top right; margin: 1px 1px 0 0; border-top-right-radius: 5px; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin: 0 1px 1px 0; border-bottom-right-radius: 5px; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: @selected; }
QAbstractSpinBox::up-arrow { image: url(:/orvanthelix/theme/up-@chevron); width: 10px; height: 10px; }
QAbstractSpinBox::down-arrow { image: url(:/orvanthelix/theme/@chevron); width: 10px; height: 10px; }

QComboBox { padding-right: 25px; combobox-popup: 0; combobox-list-mousetracking: 1; }
QComboBox::drop-down { border: 0; width: 23px; }
QComboBox::down-arrow { image: url(:/orvanthelix/theme/@chevron); width: 12px; height: 12px; }
QComboBoxPrivateContainer { background: @control; border: 0; padding: 0; }
QComboBox QAbstractItemView { background: @control; color: @text; border: 1px solid @line; padding: 0; selection-background-color: @selected; selection-color: @active; outline: 0; }

QDialog { background: @background; color: @text; }
QDialog QPushButton { background: @control; color: @text; border: 1px solid @neutralBorder; border-radius: 6px; padding: 6px 12px; min-height: 20px; }
QDialog QPushButton:hover { background: @soft; }
QDialog QPushButton:default { border-color: @accent; }
QDialog QPushButton:disabled { color: @iconMuted; }

QMenuBar { background: @background; color: @muted; border: 0; }
QMenuBar::item { background: transparent; padding: 17px 9px; border-radius: 5px; }
QMenuBar::item:selected { background: @soft; color: @text; }
QMenuBar#editorMenuBar { padding: 0; }

QMenu { background: @control; color: @text; border: 1px solid @line; border-radius: 7px; padding: 8px 0; }
QMenu::item { padding: 8px 28px 8px 24px; border-radius: 0; }
QMenu::icon, QMenu::indicator { position: absolute; subcontrol-origin: border; subcontrol-position: center left; left: 20px; }
QMenu::indicator { width: 16px; height: 16px; }
QMenu::item:selected { background: @selected; color: @active; }
QMenu::item:disabled { color: @iconMuted; }
QMenu::separator { background: @neutralBorder; border: none; height: 1px; margin: 6px 20px; padding: 0; }

QToolTip { background-color: #111318; color: #f8fafc; border: 1px solid #39404b; border-radius: 6px; padding: 7px 10px; }

QWidget#zoomBar QSlider::groove:horizontal { background: @line; height: 4px; border-radius: 2px; }
QWidget#zoomBar QSlider::sub-page:horizontal { background: @accent; border-radius: 2px; }
QWidget#zoomBar QSlider::handle:horizontal { background: @accent; border: 1px solid @accent; width: 12px; margin: -5px 0; border-radius: 6px; }
)qss"};

// Appended in the light look only: on light surfaces unchecked boxes and the
// preset buttons need a visible frame.
constexpr QLatin1StringView lightOnlyRules{R"qss(
QWidget#backgroundContents QCheckBox::indicator:unchecked, QWidget#propertiesPanel QCheckBox::indicator:unchecked, QWidget#videoToolsPanel QCheckBox::indicator:unchecked, QDialog QCheckBox::indicator:unchecked { background: @control; border: 1px solid @neutralBorder; border-radius: 3px; }
QWidget#backgroundContents QToolButton#backgroundSavePreset, QWidget#backgroundContents QToolButton#backgroundRemovePreset { background: @control; color: @text; border: 1px solid @neutralBorder; border-radius: 6px; }
QWidget#backgroundContents QToolButton#backgroundSavePreset:disabled, QWidget#backgroundContents QToolButton#backgroundRemovePreset:disabled { color: @iconMuted; }
QWidget#backgroundContents QToolButton#backgroundSavePreset:hover, QWidget#backgroundContents QToolButton#backgroundRemovePreset:hover { background: @soft; }
QWidget#backgroundContents QToolButton#backgroundSavePreset:focus, QWidget#backgroundContents QToolButton#backgroundRemovePreset:focus { border-color: @accent; }
)qss"};

// In place of "@backgroundToolRules" in the dark look: the background tool
// gets a raised surface of its own.
constexpr QLatin1StringView darkBackgroundToolRules{R"qss(QToolBar#toolsToolbar QToolButton#backgroundToolButton { background: @toolSurface; border-color: @line; }
QToolBar#toolsToolbar QToolButton#backgroundToolButton:hover { background: @toolHover; }
QToolBar#toolsToolbar QToolButton#backgroundToolButton:checked, QToolBar#toolsToolbar QToolButton#backgroundToolButton:pressed { background: @toolSelected; border-color: @active; }
QToolBar#toolsToolbar QToolButton#backgroundToolButton:disabled { background: @soft; border-color: @line; }
)qss"};

} // namespace

// The look comes from the argument alone; the stored look behind isDarkTheme is not asked here.
// The "@" sign keeps placeholders apart from selectors: in "QToolButton#backgroundToolButton {
// background: @toolSurface; }" the object name survives and only the last word is filled in.
// Colours written out in the template, such as the tooltip's #111318 or the white text on accent
// buttons, are the same in both looks. A new object name therefore needs no change in this
// function, while a new "@" word needs its own row in the table below.
QString themeStyleSheet(bool dark)
{
    // The words in the sheet name roles, not members of ThemeColors, so the table below is the
    // place to look up which member feeds which rule: "@soft" is alternateBase, "@canvas" is
    // deepBackground, "@selected" is accentSoft and "@active" is link. Two roles may share a
    // member. "@panel" and "@control" both take base, although the sheet uses the first for
    // surfaces and the second for buttons, menus and popups; changing base moves both, and giving
    // them different colours only takes a change to one row.
    const ThemeColors c = themeColors(dark);
    // This is a working copy, since the template is a constant view. Its rule order carries
    // meaning. A button in captureToolbar first gets a padding of 6px from the rule shared by six
    // containers, then 7px 8px from a later rule of the same specificity (one object name, two
    // types), so it ends with 7px 8px but keeps the shared radius of 7px. primaryCaptureButton
    // adds a second object name to its selector and so wins with 4px 28px 4px 12px wherever its
    // rule stands.
    QString sheet = styleSheetTemplate;
    // The light rules go to the end, where they win over template rules of equal specificity. The
    // dark tool rules instead land in the middle, after the general toolbar rules. Replaced later,
    // their marker would have turned into a colour followed by "ToolRules", and the rules would be
    // lost. Among them the checked rule follows the hover rule with equal specificity, so a
    // checked button under the mouse shows "@toolSelected", not "@toolHover"; its text colour
    // still comes from the general checked rule. In the light look the marker just leaves a blank
    // line.
    if (!dark)
        sheet += lightOnlyRules;
    // Before the colours: "@background" is a prefix of this placeholder.
    sheet.replace(QLatin1StringView("@backgroundToolRules"), dark ? QString(darkBackgroundToolRules) : QString());

    // The rows are applied from top to bottom, so no word may be the beginning of another that
    // comes later. With "@text" in the table, a new "@textSoft" placed below it would already have
    // become a colour followed by "Soft"; the longer word has to come first. None of the present
    // rows overlap in this way. "@videoWorkspace" goes through the palette because
    // workspaceBackground decides by the lightness of the Window colour rather than by the flag.
    // "@field" is the window colour in the dark look but its own near-white, #f8f9fc, in the light
    // one.
    const std::pair<QLatin1StringView, QColor> colours[] = {
        {QLatin1StringView("@background"), c.window},
        {QLatin1StringView("@videoWorkspace"), workspaceBackground(themePalette(dark))},
        {QLatin1StringView("@panel"), c.base},
        {QLatin1StringView("@control"), c.base},
        {QLatin1StringView("@field"), dark ? c.window : QColor(0xf8, 0xf9, 0xfc)},
        {QLatin1StringView("@toolSurface"), dark ? QColor(0x39, 0x44, 0x54) : QColor(0xf6, 0xf8, 0xfb)},
        {QLatin1StringView("@toolHover"), dark ? QColor(0x46, 0x54, 0x69) : QColor(0xed, 0xf1, 0xf7)},
        {QLatin1StringView("@toolSelected"), dark ? QColor(0x52, 0x6b, 0x91) : QColor(0xed, 0xf3, 0xff)},
        {QLatin1StringView("@text"), c.text},
        {QLatin1StringView("@muted"), c.secondaryText},
        {QLatin1StringView("@line"), c.border},
        {QLatin1StringView("@neutralBorder"), neutralBorderColor(dark)},
        {QLatin1StringView("@soft"), c.alternateBase},
        {QLatin1StringView("@canvas"), c.deepBackground},
        {QLatin1StringView("@accent"), c.accent},
        {QLatin1StringView("@selected"), c.accentSoft},
        {QLatin1StringView("@active"), c.link},
        {QLatin1StringView("@iconMuted"), c.disabledText},
        {QLatin1StringView("@primaryHover"), dark ? QColor(0x4c, 0x7c, 0xf9) : QColor(0x31, 0x5f, 0xd8)},
    };
    // Each pass replaces every occurrence of one word in the whole sheet, including those in the
    // fragments added above. name() writes a colour as "#rrggbb": QColor(0x4c, 0x7c, 0xf9) makes
    // "background: @primaryHover" read "background: #4c7cf9" in the dark look. That form has no
    // alpha, so a translucent colour put into the table would come out opaque, and an invalid
    // QColor would come out as black, "#000000". The inserted text contains no "@", so a later row
    // cannot match something an earlier row has written.
    for (const auto& [placeholder, colour] : colours)
        sheet.replace(placeholder, colour.name(), Qt::CaseSensitive);

    // One word serves two sets of images. "theme/@chevron" becomes "theme/chevron-dark.svg" in the
    // dark look, and "theme/up-@chevron", used for the upper arrow of spin boxes, becomes
    // "theme/up-chevron-dark.svg". A new look or a renamed image therefore needs both the plain
    // and the "up-" file under the same ending. The menu arrow of primaryCaptureButton names
    // chevron-dark.svg without "@" and so keeps it in the light look too, where the button still
    // has its accent background and white text.
    sheet.replace(QLatin1StringView("@chevron"),
                  dark ? QLatin1StringView("chevron-dark.svg") : QLatin1StringView("chevron-light.svg"));
    // By now the "@" words of the template and of the added fragments are filled in; one without a
    // row would reach Qt's parser as it stands. The sheet is only returned, not set on any widget.
    // Its image paths point into ":/orvanthelix/theme/", so ensureThemeResources must have run
    // before Qt loads the arrows. Selectors are matched by name at run time: if the object name
    // "zoomBar" changes in the widget but not in the template, its slider loses this styling
    // without a message.
    return sheet;
}

} // namespace orvanthelix
