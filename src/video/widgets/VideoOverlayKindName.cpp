/*
 * Turns an annotation kind into the word shown to the user. A single switch covers the kinds that
 * have a name of their own, and the remaining values share one general word, so a caller can pass
 * a kind without checking it first.
 */
#include "video/widgets/VideoOverlayKindName.h"

#include "document/DocumentEnums.h"

#include <QObject>

namespace orvanthelix {

// The translation is looked up on each call and not stored, so the text follows the translator
// installed at that moment.
QString videoOverlayKindName(int kind)
{
    switch (kind) {
    case AnnotationArrow:
        return QObject::tr("Pfeil");
    case AnnotationLine:
        return QObject::tr("Linie");
    case AnnotationRectangle:
        return QObject::tr("Rechteck");
    case AnnotationEllipse:
        return QObject::tr("Ellipse");
    case AnnotationText:
        return QObject::tr("Text");
    case AnnotationHighlight:
        return QObject::tr("Marker");
    case AnnotationRedaction:
        return QObject::tr("Schwärzung");
    case AnnotationPixelate:
        return QObject::tr("Verpixelung");
    case AnnotationStep:
        return QObject::tr("Schritt");
    case AnnotationBlur:
        return QObject::tr("Blur");
    case AnnotationBlurSmooth:
        return QObject::tr("Blur (smooth)");
    case AnnotationImage:
        return QObject::tr("Bild");
    case AnnotationSpotlight:
        return QObject::tr("Spotlight");
    // The parameter is a plain int, so values outside the enumerators can arrive as well; they end
    // here.
    default:
        return QObject::tr("Einblendung");
    }
}

} // namespace orvanthelix
