#pragma once

#include "editor/SwatchGridLayout.h"

namespace orvanthelix {

// Square tiles in five columns; the tile side follows the width.
class SquareSwatchLayout : public SwatchGridLayout {
    Q_OBJECT

public:
    static constexpr int Columns = 5;

    explicit SquareSwatchLayout(QWidget* parent = nullptr);

    // The side of one tile when the layout is width pixels wide.
    int tileSide(int width) const;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int gap() const;
};

} // namespace orvanthelix
