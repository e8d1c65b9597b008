#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

namespace orvanthelix {

struct VideoZoom;

// The small unzoomed frame of the zoom page: it darkens what the selected zoom
// section leaves out, outlines what it shows and draws the section's focus
// point. It never edits the model; the user's drags, clicks, arrow keys and
// wheel turns leave as signals, and the panel hands the result back through
// setZoom.
class VideoZoomPreview : public QWidget {
    Q_OBJECT

public:
    // A press this close to the focus point grabs it; farther away it moves
    // the centre to the pressed point.
    static constexpr double kGrabRadius = 11;

    explicit VideoZoomPreview(QWidget* parent = nullptr);

    // The frame shown and its timeline time; a null image and -1 clear it.
    void setFrame(const QImage& frame, qint64 frameMs);
    const QImage& frame() const { return m_frame; }
    qint64 frameMs() const { return m_frameMs; }
    // The section shown (null for none) with the centre to draw. A drag runs
    // on only for the same section and source size.
    void setZoom(QSize sourceSize, const VideoZoom* zoom, QPointF center);
    // Ends a drag without a signal.
    void clearDrag();

    bool isGestureActive() const { return m_gestureActive; }
    bool isEditable() const { return m_editable; }
    QPointF center() const { return m_center; }

    // Where the picture, the focus point and the zoomed part lie in the
    // widget; imageRect is null without a source size.
    QRectF imageRect() const;
    QPointF focusPoint() const;
    QRectF zoomRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void gestureStarted();
    void centerRequested(QPointF center, bool finished);
    void gestureCanceled();
    void scaleRequested(int percentagePoints, bool finished);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void dragTo(QPointF pos, bool finished);
    void updateCursorShape();
    bool acceptsFocusEdits() const;

    QImage m_frame;
    qint64 m_frameMs = -1;
    QSize m_sourceSize;
    QString m_zoomId;
    QPointF m_center{0.5, 0.5};
    double m_scale = 1.0;
    bool m_editable = false;
    bool m_gestureActive = false;
    QPointF m_pressPos;
    QPointF m_anchorCenter;
    QPointF m_requestedCenter;
    double m_wheelRemainder = 0;
};

} // namespace orvanthelix
