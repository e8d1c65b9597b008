#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

// Pointer and key input for the lane tests, at exact (also fractional)
// positions and with the buttons held that a drag holds.

namespace orvanthelix::test {

// A lane this wide maps 10 ms to one pixel over the 12-second test timelines.
inline constexpr int kLaneWidth = 1232;

inline void sendMouse(QWidget& widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget.mapToGlobal(position), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

inline void press(QWidget& widget, QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(widget, QEvent::MouseButtonPress, position, Qt::LeftButton, modifiers);
}

inline void moveHeld(QWidget& widget, QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(widget, QEvent::MouseMove, position, Qt::LeftButton, modifiers);
}

inline void release(QWidget& widget, QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(widget, QEvent::MouseButtonRelease, position, Qt::NoButton, modifiers);
}

// A whole drag: press, one move, release, all with the same modifiers.
inline void drag(QWidget& widget, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(widget, from, modifiers);
    moveHeld(widget, to, modifiers);
    release(widget, to, modifiers);
}

inline void sendKey(QWidget& widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace orvanthelix::test
