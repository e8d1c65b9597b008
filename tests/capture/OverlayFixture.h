#pragma once

// A selection overlay over the offscreen screens of kTwoScreens (A at
// 0,0 1920 x 1080, B to its right at 2560 x 1440) or of kSurfaceScreens,
// with a presenter that shows each surface where asked, an activator that
// remembers the surfaces it focused, diagnostics caught in a buffer and
// every signal logged in order; and the mouse that drives the surfaces of
// any running overlay, the capture service's too.

#include "capture/CaptureSelectionOverlay.h"
#include "capture/CaptureSelectionSurface.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace orvanthelix::test {

// For the surfaces' looks: A and B at scale 1 side by side, C (a small
// 640 x 200) and D (800 x 600 at scale 2) below A.
inline constexpr char kSurfaceScreens[] =
    R"({"screens":[{"name":"A","x":0,"y":0,"width":1920,"height":1080,"dpr":1},)"
    R"({"name":"B","x":1920,"y":0,"width":1280,"height":1024,"dpr":1},)"
    R"({"name":"C","x":0,"y":1080,"width":640,"height":200,"dpr":1},)"
    R"({"name":"D","x":640,"y":1080,"width":800,"height":600,"dpr":2}]})";

inline QScreen* screenA()
{
    return QGuiApplication::screens().at(0);
}

inline QScreen* screenB()
{
    return QGuiApplication::screens().at(1);
}

// A and B: (0, 0, 4480, 1440) with kTwoScreens.
inline QRect bothScreens()
{
    return screenA()->geometry().united(screenB()->geometry());
}

inline QString showSurface(QWidget* surface, QScreen* screen, bool activate)
{
    surface->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    surface->createWinId();
    surface->windowHandle()->setScreen(screen);
    surface->setGeometry(screen->geometry());
    surface->show();
    if (activate)
        surface->activateWindow();
    return {};
}

// The frozen desktop at scale 1: grey, with each window filled in its colour
// (the last one listed drawn first, so the first is on top).
inline QImage frozenDesktop(const QRect& logical, const QList<SnapshotWindow>& windows = {},
                            const QList<QColor>& colors = {})
{
    QImage image(logical.size(), QImage::Format_RGB32);
    image.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&image);
    for (qsizetype i = windows.size() - 1; i >= 0; --i)
        painter.fillRect(windows.at(i).logicalFrame.translated(-logical.topLeft()), colors.value(i, Qt::green));
    return image;
}

// One line per signal, in the order they came.
class OverlaySignalLog {
public:
    explicit OverlaySignalLog(CaptureSelectionOverlay& overlay)
    {
        using O = CaptureSelectionOverlay;
        const auto rect = [](const QRectF& r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        m_connections = {
            QObject::connect(&overlay, &O::selectionPendingChanged,
                             [this](bool pending) { add(pending ? "pending" : "not pending"); }),
            QObject::connect(&overlay, &O::confirmingClipboardSelection, [this] { add("confirming clipboard"); }),
            QObject::connect(&overlay, &O::selectedColor,
                             [this](const QColor& color) { add("color " + color.name()); }),
            QObject::connect(&overlay, &O::selectedWindow,
                             [this](const QString& id, CaptureDestination destination) {
                                 add(QStringLiteral("window %1 to %2").arg(id).arg(int(destination)));
                             }),
            QObject::connect(&overlay, &O::selectedWindowRegion,
                             [this, rect](const QString& id, const QRectF& region, CaptureDestination destination) {
                                 add(QStringLiteral("window region %1 %2 to %3")
                                         .arg(id, rect(region))
                                         .arg(int(destination)));
                             }),
            QObject::connect(&overlay, &O::selectedRegion,
                             [this, rect](const QRect& pixels, CaptureDestination destination) {
                                 add(QStringLiteral("region %1 to %2").arg(rect(pixels)).arg(int(destination)));
                             }),
            QObject::connect(&overlay, &O::selectedVideoRegion, [this, rect](const QRectF& r) { add("video " + rect(r)); }),
            QObject::connect(&overlay, &O::selectedManualScrollRegion,
                             [this, rect](const QRectF& r) { add("manual scroll " + rect(r)); }),
            QObject::connect(&overlay, &O::regionDragStarted, [this] { add("drag"); }),
            QObject::connect(&overlay, &O::selectedScrollWindow,
                             [this](const QString& id) { add("scroll window " + id); }),
            QObject::connect(&overlay, &O::selectedScrollRegion, [this, rect](const QString& id, const QRectF& r) {
                add("scroll region " + id + " " + rect(r));
            }),
            QObject::connect(&overlay, &O::cancelled, [this] { add("cancelled"); }),
            QObject::connect(&overlay, &O::hoveredWindow, [this](const QString& id) { add("hover " + id); }),
            QObject::connect(&overlay, &O::displayScaleChanged, [this] { add("display scale changed"); }),
            QObject::connect(&overlay, &O::presentationFailed,
                             [this](const QString& error) { add("failed: " + error); }),
        };
    }
    ~OverlaySignalLog()
    {
        for (const QMetaObject::Connection& connection : std::as_const(m_connections))
            QObject::disconnect(connection);
    }

    QStringList events;
    // The events without hover reports.
    QStringList outcomes() const
    {
        QStringList result = events;
        result.removeIf([](const QString& event) { return event.startsWith(QLatin1String("hover")); });
        return result;
    }

private:
    void add(const QString& event) { events.append(event); }
    QList<QMetaObject::Connection> m_connections;
};

// Drives the surfaces of a running overlay with the mouse, by global
// logical position.
class OverlayPointer {
public:
    explicit OverlayPointer(const CaptureSelectionOverlay& overlay)
        : m_overlay(overlay)
    {
    }

