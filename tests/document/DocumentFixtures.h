#pragma once

#include "document/DocumentState.h"

#include <QRectF>
#include <QSize>
#include <QString>

// Documents for the tests and benchmarks.

namespace orvanthelix::test {

// An object of that kind over bounds; every other field at its default.
Annotation annotation(int kind, QRectF bounds, const QString& id = QString());

// An arrow through points: tail, tip and, when curved, the control point.
Annotation arrowAnnotation(QList<QPointF> points, double strokeWidth, int headStyle = ArrowHeadClassic,
    bool doubleHeaded = false, bool curved = false);

// One object of every kind (two image objects, at positions 2 and 10), a
// crop, a background image and a dimension scale defined by a dimension
// object: every field the project file stores, most away from its default.
DocumentState everyKindDocument(QSize baseSize = QSize(64, 48), QSize objectImageSize = QSize(12, 9));
// A document with that base image and nothing else.
DocumentState documentOf(const QImage& base, const QString& id = QStringLiteral("document"));
// A document with a pattern picture and nothing else.
DocumentState plainDocument(QSize baseSize = QSize(32, 24));

// A document to look at: objects of every kind, with every arrow head, on
// the sample capture with an enabled gradient background and a shadow. The
// document validates.
DocumentState everyKindShowcase();

} // namespace orvanthelix::test
