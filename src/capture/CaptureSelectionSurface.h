#pragma once

#include "capture/MagnifierLens.h"
#include "capture/SurfacePointerLayout.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPainter;
class QPushButton;
class QScreen;
class QTimer;

namespace orvanthelix {

class CaptureSelectionOverlay;

// The frameless, always-on-top widget a selection lays over one screen. It
// holds no selection state of its own: it turns Qt input into calls on its
// overlay and paints every frame from the overlay's state: the frozen desktop
// dimmed, the selection undimmed and framed, the crosshair, the magnifier
// with its label, the scroll badges, the handles and the status banner. It
// carries the confirmation panel and the target switcher, hidden until
// needed, and shows their buttons' tooltips itself. A surface serves one
// selection run only: one that is retired (its screen went away) or of an
// earlier run ignores input and paints nothing.
class CaptureSelectionSurface : public QWidget {
public:
    CaptureSelectionSurface(CaptureSelectionOverlay* overlay, const QRect& screenGeometry, QScreen* screen);
    ~CaptureSelectionSurface() override;

    // r carried linearly from frame `from` onto frame `to`; with the screen
    // geometry and rect() it turns global rectangles into local ones.
    static QRectF mapRect(const QRectF& r, const QRectF& from, const QRectF& to);

    QRect screenGeometry() const;
    QScreen* coveredScreen() const;
    bool isRetired() const;
    void markRetired();

    // Places the panel and the switcher, sets their states and the pointer
    // shape; the overlay calls it before every repaint.
    void refreshControls();
    QSize switcherSizeHint();
    // The hovered window the switcher was last laid out for.
    QString switcherWindowId() const;

    // Asks for a repaint of what changed since the last request (or since
    // the first whole frame): the pointer's parts where they were and where
    // they go, and when the scene changed, its parts before and after (the
    // cut-out with its frame, handles and badges); the whole surface when the
    // frozen desktop or the size changed.
    void scheduleRepaint();
    // What the pointer adds to the next frame.
    SurfacePointerLayout pointerLayout() const;
    // The status banner's text for the overlay's current state.
    QString statusText() const;
    // How long the pointer rests on a button before its tooltip shows
    // (500 ms unless set).
    void setButtonTooltipDelay(int milliseconds);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The hovered window's own image and where it goes over the frozen
    // desktop; shown says whether it is drawn there at all.
    struct WindowImage {
        QImage image;
        QRectF placement; // global logical
        bool shown = false;
    };
    // Everything a frame shows apart from the pointer's parts; a frame whose
    // key equals the last one differs from it only in those parts, and one
    // on the same ground only in those and the scene's area.
    struct SceneKey {
        QSize size;
        qint64 snapshot = 0;
        QRect snapshotRect;
        QRectF selection;
        bool pending = false;
        bool scrollEdgeMode = false;
        qint64 windowImage = 0;
        QRectF windowPlacement;
        bool windowShown = false;
        QRectF scrollBadge;
        QRectF regionBadge;
        bool operator==(const SceneKey&) const = default;
        // The same frozen desktop over a surface of the same size.
        bool sameGround(const SceneKey& other) const;
    };

    // A text of this class's translation context.
    static QString translated(const char* source);
    // Not retired, and of the overlay's running selection.
    bool isLive() const;
    QPointF mapToGlobalLogical(const QPointF& local) const;
    QRectF toLocal(const QRectF& global) const;
    WindowImage windowImage() const;
    SceneKey sceneKey() const;
    // Where a frame of that scene differs from the dimmed desktop alone.
    QRegion sceneArea(const SceneKey& scene) const;
    // A frozen image, a rectangle it shows and a screen to cover.
    bool isDrawable() const;
    // This screen's part of the frozen image, in its pixels.
    QRectF snapshotSource() const;
    // Black must lie under the frozen desktop (it has alpha or does not
    // cover the screen).
    bool needsGround() const;
    // The frozen desktop dimmed within band.
    void paintDimmedDesktop(QPainter& painter, const QRect& band, const WindowImage& window) const;
    // The same on a few threads, straight into the image the painter draws
    // into, where the frozen desktop's pixels fall one to one on a large
    // band's; false, painting nothing, elsewhere. The first frame of a 4K
    // screen is mostly this, and the raster engine would copy and blend it
    // on one thread.
    bool copyDimmedDesktop(QPainter& painter, const QRect& band) const;
    // What the frame shows within part; the pointer's parts, the magnifier
    // drawn ahead and the window's image are worked out once per frame.
    void paintFrame(QPainter& painter, const QRect& part, const SurfacePointerLayout& pointer, const QImage& lens,
                    const WindowImage& window) const;
    // A badge over a non-empty global rectangle.
    void paintBadge(QPainter* painter, const QRectF& globalRect, const QString& text) const;
    // Records the ratio; true when an earlier one was seen and this differs.
    bool hasDevicePixelRatioChanged(double current);
    // The two child widgets, made the first time they are needed: most
    // selections show only one of them, on one screen, and a start should
    // cost little more than showing the bare surfaces.
    QWidget* confirmationPanel();
    QWidget* targetSwitcher();
    void refreshPointerShape();
    // The buttons' own tooltip: the timer's slot, and hiding it again.
    void showButtonTooltip();
    void hideButtonTooltip();

    QWidget* m_confirmationPanel = nullptr;
    QList<QPushButton*> m_panelButtons; // in layout order
    QLabel* m_sizeLabel = nullptr;
    QWidget* m_targetSwitcher = nullptr;
    QList<QPushButton*> m_targetButtons; // by SelectionTarget
    QString m_switcherWindowId;
    QLabel* m_tooltipLabel = nullptr; // made when first shown
    QTimer* m_tooltipTimer = nullptr;
    QPointer<QPushButton> m_tooltipButton;
    MagnifierLens m_lens;
    std::optional<SceneKey> m_requestedScene; // of the last repaint request
    QRegion m_requestedPointerArea;
    QPointer<CaptureSelectionOverlay> m_overlay;
    QRect m_screenGeometry;
    qint64 m_generation = 0;
    QPointer<QScreen> m_screen;
    bool m_retired = false;
    double m_lastDevicePixelRatio = 0;
};

} // namespace orvanthelix
