/*
 * Presents the overlays of the timeline as bars on a lane and decides how each bar looks. The
 * track keeps no copy of the overlays: the bar list and the look are read from m_timeline whenever
 * the base class asks for them. The two are tied by position, since the index handed to barLook is
 * used directly on the overlay list from which timedItems builds its bars. A selection comes in
 * through setSelectedOverlay and goes out as overlaySelected.
 */
#include "video/widgets/VideoOverlayTrack.h"

#include "document/DocumentEnums.h"
#include "video/model/VideoTimeline.h"
#include "video/widgets/LaneTimeAxis.h"
#include "video/widgets/VideoTimelinePalette.h"

namespace orvanthelix {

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
    default:
        return QObject::tr("Einblendung");
    }
}

VideoOverlayTrack::VideoOverlayTrack(VideoTimeline& timeline, QWidget* parent)
    : TimelineItemLane(timeline, false, parent)
{
    setObjectName(QStringLiteral("videoOverlayTrack"));
    setAccessibleName(tr("Einblendungsspuren"));
    setToolTip(tr("Eine Einblendung anklicken. Den Balken zum Verschieben ziehen, seine Ränder zum Ändern der "
                  "Dauer. Entf entfernt die ausgewählte Einblendung.")
        + QLatin1Char('\n') + tr("Ziehen rastet am Abspielkopf und an Zeitgrenzen ein. Alt: ohne Einrasten."));
}

void VideoOverlayTrack::setSelectedOverlay(const QString& overlayId)
{
    selectItem(overlayId);
}

QList<TimelineItemLane::TimedItem> VideoOverlayTrack::timedItems() const
{
    QList<TimedItem> items;
    // One bar per overlay, in list order. Skipping or sorting here would make barLook read the
    // fades and text of a different overlay.
    for (const VideoOverlay& overlay : m_timeline.overlays())
        items.append({overlay.annotation.id, overlay.inMs, overlay.outMs});
    return items;
}

QString VideoOverlayTrack::laneLabel() const
{
    return tr("Einblendungen");
}

void VideoOverlayTrack::announceSelection(const QString& id)
{
    Q_EMIT overlaySelected(id);
}

QList<qint64> VideoOverlayTrack::snapCandidates(const QString& draggedId) const
{
    // The dragged id goes in the fourth argument and the third stays empty. VideoZoomTrack passes
    // its id the other way round, so the two calls are not interchangeable.
    return snapTimeCandidates(m_timeline, playheadMs(), QString(), draggedId, -1);
}

TimelineItemLane::BarLook VideoOverlayTrack::barLook(int index, const TimedItem& shown, bool selected) const
{
    // at() requires an index within the list, so the index must come from the current overlays and
    // not from an earlier state of them.
    const VideoOverlay& overlay = m_timeline.overlays().at(index);
    const detail::VideoTimelinePalette colours = detail::videoTimelinePalette(palette());
    BarLook look;
    look.fill = colours.accentFill;
    look.outline = selected ? colours.marker : colours.accentBorder;
    look.outlineWidth = selected ? 2 : 1;
    // Each ramp is the distance between two x positions, which turns a fade time into a width at
    // the current scale. A bar shown from 2000 ms with a fade-in of 500 ms gets the distance from
    // x(2000) to x(2500). The times come from the item passed in, while the fade lengths come from
    // the overlay.
    look.startRamp = xForTime(shown.inMs + overlay.fadeInMs) - xForTime(shown.inMs);
    look.endRamp = xForTime(shown.outMs) - xForTime(shown.outMs - overlay.fadeOutMs);
    look.ramp = colours.accentTint;
    // A text overlay is labelled with its own words, the other kinds with their kind name.
    const QString name = overlay.annotation.kind == AnnotationText ? overlay.annotation.text
                                                                   : videoOverlayKindName(overlay.annotation.kind);
    // Whitespace is collapsed before the cut, so line breaks in a text neither break the label nor
    // use up the 40 characters. Only the name is cut; the duration is appended afterwards and
    // stays whole.
    look.text = name.simplified().left(40) + QStringLiteral(" · ") + videoTimeText(shown.outMs - shown.inMs, true);
    look.textColour = colours.selectedText;
    look.grip = selected ? colours.marker : colours.accentLine;
    return look;
}

} // namespace orvanthelix
