/*
 * Derives the menu bar row's geometry from font heights and keeps the maximise control in step
 * with the window state. The row height is plain arithmetic on two line heights; applying it
 * measures the polished fonts, then sets the item padding through a style sheet and the height on
 * the bar and both corners. Nothing is kept between calls: what the widgets hold now is what new
 * values are compared with.
 */
#include "mainwindow/WindowHeader.h"

#include "app/ActionIcon.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>

#include <algorithm>

namespace orvanthelix {

MenuBarMetrics menuBarMetrics(int menuLineHeight, int brandLineHeight)
{
    MenuBarMetrics metrics;
    metrics.barHeight = std::max({32, menuLineHeight + 16, brandLineHeight + 8});
    // Rounding down here and up below makes both paddings plus the line fill the row exactly:
    // lines of 17 and 30 give a height of 38, paddings of 10 and 11, and 10 + 17 + 11 = 38.
    metrics.topPadding = (metrics.barHeight - menuLineHeight) / 2;
    metrics.bottomPadding = (metrics.barHeight - menuLineHeight + 1) / 2;
    return metrics;
}

void applyMenuBarMetrics(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    QWidget* left = bar->cornerWidget(Qt::TopLeftCorner);
    QWidget* right = bar->cornerWidget(Qt::TopRightCorner);
    if (bar->isNativeMenuBar() || !left || !right)
        return;
    auto* brand = left->findChild<QLabel*>(QStringLiteral("editorBrand"));
    if (!brand)
        return;

    // Polishing applies style sheet fonts; metrics read before it could belong to another font.
    bar->ensurePolished();
    brand->ensurePolished();
    const int menuLineHeight = bar->fontMetrics().height();
    const MenuBarMetrics metrics = menuBarMetrics(menuLineHeight, brand->fontMetrics().height());
    const QString styleSheet = QStringLiteral("QMenuBar#editorMenuBar::item { padding: %1px 9px %2px; }")
                                   .arg(metrics.topPadding)
                                   .arg(metrics.bottomPadding);
    // Setting a sheet restyles the bar even when the text is equal. It also replaces the bar's
    // whole own sheet, so further rules for it belong in this string.
    if (bar->styleSheet() != styleSheet)
        bar->setStyleSheet(styleSheet);
    for (QWidget* widget : {static_cast<QWidget*>(bar), left, right}) {
        if (widget->minimumHeight() != metrics.barHeight || widget->maximumHeight() != metrics.barHeight)
            widget->setFixedHeight(metrics.barHeight);
    }
}

void updateMaximizeButton(QMainWindow* window)
{
    auto* button = window->findChild<QToolButton*>(QStringLiteral("windowMaximizeButton"));
    if (!button)
        return;
    const bool maximized = window->isMaximized() || window->isFullScreen();
    const QString tip = maximized
        ? QCoreApplication::translate("orvanthelix::MainWindow", "Vorherige Fenstergröße wiederherstellen")
        : QCoreApplication::translate("orvanthelix::MainWindow", "Editor auf die Bildschirmfläche maximieren");
    button->setIcon(actionIcon(maximized ? ActionIcon::WindowRestore : ActionIcon::WindowMaximize));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

} // namespace orvanthelix
