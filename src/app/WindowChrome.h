#pragma once

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

class QWidget;

namespace orvanthelix {

// Gives a frameless top-level window the moves and resizes of a system
// frame: a drag on the title bar (outside its menu titles) or on any widget
// marked with the property "windowDragArea" moves the window, a double click
// there maximises or restores it, and a press within a few pixels of the
// border resizes it, with resize cursors while the pointer hovers there. The
// window manager carries out the move and the resize (QWindow::startSystemMove
// and startSystemResize). The chrome is a child of the window and watches the
// events of every widget through an application-wide filter.
class WindowChrome : public QObject {
    Q_OBJECT

public:
    // The resize border in pixels, per axis at most half the window.
    static constexpr int kResizeMargin = 6;

    // titleBar may be a QMenuBar, whose menu titles stay clickable.
    WindowChrome(QWidget* window, QWidget* titleBar);
    ~WindowChrome() override;

    // The edges a press at position (window coordinates) would resize, none
    // when disabled, when margin is not positive or outside the window.
    static Qt::Edges resizeEdgesAt(QPoint position, QSize size, int margin, bool disabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether widget at position (window coordinates) takes the press itself.
    bool isInteractiveAt(QWidget* widget, QPoint position) const;
    bool isDragAreaAt(QWidget* widget, QPoint position) const;
    bool isOnMenuTitle(QPoint position) const;
    bool canResize() const;
    void updateResizeCursor(QWidget* widget, QPoint position);
    void restoreCursor();
    bool handleMouse(QWidget* widget, QEvent* event);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_titleBar;
    QPointer<QWidget> m_cursorWidget;
    QCursor m_savedCursor;
    bool m_savedHadCursor = false;
    bool m_savedHover = false;
    bool m_dragPending = false;
    QPoint m_pressPosition;
};

} // namespace orvanthelix
