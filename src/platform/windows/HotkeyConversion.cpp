#include "platform/windows/HotkeyConversion.h"

namespace orvanthelix::windows {
namespace {

std::optional<quint32> keysymForKey(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return quint32('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return os::keysym::kF1 + quint32(key - Qt::Key_F1);
    if (key == Qt::Key_Print)
        return os::keysym::kPrint;
    return std::nullopt;
}

} // namespace

std::optional<os::Hotkey> hotkeyForSequence(const QKeySequence& sequence)
{
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    const std::optional<quint32> keysym = keysymForKey(combination.key());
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
    if (!modifiers)
        return std::nullopt;
    if (held & Qt::ShiftModifier)
        modifiers |= os::Shift;
    return os::Hotkey{0, *keysym, modifiers};
}

} // namespace orvanthelix::windows
