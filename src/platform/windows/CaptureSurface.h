#pragma once

#include <QRect>
#include <QString>

class QScreen;
class QWidget;

namespace orvanthelix::windows {

// The native window of a widget, created when missing. Changing the flags of
// a created widget may give it a new native window while QWidget::winId()
// still names the old one; its QWindow knows the current one.
quint64 surfaceHandle(QWidget* surface);

// Shows a window the program lays over the desktop during a capture: on
// screen at geometry (global logical coordinates of that screen), above
// every other window, taking the focus only when activate is set, and kept
// out of screen captures where asked and the system can. A surface named
// "videoRecordingCorners" is always kept out, and its property
// "videoRecordingCornersExcluded" says whether that worked. Empty on
// success, else the German reason. GUI thread only.
QString presentCaptureSurface(QWidget* surface, QScreen* screen, const QRect& geometry, bool activate,
                              bool excludeFromCapture);

// Shows a translucent surface that lets every mouse event pass through to
// the windows beneath it and never takes the focus. The surface must have
// Qt::WA_TranslucentBackground and Qt::WindowTransparentForInput, and
// activate must be false. The parameters are those of the presenter
// callbacks surface owners accept. GUI thread only.
QString presentClickThroughSurface(QWidget* surface, QScreen* screen, const QRect& geometry, bool activate);

} // namespace orvanthelix::windows
