#pragma once

#include "editor/ItemListLayout.h"

namespace orvanthelix {

// Square cells in rows of a fixed column count: the first and the last
// column touch the inner edges and the others are spaced evenly between
// them. Subclasses choose the cell side and the row gap.
class SwatchGridLayout : public ItemListLayout {
    Q_OBJECT

public:
    int columns() const { return m_columns; }

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;

protected:
    // At least one column.
    explicit SwatchGridLayout(int columns, QWidget* parent = nullptr);

    // The rows of side x side cells with rowGap between them; 0 without items.
    int rowsHeight(int side, int rowGap) const;
    // Sets every item's geometry: side x side cells spread across inner.
    void placeCells(const QRect& inner, int side, int rowGap) const;

private:
    int m_columns;
};

} // namespace orvanthelix
