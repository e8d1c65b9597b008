#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>

namespace orvanthelix::os {

// Keys are named by their X keysym: a Latin letter by its lower-case
// character, a digit or another Latin-1 character by its code, and the keys
// below.
namespace keysym {
inline constexpr quint32 kSpace = 0x20;
inline constexpr quint32 kBackspace = 0xff08;
inline constexpr quint32 kTab = 0xff09;
inline constexpr quint32 kReturn = 0xff0d;
inline constexpr quint32 kPause = 0xff13;
inline constexpr quint32 kEscape = 0xff1b;
inline constexpr quint32 kHome = 0xff50;
inline constexpr quint32 kLeft = 0xff51;
inline constexpr quint32 kUp = 0xff52;
inline constexpr quint32 kRight = 0xff53;
inline constexpr quint32 kDown = 0xff54;
inline constexpr quint32 kPageUp = 0xff55;
inline constexpr quint32 kPageDown = 0xff56;
inline constexpr quint32 kEnd = 0xff57;
inline constexpr quint32 kPrint = 0xff61;
inline constexpr quint32 kInsert = 0xff63;
inline constexpr quint32 kF1 = 0xffbe; // F1 to F35 follow in order
inline constexpr quint32 kShiftLeft = 0xffe1;
inline constexpr quint32 kShiftRight = 0xffe2;
inline constexpr quint32 kControlLeft = 0xffe3;
inline constexpr quint32 kControlRight = 0xffe4;
inline constexpr quint32 kAltLeft = 0xffe9;
inline constexpr quint32 kAltRight = 0xffea;
inline constexpr quint32 kSuperLeft = 0xffeb;
inline constexpr quint32 kSuperRight = 0xffec;
inline constexpr quint32 kDelete = 0xffff;
inline constexpr quint32 kIsoLevel3Shift = 0xfe03; // AltGr on most layouts
} // namespace keysym

// The modifiers of a hotkey, with X's values.
enum HotkeyModifier : quint16 {
    Shift = 0x01,
    Control = 0x04,
    Mod1 = 0x08, // Alt
    Mod4 = 0x40, // Meta (the Windows key)
};

// One key with the modifiers that must be held with it, and the id the
// caller names it by.
struct Hotkey {
    int id = 0;
    quint32 keysym = 0;
    quint16 modifiers = 0; // HotkeyModifier flags
};

// System-wide hotkeys: key combinations taken for the program whichever
// window has the focus. A combination works whatever the state of Caps Lock
// and Num Lock, and is never taken from another program that holds it.
class Hotkeys {
public:
    virtual ~Hotkeys() = default;

    // Takes every hotkey or none: false when one is held by another program
    // or by this one already, or when its key is not on the keyboard; then
    // nothing of this call stays taken. An id in use gives back what it held
    // first, whether or not its new key can be taken.
    virtual bool grab(const QList<Hotkey>& hotkeys) = 0;
    // Gives the hotkeys of these ids back; unknown ids are ignored.
    virtual void release(const QList<int>& ids) = 0;
    // handler(id) runs once per press of a taken hotkey whose id is one of
    // ids (a held key does not repeat), on the thread that set it, from that
    // thread's event loop. Each owner of hotkeys sets one for its own ids, so
    // no owner sees another's presses; setting a handler replaces the one
    // those ids had, and a null handler stops their delivery. The thread of
    // the first handler stays the delivering one. A press that was not yet
    // delivered when its id was released or taken again never arrives.
    virtual void setPressHandler(const QList<int>& ids, std::function<void(int id)> handler) = 0;
};

} // namespace orvanthelix::os
