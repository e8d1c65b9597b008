#pragma once

#include "editor/CanvasPicture.h"

#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>

namespace orvanthelix {

// What the canvas shows of its own document (a host's render hook is drawn at
// once instead). Pixels are made on the pool, never on the interface thread:
// a request raises the generation, at most one job runs, the newest request
// waits for it, and only the result of the newest request goes on screen.
// Meanwhile the last picture stays shown.
struct CanvasDisplay {
    // Which document state a picture shows: the document's revision, and the
    // two ways the canvas shows it otherwise (uncropped while cropping, without
    // the text being edited inline).
    struct Key {
        quint64 revision = 0;
        bool cropping = false;
        QString hiddenTextId;
        bool operator==(const Key& other) const = default;
    };

    quint64 revision = 0;   // raised by every change of the document
    quint64 generation = 0; // raised by every request
    bool running = false;   // a job is on the pool
    std::function<CanvasPicture()> waiting; // the newest request while a job runs
    Key waitingKey;
    bool stale = false;     // shown is not the picture of the newest request yet
    Key shownKey;
    CanvasPicture shown;    // the newest picture that came back
    QSize expectedSize;     // the composite size the scene was laid out for
    QPointF itemPos;        // where the newest request places the picture
    bool onItem = false;    // the pixmap item shows `shown` (not a preview or a host's picture)
};

} // namespace orvanthelix
