#pragma once

#include "document/DocumentEnums.h"

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QSize>

namespace orvanthelix {

// The styled background laid behind a screenshot or a video. The same fields
// serve the project file, the background preset file and the video side.
struct BackgroundStyle {
    bool enabled = false;
    int kind = BackgroundGradient;
    QColor color = QColor(0x66, 0x7e, 0xea);
    QColor color2 = QColor(0xee, 0x7a, 0xa8);
    QColor color3 = QColor(0xff, 0xd2, 0x9b);
    QImage image;
    int padding = 64;
    int inset = 0;
    int shadow = 35;
    int radius = 16;
    int alignment = Qt::AlignCenter;
    int offsetX = 0;
    int offsetY = 0;
    QSize aspectRatio; // invalid: free aspect

    // Every field equal: colours by QColor equality, the image by its pixels.
    bool operator==(const BackgroundStyle&) const = default;
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::BackgroundStyle)
