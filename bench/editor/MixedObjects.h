/*
 * Fills benchmark documents with annotations. One loop draws each place and size from a single
 * generator with a fixed seed, so the geometry repeats from call to call, while the ids are new
 * UUIDs. The kind follows from the index, and the kind decides whether points, fill or text are
 * set.
 */
#pragma once

#include "document/Annotation.h"
#include "editor/EditorView.h"

#include <QList>
#include <QRandomGenerator>
#include <QSize>
#include <QUuid>

namespace orvanthelix::bench {

// Objects of eight kinds spread over a picture of pictureSize, every fifth
// one rotated; the same for every run.
inline QList<Annotation> mixedObjects(QSize pictureSize, int count)
{
    QRandomGenerator random(7);
    const auto coordinate = [&](int limit) { return random.bounded(limit); };
    const int kinds[] = {AnnotationRectangle, AnnotationEllipse, AnnotationLine, AnnotationArrow, AnnotationText,
        AnnotationStep, AnnotationHighlight, AnnotationRedaction};
    QList<Annotation> objects;
    objects.reserve(count);
    for (int i = 0; i < count; ++i) {
        Annotation object;
        object.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        object.kind = kinds[i % 8];
        // Both sides of the picture must exceed 300, since bounded() needs a positive limit. At
        // width 3840 the origin is at most 3539 and the size at most 299, so an unrotated object
        // ends by 3838.
        const QPointF origin(coordinate(pictureSize.width() - 300), coordinate(pictureSize.height() - 300));
        const QSizeF size(20 + coordinate(280), 20 + coordinate(280));
        object.bounds = QRectF(origin, size);
        if (object.kind == AnnotationLine || object.kind == AnnotationArrow) {
            object.points = {origin, origin + QPointF(size.width(), size.height())};
        } else if (object.kind == AnnotationHighlight) {
            // A zigzag from the left edge to the right: at width 230 the points lie 10 apart, even
            // ones at the top, odd ones at the bottom.
            for (int p = 0; p < 24; ++p)
                object.points << origin + QPointF(size.width() * p / 23, (p % 2) * size.height());
            object.fill = QColor(255, 225, 0);
        } else if (object.kind == AnnotationRedaction) {
            object.fill = QColor(Qt::black);
        } else if (object.kind == AnnotationText) {
            object.text = QStringLiteral("Hinweis %1").arg(i);
        }
        if (object.kind == AnnotationLine || object.kind == AnnotationArrow || object.kind == AnnotationHighlight)
            object.bounds = EditorView::pointsBounds(object.points);
        // 5 and 8 share no factor, so the rotation reaches every kind: indices 0, 5, 10, 15 give
        // kinds 0, 5, 2, 7.
        if (i % 5 == 0)
            object.rotationDegrees = 30;
        objects << object;
    }
    return objects;
}

} // namespace orvanthelix::bench
