#pragma once

#include <QStackedWidget>

namespace orvanthelix {

// A page stack whose size is that of the page on show, so that a short page
// leaves no empty room below it in the scrolling sidebar.
class VideoSettingsPages : public QStackedWidget {
    Q_OBJECT

public:
    using QStackedWidget::QStackedWidget;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;
};

} // namespace orvanthelix