    // The surface that shows a global point, and the point in its coordinates.
    std::pair<QWidget*, QPoint> at(const QPointF& global) const
    {
        for (QWidget* widget : m_overlay.surfaceWidgets()) {
            const QRect screen = static_cast<CaptureSelectionSurface*>(widget)->screenGeometry();
            if (screen.contains(global.toPoint()))
                return {widget, (global - QPointF(screen.topLeft())).toPoint()};
        }
        return {nullptr, QPoint()};
    }

    // Sent as an event: without a button held, QTest::mouseMove only moves
    // the cursor, which the offscreen platform reports as no move at all.
    void move(const QPointF& global) const
    {
        const auto [widget, local] = at(global);
        QMouseEvent event(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
    void press(const QPointF& global, Qt::MouseButton button = Qt::LeftButton) const
    {
        const auto [widget, local] = at(global);
        QTest::mousePress(widget, button, Qt::NoModifier, local);
    }
    void release(const QPointF& global, Qt::MouseButton button = Qt::LeftButton) const
    {
        const auto [widget, local] = at(global);
        QTest::mouseRelease(widget, button, Qt::NoModifier, local);
    }
    void click(const QPointF& global) const
    {
        move(global);
        press(global);
        release(global);
    }
    void drag(const QPointF& from, const QPointF& to) const
    {
        move(from);
        press(from);
        move(to);
        release(to);
    }

private:
    const CaptureSelectionOverlay& m_overlay;
};

// The pointer is bound to the overlay before the overlay is constructed; it
// only touches it once the harness is complete.
struct OverlayHarness : OverlayPointer {
    OverlayHarness()
        : OverlayPointer(overlay)
        , log(overlay)
    {
        overlay.setSurfaceCallbacks(showSurface, [this](QWidget* surface) { activated.append(surface); });
        overlay.setRequiresWindowPreview(true);
        diagnostics.open(QIODevice::WriteOnly);
        overlay.setDiagnosticsDevice(&diagnostics);
    }

    // Starts and waits until the surfaces are on screen.
    bool startExposed(const QRect& logical, const QList<SnapshotWindow>& windows = {},
                      SelectionMode mode = SelectionMode::Standard,
                      std::optional<QPointF> cursor = QPointF(100, 100), const QList<QColor>& colors = {})
    {
        frozen = frozenDesktop(logical, windows, colors);
        overlay.start(frozen, logical, windows, mode, cursor);
        return QTest::qWaitFor([this] { return overlay.state().surfacesExposed; });
    }

    // Hands each hovered window its preview cut from the frozen desktop, as
    // the capture service does; called before the start, which may already
    // hover a window.
    void feedPreviews()
    {
        QObject::connect(&overlay, &CaptureSelectionOverlay::hoveredWindow, &overlay, [this](const QString& id) {
            const QList<SnapshotWindow> windows = overlay.state().windows; // the preview reorders them
            for (const SnapshotWindow& window : windows) {
                if (window.id == id) {
                    const QRect frame = window.logicalFrame.toAlignedRect();
                    overlay.setWindowPreview(id, frozen.copy(frame.translated(-overlay.state().snapshotRect.topLeft())),
                                             window.logicalFrame);
                }
            }
        });
    }

    CaptureSelectionSurface* surface(int index) const
    {
        return static_cast<CaptureSelectionSurface*>(overlay.surfaceWidgets().value(index));
    }

    QStringList diagnosticLines() const
    {
        QStringList lines = QString::fromUtf8(diagnostics.data()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }

    CaptureSelectionOverlay overlay;
    OverlaySignalLog log;
    QList<QWidget*> activated;
    QBuffer diagnostics;
    QImage frozen;
};

} // namespace orvanthelix::test
