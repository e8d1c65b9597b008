/*
 * Answers each size query from the current page alone, where a plain QStackedWidget would reckon
 * with its hidden pages too. An empty stack has zero size. After a page change the layout must be
 * told to ask again, as VideoToolsPanel does with updateGeometry().
 */
#include "video/tools/VideoSettingsPages.h"

namespace orvanthelix {

QSize VideoSettingsPages::sizeHint() const
{
    const QWidget* page = currentWidget();
    return page ? page->sizeHint() : QSize(0, 0);
}

QSize VideoSettingsPages::minimumSizeHint() const
{
    const QWidget* page = currentWidget();
    return page ? page->minimumSizeHint() : QSize(0, 0);
}

int VideoSettingsPages::heightForWidth(int width) const
{
    const QWidget* page = currentWidget();
    return page ? page->heightForWidth(width) : 0;
}

bool VideoSettingsPages::hasHeightForWidth() const
{
    const QWidget* page = currentWidget();
    return page && page->hasHeightForWidth();
}

} // namespace orvanthelix
