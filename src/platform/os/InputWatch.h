#pragma once

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace orvanthelix::os {

// One press of a pointer button, as it was read.
struct ButtonPress {
    // The button as the desktop numbers it after the user's button mapping:
    // 1 left, 2 middle, 3 right, 4 to 7 the wheel, higher numbers further
    // buttons.
    int button = 0;
    // How long before it was read the button went down, in milliseconds
    // (0 or more).
    qint64 ageMs = 0;
    // The pointer when the press was read, in physical virtual-screen pixels;
    // nothing when it could not be read.
    std::optional<QPoint> position;
};

// Watching pointer buttons lasts as long as this object.
class ButtonPressWatch {
public:
    virtual ~ButtonPressWatch() = default;
};

// Reads the keyboard as it is at the moment of asking. Used by the thread
// that opened it.
class KeyboardReader {
public:
    static constexpr int kMaxKeys = 64;

    virtual ~KeyboardReader() = default;

    // Which of the keys (keysyms of Hotkeys.h, at most kMaxKeys) are held
    // down now: bit i stands for keysyms[i], and a keysym that several keys
    // give is down when any of them is. The keys are those of the layout in
    // force, found again after the desktop changed it. One question to the
    // desktop however many keys are asked; nothing when it did not answer.
    virtual std::optional<quint64> keysDown(const QList<quint32>& keysyms) = 0;
    // The keyboard's layouts as the desktop lists them ("us", "de", "jp" …),
    // all of them, not only the one in use; nothing when it lists none. Asks
    // the desktop only after it reported a change.
    virtual std::optional<QStringList> layouts() = 0;
};

// What the mouse buttons and the keyboard do, in every program of the
// desktop. Only while a recording asked for it: nothing is watched before a
// watch or reader is opened, and nothing after it went.
class InputWatch {
public:
    virtual ~InputWatch() = default;

    // handler runs once for every press of a pointer button anywhere on the
    // desktop, over any program's window (the program's own included), on
    // the calling thread from its event loop, until the watch goes. Null
    // when presses cannot be watched.
    virtual std::unique_ptr<ButtonPressWatch> watchButtonPresses(std::function<void(const ButtonPress&)> handler) = 0;
    // A reader of the keyboard; null when the keyboard cannot be read.
    virtual std::unique_ptr<KeyboardReader> readKeyboard() = 0;
};

} // namespace orvanthelix::os
