#pragma once

#include "document/Annotation.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <functional>
#include <vector>

namespace orvanthelix {

// Finds the annotation object under a point of the image. The geometry each
// object needs for the test (its un-rotation, its reach, its outline) is kept
// between calls and rebuilt only for objects that changed, so a hover test
// over thousands of objects costs little more than one rectangle test each.
class AnnotationHitTester {
public:
    using Filter = std::function<bool(const QString& id)>;

    // The index of the topmost object of objects that point hits, or -1.
    // tolerance is the reach beyond an object's edge in image units; strokes
    // are hit within at least that distance of their centre line. Objects the
    // filter rejects are skipped.
    qsizetype topmostAt(const QList<Annotation>& objects, QPointF point, double tolerance, const Filter& filter);

    // The index of the first object with that id, or -1.
    qsizetype indexOf(const QList<Annotation>& objects, const QString& id);

private:
    struct Entry {
        bool rotated = false;
        QTransform toLocal;  // un-rotates a point into the object's own frame
        QRectF reach;        // local area that can be hit at tolerance 0
        bool outlineBuilt = false;
        QPainterPath outline; // arrow and dimension: the filled outline
        QList<QPolygonF> outlineEdges;
        double strokeWidth = -1; // highlight: the width stroke was built for
        QPainterPath stroke;
    };

    void sync(const QList<Annotation>& objects);
    static Entry makeEntry(const Annotation& object);
    static bool hits(Entry& entry, const Annotation& object, QPointF local, double tolerance);

    QList<Annotation> m_source; // held so its data cannot be reused by another list
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_indexById;
};

} // namespace orvanthelix
