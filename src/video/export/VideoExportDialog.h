#pragma once

#include "video/export/VideoExportOptions.h"

#include <QDialog>
#include <QSize>

#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLocale;
class QSlider;

// Where the user chooses how the edited video is exported: as an MP4 with a
// resolution, a quality and optionally sound, or as an animated GIF of a
// range. It shows the output size and the expected file size while the user
// chooses, remembers the format and the GIF values on acceptance, and lets
// the editor play a GIF preview inside it. The editor runs it modally and
// then reads isGifSelected and exportOptions or gifOptions.

namespace orvanthelix {

class GifExportPanel;

class VideoExportDialog : public QDialog {
    Q_OBJECT

public:
    // composedSize: the frames the export renders; hasAudio: whether the
    // export can have sound.
    VideoExportDialog(QSize composedSize, qint64 durationMs, double fps, bool hasAudio, QWidget* parent = nullptr);

    // GIF may be chosen only when allowed and the video is not empty; when
    // it becomes possible the saved format is chosen again.
    void setGifAvailable(bool allowed);
    void setGifPreviewAvailable(bool available);
    void setGifRange(qint64 startMs, qint64 endMs);
    void showGifPreview(const QString& path);
    void showGifPreviewError(const QString& message);

    bool isGifSelected() const;
    VideoExportOptions exportOptions() const;
    VideoGifOptions gifOptions() const;

    // "ca. 5,2–30 MB" for an estimate of (low, high) bytes in the locale;
    // "Nicht verfügbar" when the high value is not above 0.
    static QString estimateText(std::pair<qint64, qint64> estimate, const QLocale& locale);

public Q_SLOTS:
    void done(int result) override;

Q_SIGNALS:
    void gifPreviewRequested(const orvanthelix::VideoGifOptions& options);
    void gifPreviewCancelled();

private:
    QWidget* buildMp4Panel();
    GifExportPanel* buildGifPanel();
    void addResolutionItems();
    void updateEstimate();
    void formatChanged();
    void saveSettings() const;

    QSize m_composedSize;
    qint64 m_durationMs = 0;
    double m_fps = 0;
    bool m_hasAudio = false;
    bool m_gifAvailable = false;

    QWidget* m_formatRow = nullptr;
    QComboBox* m_format = nullptr;
    QWidget* m_mp4Panel = nullptr;
    QComboBox* m_resolution = nullptr;
    QSlider* m_quality = nullptr;
    QLabel* m_qualityText = nullptr;
    QCheckBox* m_audio = nullptr;
    QLabel* m_estimate = nullptr;
    GifExportPanel* m_gifPanel = nullptr;
};

} // namespace orvanthelix
