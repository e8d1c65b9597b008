#pragma once

#include <QColor>
#include <QString>

namespace orvanthelix {

// The style the properties of the editor window show and hand to the canvas:
// that of the selected object, or the stored defaults of the chosen tool.
struct ToolStyle {
    QColor stroke = QColor(0xdc, 0x35, 0x45);
    QColor fill = QColor(Qt::transparent);
    double strokeWidth = 3;
    double opacity = 1;
    double fontSize = 24; // image pixels
    QString fontFamily = QStringLiteral("Sans Serif");
    int textAlignment = Qt::AlignLeft; // 1 left, 2 right, 4 centre, 8 justify
    double lineHeight = 100;           // percent
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const ToolStyle&) const = default;
};

} // namespace orvanthelix
