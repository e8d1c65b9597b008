/*
 * Finds the annotation under an image point by walking the list from its last object to its first.
 * Both lookups start with sync, which brings the cached entries and the id index in line with the
 * list passed in, so entry i belongs to object i. A point is mapped into the object's unrotated
 * frame, checked against a bounding rectangle, put through the filter and only then tested against
 * the exact shape. Outlines and strokes are built by the first exact test that needs them and stay
 * in the entry.
 */
#include "editor/AnnotationHitTester.h"

#include "document/ArrowPath.h"
#include "document/Dimension.h"
#include "document/DocumentEnums.h"

#include <QLineF>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Projects p onto the line through a and b and clamps the result to the segment. With a (0,0), b
// (10,0) and p (13,4), t is 130/100, clamped to 1, so the distance is measured to b and is 5.
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    double t = 0;
    // A segment of length zero keeps t at 0, which avoids dividing by zero and measures the
    // distance to a.
    if (lengthSquared > 0)
        t = std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0);
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

double distanceToPolyline(QPointF p, const QList<QPointF>& points)
{
    // Needs at least one point, since first() is read unconditionally; hits returns early for
    // lists shorter than two.
    double best = std::hypot(p.x() - points.first().x(), p.y() - points.first().y());
    for (qsizetype i = 1; i < points.size(); ++i)
        best = std::min(best, distanceToSegment(p, points.at(i - 1), points.at(i)));
    return best;
}

bool nearEdges(QPointF p, const QList<QPolygonF>& polygons, double distance)
{
    for (const QPolygonF& polygon : polygons) {
        // Joins neighbouring points only, so a polygon's last point is not connected back to its
        // first.
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            if (distanceToSegment(p, polygon.at(i - 1), polygon.at(i)) <= distance)
                return true;
        }
    }
    return false;
}

QRectF boundsOfPoints(const QList<QPointF>& points)
{
    return QPolygonF(points).boundingRect();
}

bool isStroke(const Annotation& object)
{
    return (object.kind == AnnotationArrow || object.kind == AnnotationLine || object.kind == AnnotationHighlight)
        && object.points.size() >= 2;
}

} // namespace

qsizetype AnnotationHitTester::topmostAt(
    const QList<Annotation>& objects, QPointF point, double tolerance, const Filter& filter)
{
    sync(objects);
    for (qsizetype i = objects.size() - 1; i >= 0; --i) {
        Entry& entry = m_entries[size_t(i)];
        const QPointF local = entry.rotated ? entry.toLocal.map(point) : point;
        // The cheap rejection comes before the filter call and the shape test. Objects without an
        // exact shape rely on it entirely, because hits simply accepts them.
        if (!entry.reach.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(local))
            continue;
        const Annotation& object = objects.at(i);
        if (filter && !filter(object.id))
            continue;
        if (hits(entry, object, local, tolerance))
            return i;
    }
    return -1;
}

qsizetype AnnotationHitTester::indexOf(const QList<Annotation>& objects, const QString& id)
{
    sync(objects);
    return m_indexById.value(id, -1);
}

void AnnotationHitTester::sync(const QList<Annotation>& objects)
{
    // Document states are replaced, never changed in place, and m_source keeps
    // the old list alive: the same data means the same objects.
    if (objects.constData() == m_source.constData() && objects.size() == m_source.size())
        return;
    // Built aside because the loop still copies from m_entries, which matches the old m_source
    // until both are replaced below.
    std::vector<Entry> entries;
    entries.reserve(size_t(objects.size()));
    // An edit mostly keeps every object where it was: the object at the same
    // place is looked at first, and the index by id is kept while all stay.
    bool samePlaces = objects.size() == m_source.size();
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const Annotation& object = objects.at(i);
        const bool samePlace = i < m_source.size() && m_source.at(i).id == object.id;
        samePlaces = samePlaces && samePlace;
        // The index still describes m_source here, so an object that moved within the list is
        // found at its former place.
        const qsizetype old = samePlace ? i : m_indexById.value(object.id, -1);
        // An equal id is not enough: the whole object must compare equal before its entry, with
        // any outline already built, is reused.
        if (old >= 0 && m_source.at(old) == object)
            entries.push_back(m_entries[size_t(old)]);
        else
            entries.push_back(makeEntry(object));
    }
    if (!samePlaces) {
        QHash<QString, qsizetype> indexById;
        indexById.reserve(objects.size());
        // Inserted from the end, so the first object with an id wins.
        for (qsizetype i = objects.size() - 1; i >= 0; --i)
            indexById.insert(objects.at(i).id, i);
        m_indexById = std::move(indexById);
    }
    m_source = objects;
    m_entries = std::move(entries);
}

