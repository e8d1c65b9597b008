#include "document/DocumentRenderer.h"

#include "document/AnnotationRenderer.h"
#include "document/BackgroundGeometry.h"
#include "document/BackgroundRenderer.h"
#include "document/DocumentValidation.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

namespace orvanthelix {
namespace {

QImage outOfMemory(QString* error)
{
    if (error)
        *error = QCoreApplication::translate("QObject", "Nicht genügend Speicher für das Bild.");
    return {};
}

// Copies an opaque 32-bit picture row by row, as painting it onto a
// transparent canvas would give exactly these pixels: RGB32 becomes opaque
// ARGB32, opaque ARGB32 stays as it is. False for anything else, which must
// be painted.
bool copyOpaquePixels(const QImage& base, QImage& canvas)
{
    const bool rgb = base.format() == QImage::Format_RGB32;
    if (!rgb && base.format() != QImage::Format_ARGB32)
        return false;
    uchar* bits = canvas.bits();
    const int width = base.width();
    for (int y = 0; y < base.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(bits + qsizetype(y) * canvas.bytesPerLine());
        if (rgb) {
            for (int x = 0; x < width; ++x)
                out[x] = in[x] | 0xff000000u;
            continue;
        }
        QRgb alpha = 0xff000000u;
        for (int x = 0; x < width; ++x) {
            out[x] = in[x];
            alpha &= in[x];
        }
        if (alpha != 0xff000000u)
            return false;
    }
    return true;
}

// The base picture on a fresh canvas of its size in straight ARGB32.
QImage straightCanvas(const QImage& base)
{
    QImage canvas(base.size(), QImage::Format_ARGB32);
    if (canvas.isNull() || copyOpaquePixels(base, canvas))
        return canvas;
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage(canvas.rect(), base);
    return canvas;
}

} // namespace

QImage renderDocument(const DocumentState& state, QString* error)
{
    if (!validateDocumentState(state, error))
        return {};

    // Whatever the base image's format, the work continues in straight ARGB32.
    QImage canvas = straightCanvas(state.baseImage);
    if (canvas.isNull())
        return outOfMemory(error);
    const QRect effectiveCrop = state.crop.isEmpty() ? canvas.rect() : state.crop;

    const bool overlay = std::any_of(state.annotations.cbegin(), state.annotations.cend(),
        [](const Annotation& object) { return object.canvasOverlay; });
    // With canvas overlays the objects are painted once the background is
    // composed; the annotated picture then only feeds the blurred background
    // and the inset colour. Otherwise the canvas is painted on in place.
    QImage annotated = renderAnnotations(overlay ? canvas : std::move(canvas), state.annotations, QTransform());
    if (annotated.isNull())
        return outOfMemory(error);
    QImage working = overlay ? canvas : annotated;

    if (state.crop != QRect()) {
        working = working.copy(effectiveCrop);
        annotated = annotated.copy(effectiveCrop);
        if (working.isNull() || annotated.isNull())
            return outOfMemory(error);
    }

    working.setDevicePixelRatio(1);
    working = renderBackground(working, state.background, error, 1, annotated);
    if (overlay && !working.isNull()) {
        const BackgroundGeometry geometry = backgroundGeometry(effectiveCrop.size(), state.background);
        const QPoint shift = geometry.imageRect.topLeft() - effectiveCrop.topLeft();
        working = renderAnnotations(working, state.annotations, QTransform::fromTranslate(shift.x(), shift.y()));
        if (working.isNull())
            return outOfMemory(error);
    }
    return working;
}

} // namespace orvanthelix
