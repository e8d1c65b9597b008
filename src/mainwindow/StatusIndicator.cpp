/*
 * Renders a status label as rich text with a theme-dependent dot.
 */
#include "mainwindow/StatusIndicator.h"

#include "app/Theme.h"

#include <QLabel>

namespace orvanthelix {

void setStatusIndicator(QLabel* label, bool ok, const QString& text)
{
    if (text.isEmpty()) {
        label->clear();
        return;
    }
    const bool dark = isDarkTheme();
    const char* dot = ok ? (dark ? "#69d58c" : "#197b41") : (dark ? "#a5a9ae" : "#6f7378");
    label->setTextFormat(Qt::RichText);
    // Both arguments are filled in one pass, so a "%1" inside the text stays as it is.
    label->setText(QStringLiteral("<span style='color:%1'>●</span>&nbsp;%2")
                       .arg(QLatin1StringView(dot), text.toHtmlEscaped()));
    // An unchanged name is not set again.
    if (label->accessibleName() != text)
        label->setAccessibleName(text);
}

} // namespace orvanthelix