AnnotationHitTester::Entry AnnotationHitTester::makeEntry(const Annotation& object)
{
    Entry entry;
    const QTransform transform = annotationTransform(object);
    entry.rotated = !transform.isIdentity();
    if (entry.rotated)
        entry.toLocal = transform.inverted();
    const double width = std::max(0.0, object.strokeWidth);
    // A stroke width of 3 gives max(12, 10) + 3 = 15 units of margin; a width of 1 gives max(4,
    // 10) + 1 = 11.
    if (object.kind == AnnotationArrow && object.points.size() >= 2) {
        // The heads reach at most their length beyond the points.
        const double head = std::max(4 * width, 10.0) + width;
        entry.reach = boundsOfPoints(object.points).adjusted(-head, -head, head, head);
    } else if (isStroke(object)) {
        // Square caps of a highlight reach half the width diagonally.
        entry.reach = boundsOfPoints(object.points).adjusted(-width, -width, width, width);
    } else {
        // Normalized so that bounds with negative width or height still contain points. Strokes
        // with fewer than two points end up here too.
        entry.reach = object.bounds.normalized();
    }
    return entry;
}

// Expects a point that already passed the grown reach test. The entry is not const because shapes
// are built into it on demand.
bool AnnotationHitTester::hits(Entry& entry, const Annotation& object, QPointF local, double tolerance)
{
    switch (object.kind) {
    case AnnotationArrow:
    case AnnotationDimension:
        if (object.kind == AnnotationArrow && object.points.size() < 2)
            return true; // its grown bounds, tested by the caller
        // The outline does not depend on the tolerance, so one build serves until sync replaces
        // the entry.
        if (!entry.outlineBuilt) {
            entry.outline = object.kind == AnnotationArrow ? arrowPath(object) : dimensionOutline(object);
            entry.outlineEdges = entry.outline.toSubpathPolygons();
            entry.outlineBuilt = true;
        }
        // Inside the outline, or within the tolerance of its edge.
        return entry.outline.contains(local) || nearEdges(local, entry.outlineEdges, tolerance);
    case AnnotationLine:
        if (object.points.size() < 2)
            return true;
        return distanceToPolyline(local, object.points) <= std::max(tolerance, object.strokeWidth / 2);
    case AnnotationHighlight: {
        if (object.points.size() < 2)
            return true;
        const double width = std::max(2 * tolerance, object.strokeWidth);
        // The stroke does depend on the tolerance: at tolerance 4 a highlight 6 wide is built 8
        // wide, and a different tolerance may force a new build.
        if (entry.strokeWidth != width) {
            QPainterPathStroker stroker;
            stroker.setWidth(width);
            stroker.setCapStyle(Qt::SquareCap);
            QPainterPath polyline;
            polyline.addPolygon(QPolygonF(object.points));
            entry.stroke = stroker.createStroke(polyline);
            entry.strokeWidth = width;
        }
        return entry.stroke.contains(local);
    }
    case AnnotationEllipse: {
        const QRectF box = object.bounds.normalized();
        // Both radii grow by the tolerance. Bounds of 40 by 20 at tolerance 5 give 25 and 15, so a
        // point 24 right of the centre yields 0.92 and hits.
        const double rx = box.width() / 2 + tolerance;
        const double ry = box.height() / 2 + tolerance;
        if (rx <= 0 || ry <= 0)
            return false;
        const double dx = (local.x() - box.center().x()) / rx;
        const double dy = (local.y() - box.center().y()) / ry;
        return dx * dx + dy * dy <= 1;
    }
    case AnnotationStep: {
        const QRectF box = object.bounds.normalized();
        // The target is a circle fitted to the shorter side: bounds of 40 by 20 at tolerance 3
        // give a radius of 13.
        const double radius = std::min(box.width(), box.height()) / 2 + tolerance;
        const QPointF centre = box.center();
        return std::hypot(local.x() - centre.x(), local.y() - centre.y()) <= radius;
    }
    default:
        return true; // the grown bounds, tested by the caller
    }
}

} // namespace orvanthelix
