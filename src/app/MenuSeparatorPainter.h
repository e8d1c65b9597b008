#pragma once

#include <QObject>

namespace orvanthelix {

// Redraws the separators of every QMenu as lines exactly one device pixel
// high in the theme's neutral border colour, at any screen scale, with 20
// logical pixels of menu background on either side. Installed on the
// application by installThemeFilters.
class MenuSeparatorPainter : public QObject {
    Q_OBJECT

public:
    explicit MenuSeparatorPainter(QObject* parent = nullptr);

    // True when it painted the menu (the paint event is then consumed).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set while the menu paints itself, so that the filter's own paint event
    // is not filtered again.
    bool painting = false;
};

} // namespace orvanthelix
