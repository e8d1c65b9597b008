#pragma once

#include "CanvasDriver.h"

#include <QUndoStack>

namespace orvanthelix::test {

// A shown canvas over a white document, at a fixed zoom, without a frame, so
// that image pixels map to whole viewport pixels.
struct CanvasFixture {
    explicit CanvasFixture(QSize imageSize = QSize(400, 300), double zoom = 1)
        : view(document)
        , driver(view)
    {
        setWhiteImage(document, imageSize);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(800, 600);
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view);
        view.setZoomPreference(QStringLiteral("custom"), zoom);
    }

    const Annotation& object(qsizetype index) const { return document.state().annotations.at(index); }
    QUndoStack* undo() { return document.undoStack(); }
    // Waits until the composite of the newest state is on screen.
    bool displayed() { return QTest::qWaitFor([this] { return !view.isDocumentDisplayPending(); }); }

    // Adds an object outside the canvas and returns its id.
    QString add(Annotation object)
    {
        document.addObject(object);
        return document.state().annotations.last().id;
    }

    Document document;
    EditorView view;
    CanvasDriver driver;
    bool exposed = false;
};

inline Annotation rectangleAt(QRectF bounds, double rotation = 0)
{
    Annotation object;
    object.kind = AnnotationRectangle;
    object.bounds = bounds;
    object.rotationDegrees = rotation;
    return object;
}

inline Annotation polylineOf(int kind, QList<QPointF> points, double strokeWidth = 3)
{
    Annotation object;
    object.kind = kind;
    object.points = points;
    object.strokeWidth = strokeWidth;
    object.bounds = EditorView::pointsBounds(points);
    return object;
}

} // namespace orvanthelix::test
