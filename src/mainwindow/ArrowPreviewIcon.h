#pragma once

#include <QIconEngine>

namespace orvanthelix {

// Draws an arrow of one head style from the document model's own outline, so
// the menus show exactly the heads the canvas draws: a small diagonal arrow
// up to 32 x 32, a large horizontal one above, in the palette's button text.
class ArrowPreviewIcon : public QIconEngine {
public:
    ArrowPreviewIcon(int headStyle, bool doubleHeaded);
    ~ArrowPreviewIcon() override;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

private:
    int m_headStyle; // ArrowHeadStyle
    bool m_doubleHeaded;
};

QIcon arrowPreviewIcon(int headStyle, bool doubleHeaded);

} // namespace orvanthelix
