#pragma once

#include "video/model/MediaTrack.h"
#include "video/model/VideoCursorTrack.h"
#include "video/model/VideoOverlay.h"
#include "video/model/VideoPresentation.h"
#include "video/model/VideoSegment.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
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

// One stream of a media file to insert, as the editor's probe of the file
// found it.
struct MediaFileStream {
    int streamIndex = 0; // index of the stream inside the file
    qint64 startMs = 0;  // where the stream starts inside the file
    qint64 durationMs = 0;

    bool operator==(const MediaFileStream&) const = default;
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

    // The edits. Each is one undo step under its own label and returns true;
    // an edit that is refused or would change nothing returns false and
    // leaves the model as it was. Edits of clips and tracks work on the
    // effective tracks and leave the timeline in track mode.

    // Cuts. Splits at the frame nearest editedMs: the segment there, or in
    // track mode the first clip of every track with a frame on both sides.
    bool splitAt(qint64 editedMs);
    // New bounds of segment index, snapped to frames: in segment mode in
    // source time, kept between its neighbours, with the overlays and zoom
    // sections after it following; in track mode in edited time, for the
    // clip of the main video track that fills the segment.
    bool trimSegment(int index, qint64 startMs, qint64 endMs);
    // Removes the clips, all of them or none. Where source clips of the main
    // video go, that time leaves the timeline: the recording's other tracks
    // lose it too, and inserted clips that would then overlap move to a new
    // track right before their own.
    bool removeClips(const QStringList& clipIds);

    // Clip moves. The ids of the clips that move with this one, itself
    // included, in track and clip order; empty when no track holds it.
    QStringList linkedClipIds(const QString& clipId) const;
    // How much of a move is allowed (0 when none); any delta is taken, the
    // extreme values ask for the bounds.
    qint64 constrainClipMove(const QString& clipId, qint64 deltaMs) const;
    // Moves the clip, with the clips linked to it, by the allowed part.
    bool moveClip(const QString& clipId, qint64 deltaMs);
    // The gain (0..4) of a clip of an audio track.
    bool setClipGain(const QString& clipId, double gain);
    // Places one clip per stream of an existing, readable file, the first in
    // the given enabled track at atMs plus the stream's start, the others
    // each on the first enabled audio track free there (a new one when
    // none is). An audio track takes one stream.
    bool insertMediaFile(const QString& trackId, const QString& path, qint64 atMs,
        const QList<MediaFileStream>& streams);

    // Tracks. An empty track of that kind at the end of the list, or right
    // after the given track with its kind.
    bool addTrack(MediaTrackKind kind);
    bool addTrackAfter(const QString& trackId);
    // Removes a track. One with clips goes only when it is an audio track
    // and clipIds names its clips exactly, in order; removing the main video
    // track makes the next plain video track the main one.
    bool removeTrack(const QString& trackId, const QStringList& clipIds);
    // Moves an enabled track by steps places among the enabled tracks of its
    // kind (negative: towards the front); the others keep their places.
    bool moveTrack(const QString& trackId, int steps);
    // Switches a track on or off. The camera track is switched through the
    // presentation's webcam visibility.
    bool setTrackEnabled(const QString& trackId, bool enabled);

    // Presentation and overlays. An empty label stands for the edit's own.
    // A changed webcam visibility switches the camera track with it.
    bool setPresentation(VideoPresentation presentation, const QString& label = QString());
    // Replaces the overlays and, when given, the presentation's overlay lanes.
    bool setOverlays(QList<VideoOverlay> overlays, const QString& label = QString(),
        std::optional<QList<QStringList>> overlayLanes = std::nullopt);
    // Replaces the overlay with that id; the replacement keeps the id.
    bool updateOverlay(const QString& overlayId, VideoOverlay overlay);
    bool removeOverlay(const QString& overlayId);
    // Whether the overlays would be valid here and fit the saved edit state
    // in place of the current ones; changes nothing. error (may be null)
    // receives the message.
    bool canHoldOverlays(const QList<VideoOverlay>& overlays, QString* error = nullptr) const;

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
    // Where the last overlay or zoom section ends; 0 without any.
    qint64 timedItemsEndMs() const;
    // A new empty track with a fresh id, named after its kind.
    static MediaTrack newTrack(int kind, bool enabled = true);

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
