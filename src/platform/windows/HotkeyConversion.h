#pragma once

#include "platform/os/Hotkeys.h"

#include <QKeySequence>

#include <optional>

namespace orvanthelix::windows {

// The system-wide hotkey of a key sequence (its id left 0): exactly one key
// combination, of a key A-Z, 0-9, F1-F24 or Print, held with Control, Alt
// or Meta (Shift alone is not enough); the keypad flag is ignored. Nothing
// for any other sequence.
std::optional<os::Hotkey> hotkeyForSequence(const QKeySequence& sequence);

} // namespace orvanthelix::windows
