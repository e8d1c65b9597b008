/*
 * Supplies one style sheet for the recording boxes and their controls. The boxes, the elapsed
 * label and the record and stop buttons are picked by object name, so a widget must carry that
 * name to get its rule.
 */
#include "video/recording/RecordingOptionsStyle.h"

namespace orvanthelix {

QString recordingOptionsStyleSheet()
{
    // Among rules of equal weight the later one wins, so checked beats hover and disabled beats
    // both. A rule with an object name outranks the plain ones wherever it stands.
    return QStringLiteral(
        "QWidget#videoOptionsBox { background: #1c2027; color: #f4f6f9; border: 1px solid #424a56;"
        " border-radius: 10px; }"
        "QWidget#videoRecordingBox { background: #1c2027; border: 0; border-radius: 9px; }"
        "QLabel#videoElapsed { color: white; font-weight: 600; }"
        "QLabel, QCheckBox { color: #f4f6f9; border: 0; background: transparent; font-size: 13px; }"
        "QCheckBox:disabled { color: #87909d; }"
        "QToolButton { background: #353e4b; border: 0; border-radius: 6px; padding: 7px; color: white; }"
        "QToolButton:hover { background: #4b586a; }"
        "QToolButton:checked { background: #087f72; }"
        "QToolButton:disabled { background: #292e37; color: #7a8390; }"
        "QToolButton#videoRecord, QToolButton#videoStop { background: #d72d2d; }"
        "QToolButton#videoRecord:hover, QToolButton#videoStop:hover { background: #f04444; }"
        "QComboBox { color: #f4f6f9; background: #303846; border: 1px solid #536073; border-radius: 4px;"
        " padding: 5px; min-height: 19px; }"
        "QComboBox:disabled { color: #87909d; }");
}

} // namespace orvanthelix
