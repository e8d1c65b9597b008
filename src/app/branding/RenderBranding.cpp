// Build tool: draws the raised program icon ":/branding/orvanthelix-3d.png",
// the same motif as orvanthelix.svg (capture corners around a lens) with
// depth, light and shadow. Usage: orvanthelix-render-branding <output.png>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

constexpr int side = 256;

QPainterPath tile(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, 52, 52);
    return path;
}

// The white marks of the motif: four capture corners and the lens ring.
void drawMarks(QPainter& painter, const QColor& colour)
{
    painter.setPen(QPen(colour, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QPolygonF corners[] = {
        QPolygonF({QPointF(56, 92), QPointF(56, 56), QPointF(92, 56)}),
        QPolygonF({QPointF(164, 56), QPointF(200, 56), QPointF(200, 92)}),
        QPolygonF({QPointF(200, 164), QPointF(200, 200), QPointF(164, 200)}),
        QPolygonF({QPointF(92, 200), QPointF(56, 200), QPointF(56, 164)}),
    };
    for (const QPolygonF& corner : corners)
        painter.drawPolyline(corner);
    painter.drawEllipse(QPointF(128, 128), 44, 44);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(128, 128), 18, 18);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }

    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF face(20, 12, 216, 216);

    // Soft shadow under the tile, built from widening translucent layers.
    for (int layer = 12; layer >= 1; --layer) {
        painter.fillPath(tile(face.translated(0, 14).adjusted(-layer, -layer / 2.0, layer, layer)),
                         QColor(11, 14, 20, 7));
    }

    // The tile's side, seen below its face.
    QLinearGradient sideShade(0, face.top(), 0, face.bottom() + 12);
    sideShade.setColorAt(0, QColor(0x1d, 0x3c, 0x9c));
    sideShade.setColorAt(1, QColor(0x15, 0x2c, 0x74));
    painter.fillPath(tile(face.translated(0, 12)), sideShade);

    // The face, lit from above.
    QLinearGradient faceShade(0, face.top(), 0, face.bottom());
    faceShade.setColorAt(0, QColor(0x6a, 0x95, 0xff));
    faceShade.setColorAt(0.55, QColor(0x3b, 0x6d, 0xf6));
    faceShade.setColorAt(1, QColor(0x2c, 0x56, 0xd6));
    painter.fillPath(tile(face), faceShade);

    // Gloss on the upper half of the face.
    QRadialGradient gloss(QPointF(100, 40), 190);
    gloss.setColorAt(0, QColor(255, 255, 255, 90));
    gloss.setColorAt(0.6, QColor(255, 255, 255, 0));
    painter.save();
    painter.setClipPath(tile(face));
    painter.fillRect(QRectF(face.left(), face.top(), face.width(), face.height() * 0.6), gloss);
    painter.restore();

    // The marks, centred on the face, cast a faint shadow of their own.
    painter.translate(0, face.center().y() - 128);
    painter.save();
    painter.translate(0, 4);
    drawMarks(painter, QColor(11, 14, 20, 70));
    painter.restore();
    drawMarks(painter, Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3b, 0x6d, 0xf6));
    painter.drawEllipse(QPointF(146, 110), 6, 6);
    painter.end();

    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
