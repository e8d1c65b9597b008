/*
 * Draws the action icons as strokes and fills in coordinates of a 24 by 24 canvas.
 * drawActionIcon() wraps the painter in a Strokes object and picks the shape in a switch; shared
 * or longer shapes have functions of their own. The caller has to scale the canvas and set the pen
 * beforehand, since plain outlines use whatever pen the painter holds. Several icons leave a
 * changed pen or transform behind, so a caller that goes on painting has to save and restore the
 * painter around the call.
 */
#include "app/ActionIconDrawing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace orvanthelix {
namespace {

// The strokes of the icon table: a thin vocabulary over QPainter.
class Strokes {
public:
    // Keeps a reference to the painter, which has to outlive this object, and does not apply ink
    // to it: ink serves the fills, tints and pens that ask for it.
    Strokes(QPainter& painter, const QColor& ink, bool disabled)
        : p(painter)
        , ink(ink)
        , disabled(disabled)
    {
    }

    void line(QPointF a, QPointF b) { p.drawLine(a, b); }
    void polyline(std::initializer_list<QPointF> points)
    {
        const QPolygonF polygon(points);
        p.drawPolyline(polygon);
    }
    void polygon(std::initializer_list<QPointF> points)
    {
        const QPolygonF shape(points);
        p.drawPolygon(shape);
    }
    // Takes a width and a height, not a second corner: rect(8, 3, 8, 6) spans x 8 to 16 and y 3 to
    // 9.
    void rect(qreal x, qreal y, qreal w, qreal h) { p.drawRect(QRectF(x, y, w, h)); }
    void roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r) { p.drawRoundedRect(QRectF(x, y, w, h), r, r); }
    void ellipse(qreal x, qreal y, qreal w, qreal h) { p.drawEllipse(QRectF(x, y, w, h)); }
    void circle(QPointF centre, qreal radius) { p.drawEllipse(centre, radius, radius); }
    void path(const QPainterPath& path) { p.drawPath(path); }

    // A dot of the given colour without outline.
    void dot(QPointF centre, qreal radius, const QColor& colour)
    {
        // Saving and restoring keeps the outline pen and the brush for the strokes that follow;
        // drawPalette() draws four dots in a row and then goes on with outlines.
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(centre, radius, radius);
        p.restore();
    }

    // An arrow with its tip at (x, y), its shaft 8 long: down from the tip
    // for an upward arrow, up from it for a downward one.
    void verticalArrow(qreal x, qreal y, bool upward)
    {
        // y grows downwards, so 1 leads down from the tip. An upward arrow at (18, 3) has its
        // shaft end at (18, 11) and its barbs at (15, 6) and (21, 6); a downward one at (18, 11)
        // has its shaft end at (18, 3) and its barbs at (15, 8) and (21, 8).
        const qreal along = upward ? 1 : -1;
        line({x, y}, {x, y + 8 * along});
        line({x, y}, {x - 3, y + 3 * along});
        line({x, y}, {x + 3, y + 3 * along});
    }

    // Text centred in rect, in the application font at a pixel size and
    // weight, plain unless style (such as &QFont::setItalic) is given.
    void text(const QRectF& rect, const QString& text, int pixelSize, QFont::Weight weight,
              void (QFont::*style)(bool) = nullptr)
    {
        QFont font = QGuiApplication::font();
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        // The application font may carry these styles itself; clearing them first leaves only the
        // one asked for, so that the italic and underline icons stay distinct.
        font.setItalic(false);
        font.setStrikeOut(false);
        font.setUnderline(false);
        // style points to a QFont setter, called here on the local copy; null leaves the text
        // plain.
        if (style)
            (font.*style)(true);
        p.save();
        p.setFont(font);
        p.drawText(rect, Qt::AlignCenter, text);
        p.restore();
    }

    QPen pen(const QColor& colour, qreal width, Qt::PenCapStyle cap = Qt::RoundCap,
             Qt::PenJoinStyle join = Qt::RoundJoin) const
    {
        return QPen(colour, width, Qt::SolidLine, cap, join);
    }

    // A colour of its own, which disabled icons give up for their ink.
    QColor tint(const QColor& colour) const { return disabled ? ink : colour; }

