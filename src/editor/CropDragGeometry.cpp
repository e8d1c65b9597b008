/*
 * Computes crop rectangles from a press, a pointer position and an optional ratio, without keeping
 * any state. Moving, creating and resizing work in fractions of a pixel, and roundedCropRect is a
 * separate last step. The drag functions take the rectangle or point at the press, so steps of one
 * drag do not add up rounding errors. With a ratio the work comes down to one width, limited by
 * the room on both axes, from which the height follows.
 */
#include "editor/CropDragGeometry.h"

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Clamps to low … high, the far bound winning when they cross.
double clampFarWins(double value, double low, double high)
{
    // std::clamp is undefined when low exceeds high, which happens when the rectangle is larger
    // than the image. Here 5 between 0 and -2 gives -2.
    return std::min(std::max(value, low), high);
}

double withSign(double magnitude, double sign)
{
    return sign >= 0 ? magnitude : -magnitude;
}

// Handles 1 and 5 move neither left nor right, and 3 and 7 neither top nor bottom; resizedCropRect
// treats such an axis as centred.
bool movesLeft(int handle)
{
    return handle == 0 || handle == 6 || handle == 7;
}

bool movesRight(int handle)
{
    return handle == 2 || handle == 3 || handle == 4;
}

bool movesTop(int handle)
{
    return handle == 0 || handle == 1 || handle == 2;
}

bool movesBottom(int handle)
{
    return handle == 4 || handle == 5 || handle == 6;
}

int roundAway(double value)
{
    return int(std::round(value));
}

} // namespace

QRectF movedCropRect(const QRectF& image, const QRectF& atPress, QPointF delta)
{
    QRectF rect = atPress.translated(delta);
    // Only the position is limited, so the size survives: in an image 100 wide, a 40 wide
    // selection pushed to 80 stops at 60.
    rect.moveLeft(clampFarWins(rect.left(), image.left(), image.right() - rect.width()));
    rect.moveTop(clampFarWins(rect.top(), image.top(), image.bottom() - rect.height()));
    return rect;
}

QRectF createdCropRect(const QRectF& image, QPointF press, QPointF point, double ratio)
{
    QPointF delta = point - press;
    if (ratio > 0) {
        const double roomX = delta.x() >= 0 ? image.right() - press.x() : press.x() - image.left();
        const double roomY = delta.y() >= 0 ? image.bottom() - press.y() : press.y() - image.top();
        // Everything is compared as a width. At ratio 2, a drag by (30, 20) asks for max(40, 30) =
        // 40, so 40 x 20; with 36 pixels of room to the side it becomes 36 x 18.
        const double width = std::min({std::max(std::abs(delta.y()) * ratio, std::abs(delta.x())), roomX, ratio * roomY});
        delta = QPointF(withSign(width, delta.x()), withSign(width / ratio, delta.y()));
    }
    // A drag up or to the left gives negative sides, which normalized turns into a proper
    // rectangle.
    return QRectF(press, press + delta).normalized();
}

QRectF resizedCropRect(const QRectF& image, const QRectF& atPress, int handle, QPointF point, double ratio)
{
    double left = atPress.left();
    double right = atPress.right();
    double top = atPress.top();
    double bottom = atPress.bottom();
    if (ratio <= 0) {
        if (movesLeft(handle))
            left = std::min(right - 1, point.x());
        if (movesRight(handle))
            right = std::max(left + 1, point.x());
        if (movesTop(handle))
            top = std::min(bottom - 1, point.y());
        if (movesBottom(handle))
            bottom = std::max(top + 1, point.y());
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }

    // The anchor stays put. At ratio 2, dragging handle 3 of a 40 x 20 selection at (20, 20) to x
    // = 80 gives 60 x 30 at (20, 15), centred on the old middle height.
    const double anchorX = movesLeft(handle) ? right : movesRight(handle) ? left : (left + right) / 2;
    const double anchorY = movesTop(handle) ? bottom : movesBottom(handle) ? top : (top + bottom) / 2;
    // A centred axis grows both ways at once, so its room is twice the distance to the nearer
    // image edge.
    const double roomX = movesLeft(handle) ? anchorX - image.left()
        : movesRight(handle)               ? image.right() - anchorX
                                           : 2 * std::min(anchorX - image.left(), image.right() - anchorX);
    const double roomY = movesTop(handle) ? anchorY - image.top()
        : movesBottom(handle)             ? image.bottom() - anchorY
                                          : 2 * std::min(anchorY - image.top(), image.bottom() - anchorY);
    const double demandX = std::abs(point.x() - anchorX);
    const double demandY = std::abs(point.y() - anchorY) * ratio;
    const bool side = handle == 3 || handle == 7;
    const bool topOrBottom = handle == 1 || handle == 5;
    const double demand = side ? demandX : topOrBottom ? demandY : std::max(demandX, demandY);
    const double most = std::min(roomX, ratio * roomY);
    // The lower bound drops below 1 when there is less room than that, because std::clamp needs
    // low <= high.
    const double width = std::clamp(demand, std::min({1.0, roomX, ratio * roomY}), most);
    const double height = width / ratio;
    const double x = movesLeft(handle) ? anchorX - width : movesRight(handle) ? anchorX : anchorX - width / 2;
    const double y = movesTop(handle) ? anchorY - height : movesBottom(handle) ? anchorY : anchorY - height / 2;
    return QRectF(x, y, width, height);
}

QRect roundedCropRect(const QRectF& rect)
{
    return QRect(roundAway(rect.x()), roundAway(rect.y()), std::max(1, roundAway(rect.width())),
        std::max(1, roundAway(rect.height())));
}

QRect sizedCropRect(QSize imageSize, const QRect& selection, QSize requested, double ratio)
{
    const int imageWidth = imageSize.width();
    const int imageHeight = imageSize.height();
    double width = requested.width();
    double height = requested.height();
    if (ratio > 0) {
        // At 4:3, asking for 400 x 600 on a 400 x 300 selection keeps the height and gives 800 x
        // 600; an image of 600 x 600 then scales that by 0.75 to 600 x 450.
        if (selection.width() == requested.width())
            width = ratio * height;
        else
            height = width / ratio;
        const double fit = std::min({1.0, imageWidth / width, imageHeight / height});
        width *= fit;
        height *= fit;
    }
    // Without a ratio this is the only size limit, and each side is cut on its own. The inner max
    // keeps the bounds valid for an empty image.
    const int sizedWidth = std::clamp(roundAway(width), 1, std::max(1, imageWidth));
    const int sizedHeight = std::clamp(roundAway(height), 1, std::max(1, imageHeight));
    const int left = std::clamp(selection.left(), 0, std::max(0, imageWidth - sizedWidth));
    const int top = std::clamp(selection.top(), 0, std::max(0, imageHeight - sizedHeight));
    return QRect(left, top, sizedWidth, sizedHeight);
}

} // namespace orvanthelix
