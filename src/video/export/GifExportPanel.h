#pragma once

#include "video/export/VideoExportOptions.h"

#include <QSize>
#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QMovie;
class QPushButton;
class QSpinBox;

// The GIF half of the video export dialog: the range of the video to export
// (a two-handle slider and start and end fields), the long edge with the
// resulting size, the frame rate, looping, and a preview that the editor
// renders on request and the panel plays. A preview is none, running (asked
// for) or loaded (playing); any change of the choices discards it and
// announces that with previewCancelled.

namespace orvanthelix {

class GifRangeSlider;

class GifExportPanel : public QWidget {
    Q_OBJECT

public:
    // The range starts as the whole video; long edge, rate and looping as
    // they were saved.
    GifExportPanel(QSize composedSize, qint64 durationMs, QWidget* parent = nullptr);

    // Whether GIF is the chosen format; only then may a preview be asked for
    // or shown.
    void setGifSelected(bool selected);
    // A range outside the video (start below 0, start not before end, end
    // after the duration) selects the whole video.
    void setRange(qint64 startMs, qint64 endMs);
    // Shows or hides the preview button; hiding discards the preview.
    void setPreviewAvailable(bool available);
    // Plays the finished preview at path, while one is running.
    void showPreview(const QString& path);
    // Reports a failed preview (an empty message: it could not be opened),
    // unless none is running or loaded.
    void showPreviewError(const QString& message);
    void resetPreview();

    VideoGifOptions options() const;

Q_SIGNALS:
    void previewRequested(const orvanthelix::VideoGifOptions& options);
    void previewCancelled();

private:
    void applyRange(qint64 startMs, qint64 endMs);
    void updateSizeLabel();
    void previewButtonClicked();
    void relayoutWindow();

    QSize m_composedSize;
    qint64 m_durationMs = 1; // at least 1
    bool m_gifSelected = false;
    bool m_previewAvailable = false;
    bool m_previewRunning = false;

    GifRangeSlider* m_slider = nullptr;
    QDoubleSpinBox* m_start = nullptr;
    QDoubleSpinBox* m_end = nullptr;
    QSpinBox* m_longEdge = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QSpinBox* m_fps = nullptr;
    QCheckBox* m_loop = nullptr;
    QLabel* m_previewImage = nullptr;
    QLabel* m_previewStatus = nullptr;
    QPushButton* m_previewButton = nullptr;
    QMovie* m_movie = nullptr;
};

} // namespace orvanthelix
