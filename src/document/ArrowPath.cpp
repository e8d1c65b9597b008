/*
 * Turns an arrow object into one closed outline by stroking a shaft and uniting it with polygon or
 * chevron heads. Single classic heads take one way and the other styles and double heads another,
 * but both follow the same order: find the direction into each tip, derive the head length from
 * stroke width and available length, shorten the shaft so that it ends under the head, then unite.
 * Nothing is kept between calls, and geometry without a usable direction yields an empty path.
 */
#include "document/ArrowPath.h"

#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Vectors shorter than this count as having no direction, so they are never normalised.
constexpr double tinyLength = 1e-5;

double lengthOf(QPointF vector)
{
    return std::hypot(vector.x(), vector.y());
}

bool isTiny(QPointF vector)
{
    return lengthOf(vector) < tinyLength;
}

// The head's frame at tip P: the unit direction into P and its normal.
struct HeadFrame {
    QPointF tip;
    // Must stay declared before n: members are initialised in declaration order, and n is computed
    // from u.
    QPointF u;
    QPointF n;
    double length;

    // direction is divided by its own length, so callers rule out tiny vectors before they build a
    // frame.
    HeadFrame(QPointF tipPoint, QPointF direction, double headLength)
        : tip(tipPoint)
        , u(direction / lengthOf(direction))
        , n(-u.y(), u.x())
        , length(headLength)
    {
    }
    QPointF base() const { return tip - length * u; }
};

QPainterPath closedPolygon(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(corners));
    path.closeSubpath();
    return path;
}

// halfWidth is a fraction of the head length, not a distance: at length 20, 0.45 puts the rear
// corners 9 to each side of the axis.
QPainterPath triangleHead(const HeadFrame& head, double halfWidth)
{
    const QPointF base = head.base();
    return closedPolygon({head.tip, base + halfWidth * head.length * head.n, base - halfWidth * head.length * head.n});
}

QPainterPath stroked(const QPainterPath& path, double width, Qt::PenCapStyle cap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

QPainterPath quadCurve(QPointF start, QPointF control, QPointF end)
{
    QPainterPath path(start);
    path.quadTo(control, end);
    return path;
}

QPainterPath polyline(const QList<QPointF>& points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    return path;
}

QPainterPath filledCircle(QPointF centre, double diameter)
{
    QPainterPath path;
    path.addEllipse(centre, diameter / 2, diameter / 2);
    return path;
}

// A head of any style: its outline and the arc length the shaft gives up to it.
struct Head {
    QPainterPath outline;
    double inset = 0;
};

Head styledHead(int style, const HeadFrame& frame, double shaftWidth)
{
    const double L = frame.length;
    const QPointF base = frame.base();
    switch (style) {
    case ArrowHeadOpen: {
        const double width = std::min(0.25 * L, shaftWidth);
        QPainterPath chevron(base + 0.5 * L * frame.n);
        // The apex is drawn half a stroke width short, because the round join adds that much again
        // and so ends exactly at the tip.
        chevron.lineTo(frame.tip - (width / 2) * frame.u);
        chevron.lineTo(base - 0.5 * L * frame.n);
        return {stroked(chevron, width, Qt::RoundCap), shaftWidth / 2};
    }
    // The notch lies 0.55 L behind the tip and the shaft stops 0.45 L behind it, so they overlap
    // by 0.1 L: at L = 20 the notch is at 11 and the shaft end at 9.
    case ArrowHeadStealth:
        return {closedPolygon({frame.tip, base + 0.45 * L * frame.n, frame.tip - 0.55 * L * frame.u,
                    base - 0.45 * L * frame.n}),
            0.45 * L};
    // The shaft reaches only 0.1 L past the base, enough to leave no gap between them.
    case ArrowHeadBlock:
        return {triangleHead(frame, 0.7), 0.9 * L};
    default:
        return {triangleHead(frame, 0.45), 0.55 * L};
    }
}

// The part of a straight polyline between two arc lengths, tiny segments left out.
QPainterPath polylinePart(const QList<QPointF>& points, double from, double to)
{
    QPainterPath part;
    double walked = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF start = points[i - 1];
        const QPointF vector = points[i] - start;
        const double length = lengthOf(vector);
        // A tiny segment draws nothing but still counts in walked, so the positions stay in step
        // with the length of the whole path. For (0,0), (10,0), (10,10) from 2 to 15 the pieces
        // are (2,0) to (10,0) and (10,0) to (10,5).
        if (length >= tinyLength) {
            const double pieceFrom = std::max(walked, from);
            const double pieceTo = std::min(walked + length, to);
            if (pieceFrom < pieceTo) {
                const QPointF pieceStart = start + vector * ((pieceFrom - walked) / length);
                const QPointF pieceEnd = start + vector * ((pieceTo - walked) / length);
                if (part.elementCount() == 0)
                    part.moveTo(pieceStart);
                else if (part.currentPosition() != pieceStart)
                    part.lineTo(pieceStart);
                part.lineTo(pieceEnd);
            }
        }
        walked += length;
        if (walked >= to)
            break;
    }
    return part;
}

