#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QScreen;
class QWidget;

namespace orvanthelix {

// Shows a window of the recording controls on a screen at geometry (global
// logical), taking the focus when activate is set; an empty text on success,
// else the reason it could not be shown.
using SurfacePresenter = std::function<QString(QWidget* window, QScreen* screen, const QRect& geometry, bool activate)>;

} // namespace orvanthelix
