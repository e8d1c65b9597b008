#pragma once

#include <QIcon>

namespace orvanthelix {

// The line icons of the selection's confirmation panel, by the buttons'
// layout order.
enum class ConfirmationIconKind : int {
    Editor = 0,
    Clipboard = 1,
    ManualScroll = 2,
    Video = 3,
    Reselect = 4,
    Cancel = 5, // also every unknown kind
};

// A white line drawing on a 24 x 24 grid, at 24, 32, 48 and 64 pixels.
QIcon confirmationIcon(int kind);

} // namespace orvanthelix
