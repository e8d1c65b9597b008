#include "document/Annotation.h"

namespace orvanthelix {

QTransform annotationTransform(const Annotation& annotation)
{
    QTransform transform;
    // A NaN angle is not 0 and goes through the rotation like any other.
    if (annotation.rotationDegrees == 0)
        return transform;
    const QPointF centre = annotation.bounds.center();
    transform.translate(centre.x(), centre.y());
    transform.rotate(annotation.rotationDegrees);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

} // namespace orvanthelix