    // Public because the draw functions set pens, brushes and transforms on it directly.
    QPainter& p;
    const QColor ink;
    const bool disabled;
};

// A closed outline through points, in order.
QPainterPath closedPath(std::initializer_list<QPointF> points)
{
    // The first point is read without a check, so the list must not be empty.
    QPainterPath path(*points.begin());
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        path.lineTo(*point);
    // Closing the subpath gives the last corner a proper line join instead of two line caps.
    path.closeSubpath();
    return path;
}

// The four corner brackets of a viewfinder around the whole canvas.
void drawViewfinderCorners(Strokes& s)
{
    // Each arm is 5 long, from 3 to 8 or from 16 to 21, which keeps the brackets symmetric about
    // the centre at 12.
    s.polyline({{3, 8}, {3, 3}, {8, 3}});
    s.polyline({{16, 3}, {21, 3}, {21, 8}});
    s.polyline({{3, 16}, {3, 21}, {8, 21}});
    s.polyline({{16, 21}, {21, 21}, {21, 16}});
}

// Also the base of SaveProjectAs, which draws two more strokes over the lower right part.
void drawSave(Strokes& s)
{
    s.roundedRect(4, 3, 16, 18, 1);
    s.rect(8, 3, 8, 6);
    s.rect(8, 14, 8, 7);
}

void drawExport(Strokes& s)
{
    s.polyline({{4, 9}, {4, 21}, {17, 21}, {17, 16}});
    s.line({10, 14}, {20, 4});
    s.polyline({{13, 4}, {20, 4}, {20, 11}});
}

void drawUndo(Strokes& s)
{
    // The curve starts at (5, 8) and ends at (11, 19), its control points bulging it to the right.
    // The arrowhead's corner below is the same (5, 8), so moving one means moving the other.
    QPainterPath curve({5, 8});
    curve.cubicTo({20, 2}, {23, 18}, {11, 19});
    s.path(curve);
    s.polyline({{6, 3}, {5, 8}, {10, 9}});
}

void drawZoomLens(Strokes& s)
{
    s.ellipse(3, 3, 13, 13);
    s.line({14, 14}, {21, 21});
    // The lens spans 3 to 16, so its centre is at 9.5. This bar is the minus sign, and ZoomIn
    // crosses it with a vertical one at x 9.5 to make a plus.
    s.line({6, 9.5}, {13, 9.5});
}

// Two overlapping right angles, one open at the lower left and one at the upper right. ResetCrop
// strikes a diagonal through the result.
void drawCrop(Strokes& s)
{
    s.line({3, 7}, {18, 7});
    s.line({7, 3}, {7, 18});
    s.line({7, 18}, {22, 18});
    s.line({18, 7}, {18, 22});
}

// Symmetric about x 12, the axis drawn first. CenterVertical shows the same shape turned by a
// quarter.
void drawCenterHorizontal(Strokes& s)
{
    s.line({12, 2}, {12, 22});
    s.rect(5, 5, 14, 5);
    s.rect(8, 14, 8, 5);
}

enum class Alignment { Left, Center, Justify, Right };

void drawAlignment(Strokes& s, Alignment alignment)
{
    const qreal rows[] = {5, 10, 15, 20};
    const qreal lengths[] = {18, 12, 18, 12};
    // Rows alternate between 18 and 12 long within the margins 3 and 21. A short row runs from 3
    // to 15 when left aligned, from (24 - 12) / 2 = 6 to 18 when centred and from 21 - 12 = 9 to
    // 21 when right aligned; justified rows are all stretched to 18.
    for (int i = 0; i < 4; ++i) {
        qreal start = 3;
        qreal length = lengths[i];
        switch (alignment) {
        case Alignment::Left:
            break;
        case Alignment::Center:
            start = (24 - length) / 2;
            break;
        case Alignment::Justify:
            length = 18;
            break;
        case Alignment::Right:
            start = 21 - length;
            break;
        }
        s.line({start, rows[i]}, {start + length, rows[i]});
    }
}

