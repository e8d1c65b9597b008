#pragma once

#include "editor/SwatchGridLayout.h"

namespace orvanthelix {

// 20 x 20 swatches in rows of a fixed column count, spread across the whole
// width whatever the layout's own spacing. The height depends only on the
// number of rows.
class CircleSwatchLayout : public SwatchGridLayout {
    Q_OBJECT

public:
    CircleSwatchLayout(int columns, int rowSpacing);

    int rowSpacing() const { return m_rowSpacing; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int m_rowSpacing;
};

// A new layout without parent: at least one column, a row spacing of at least
// 0, no contents margins and a spacing of 2 (which sets the minimum width).
CircleSwatchLayout* createCircleSwatchLayout(int columns, int rowSpacing);

} // namespace orvanthelix
