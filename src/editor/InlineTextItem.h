#pragma once

#include <QGraphicsTextItem>

#include <functional>

namespace orvanthelix {

// The in-place editor of a text object on the canvas. Escape discards,
// Ctrl+Return commits, losing the focus commits; plain Return breaks the line.
class InlineTextItem : public QGraphicsTextItem {
public:
    InlineTextItem();

    std::function<void(bool commit)> finishCallback;

protected:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(bool commit);
};

} // namespace orvanthelix
