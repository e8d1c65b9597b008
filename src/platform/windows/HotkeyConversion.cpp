/*
 * Translates a Qt key sequence into the keysym and modifier mask of an os::Hotkey, along two
 * routes. Both take letters, digits and function keys from keysymForKey; hotkeyForSequence adds
 * Print and insists on a modifier besides Shift, while nativeHotkey goes through the wider table
 * of saveKeysym and accepts a bare key. Either route returns an empty optional at the first
 * condition that fails, and nothing is kept between calls.
 */
#include "platform/windows/HotkeyConversion.h"

#include <QChar>

namespace orvanthelix::windows {
namespace {

// Letters, digits and function keys, which both kinds of hotkey take.
std::optional<quint32> keysymForKey(Qt::Key key)
{
    // Letters give the lower-case code: Key_C lies two past Key_A, so it becomes 'c' (0x63). Shift
    // does not change the keysym; it travels in the modifier mask.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return quint32('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return os::keysym::kF1 + quint32(key - Qt::Key_F1);
    return std::nullopt;
}

std::optional<quint32> saveKeysym(Qt::Key key)
{
    namespace keysym = os::keysym;
    switch (key) {
    // F12 must be turned away before keysymForKey runs, which would accept it as kF1 + 11.
    case Qt::Key_F12:
        return std::nullopt;
    case Qt::Key_Space:
        return keysym::kSpace;
    case Qt::Key_Pause:
        return keysym::kPause;
    case Qt::Key_Insert:
        return keysym::kInsert;
    case Qt::Key_Delete:
        return keysym::kDelete;
    case Qt::Key_Home:
        return keysym::kHome;
    case Qt::Key_End:
        return keysym::kEnd;
    case Qt::Key_PageUp:
        return keysym::kPageUp;
    case Qt::Key_PageDown:
        return keysym::kPageDown;
    case Qt::Key_Left:
        return keysym::kLeft;
    case Qt::Key_Up:
        return keysym::kUp;
    case Qt::Key_Right:
        return keysym::kRight;
    case Qt::Key_Down:
        return keysym::kDown;
    case Qt::Key_Tab:
        return keysym::kTab;
    case Qt::Key_Backspace:
        return keysym::kBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keysym::kReturn;
    default:
        break;
    }
    if (const std::optional<quint32> common = keysymForKey(key))
        return common;
    // A printable Latin-1 character's keysym is its code; letters go by
    // their lower-case form, as A-Z do.
    const auto code = quint32(key);
    // The bounds keep out control codes, 0x7f to 0x9f, and Qt's special keys, whose values start
    // at 0x01000000. Key_Adiaeresis, 0xc4, passes and becomes 0xe4.
    if ((code > 0x20 && code < 0x7f) || (code >= 0xa0 && code <= 0xff)) {
        const char16_t lower = QChar(char16_t(code)).toLower().unicode();
        return lower <= 0xff ? quint32(lower) : code;
    }
    return std::nullopt;
}

} // namespace

std::optional<os::Hotkey> hotkeyForSequence(const QKeySequence& sequence)
{
    // Refuses an empty sequence as well as a chain of several combinations, so sequence[0] below
    // exists.
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const Qt::Key key = combination.key();
    const std::optional<quint32> keysym = key == Qt::Key_Print ? os::keysym::kPrint : keysymForKey(key);
    if (!keysym)
        return std::nullopt;

    const Qt::KeyboardModifiers held = combination.keyboardModifiers();
    quint16 modifiers = 0;
    if (held & Qt::ControlModifier)
        modifiers |= os::Control;
    if (held & Qt::AltModifier)
        modifiers |= os::Mod1;
    if (held & Qt::MetaModifier)
        modifiers |= os::Mod4;
    // Tested before Shift joins the mask: Shift+A still has 0 here and is refused, while
    // Ctrl+Shift+A goes on and yields Control | Shift.
    if (!modifiers)
        return std::nullopt;
    if (held & Qt::ShiftModifier)
        modifiers |= os::Shift;
    return os::Hotkey{0, *keysym, modifiers};
}

std::optional<os::Hotkey> nativeHotkey(const QKeySequence& sequence)
{
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers held = combination.keyboardModifiers();
    constexpr Qt::KeyboardModifiers kAllowed =
        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    if (held & ~kAllowed)
        return std::nullopt;
    const std::optional<quint32> keysym = saveKeysym(combination.key());
    if (!keysym)
        return std::nullopt;

    quint16 modifiers = 0;
    if (held & Qt::ControlModifier)
        modifiers |= os::Control;
    if (held & Qt::ShiftModifier)
        modifiers |= os::Shift;
    if (held & Qt::AltModifier)
        modifiers |= os::Mod1;
    if (held & Qt::MetaModifier)
        modifiers |= os::Mod4;
    // A mask of 0 is a valid result here, for a key pressed alone.
    return os::Hotkey{0, *keysym, modifiers};
}

} // namespace orvanthelix::windows
