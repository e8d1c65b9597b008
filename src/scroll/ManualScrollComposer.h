#pragma once

#include "scroll/ScrollStitchSession.h"
#include "scroll/ScrollStitchStep.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace orvanthelix {

// What became of one frame of a manual scrolling capture.
enum class ManualScrollResult : int {
    Joined = 0,    // the picture grew
    Unchanged = 1, // the frame shows the committed state again
    Pending = 2,   // joined, but a new edge element or sidebar is not yet confirmed
    Rejected = 3,
    LimitReached = 4,
};

struct ManualScrollAddResult {
    ManualScrollResult result = ManualScrollResult::Rejected;
    ScrollStitchStatus status = ScrollStitchStatus::Ok;
    QString message;
    int rows = 0; // the scroll step when a frame was joined
};

struct ManualScrollFinishResult {
    QImage image;
    bool complete = false;
    ScrollStitchStatus status = ScrollStitchStatus::Ok;
    QString message;
};

// Decides for each frame of a manual scrolling capture (the user scrolls,
// a frame comes every quarter second) whether it extends the picture, keeps
// a composable result at all times and thins out the stored frames. Three
// sessions: the working one holds every joined frame; the committed one the
// last state whose composition succeeded (finish composes it); the anchor
// one is a checkpoint at least every quarter frame height, onto which new
// frames are joined when that agrees with the working session, dropping the
// frames in between. A value type: the controller gives each frame job its
// own copy and adopts the copy of the job that is done.
class ManualScrollComposer {
public:
    // topInset and bottomInset cut the probe strip; allowUniformSeam lets
    // frames of a fractionally scaled window stream join at plain rows.
    bool begin(const QImage& firstFrame, int topInset, int bottomInset, bool allowUniformSeam);
    ManualScrollAddResult add(const QImage& frame);
    // Always the committed picture; incomplete when the last frames were not joined.
    ManualScrollFinishResult finish() const;

    const QImage& preview() const { return m_preview; } // fits 240 × 720
    QSize capturedSize() const { return m_capturedSize; }
    int frameCount() const { return m_working.frameCount(); } // 0 before begin

    const ScrollStitchSession& working() const { return m_working; }
    const ScrollStitchSession& committed() const { return m_committed; }
    const ScrollStitchSession& anchor() const { return m_anchor; }
    int position() const { return m_position; }
    int anchorPosition() const { return m_anchorPosition; }

private:
    struct Attempt;

    QImage probeStrip(const QImage& frame) const;
    ScrollStitchStep addTo(ScrollStitchSession& session, const QImage& frame) const;
    void joinThroughAnchor(Attempt& attempt, const QImage& frame) const;
    // Whether frame joined onto a copy of the anchor session (anchored)
    // lands at output row position.
    bool joinsOnAnchor(const QImage& frame, int position, ScrollStitchSession& anchored) const;
    void clearFailure(); // after a frame joined or showed the committed state
    ManualScrollAddResult refuse(ScrollStitchStatus status, const QString& message);
    void setPreview(const QImage& composition);

    ScrollStitchSession m_working;
    ScrollStitchSession m_committed;
    ScrollStitchSession m_anchor;
    QImage m_lastStrip;      // probe strip of the last frame joined to the working session
    QImage m_committedStrip; // of the last committed frame
    QImage m_lastFrame;
    QImage m_committedFrame;
    QImage m_preview;     // the committed composition scaled to fit 240 × 720
    QSize m_capturedSize; // of the committed composition
    QSize m_frameSize;    // every frame must have it
    int m_topInset = 0;
    int m_bottomInset = 0;
    int m_position = 0; // output rows of the working session
    int m_committedPosition = 0;
    int m_anchorPosition = 0;
    bool m_begun = false;
    bool m_incomplete = false;   // the last frame was not joined or not confirmed
    bool m_pendingRetry = false; // the working session holds a frame with an unconfirmed edge
    bool m_allowUniformSeam = false;
    ScrollStitchStatus m_lastStatus = ScrollStitchStatus::Ok; // of the last failure
    QString m_lastMessage;
};

} // namespace orvanthelix