void drawStep(Strokes& s)
{
    // When disabled, tint() turns the disc into plain ink. A digit tinted the same way would
    // vanish on it, so the digit takes the disabled button colour instead.
    const QColor digit =
        s.disabled ? QGuiApplication::palette().color(QPalette::Disabled, QPalette::Button) : QColor(Qt::white);
    s.p.setPen(s.pen(s.tint(Qt::white), 1, Qt::SquareCap, Qt::BevelJoin));
    s.p.setBrush(s.tint(QColor(0xdc, 0x35, 0x45)));
    s.ellipse(2, 2, 20, 20);
    s.p.setBrush(Qt::NoBrush);
    s.p.setPen(s.pen(digit, 2, Qt::SquareCap, Qt::BevelJoin));
    s.polyline({{9, 9}, {12, 7}, {12, 17}});
    s.line({9, 17}, {15, 17});
}

void drawHighlight(Strokes& s)
{
    s.polygon({{6, 14}, {14, 4}, {20, 9}, {12, 18}});
    s.polyline({{6, 14}, {4, 20}, {12, 18}});
    // Only the marker line has a colour of its own; the pen above it is drawn with the caller's
    // pen, so this has to come after it.
    s.p.setPen(s.pen(s.tint(QColor(0xe1, 0xaa, 0x18)), 3, Qt::SquareCap));
    s.line({3, 23}, {20, 23});
}

void drawRedaction(Strokes& s)
{
    s.p.setBrush(s.ink);
    s.roundedRect(3, 7, 18, 11, 1);
    s.p.setBrush(Qt::NoBrush);
    // The slot has the button colour, which makes it look like a gap in the ink bar on a button.
    // It has to be drawn after the bar, which would cover it.
    const QColor slot = QGuiApplication::palette().color(s.disabled ? QPalette::Disabled : QPalette::Active,
                                                         QPalette::Button);
    s.p.setPen(s.pen(slot, 1.3, Qt::SquareCap));
    s.line({7, 12.5}, {17, 12.5});
}

void drawPixelate(Strokes& s)
{
    s.p.setPen(Qt::NoPen);
    const qreal steps[] = {3, 9, 15};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            QColor colour = s.ink;
            // A checkerboard: squares with an even sum of row and column are opaque, the others
            // have alpha 100 of 255. At 5 wide and steps of 6 they leave gaps of 1, covering 3 to
            // 8, 9 to 14 and 15 to 20.
            colour.setAlpha((row + column) % 2 == 0 ? 255 : 100);
            s.p.fillRect(QRectF(steps[column], steps[row], 5, 5), colour);
        }
    }
}

void drawBackground(Strokes& s)
{
    s.roundedRect(2, 3, 20, 18, 2);
    s.p.save();
    // The faint fill lies 1 inside the outer frame. The opacity is undone by the restore below, so
    // that the inner frame is drawn at full strength again.
    s.p.setOpacity(0.22);
    s.p.fillRect(QRectF(3, 4, 18, 16), s.p.pen().color());
    s.p.restore();
    s.roundedRect(7, 8, 10, 8, 1);
}

void drawPalette(Strokes& s)
{
    s.ellipse(3, 3, 18, 18);
    // For a disabled icon tint() gives all four dots the ink, so only their places tell them apart
    // from the background.
    s.dot({7, 9}, 1.8, s.tint(QColor(0xdc, 0x35, 0x45)));
    s.dot({12, 6.5}, 1.8, s.tint(QColor(0xf5, 0x9e, 0x0b)));
    s.dot({17, 9}, 1.8, s.tint(QColor(0x16, 0xa3, 0x4a)));
    s.dot({17, 14}, 1.8, s.tint(QColor(0x25, 0x63, 0xeb)));
    s.p.setPen(s.pen(s.ink, 1.3));
    s.circle({9, 16}, 2);
}

void drawSettings(Strokes& s)
{
    s.circle({12, 12}, 6.5);
    s.circle({12, 12}, 2.5);
    for (int tooth = 0; tooth < 8; ++tooth) {
        // Eight teeth, 45 degrees apart and clockwise from the top, because the direction is (sin,
        // -cos) with y growing downwards. Tooth 0 runs from (12, 5.5) to (12, 2.5), tooth 2 from
        // (18.5, 12) to (21.5, 12).
        const double angle = tooth * std::numbers::pi / 4;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        s.line(QPointF(12, 12) + 6.5 * direction, QPointF(12, 12) + 9.5 * direction);
    }
}

