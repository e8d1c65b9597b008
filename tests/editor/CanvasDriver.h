/*
 * Feeds an EditorView synthetic mouse and key events, so that tests can act on a canvas without a
 * real pointer. Image positions go through at() to viewport pixels, and presses, moves and
 * releases end in send(), which delivers the event before it returns. The held buttons are
 * remembered between calls, so a press has to be matched by a release, or later moves count as
 * drags.
 */
#pragma once

#include "document/Document.h"
#include "editor/EditorView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

namespace orvanthelix::test {

// A document of a plain white picture.
inline bool setWhiteImage(Document& document, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return document.setImage(image);
}

// Drives an EditorView with mouse and key events on its viewport, in image
// coordinates of a document shown without background offsets.
class CanvasDriver {
public:
    // Keeps a reference, so the view has to outlive the driver.
    explicit CanvasDriver(EditorView& view)
        : m_view(view)
    {
    }

    // Gives whole viewport pixels, so at a small zoom neighbouring image points can fall on one
    // position.
    QPoint at(QPointF image) const { return m_view.mapFromScene(image); }

    void press(QPointF image, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        pressAt(at(image), modifiers, button);
    }

    void move(QPointF image, Qt::KeyboardModifiers modifiers = {}) { moveTo(at(image), modifiers); }

    void release(QPointF image, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        releaseAt(at(image), modifiers, button);
    }

    // Press, two moves and a release, as a real drag delivers them.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        press(from, modifiers);
        // The halfway point: a drag from 0,0 to 100,40 passes 50,20.
        move((from + to) / 2, modifiers);
        move(to, modifiers);
        release(to, modifiers);
    }

    void click(QPointF image, Qt::KeyboardModifiers modifiers = {})
    {
        press(image, modifiers);
        release(image, modifiers);
    }

    void pressAt(QPoint pos, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        // Set before sending, as Qt lists the pressed button among the held ones on a press.
        m_buttons |= button;
        send(QEvent::MouseButtonPress, pos, button, modifiers);
    }

    // A move with the buttons held so far; a hover when none is held.
    void moveTo(QPoint pos, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseMove, pos, Qt::NoButton, modifiers);
    }

    void releaseAt(QPoint pos, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        // Cleared before sending, since on a release Qt no longer lists the button as held.
        m_buttons &= ~Qt::MouseButtons(button);
        send(QEvent::MouseButtonRelease, pos, button, modifiers);
    }

    void keyPress(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // Keys go to the view itself, mouse events to its viewport.
        QApplication::sendEvent(&m_view, &event);
    }

    void keyRelease(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(&m_view, &event);
    }

    void keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        keyPress(key, modifiers);
        keyRelease(key, modifiers);
    }

    Qt::CursorShape cursor() const { return m_view.viewport()->cursor().shape(); }

private:
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        QWidget* viewport = m_view.viewport();
        // The global position is derived from the local one, so the two agree.
        QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), button, m_buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }

    EditorView& m_view;
    Qt::MouseButtons m_buttons;
};

} // namespace orvanthelix::test