// The part of the quadratic curve S -> T (control K) between two arc lengths,
// as a quadratic curve of its own.
QPainterPath curvePart(const QPainterPath& curve, QPointF S, QPointF K, QPointF T, double from, double to)
{
    // On a path of one curve Qt's percentage is the Bézier parameter, not the share of the length,
    // so a and b can go straight into the control point formula below.
    const double a = curve.percentAtLength(from);
    // Where the insets of two heads overlap, to falls below from; the part then shrinks to a point
    // instead of running backwards.
    const double b = curve.percentAtLength(std::max(to, from));
    const QPointF A = curve.pointAtPercent(a);
    const QPointF Z = curve.pointAtPercent(b);
    // Steps from A along half the derivative at a, scaled by b - a, which keeps the part exactly
    // on the original curve. For a = 0 and b = 1 this gives K itself.
    const QPointF control = A + (b - a) * ((1 - a) * (K - S) + a * (T - K));
    return quadCurve(A, control, Z);
}

} // namespace

bool isCurvedArrow(const Annotation& object)
{
    return object.kind == AnnotationArrow && object.curvedArrow && object.points.size() == 3;
}

QPainterPath arrowPath(const Annotation& arrow)
{
    // An arrow marked as curved needs exactly three points; with another number it is refused, not
    // drawn as a polyline.
    if (arrow.kind != AnnotationArrow || arrow.points.size() < 2 || (arrow.curvedArrow && arrow.points.size() != 3))
        return {};
    if (arrow.arrowHeadStyle != ArrowHeadClassic || arrow.doubleHeaded)
        return styledArrowPath(arrow);
    return classicArrowPath(arrow);
}

QPainterPath classicArrowPath(const Annotation& arrow)
{
    const double w = arrow.strokeWidth;
    const QList<QPointF>& points = arrow.points;
    if (w == 0 || points.size() < 2)
        return {};

    if (isCurvedArrow(arrow)) {
        const QPointF S = points[0];
        const QPointF T = points[1];
        const QPointF K = points[2];
        const QPainterPath curve = quadCurve(S, K, T);
        const double len = curve.length();
        if (len < tinyLength)
            return {};
        // The curve enters its tip along the line from the bend; when the bend lies on the tip,
        // the chord from the start gives the direction.
        QPointF d = T - K;
        if (isTiny(d))
            d = T - S;
        if (isTiny(d))
            return {};
        // Four stroke widths but at least 10, and at most 80 percent of the curve: width 2 gives
        // 10 on a curve of 100, but 4 on a curve of 5.
        const HeadFrame head(T, d, std::min(0.8 * len, std::max(4 * w, 10.0)));
        const QPainterPath triangle = triangleHead(head, 0.45);
        // Cut the curve 0.55 L before the tip by de Casteljau, so the shaft
        // ends inside the head.
        const double t = curve.percentAtLength(std::max(len - 0.55 * head.length, 0.0));
        const QPointF control = S + t * (K - S);
        const QPointF end = control + t * ((K + t * (T - K)) - control);
        const QPainterPath shaft = quadCurve(S, control, end);
        return stroked(shaft, std::min(0.5 * head.length, w), Qt::RoundCap).united(triangle);
    }

    const QPointF T = points.last();
    qsizetype previous = points.size() - 2;
    // Points that coincide with the tip are passed over, so a repeated last point still leaves a
    // direction. If all of them coincide, there is no arrow.
    while (previous >= 0 && isTiny(T - points[previous]))
        --previous;
    if (previous < 0)
        return {};
    const QPointF d = T - points[previous];
    // Only the last stretch limits the head, since the head has to fit on it however long the rest
    // of the arrow is.
    const HeadFrame head(T, d, std::min(0.8 * lengthOf(d), std::max(4 * w, 10.0)));
    QList<QPointF> shaftPoints = points.mid(0, previous + 1);
    shaftPoints.append(head.base());
    return stroked(polyline(shaftPoints), std::min(0.5 * head.length, w), Qt::RoundCap).united(triangleHead(head, 0.45));
}

