#pragma once

#include "video/model/MediaTrack.h"
#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoOverlay.h"
#include "video/model/VideoPresentation.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUndoStack>

#include <optional>

// The edit model of the one recording the video editor has open: the kept
// sections (segments) or the edited media tracks, the overlays, the
// presentation, the recorded cursor track and an undo stack of its own.
//
// Two modes. Segment mode (no edited tracks): the segments are the kept
// sections of the recording in source time, sorted and disjoint, and the
// media tracks are derived from them. Track mode (after the first committed
// track edit): the edited tracks are the truth and the segments partition the
// timeline at every clip boundary of the main video track, in edited time.
//
// Every edit builds a whole new state, checks it as a whole and pushes it as
// one undo step; undo and redo swap whole states, which share their lists
// implicitly. GUI thread only: other threads get copies of the values.

namespace orvanthelix {

class VideoTimelineCommand;

// One kept section of the source video: [startMs, endMs).
struct VideoSegment {
    qint64 startMs = 0;
    qint64 endMs = 0;

    bool operator==(const VideoSegment&) const = default;
};

class VideoTimeline : public QObject {
    Q_OBJECT

public:
    // The undo history keeps at most this many steps, so that a long session
    // with picture overlays cannot grow without bound.
    static constexpr int kUndoLimit = 100;
    static constexpr qsizetype kMaxSegments = 128;
    static constexpr qsizetype kMaxTrackModeSegments = 2049;

    explicit VideoTimeline(QObject* parent = nullptr);
    ~VideoTimeline() override;

    // Starts editing a freshly opened recording: one segment over all of it,
    // no overlays, the default presentation, no cursor track, an empty undo
    // history. An empty track list stands for the recording's main video
    // alone. False, with nothing changed, for a duration outside 1..24 h, a
    // frame rate outside 1..240 or tracks that are invalid or do not end
    // exactly at the duration.
    bool reset(qint64 durationMs, double fps, QList<MediaTrack> sourceTracks);
    // Back to the empty state: nothing loaded, no segments, nothing to edit.
    void clear();
    // Installs the recording's cursor track (no undo step). An empty track is
    // always accepted; any other must be valid and end within the recording.
    bool setCursorTrack(VideoCursorTrack track);

    // The saved edit state: version 2 in segment mode, 3 in track mode.
    QJsonObject toJson() const;
    // Replaces the edit state by a saved one that fits the loaded recording
    // (its duration exactly, its frame rate within 0.001) and empties the
    // undo history. On failure nothing changes and error (may be null) holds
    // the message: the overlay reader's own, else one for the whole state.
    bool restore(const QJsonObject& state, QString* error = nullptr);

    const QList<VideoSegment>& segments() const { return m_segments; }
    const QList<MediaTrack>& sourceTracks() const { return m_sourceTracks; }
    const std::optional<QList<MediaTrack>>& editedTracks() const { return m_editedTracks; }
    const QList<VideoOverlay>& overlays() const { return m_overlays; }
    const VideoPresentation& presentation() const { return m_presentation; }
    const VideoCursorTrack& cursorTrack() const { return m_cursorTrack; }
    qint64 sourceDurationMs() const { return m_sourceDurationMs; }
    double fps() const { return m_fps; }
    QUndoStack* undoStack() const { return m_undoStack; }

    // The length of the edited video: the summed lengths of the segments.
    qint64 editedDurationMs() const;
    // 1000 / fps rounded half away from zero, at least 1.
    qint64 frameDurationMs() const;
    // The segment that holds an edited time (clamped into the timeline); -1
    // without segments.
    int segmentIndexAt(qint64 editedMs) const;
    // Where segment index starts in edited time.
    qint64 segmentStartMs(int index) const;
    // The source time of an edited time through the segments, clamped into
    // its segment (both ends included).
    qint64 segmentSourceTimeAt(qint64 editedMs) const;
    // The recording's time shown at an edited time: through the main video
    // tracks in track mode (-1 where other material shows), else through the
    // segments.
    qint64 sourceTimeAt(qint64 editedMs) const;
    // The nearest frame boundary, clamped to the recording (to 24 h in track
    // mode).
    qint64 snapToFrame(qint64 ms) const;
    // The effective tracks: the edited ones, or the source tracks with one
    // clip per segment.
    QList<MediaTrack> mediaTracks() const;
    // Whether the audio cannot play straight from the recording.
    bool needsTrackMix() const;

Q_SIGNALS:
    // After every applied state: each edit, undo and redo, reset, clear,
    // restore and a new cursor track.
    void changed();

protected:
    // Every edit ends in one of these; each pushes one undo step, or returns
    // false with nothing pushed when the candidate is unchanged or refused.
    bool commitState(QList<VideoSegment> segments, QList<VideoOverlay> overlays, VideoPresentation presentation,
        std::optional<QList<MediaTrack>> tracks, const QString& label);
    bool commitEdit(QList<VideoSegment> segments, QList<VideoOverlay> overlays, VideoPresentation presentation,
        const QString& label);
    // Rebuilds the segments at the clip boundaries of the main video track
    // over a timeline that covers every clip, overlay and zoom section and
    // is never shorter than durationMs (or than now, without it).
    bool commitTracks(QList<MediaTrack> tracks, const QString& label, std::optional<qint64> durationMs = std::nullopt);

private:
    friend class VideoTimelineCommand;

    // The edit state of these values for this recording, as toJson writes it.
    QJsonObject editStateJson(const QList<VideoSegment>& segments, const QList<VideoOverlay>& overlays,
        const VideoPresentation& presentation, const std::optional<QList<MediaTrack>>& tracks) const;
    // Installs a whole state (the undo command's and restore's way in).
    void installState(QList<VideoSegment> segments, QList<VideoOverlay> overlays, VideoPresentation presentation,
        std::optional<QList<MediaTrack>> tracks);

    QList<VideoSegment> m_segments;
    QList<MediaTrack> m_sourceTracks;
    std::optional<QList<MediaTrack>> m_editedTracks;
    QList<VideoOverlay> m_overlays;
    VideoPresentation m_presentation;
    VideoCursorTrack m_cursorTrack;
    qint64 m_sourceDurationMs = 0;
    double m_fps = 30.0;
    QUndoStack* m_undoStack;
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::VideoSegment)
