#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QScreen;

namespace orvanthelix {

class CaptureSelectionOverlay;

// The frameless, always-on-top widget a selection lays over one screen. It
// holds no selection state of its own: it turns Qt input into calls on its
// overlay and paints every frame from the overlay's state. It carries the
// confirmation panel and the target switcher, hidden until needed. A surface serves one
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

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Not retired, and of the overlay's running selection.
    bool isLive() const;
    QPointF mapToGlobalLogical(const QPointF& local) const;
    // Records the ratio; true when an earlier one was seen and this differs.
    bool hasDevicePixelRatioChanged(double current);
    // The two child widgets, made the first time they are needed: most
    // selections show only one of them, on one screen, and a start should
    // cost little more than showing the bare surfaces.
    QWidget* confirmationPanel();
    QWidget* targetSwitcher();
    void refreshPointerShape();

    QWidget* m_confirmationPanel = nullptr;
    QList<QPushButton*> m_panelButtons; // in layout order
    QLabel* m_sizeLabel = nullptr;
    QWidget* m_targetSwitcher = nullptr;
    QList<QPushButton*> m_targetButtons; // by SelectionTarget
    QString m_switcherWindowId;
    QPointer<CaptureSelectionOverlay> m_overlay;
    QRect m_screenGeometry;
    qint64 m_generation = 0;
    QPointer<QScreen> m_screen;
    bool m_retired = false;
    double m_lastDevicePixelRatio = 0;
};

} // namespace orvanthelix