QPainterPath styledArrowPath(const Annotation& arrow)
{
    const double w = arrow.strokeWidth;
    const QList<QPointF>& points = arrow.points;
    // Written as a negation so that a NaN width is refused as well as zero and negative ones.
    if (!(w > 0) || arrow.arrowHeadStyle < ArrowHeadClassic || arrow.arrowHeadStyle > ArrowHeadBlock
        || points.size() < 2)
        return {};

    const bool curved = isCurvedArrow(arrow);
    const bool doubled = arrow.doubleHeaded;
    const QPointF S = points[0];
    const QPointF T = curved ? points[1] : points.last();
    const QPointF K = curved ? points[2] : QPointF();
    const QPainterPath C = curved ? quadCurve(S, K, T) : polyline(points);

    // e points outwards at the end and f outwards at the start. Both stay zero if no segment is
    // long enough, which the test below catches.
    QPointF e;
    QPointF f;
    double firstLen = 0;
    double lastLen = 0;
    if (curved) {
        e = isTiny(T - K) ? T - S : T - K;
        f = isTiny(S - K) ? S - T : S - K;
    } else {
        bool first = true;
        for (qsizetype i = 1; i < points.size(); ++i) {
            const QPointF segment = points[i] - points[i - 1];
            if (isTiny(segment))
                continue;
            if (first) {
                f = -segment;
                firstLen = lengthOf(segment);
                first = false;
            }
            e = segment;
            lastLen = lengthOf(segment);
        }
    }

    const double len = C.length();
    if (len < tinyLength || isTiny(e) || (doubled && isTiny(f)))
        return {};

    // Two heads get at most 40 percent of the length each, so together they leave a fifth of it to
    // the shaft: width 5 on a curve of 30 gives two heads of 12 instead of 20.
    const double k = doubled ? 0.4 : 0.8;
    const double minimum = std::max(4 * w, 10.0);
    const double Lend = std::min({minimum, k * len, curved ? k * len : 0.8 * lastLen});
    const double Lstart = doubled ? std::min({minimum, k * len, curved ? k * len : 0.8 * firstLen}) : 0;
    const double m = doubled ? std::min(Lend, Lstart) : Lend;
    // One shaft width serves both ends, so the smaller head limits it. With w = 4 and m = 16 a
    // block arrow gets a shaft of 10, the other styles one of 4.
    const double sw = arrow.arrowHeadStyle == ArrowHeadBlock ? std::min(0.9 * m, 2.5 * w) : std::min(0.5 * m, w);

    const Head endHead = styledHead(arrow.arrowHeadStyle, HeadFrame(T, e, Lend), sw);
    // Without a second head the inset stays 0, and the shaft begins at the first point.
    Head startHead;
    QPainterPath heads = endHead.outline;
    if (doubled) {
        startHead = styledHead(arrow.arrowHeadStyle, HeadFrame(S, f, Lstart), sw);
        heads = heads.united(startHead.outline);
    }

    const auto shaftBetween = [&](double startInset, double endInset) {
        return curved ? curvePart(C, S, K, T, startInset, len - endInset)
                      : polylinePart(points, startInset, len - endInset);
    };
    const QPainterPath shaft = shaftBetween(startHead.inset, endHead.inset);
    QPainterPath stroke = stroked(shaft, sw, Qt::RoundCap);

    if (curved) {
        // A strongly bent curve may leave its shortened shaft short of a head:
        // run that end to the tip, flat under the head, and round the ends
        // that keep their inset with a dot.
        const bool endTouch = stroke.intersects(endHead.outline);
        const bool startTouch = doubled && stroke.intersects(startHead.outline);
        if (!endTouch || (doubled && !startTouch)) {
            const QPainterPath extended =
                shaftBetween(doubled && !startTouch ? 0 : startHead.inset, endTouch ? endHead.inset : 0);
            // A round cap would stick out half a shaft width beyond the tip that the shaft now
            // reaches.
            stroke = stroked(extended, sw, Qt::FlatCap);
            // The flat cap also squared off the start, so a start that has no head, or keeps its
            // inset, gets its rounding back.
            if (!doubled || startTouch)
                stroke = stroke.united(filledCircle(extended.elementAt(0), sw));
            // A single arrow comes here only when its end misses the head; that end now runs to
            // the tip and needs no dot.
            if (doubled && endTouch)
                stroke = stroke.united(filledCircle(extended.currentPosition(), sw));
        }
    }
    return stroke.united(heads);
}

} // namespace orvanthelix
