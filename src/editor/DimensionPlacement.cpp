/*
 * Places a dimension in steps: first end, second end, line, label. click moves the phase on, and
 * update makes the draft follow the pointer in between; click also calls update for the line and
 * the label, so the draft matches the clicked position. Points 0 and 1 are the measured ends, and
 * point 2, added during line placement, fixes the dimension line. Positions are in image pixels
 * while the snap reaches are in viewport pixels, with toViewport linking the two. The two free
 * functions compute the label's place as a fraction of the measured stretch.
 */
#include "editor/DimensionPlacement.h"

#include "document/Dimension.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Viewport pixels.
constexpr double lineSnapReach = 8;
constexpr double labelSnapReach = 8;
constexpr double labelMoveThreshold = 2;
// Image pixels between the two measured ends, at the least.
constexpr double minimumEndDistance = 1;

// Measuring after the mapping keeps the reach constant on screen: at double zoom, 8 viewport
// pixels are 4 image pixels.
double viewportLength(const QTransform& toViewport, QPointF a, QPointF b)
{
    return QLineF(toViewport.map(a), toViewport.map(b)).length();
}

// The coordinate along the measured axis.
double alongAxis(const Annotation& dimension, QPointF point)
{
    return dimension.vertical ? point.y() : point.x();
}

// The point on the dimension line at axisPos along the measured axis.
QPointF onLine(const Annotation& dimension, double axisPos)
{
    // Needs the third point, so it must not be called for a draft that is still at its second end.
    const QPointF& line = dimension.points.at(2);
    return dimension.vertical ? QPointF(line.x(), axisPos) : QPointF(axisPos, line.y());
}

} // namespace

DimensionPlacement::Click DimensionPlacement::click(QPointF pos, bool snap, const Annotation& style,
    const DocumentState& state, const QTransform& toViewport)
{
    switch (phase) {
    case DimensionPhase::Idle:
        // The style of new objects, its dimension fields included; what
        // belongs to other kinds keeps its default.
        draft = style;
        draft.kind = AnnotationDimension;
        draft.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        draft.canvasOverlay = true;
        draft.curvedArrow = false;
        draft.arrowHeadStyle = ArrowHeadClassic;
        draft.doubleHeaded = false;
        draft.stepAppearance = StepOutlined;
        draft.shapeAppearance = ShapeAutomatic;
        // Both ends start at the click; update then moves the second one.
        draft.points = {pos, pos};
        draftIsNew = true;
        phase = DimensionPhase::EndPoint;
        return Click::Placed;
    case DimensionPhase::EndPoint:
        // A second click on nearly the same spot, as in a double click, is ignored and the phase
        // stays, so the ends cannot coincide.
        if (QLineF(draft.points.at(0), pos).length() < minimumEndDistance)
            return Click::Ignored;
        draft.points[1] = pos;
        phase = DimensionPhase::LinePlacement;
        // The phase has to change first: update then takes its line branch and appends the third
        // point straight away.
        update(pos, snap, state, toViewport);
        return Click::Placed;
    case DimensionPhase::LinePlacement:
        update(pos, snap, state, toViewport);
        phase = DimensionPhase::LabelPlacement;
        // Remembers where the line was clicked, so that small movements after it do not shift the
        // label from the middle.
        labelOrigin = pos;
        labelMoved = false;
        snapGuideVisible = false;
        return Click::Placed;
    case DimensionPhase::LabelPlacement:
        update(pos, snap, state, toViewport);
        // The phase stays at LabelPlacement after the last click; reset is what takes it back to
        // Idle.
        return Click::Finished;
    case DimensionPhase::ValueInput:
        break;
    }
    return Click::Ignored;
}