void drawInsertImage(Strokes& s)
{
    s.roundedRect(3, 4, 17, 15, 1);
    s.circle({8, 8}, 1.5);
    s.polyline({{4, 17}, {10, 11}, {14, 15}, {17, 12}});
    // Clears a corner of the picture with the window colour so that the plus sign centred on (19,
    // 19) stands free. It has to come after the picture's strokes and before the plus.
    s.p.fillRect(QRectF(14, 14, 10, 10), QGuiApplication::palette().brush(QPalette::Window));
    s.line({19, 15}, {19, 23});
    s.line({15, 19}, {23, 19});
}

void drawPin(Strokes& s)
{
    // Turns the canvas by 45 degrees about its centre (12, 12): the pin below is written upright,
    // and its point at (12, 21) lands at about (5.6, 18.4), the lower left.
    s.p.translate(12, 12);
    s.p.rotate(45);
    s.p.translate(-12, -12);
    s.path(closedPath({{8, 3}, {16, 3}, {16, 5}, {14, 5}, {14, 10}, {17, 13}, {17, 15}, {7, 15}, {7, 13}, {10, 10},
                       {10, 5}, {8, 5}}));
    s.line({12, 15}, {12, 21});
}

void drawSpotlight(Strokes& s)
{
    QPainterPath frame;
    // Under the odd-even rule the area inside both rectangles counts as outside, which leaves the
    // window of 11 by 7 open. A winding fill would close it, since both outlines run the same way.
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRoundedRect(QRectF(2, 4, 20, 16), 3, 3);
    frame.addRoundedRect(QRectF(6.5, 8.5, 11, 7), 1.5, 1.5);
    s.p.fillPath(frame, s.ink);
}

void drawDimension(Strokes& s)
{
    // Sets its own widths, 1.4 for the lines and 2.4 for the slanted ticks, whatever pen the
    // caller chose.
    s.p.setPen(s.pen(s.ink, 1.4, Qt::RoundCap, Qt::BevelJoin));
    s.line({2, 10}, {22, 10});
    s.line({5, 6}, {5, 20});
    s.line({19, 6}, {19, 20});
    s.p.setPen(s.pen(s.ink, 2.4, Qt::RoundCap, Qt::BevelJoin));
    // The ticks are centred where the dimension line meets the two uprights, at (5, 10) and (19,
    // 10).
    s.line({2.5, 12.5}, {7.5, 7.5});
    s.line({16.5, 12.5}, {21.5, 7.5});
}

} // namespace

