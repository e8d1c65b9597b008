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

// The gaming save key of a key sequence (its id left 0), which needs no
// modifier: exactly one key combination with any of Control, Shift, Alt and
// Meta but no other modifier (a keypad key is refused), of a key F1-F11 or
// F13-F24 (F12 stays with debuggers), A-Z, 0-9, Space, Pause, Insert,
// Delete, Home, End, Page Up, Page Down, the arrows, Tab, Backspace, Return
// or Enter (both the main Return key), or another Latin-1 character. Such a
// character is taken with exactly the modifiers given: whether the keyboard
// has it at all, the grab finds out, and a character that the layout puts
// on the shift level is not given an added Shift. Nothing for any other
// sequence (Escape, Print, media keys and characters beyond Latin-1).
std::optional<os::Hotkey> nativeHotkey(const QKeySequence& sequence);

} // namespace orvanthelix::windows
