#pragma once

#include <QMetaType>
#include <QRectF>
#include <QSize>
#include <QString>

namespace orvanthelix {

// A confirmed full-screen game window. Default-constructed it is empty.
struct GamingWindow {
    QString id;       // window handle as lower-case hexadecimal
    QString title;    // window text
    QRectF geometry;  // the game monitor, global logical coordinates
    QSize pixelSize;  // the game monitor's physical size
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::GamingWindow)
