#include "editor/CanvasPicture.h"

#include "document/DocumentRenderer.h"
#include "document/ImagePixels.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {

double displayScaleFor(double deviceScale)
{
    return std::isfinite(deviceScale) && deviceScale > 0 && deviceScale < 1 ? deviceScale : 1;
}

CanvasPicture preparedPicture(QImage composite, double deviceScale)
{
    CanvasPicture picture;
    if (composite.isNull())
        return picture;
    picture.displayScale = displayScaleFor(deviceScale);
    // The pixmap then needs neither a conversion nor a scan for transparency
    // on the interface thread.
    QImage display = composite.convertToFormat(
        isOpaque(composite) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (picture.displayScale < 1 && !display.isNull()) {
        const QSize reduced(std::max(1, int(std::lround(composite.width() * picture.displayScale))),
            std::max(1, int(std::lround(composite.height() * picture.displayScale))));
        display = display.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (display.isNull())
        picture.displayScale = 1;
    picture.display = std::move(display);
    picture.composite = std::move(composite);
    return picture;
}

CanvasPicture renderCanvasPicture(const DocumentState& state, double deviceScale)
{
    return preparedPicture(renderDocument(state, nullptr), deviceScale);
}

} // namespace orvanthelix
