#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class QEvent;
class QLabel;
class QScreen;
class QWidget;

namespace orvanthelix {

class ScrollDecoration;

// The windows of a manual scrolling capture beside its region: an always-on-
// top control window with the instructions, the progress, "Fertig" and
// "Abbrechen", which also answers Escape and refuses to be closed; and, when
// the frames come from the window's isolated stream (which sees none of
// this), a click-through shade over the rest of every screen the region
// touches and a preview of the picture joined so far. The owner installs the
// presenters that show them. Regions are global logical coordinates. GUI
// thread only.
class ManualScrollPanel : public QObject {
    Q_OBJECT

public:
    // Shows a window on a screen at geometry (global logical), taking the
    // focus when activate is set; an empty text on success.
    using Presenter = std::function<QString(QWidget* window, QScreen* screen, const QRect& geometry, bool activate)>;

    explicit ManualScrollPanel(QObject* parent = nullptr);
    ~ManualScrollPanel() override;

    // Shows the control window; it must stay clickable.
    void setPanelPresenter(Presenter presenter);
    // Shows the shade and the preview; they must let the mouse through.
    void setPresenter(Presenter presenter);

    // Replaces every window with those for a capture of logicalRegion; with
    // isolatedStream the control window may lie over the region, and the
    // shade and the preview come too. A failure is reported by
    // presentationFailed(), with no window left.
    void showForRegion(const QRectF& logicalRegion, bool isolatedStream);
    void setStatus(const QString& text);
    // thumbnail fits 240 × 720; capturedSize is the whole picture's.
    void setPreview(const QImage& thumbnail, const QSize& capturedSize);
    // Hides every window; the buttons stop acting.
    void hideWindows();
    // Hides and deletes the control window and its decorations.
    void dismiss();

Q_SIGNALS:
    void finishRequested();
    void cancelRequested();
    void presentationFailed(const QString& message);

protected:
    // On the control window: a close and Escape cancel the capture.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildControlWindow();
    // The shade on every screen the region touches, and the preview on
    // screen; an empty text on success.
    QString showDecorations(const QRectF& region, QScreen* screen, const QRect& panelGeometry);

    Presenter m_panelPresenter;
    Presenter m_decorationPresenter;
    QPointer<QWidget> m_panelWindow;
    QList<QPointer<ScrollDecoration>> m_decorations; // the shades and the preview
    QPointer<ScrollDecoration> m_preview;
    QPointer<QLabel> m_statusLabel; // inside m_panelWindow
    bool m_active = false;
};

} // namespace orvanthelix
