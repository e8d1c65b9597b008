#pragma once

#include <QPointer>
#include <QWidget>

namespace orvanthelix {

class VideoCapturePanel;

// The window over the recording screen while a screen video is set up: the
// screen dimmed outside the region, the region in a dashed orange frame,
// with the options box and later the countdown disc as children. It follows
// its panel's phase and region, and hands keys and closing to the panel.
class VideoCaptureSurface : public QWidget {
    Q_OBJECT

public:
    VideoCaptureSurface(VideoCapturePanel* panel, const QRect& screenGeometry);

Q_SIGNALS:
    // Escape or a close request; the panel cancels one turn later.
    void cancelRequested();
    // Enter or Return while the options are shown.
    void confirmRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<VideoCapturePanel> m_panel;
};

} // namespace orvanthelix
