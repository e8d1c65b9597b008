#pragma once

#include <QLayout>
#include <QList>

namespace orvanthelix {

// Lays its items out as square tiles in five columns. The tile side follows
// the width; the first and the last column touch the inner edges and the
// others are spread evenly between them.
class SquareSwatchLayout : public QLayout {
    Q_OBJECT

public:
    static constexpr int Columns = 5;

    explicit SquareSwatchLayout(QWidget* parent = nullptr);
    ~SquareSwatchLayout() override;

    // The side of one tile when the layout is width pixels wide.
    int tileSide(int width) const;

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
    int rows() const;
    int gap() const;

    QList<QLayoutItem*> m_items;
};

} // namespace orvanthelix
