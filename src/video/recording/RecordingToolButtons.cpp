/*
 * Draws the icons of the recording controls in code and builds the buttons that show them.
 * createToolButton() takes its icon from controlIcon(), which looks in the pixmap cache first and
 * lets drawIcon() paint on a miss. This belongs on the GUI thread, as widgets and the pixmap cache
 * do.
 */
#include "video/recording/RecordingToolButtons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPolygonF>
#include <QToolButton>

namespace orvanthelix {
namespace {

constexpr int kSide = 32;
// Gives a pixmap of 96 x 96 device pixels. At 28 logical pixels a screen of ratio 3 needs 84 of
// them, so the icon is scaled down there, not up.
constexpr int kScale = 3;
constexpr int kButtonIconSide = 28;
constexpr int kButtonSide = 44;

QPolygonF polygon(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

void fillWhite(QPainter& painter)
{
    painter.setBrush(Qt::white);
}

// Expects the white pen and empty brush that controlIcon() sets; solid shapes call fillWhite()
// first. Arc angles are in sixteenths of a degree, counted from three o'clock, counter-clockwise
// when positive.
void drawIcon(QPainter& painter, int index)
{
    switch (index) {
    case RecordIcon:
        fillWhite(painter);
        painter.drawEllipse(QPointF(16, 16), 7, 7);
        break;
    case CursorIcon:
        painter.drawPolygon(polygon({{9, 4}, {24, 19}, {17, 19}, {14, 27}, {10, 25}, {13, 18}, {9, 21}}));
        break;
    case WebcamIcon:
        painter.drawRoundedRect(QRectF(5, 5, 22, 17), 3, 3);
        painter.drawEllipse(QPointF(16, 13), 4, 4);
        painter.drawLine(QPointF(16, 22), QPointF(16, 27));
        painter.drawLine(QPointF(10, 27), QPointF(22, 27));
        break;
    case SystemSoundIcon:
        painter.drawPolygon(polygon({{5, 12}, {11, 12}, {17, 7}, {17, 25}, {11, 20}, {5, 20}}));
        // From 60 degrees below three o'clock to 60 above it, so the sound wave bulges away from
        // the speaker.
        painter.drawArc(QRectF(17, 8, 12, 16), -60 * 16, 120 * 16);
        break;
    case MicrophoneIcon:
        painter.drawRoundedRect(QRectF(12, 4, 8, 17), 4, 4);
        painter.drawArc(QRectF(7, 9, 18, 17), 180 * 16, 180 * 16);
        painter.drawLine(QPointF(16, 26), QPointF(16, 29));
        painter.drawLine(QPointF(11, 29), QPointF(21, 29));
        break;
    case StopIcon:
        fillWhite(painter);
        painter.drawRoundedRect(QRectF(9, 9, 14, 14), 1, 1);
        break;
    case PauseIcon:
        fillWhite(painter);
        painter.drawRoundedRect(QRectF(9, 7, 4, 18), 1, 1);
        painter.drawRoundedRect(QRectF(19, 7, 4, 18), 1, 1);
        break;
    case ResumeIcon:
        fillWhite(painter);
        painter.drawPolygon(polygon({{10, 6}, {25, 16}, {10, 26}}));
        break;
    case RestartIcon:
        // Runs clockwise from 125 to -179 degrees, which leaves a gap of 56 degrees at the upper
        // left. The arrowhead's tip at (9, 8) sits next to the arc's start, at about (10.3, 7.8).
        painter.drawArc(QRectF(6, 6, 20, 20), 125 * 16, -304 * 16);
        painter.drawPolyline(polygon({{13, 3}, {9, 8}, {15, 11}}));
        break;
    case DiscardIcon:
        painter.drawLine(QPointF(6, 9), QPointF(26, 9));
        painter.drawPolyline(polygon({{12, 9}, {13, 5}, {19, 5}, {20, 9}}));
        painter.drawPolyline(polygon({{9, 10}, {10, 26}, {22, 26}, {23, 10}}));
        painter.drawLine(QPointF(14, 14), QPointF(14, 21));
        painter.drawLine(QPointF(18, 14), QPointF(18, 21));
        break;
    default:
        painter.drawLine(QPointF(9, 9), QPointF(23, 23));
        painter.drawLine(QPointF(23, 9), QPointF(9, 23));
        break;
    }
}

} // namespace

QIcon controlIcon(int index)
{
    // The controls ask for their icons on every change of phase; drawn once,
    // they come from the application's pixmap cache.
    const QString key = QStringLiteral("orvanthelix/recording-control-icon/%1").arg(index);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(kSide * kScale, kSide * kScale);
        // Set before painting starts, so that the painter's coordinates are logical ones, 0 to 32.
        pixmap.setDevicePixelRatio(kScale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        drawIcon(painter, index);
        // Painting must be over before the pixmap is shared with the cache and the icon.
        painter.end();
        QPixmapCache::insert(key, pixmap);
    }
    return QIcon(pixmap);
}

QToolButton* createToolButton(QWidget* parent, const QString& objectName, const QString& text, int iconIndex,
                              bool checkable)
{
    // A parent owns the button; without one, the caller has to delete it.
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setToolTip(text);
    button->setIcon(controlIcon(iconIndex));
    button->setIconSize(QSize(kButtonIconSide, kButtonIconSide));
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setCheckable(checkable);
    return button;
}

} // namespace orvanthelix
