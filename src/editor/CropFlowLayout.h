#pragma once

#include "editor/ItemListLayout.h"

namespace orvanthelix {

// Lays its items out in rows from left to right, each at its size hint, and
// starts a new row where the next item would pass the right edge. Nothing is
// stretched; the height follows the width.
class CropFlowLayout : public ItemListLayout {
    Q_OBJECT

public:
    explicit CropFlowLayout(QWidget* parent = nullptr);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    // One row, with a spacing before every item.
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    // Places the items in rect when apply is set; returns the height they need.
    int doLayout(const QRect& rect, bool apply) const;
};

} // namespace orvanthelix
