#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>

class QAction;
class QWidget;

namespace orvanthelix {

// The icons of actions, tool buttons, list pages and window controls, drawn
// in code on a 24 by 24 canvas in one colour of a palette.
enum class ActionIcon {
    Capture = 0,
    Cancel = 1,
    Open = 2,
    Archive = 3,
    Save = 4,
    SaveProjectAs = 5,
    Export = 6,
    CloudShare = 7,
    Undo = 8,
    Redo = 9,
    ZoomFit = 10,
    ZoomActual = 11,
    ZoomIn = 12,
    ZoomOut = 13,
    Select = 14,
    Arrow = 15,
    Line = 16,
    Rectangle = 17,
    Ellipse = 18,
    Text = 19,
    Step = 20,
    Highlight = 21,
    Redaction = 22,
    Pixelate = 23,
    Crop = 24,
    Background = 25,
    Copy = 26,
    RecognizeText = 27,
    Paste = 28,
    DeleteObject = 29,
    SplitClip = 30,
    BringForward = 31,
    SendBackward = 32,
    BringToFront = 33,
    SendToBack = 34,
    ResetCrop = 35,
    RefreshCapabilities = 36,
    TestCard = 37,
    Quit = 38,
    Palette = 39,
    ThemeLight = 40,
    ThemeDark = 41,
    ChevronDown = 42,
    ChevronUp = 43,
    WindowMinimize = 44,
    WindowMaximize = 45,
    WindowRestore = 46,
    Properties = 47,
    Settings = 48,
    Advanced = 49,
    Tags = 50,
    Back = 51,
    OpenVideo = 52,
    RecentFiles = 53,
    AlignLeft = 54,
    AlignCenter = 55,
    AlignJustify = 56,
    AlignRight = 57,
    Bold = 58,
    Italic = 59,
    StrikeOut = 60,
    Underline = 61,
    CenterHorizontal = 62,
    CenterVertical = 63,
    ColorPicker = 64,
    InsertImage = 65,
    Pin = 66,
    VideoCursor = 67,
    VideoWebcam = 68,
    Spotlight = 69,
    Add = 70,
    DragHandle = 71,
    Dimension = 72,
};

inline constexpr int actionIconCount = 73;

// An icon drawn in the colour of role, taken from paletteSource's palette
// while that widget exists, else from the application palette. Checked
// (On) icons of the role ButtonText take the Link colour.
QIcon actionIcon(ActionIcon icon, QPalette::ColorRole role = QPalette::ButtonText, QWidget* paletteSource = nullptr);

// Gives action the icon (role ButtonText) and keeps its tips current: the
// status tip is the text without "&", a line break and the help sentence
// (the action's "toolHelp" property, else defaultToolHelp); the tool tip adds
// the shortcuts in parentheses.
void decorateAction(QAction* action, ActionIcon icon);

// The German help sentence of an icon, translated; empty for icons without one.
QString defaultToolHelp(ActionIcon icon);

} // namespace orvanthelix