void drawActionIcon(QPainter& painter, ActionIcon icon, const QColor& ink, bool disabled)
{
    Strokes s(painter, ink, disabled);
    // There is no default, so a compiler that checks switches over enums can point out a new icon
    // without a case; such an icon would draw nothing.
    switch (icon) {
    case ActionIcon::Capture:
        s.roundedRect(3, 7, 18, 13, 2);
        s.ellipse(8, 10, 8, 8);
        s.polyline({{7, 7}, {9, 4}, {15, 4}, {17, 7}});
        break;
    case ActionIcon::Cancel:
        s.line({6, 6}, {18, 18});
        s.line({18, 6}, {6, 18});
        break;
    case ActionIcon::Open: {
        // The back of the folder stays open where the front covers it.
        QPainterPath folder({3, 19});
        for (const QPointF point : {QPointF(3, 5), QPointF(9, 5), QPointF(12, 8), QPointF(20, 8), QPointF(20, 10)})
            folder.lineTo(point);
        folder.addPath(closedPath({{3, 19}, {7, 10}, {22, 10}, {18, 19}}));
        s.path(folder);
        break;
    }
    case ActionIcon::Archive:
        s.roundedRect(3, 4, 18, 5, 1);
        s.rect(5, 9, 14, 12);
        s.line({10, 13}, {14, 13});
        break;
    case ActionIcon::Save:
        drawSave(s);
        break;
    case ActionIcon::SaveProjectAs:
        drawSave(s);
        s.line({14, 18}, {22, 10});
        s.line({14, 18}, {13, 21});
        break;
    case ActionIcon::Export:
    // CloudShare has no shape of its own and looks the same as Export.
    case ActionIcon::CloudShare:
        drawExport(s);
        break;
    case ActionIcon::Undo:
        drawUndo(s);
        break;
    case ActionIcon::Redo:
        // Mirrors the canvas, x becoming 24 - x: the arrowhead's corner at (5, 8) lands at (19,
        // 8). The translation has to come before the scale, or the shape ends up left of the
        // canvas.
        painter.translate(24, 0);
        painter.scale(-1, 1);
        drawUndo(s);
        break;
    case ActionIcon::ZoomFit:
        drawViewfinderCorners(s);
        s.rect(7, 8, 10, 8);
        break;
    case ActionIcon::ZoomActual:
        s.text(QRectF(0, 1, 24, 22), QStringLiteral("1:1"), 12, QFont::Bold);
        break;
    case ActionIcon::ZoomIn:
        drawZoomLens(s);
        s.line({9.5, 6}, {9.5, 13});
        break;
    case ActionIcon::ZoomOut:
        drawZoomLens(s);
        break;
    case ActionIcon::Select:
        s.polygon({{5, 3}, {19, 13}, {13, 14}, {17, 21}, {13, 23}, {9, 16}, {5, 20}});
        break;
    case ActionIcon::Arrow:
        s.line({4, 20}, {20, 4});
        s.polyline({{11, 4}, {20, 4}, {20, 13}});
        break;
    case ActionIcon::Line:
        s.line({4, 20}, {20, 4});
        break;
    case ActionIcon::Rectangle:
        s.rect(3, 5, 18, 14);
        break;
    case ActionIcon::Ellipse:
        s.ellipse(3, 5, 18, 14);
        break;
    case ActionIcon::Text:
        s.line({4, 4}, {20, 4});
        s.line({12, 4}, {12, 21});
        s.line({8, 21}, {16, 21});
        break;
    case ActionIcon::Step:
        drawStep(s);
        break;
    case ActionIcon::Highlight:
        drawHighlight(s);
        break;
    case ActionIcon::Redaction:
        drawRedaction(s);
        break;
    case ActionIcon::Pixelate:
        drawPixelate(s);
        break;
    case ActionIcon::Crop:
        drawCrop(s);
        break;
    case ActionIcon::Background:
        drawBackground(s);
        break;
    case ActionIcon::Copy:
        s.roundedRect(8, 7, 12, 14, 1);
        s.polyline({{15, 3}, {4, 3}, {4, 16}});
        break;
    case ActionIcon::RecognizeText:
        drawViewfinderCorners(s);
        s.line({8, 8}, {16, 8});
        s.line({12, 8}, {12, 17});
        s.line({10, 17}, {14, 17});
        break;
    case ActionIcon::Paste:
        s.roundedRect(5, 5, 14, 17, 1);
        s.roundedRect(8, 2, 8, 6, 1);
        s.line({9, 12}, {15, 12});
        s.line({9, 16}, {15, 16});
        break;
    case ActionIcon::DeleteObject:
        s.line({3, 6}, {21, 6});
        s.line({9, 3}, {15, 3});
        s.polyline({{6, 6}, {7, 21}, {17, 21}, {18, 6}});
        s.line({10, 10}, {10, 17});
        s.line({14, 10}, {14, 17});
        break;
    case ActionIcon::SplitClip:
        s.circle({6, 17}, 3);
        s.circle({18, 17}, 3);
        s.line({8, 15}, {19, 3});
        s.line({16, 15}, {5, 3});
        break;
    case ActionIcon::BringForward:
        s.rect(3, 12, 10, 7);
        s.line({5, 22}, {15, 22});
        s.verticalArrow(18, 3, true);
        break;
    case ActionIcon::SendBackward:
        s.rect(3, 12, 10, 7);
        s.line({5, 22}, {15, 22});
        // The tip is at the bottom here, so y 11 gives the shaft the same span, 3 to 11, as
        // BringForward has with its tip at 3.
        s.verticalArrow(18, 11, false);
        break;
    case ActionIcon::BringToFront:
        s.rect(3, 9, 10, 7);
        s.line({3, 4}, {21, 4});
        s.verticalArrow(18, 6, true);
        break;
    case ActionIcon::SendToBack:
        s.rect(3, 9, 10, 7);
        s.line({3, 21}, {21, 21});
        s.verticalArrow(18, 9, false);
        break;
    case ActionIcon::ResetCrop:
        drawCrop(s);
        s.line({3, 22}, {22, 3});
        break;
    case ActionIcon::RefreshCapabilities: {
        // An open arc that starts at (19, 7), the corner where the two strokes of the arrowhead
        // meet, and stops at (20, 15), leaving the gap on the right.
        QPainterPath circle({19, 7});
        circle.cubicTo({12, -1}, {2, 5}, {4, 14});
        circle.cubicTo({6, 23}, {18, 23}, {20, 15});
        s.path(circle);
        s.line({19, 7}, {14, 7});
        s.line({19, 7}, {19, 2});
        break;
    }
    case ActionIcon::TestCard:
        s.rect(3, 3, 18, 18);
        s.ellipse(6, 6, 4, 4);
        s.polyline({{4, 18}, {10, 12}, {14, 16}, {17, 12}, {21, 17}});
        break;
    case ActionIcon::Quit:
        s.polyline({{10, 3}, {4, 3}, {4, 21}, {10, 21}});
        s.line({10, 12}, {22, 12});
        s.polyline({{17, 7}, {22, 12}, {17, 17}});
        break;
    case ActionIcon::Palette:
        drawPalette(s);
        break;
    case ActionIcon::ThemeLight:
        s.circle({12, 12}, 4);
        s.line({12, 2}, {12, 4});
        s.line({12, 20}, {12, 22});
        s.line({2, 12}, {4, 12});
        s.line({20, 12}, {22, 12});
        s.line({5, 5}, {6.5, 6.5});
        s.line({17.5, 17.5}, {19, 19});
        s.line({5, 19}, {6.5, 17.5});
        s.line({17.5, 6.5}, {19, 5});
        break;
    case ActionIcon::ThemeDark: {
        // The third curve ends at the starting point (19.5, 15), which closes the outline without
        // closeSubpath().
        QPainterPath crescent({19.5, 15});
        crescent.cubicTo({10.5, 18}, {6, 10.5}, {9.5, 3});
        crescent.cubicTo({-1, 6}, {2, 21}, {12, 21});
        crescent.cubicTo({15, 21}, {18.5, 18.5}, {19.5, 15});
        s.path(crescent);
        break;
    }
    case ActionIcon::ChevronDown:
        s.polyline({{6, 9}, {12, 15}, {18, 9}});
        break;
    case ActionIcon::ChevronUp:
        s.polyline({{6, 15}, {12, 9}, {18, 15}});
        break;
    case ActionIcon::WindowMinimize:
        s.line({5, 16}, {19, 16});
        break;
    case ActionIcon::WindowMaximize:
        s.roundedRect(5, 5, 14, 14, 1);
        break;
    case ActionIcon::WindowRestore:
        s.roundedRect(4, 8, 12, 12, 1);
        // Only the part of the rear window that the front one leaves visible: the line starts at
        // (8, 8) on the front's top edge and ends at (16, 16) on its right edge.
        s.polyline({{8, 8}, {8, 4}, {20, 4}, {20, 16}, {16, 16}});
        break;
    case ActionIcon::Properties:
        s.roundedRect(5, 3, 14, 18, 2);
        s.line({9, 8}, {15, 8});
        s.line({9, 12}, {15, 12});
        s.line({9, 16}, {13, 16});
        break;
    case ActionIcon::Settings:
        drawSettings(s);
        break;
    case ActionIcon::Advanced:
        // The lines break where the knobs sit: the gap from 8 to 12 in the first row takes a
        // circle of radius 2 around x 10. Moving a knob means moving its gap too.
        s.line({4, 6}, {8, 6});
        s.line({12, 6}, {20, 6});
        s.line({4, 12}, {14, 12});
        s.line({18, 12}, {20, 12});
        s.line({4, 18}, {6, 18});
        s.line({10, 18}, {20, 18});
        s.circle({10, 6}, 2);
        s.circle({16, 12}, 2);
        s.circle({8, 18}, 2);
        break;
    case ActionIcon::Tags:
        s.path(closedPath({{3, 4}, {12, 4}, {22, 14}, {13, 22}, {3, 12}}));
        s.circle({7.5, 8}, 1.4);
        break;
    case ActionIcon::Back:
        s.line({5, 12}, {20, 12});
        s.line({5, 12}, {11, 6});
        s.line({5, 12}, {11, 18});
        break;
    case ActionIcon::OpenVideo:
        s.roundedRect(3, 5, 18, 14, 2);
        s.path(closedPath({{10, 9}, {16, 12}, {10, 15}}));
        break;
    case ActionIcon::RecentFiles: {
        // The arc starts at (4, 7), which is also the corner of the arrowhead below, and stops at
        // (4, 17), so the left side stays open.
        QPainterPath clock({4, 7});
        clock.cubicTo({8, 1}, {18, 1}, {21, 10});
        clock.cubicTo({24, 20}, {9, 25}, {4, 17});
        s.path(clock);
        s.polyline({{4, 2}, {4, 7}, {9, 7}});
        s.polyline({{12, 7}, {12, 12}, {16, 14}});
        break;
    }
    case ActionIcon::AlignLeft:
        drawAlignment(s, Alignment::Left);
        break;
    case ActionIcon::AlignCenter:
        drawAlignment(s, Alignment::Center);
        break;
    case ActionIcon::AlignJustify:
        drawAlignment(s, Alignment::Justify);
        break;
    case ActionIcon::AlignRight:
        drawAlignment(s, Alignment::Right);
        break;
    case ActionIcon::Bold:
        s.text(QRectF(0, 0, 24, 24), QStringLiteral("B"), 19, QFont::Bold);
        break;
    case ActionIcon::Italic:
        // Normal weight, unlike Bold, so that the style alone marks this letter and the two after
        // it.
        s.text(QRectF(0, 0, 24, 24), QStringLiteral("I"), 19, QFont::Normal, &QFont::setItalic);
        break;
    case ActionIcon::StrikeOut:
        s.text(QRectF(0, 0, 24, 24), QStringLiteral("S"), 19, QFont::Normal, &QFont::setStrikeOut);
        break;
    case ActionIcon::Underline:
        s.text(QRectF(0, 0, 24, 24), QStringLiteral("U"), 19, QFont::Normal, &QFont::setUnderline);
        break;
    case ActionIcon::CenterHorizontal:
        drawCenterHorizontal(s);
        break;
    case ActionIcon::CenterVertical:
        // Maps (x, y) to (24 - y, x): the vertical axis from (12, 2) to (12, 22) becomes a
        // horizontal one from (22, 12) to (2, 12). Without the translation the turned shape would
        // lie left of the canvas.
        painter.translate(24, 0);
        painter.rotate(90);
        drawCenterHorizontal(s);
        break;
    case ActionIcon::ColorPicker:
        s.polygon({{5, 15}, {14, 6}, {18, 10}, {9, 19}, {5, 19}});
        s.line({12, 4}, {20, 12});
        s.roundedRect(16, 2, 5, 6, 2);
        s.line({5, 19}, {3, 21});
        break;
    case ActionIcon::InsertImage:
        drawInsertImage(s);
        break;
    case ActionIcon::Pin:
        drawPin(s);
        break;
    case ActionIcon::VideoCursor:
        s.polygon({{5, 5}, {17, 13}, {12, 14}, {15, 20}, {12, 21}, {9, 15}, {5, 18}});
        s.line({14, 3}, {16, 5});
        s.line({19, 7}, {21, 7});
        s.line({20, 2}, {19, 3});
        break;
    case ActionIcon::VideoWebcam:
        s.roundedRect(3, 3, 18, 13, 3);
        s.circle({12, 9.5}, 3.4);
        s.line({12, 16}, {12, 21});
        s.line({7, 21}, {17, 21});
        break;
    case ActionIcon::Spotlight:
        drawSpotlight(s);
        break;
    case ActionIcon::Add:
        s.line({4, 12}, {20, 12});
        s.line({12, 4}, {12, 20});
        break;
    case ActionIcon::DragHandle:
        // Two columns of three dots, filled with the ink itself; dot() draws without a pen, so the
        // caller's line width has no effect here.
        for (const qreal x : {8.0, 16.0}) {
            for (const qreal y : {5.0, 12.0, 19.0})
                s.dot({x, y}, 1.9, ink);
        }
        break;
    case ActionIcon::Dimension:
        drawDimension(s);
        break;
    }
}

} // namespace orvanthelix
