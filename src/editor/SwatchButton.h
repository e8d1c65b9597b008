#pragma once

#include <QColor>
#include <QToolButton>

namespace orvanthelix {

// A gradient tile of the background panel: a tool button whose icon shows
// the gradient at the button's size (minus room for its highlight border).
class SwatchButton : public QToolButton {
    Q_OBJECT

public:
    SwatchButton(const QColor& color, const QColor& color2, const QColor& color3, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QColor color2() const { return m_color2; }
    QColor color3() const { return m_color3; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshIcon();

    QColor m_color;
    QColor m_color2;
    QColor m_color3;
};

} // namespace orvanthelix