// Returns whether the phase has a draft to move along; in Idle and ValueInput nothing changes and
// the result is false.
bool DimensionPlacement::update(QPointF pos, bool snap, const DocumentState& state, const QTransform& toViewport)
{
    switch (phase) {
    case DimensionPhase::EndPoint:
        draft.points[1] = pos;
        return true;
    case DimensionPhase::LinePlacement: {
        const QPointF start = draft.points.at(0);
        const QPointF end = draft.points.at(1);
        const double spanX = std::abs(end.x() - start.x());
        const double spanY = std::abs(end.y() - start.y());
        // A span under 1 leaves just the other axis to measure. Right after the second click pos
        // equals the end and the longer span decides. After that the pull decides: with the second
        // end at (100, 40) and the pointer at (110, 90), 10 across against 50 down measures
        // horizontally.
        bool vertical = false;
        if (spanX < 1)
            vertical = true;
        else if (spanY < 1)
            vertical = false;
        else if (pos == end)
            vertical = spanY > spanX;
        else // the line is pulled sideways from the second end
            vertical = std::abs(pos.x() - end.x()) > std::abs(pos.y() - end.y());
        draft.vertical = vertical;
        double line = vertical ? pos.x() : pos.y();
        snapGuideVisible = false;

        if (snap) {
            // The nearest parallel dimension within reach wins, a later one on ties.
            double reach = lineSnapReach;
            for (const Annotation& other : state.annotations) {
                if (other.kind != AnnotationDimension || other.points.size() != 3 || other.vertical != vertical)
                    continue;
                const double otherLine = vertical ? other.points.at(2).x() : other.points.at(2).y();
                const QPointF snapped = vertical ? QPointF(otherLine, pos.y()) : QPointF(pos.x(), otherLine);
                const double distance = viewportLength(toViewport, pos, snapped);
                if (distance > reach)
                    continue;
                // Shrinking the reach to each hit makes the nearest line win: after one at 6 and
                // one at 3 viewport pixels, a later one at 5 is skipped.
                reach = distance;
                line = otherLine;
                const auto measured = [vertical](QPointF p) { return vertical ? p.y() : p.x(); };
                // The guide runs along the shared line from the lowest to the highest end of both
                // dimensions, so it touches the two of them.
                const double ends[] = {
                    measured(start), measured(end), measured(other.points.at(0)), measured(other.points.at(1))};
                const auto [low, high] = std::minmax_element(std::begin(ends), std::end(ends));
                snapGuide = vertical ? QLineF(otherLine, *low, otherLine, *high) : QLineF(*low, otherLine, *high, otherLine);
                snapGuideVisible = true;
            }
        }
        const QPointF middle = (start + end) / 2;
        const QPointF linePoint = vertical ? QPointF(line, middle.y()) : QPointF(middle.x(), line);
        // The first pass appends the point and later ones replace it, so the draft keeps exactly
        // three points, which the helpers check for.
        if (draft.points.size() < 3)
            draft.points.append(linePoint);
        else
            draft.points[2] = linePoint;
        updateDimensionLabel(draft, state);
        return true;
    }
    case DimensionPhase::LabelPlacement: {
        // Both positions are projected onto the line first, so moving the pointer sideways does
        // not count. Once set, labelMoved stays set for this placement; going back to the origin
        // does not centre the label again by itself.
        const double axisPos = alongAxis(draft, pos);
        // The label stays in the middle until the pointer has clearly moved along the line.
        if (!labelMoved
            && viewportLength(toViewport, onLine(draft, axisPos), onLine(draft, alongAxis(draft, labelOrigin)))
                >= labelMoveThreshold)
            labelMoved = true;
        draft.labelFraction = labelMoved ? dimensionLabelFractionAt(draft, axisPos, snap, toViewport) : 0.5;
        updateDimensionLabel(draft, state);
        return true;
    }
    case DimensionPhase::Idle:
    case DimensionPhase::ValueInput:
        break;
    }
    return false;
}

// labelOrigin and labelMoved may keep old values, because click sets both on entering
// LabelPlacement.
void DimensionPlacement::reset()
{
    draft = Annotation();
    phase = DimensionPhase::Idle;
    snapGuideVisible = false;
}

double dimensionLabelFractionAt(const Annotation& dimension, double axisPos, bool snap, const QTransform& toViewport)
{
    if (dimension.points.size() != 3)
        return 0.5;
    const double start = alongAxis(dimension, dimension.points.at(0));
    const double end = alongAxis(dimension, dimension.points.at(1));
    const double middle = (start + end) / 2;
    if (snap
        && viewportLength(toViewport, onLine(dimension, axisPos), onLine(dimension, middle)) <= labelSnapReach)
        return 0.5;
    // Both ends at one coordinate leave no line to place the label along.
    if (end == start)
        return 0.5;
    // Ends at 20 and 120 put 95 at 0.75. With the ends reversed both differences change sign and
    // 95 gives 0.25. The result is not limited to 0 … 1: 145 gives 1.25, a label beyond the second
    // end.
    return (axisPos - start) / (end - start);
}

double draggedLabelFraction(const Annotation& original, QPointF press, QPointF pos, bool snap,
    const QTransform& toViewport)
{
    if (original.points.size() != 3)
        return original.labelFraction;
    const double start = alongAxis(original, original.points.at(0));
    const double end = alongAxis(original, original.points.at(1));
    // Adding the pointer's movement to the label's old position keeps the label from jumping to
    // the pointer. With ends at 0 and 200 and fraction 0.25 the label is at 50; a drag from 60 to
    // 100 moves it to 90, which is 0.45 without snapping.
    const double label = (end - start) * original.labelFraction + start;
    return dimensionLabelFractionAt(original, label + alongAxis(original, pos) - alongAxis(original, press), snap,
        toViewport);
}

} // namespace orvanthelix
