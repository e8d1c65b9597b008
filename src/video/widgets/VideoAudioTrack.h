#pragma once

#include "video/model/MediaTrack.h"
#include "video/widgets/AudioPeakTable.h"
#include "video/widgets/MediaClipDrag.h"
#include "video/widgets/MediaClipMovePreview.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace orvanthelix {

class VideoTimeline;

// One audio track of the editor's timeline with the waveform of its clips.
// Like every lane it only emits requests; the editor edits the model.
//
// Every instance can analyse one audio source into a peak table with one
// bounded ffmpeg run (VideoAudioTrackPeaks.cpp). A lane analyses the
// recording's first audio stream itself and keeps a hidden child instance
// without a timeline (a peak decoder) for every other source its clips use.
class VideoAudioTrack : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 60;
    // How long the lane waits for its analysis to end when it is destroyed.
    static constexpr int kPeakProcessEndWaitMs = 1000;

    explicit VideoAudioTrack(VideoTimeline* timeline, QWidget* parent = nullptr);
    ~VideoAudioTrack() override;

    QSize sizeHint() const override;

    // Shows the track's clips and sets up the analysis of their sources:
    // sourcePath and sourceDurationMs stand for the clips of the recording.
    void setTrack(const MediaTrack& track, const QString& sourcePath, qint64 sourceDurationMs);
    const QString& trackId() const { return m_trackId; }
    const QList<MediaClip>& clips() const { return m_clips; }

    // The playhead in timeline time, kept within the edit (0 without a
    // timeline).
    void setPlayhead(qint64 timelineMs);
    qint64 playheadMs() const { return m_playheadMs; }

    // The clips marked in the editor; it assigns them and repaints.
    QStringList& selectedClipIds() { return m_selectedClipIds; }
    // Shows another lane's clip drag; nothing when it is already shown.
    void setClipMovePreview(const detail::MediaClipMovePreview& preview);
    const QList<MediaClip>& previewClips() const { return m_previewClips; }
    // The loudest peak (0..1) heard over timeline time [fromMs, toMs): the
    // recording's sound through the kept segments without a track, else the
    // clips' sources under their gain and edge fades.
    float levelAt(qint64 fromMs, qint64 toMs, bool usePreview) const;

    // Starts, keeps or restarts the analysis of that audio stream of the
    // file over durationMs. An unchanged request (same file, size and time,
    // stream and length) keeps a running, finished or failed analysis.
    // Disabled: forgets everything and hides the lane.
    void setPeakSource(const QString& path, qint64 durationMs, bool enabled, int audioStream);
    // Stops the analysis and forgets the source; keeps the track and its
    // decoders.
    void clear();
    // The ids of all clips when every clip's source was found silent and is
    // unchanged since; else empty.
    QStringList clipIdsWithSilentSource() const;
    // The highest peak (0..1) of the analysed source over source time
    // [fromMs, toMs).
    float peakMaximum(qint64 fromMs, qint64 toMs) const;
    // The analysed file is still the one the run started on.
    bool isPeakSourceUnchanged() const;

    const QList<float>& peaks() const { return m_peaks; }
    bool isSourceSilent() const { return m_sourceSilent; }
    const QString& analysisError() const { return m_analysisError; }
    bool isAnalysing() const { return !m_peakProcess.isNull(); }
    // The decoder of each clip, in clip order (this lane for the recording's
    // first audio stream).
    const QList<VideoAudioTrack*>& clipDecoders() const { return m_clipDecoders; }

Q_SIGNALS:
    void clipPressed(QString id, Qt::KeyboardModifiers modifiers, qlonglong time);
    void clipMoveRequested(QString id, qlonglong delta);
    void clipMovePreviewChanged(orvanthelix::detail::MediaClipMovePreview preview);
    void importRequested(qlonglong time);
    // The lane's own analysis, or one of its decoders', finished.
    void peaksReady();
    // The lane's own analysis failed; the message is also its tool tip.
    void analysisFailed(QString message);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The lane: time axis, preview and gestures (VideoAudioTrack.cpp).
    qint64 duration() const;
    double xForTime(qint64 timelineMs) const;
    qint64 timeAtX(double x) const;
    const MediaClip* clipAtX(double x) const;
    void rebuildPreviewClips();
    void publishClipMovePreview(const detail::MediaClipMovePreview& preview);
    void updateClipDrag(double x, bool noSnap);
    void cancelClipDrag();
    QString restingToolTip() const;

    // The analysis (VideoAudioTrackPeaks.cpp).
    void setUpPeakDecoders(const QString& sourcePath, qint64 sourceDurationMs);
    void resetPeakSource();
    void readPeakOutput(qint64 generation, QProcess* process);
    void readPeakLog(qint64 generation, QProcess* process);
    void finishPeakAnalysis(qint64 generation, QProcess* process, int exitCode, QProcess::ExitStatus status);
    void stopPeakAnalysis();
    void failPeakAnalysis(const QString& message);
    bool isCurrentRun(qint64 generation, const QProcess* process) const;

    VideoTimeline* m_timeline;
    qint64 m_playheadMs = 0;

    QString m_trackId; // empty: the recording's sound through the kept segments
    QString m_trackName;
    int m_trackKind = MediaTrackAudio;
    bool m_trackEnabled = true;
    QList<MediaClip> m_clips;
    QList<VideoAudioTrack*> m_clipDecoders;
    QStringList m_selectedClipIds;
    MediaClipDrag m_clipDrag;
    qint64 m_pressTimeMs = 0;
    detail::MediaClipMovePreview m_displayedPreview;
    QList<MediaClip> m_previewClips;        // empty: no preview touches the lane
    QList<VideoAudioTrack*> m_previewDecoders; // per preview clip

    int m_peakStream = 0;
    QHash<QString, VideoAudioTrack*> m_peakDecoders; // by source key
    QPointer<QProcess> m_peakProcess;
    // Named children, so that tests can shorten them.
    QTimer m_idleTimer{this};
    QTimer m_deadlineTimer{this};
    qint64 m_analysisGeneration = 0;
    QString m_peakSourcePath;
    QString m_analysisError;
    qint64 m_peakDurationMs = 0;
    qint64 m_peakFileSize = -1;
    QDateTime m_peakFileModified;
    QList<float> m_peaks;
    AudioPeakTable m_pendingPeaks;
    QByteArray m_outputBuffer;
    QByteArray m_logTail;
    bool m_sourceSilent = false;
};

} // namespace orvanthelix
