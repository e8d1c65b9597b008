#pragma once

#include <QIcon>

class QString;
class QToolButton;
class QWidget;

namespace orvanthelix {

// The pictures of the recording controls, by the index the buttons use.
enum ControlIconIndex : int {
    RecordIcon = 0,
    CursorIcon = 1,
    WebcamIcon = 2,
    SystemSoundIcon = 3,
    MicrophoneIcon = 4,
    StopIcon = 5,
    CancelIcon = 6, // also any index without a picture of its own
    PauseIcon = 7,
    ResumeIcon = 8,
    RestartIcon = 9,
    DiscardIcon = 10,
};

// A white line drawing on transparent, 32 x 32 logical pixels drawn at three
// times that resolution.
QIcon controlIcon(int index);

// An icon-only tool button of the recording controls: objectName, the text
// as its accessible name and tooltip, the icon at 28 x 28 in a fixed 44 x 44.
QToolButton* createToolButton(QWidget* parent, const QString& objectName, const QString& text, int iconIndex,
                              bool checkable);

} // namespace orvanthelix
