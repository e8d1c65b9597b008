#pragma once

#include <QLayout>
#include <QList>

namespace orvanthelix {

// Spreads 20 x 20 swatches in rows of a fixed column count: the first and the
// last column touch the inner edges and the others are spaced evenly between
// them, whatever the layout's own spacing. The height depends only on the
// number of rows.
class CircleSwatchLayout : public QLayout {
    Q_OBJECT

public:
    CircleSwatchLayout(int columns, int rowSpacing);
    ~CircleSwatchLayout() override;

    int columns() const { return m_columns; }
    int rowSpacing() const { return m_rowSpacing; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int contentHeight() const;

    QList<QLayoutItem*> m_items;
    int m_columns;
    int m_rowSpacing;
};

// A new layout without parent: at least one column, a row spacing of at least
// 0, no contents margins and a spacing of 2 (which sets the minimum width).
CircleSwatchLayout* createCircleSwatchLayout(int columns, int rowSpacing);

} // namespace orvanthelix
