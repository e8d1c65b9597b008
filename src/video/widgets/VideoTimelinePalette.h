#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

class QWidget;

// The colours every lane of the video editor's timeline paints with, taken
// from the lane's own palette at each paint, and the watcher that repaints a
// lane when its palette or style changes.

namespace orvanthelix::detail {

struct VideoTimelinePalette {
    QColor base;
    QColor text;
    QColor raised;
    QColor sunken;
    QColor accent;
    QColor strongText;
    QColor accentFill;
    QColor accentBorder;
    QColor accentTint;
    QColor selectedText;
    QColor accentLine;
    QColor marker;
};

// Light or dark by the lightness of the Active Window colour (below 128 is
// dark). A dark palette keeps only its own Base and takes fixed colours for
// the rest, so the lanes look alike whatever dark theme is active.
VideoTimelinePalette videoTimelinePalette(const QPalette& palette);

// from · (1 − t) + to · t per channel in floating point, always opaque.
QColor blendColor(const QColor& from, const QColor& to, double t);

// Installed on a lane by constructing it with the lane as parent: repaints
// the lane on palette and style changes and never consumes an event.
class VideoTimelinePaletteWatcher : public QObject {
    Q_OBJECT

public:
    explicit VideoTimelinePaletteWatcher(QWidget* watched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_watched;
};

} // namespace orvanthelix::detail
