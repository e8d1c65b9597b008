/*
 * Creates the menu-separator painter and the combo-popup style as children of the application and
 * installs both as its event filters.
 */
#include "app/ThemeFilters.h"

#include "app/ComboPopupStyle.h"
#include "app/MenuSeparatorPainter.h"

#include <QCoreApplication>
#include <QPointer>

namespace orvanthelix {
namespace {

QPointer<MenuSeparatorPainter>& separatorPainter()
{
    static QPointer<MenuSeparatorPainter> painter;
    return painter;
}

QPointer<ComboPopupStyle>& comboPopupStyle()
{
    static QPointer<ComboPopupStyle> style;
    return style;
}

} // namespace

void installThemeFilters()
{
    QCoreApplication* application = QCoreApplication::instance();
    // The QPointer turns null when the application deletes the painter, so a later application
    // object gets fresh filters.
    if (!application || separatorPainter())
        return;
    separatorPainter() = new MenuSeparatorPainter(application);
    comboPopupStyle() = new ComboPopupStyle(application);
    application->installEventFilter(separatorPainter());
    application->installEventFilter(comboPopupStyle());
}

} // namespace orvanthelix
