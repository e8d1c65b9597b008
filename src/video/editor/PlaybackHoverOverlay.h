#pragma once

#include <QWidget>

namespace orvanthelix {

// The round play/pause button that hovers over the video picture. It only
// shows the state: clicks go through it to the picture below.
class PlaybackHoverOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 56;

    explicit PlaybackHoverOverlay(QWidget* viewport);

    bool showsPause() const { return m_playing; }
    // Pause bars while the video plays, else the play triangle.
    void setPlaying(bool playing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_playing = false;
};

} // namespace orvanthelix
