#pragma once

#include "document/Annotation.h"
#include "document/DocumentState.h"

#include <QLineF>
#include <QPointF>
#include <QTransform>

namespace orvanthelix {

// The steps of the Dimension tool.
enum class DimensionPhase : int {
    Idle = 0,           // nothing placed
    EndPoint = 1,       // point 0 placed, point 1 follows the pointer
    LinePlacement = 2,  // both ends placed, the line follows the pointer
    LabelPlacement = 3, // the line fixed, the label follows the pointer
    ValueInput = 4,     // the value input is open
};

// A new dimension placed with clicks: its two measured ends, then its line
// (horizontal or vertical, snapped to parallel dimensions of the document),
// then its label along the line. Positions are image pixels; toViewport maps
// them to viewport pixels, where the snapping reaches are measured, so they
// keep their screen size at every zoom. snap is false while Alt is held.
struct DimensionPlacement {
    enum class Click {
        Ignored,  // too close to the first end: nothing changed
        Placed,   // the next phase began
        Finished, // the label is placed: the dimension is ready to be stored
    };

    // Starts a dimension at pos (Idle) or takes the next point. style holds
    // the defaults for new objects; state is the document, whose dimensions
    // the line snaps to and whose scale labels the draft.
    Click click(QPointF pos, bool snap, const Annotation& style, const DocumentState& state,
        const QTransform& toViewport);
    // Follows the pointer in the placing phases; false when nothing changed.
    bool update(QPointF pos, bool snap, const DocumentState& state, const QTransform& toViewport);
    // Back to Idle without a draft.
    void reset();
    // The line or the label follows the pointer, so Alt changes the draft.
    bool placesLineOrLabel() const
    {
        return phase == DimensionPhase::LinePlacement || phase == DimensionPhase::LabelPlacement;
    }

    DimensionPhase phase = DimensionPhase::Idle;
    Annotation draft;
    bool draftIsNew = false;
    QPointF labelOrigin; // the click that fixed the line
    // The label left the middle during placement; during a label drag of an
    // existing dimension: the drag has started.
    bool labelMoved = false;
    QLineF snapGuide; // image pixels, across both snapped dimensions
    bool snapGuideVisible = false;
};

// Where along its line a label at axisPos (the coordinate along the measured
// axis) sits: 0 at point 0, 1 at point 1, not limited to that range; with
// snap, 0.5 while it lies within 8 viewport pixels of the middle.
double dimensionLabelFractionAt(const Annotation& dimension, double axisPos, bool snap, const QTransform& toViewport);

// The fraction of original's label dragged by the pointer travel from press
// to pos along the measured axis.
double draggedLabelFraction(const Annotation& original, QPointF press, QPointF pos, bool snap,
    const QTransform& toViewport);

} // namespace orvanthelix
