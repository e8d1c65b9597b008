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

} // namespace

QImage renderDocument(const DocumentState& state, QString* error)
{
    if (!validateDocumentState(state, error))
        return {};

    // Whatever the base image's format, the work continues in straight ARGB32.
    QImage canvas(state.baseImage.size(), QImage::Format_ARGB32);
    if (canvas.isNull())
        return outOfMemory(error);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.drawImage(canvas.rect(), state.baseImage);
    }

    const bool overlay = std::any_of(state.annotations.cbegin(), state.annotations.cend(),
        [](const Annotation& object) { return object.canvasOverlay; });
    QImage annotated = renderAnnotations(canvas, state.annotations, QTransform());
    if (annotated.isNull())
        return outOfMemory(error);
    // With canvas overlays the objects are painted once the background is
    // composed; the annotated picture then only feeds the blurred background
    // and the inset colour.
    QImage working = overlay ? canvas : annotated;

    const QRect effectiveCrop = state.crop.isEmpty() ? canvas.rect() : state.crop;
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
