/*
 * Grows one tall picture from successive frames by joining each on a copy of a stitching session
 * and adopting the copy only once its outcome is known. A frame is tried on the working session
 * first and, in particular cases, on the committed or the anchor session. Success commits it,
 * unconfirmed parts leave it pending, and other failures leave the sessions as they were.
 * Positions are sums of scroll steps with the first frame at 0, which makes joins on different
 * sessions comparable.
 */
#include "scroll/ManualScrollComposer.h"

#include "scroll/ScrollProbeStrip.h"
#include "scroll/SmoothPreview.h"
#include "scroll/StitchPixels.h"

#include <QCoreApplication>

namespace orvanthelix {
namespace {

constexpr QSize kPreviewBounds(240, 720);

// Tells a composition that a later frame may still confirm from one that failed outright; add
// keeps the first kind as pending and refuses the second.
bool hasUnconfirmedParts(const ScrollStitchStep& step)
{
    return step.diagnostics.unconfirmedEdgeElements > 0 || step.diagnostics.unconfirmedSidebars > 0;
}

} // namespace

// A frame tried on a copy of one of the sessions, whose output rows begin at start.
struct ManualScrollComposer::Attempt {
    ScrollStitchSession session;
    int start = 0;
    ScrollStitchStep result;
};

// Strips are compared with == to recognise a repeated frame, so all of them must be cut here with
// the same insets.
QImage ManualScrollComposer::probeStrip(const QImage& frame) const
{
    return toStitchFormat(scrollProbeStrip(frame, m_topInset, m_bottomInset));
}

ScrollStitchStep ManualScrollComposer::addTo(ScrollStitchSession& session, const QImage& frame) const
{
    return session.add(frame, 0, 2, m_allowUniformSeam);
}

void ManualScrollComposer::setPreview(const QImage& composition)
{
    m_capturedSize = composition.size();
    m_preview = smoothPreview(composition, kPreviewBounds);
}

bool ManualScrollComposer::begin(const QImage& firstFrame, int topInset, int bottomInset, bool allowUniformSeam)
{
    *this = ManualScrollComposer();
    // The reset above has already cleared m_begun, so after a failure here add and finish report
    // InvalidFrame.
    if (!m_working.begin(firstFrame, firstFrame, topInset, bottomInset))
        return false;
    m_frameSize = firstFrame.size();
    m_topInset = topInset;
    m_bottomInset = bottomInset;
    m_allowUniformSeam = allowUniformSeam;
    m_lastStrip = m_committedStrip = probeStrip(firstFrame);
    m_lastFrame = m_committedFrame = firstFrame;
    m_committed = m_anchor = m_working;
    m_begun = true;
    setPreview(firstFrame);
    return true;
}

// Sessions, positions and strips stay untouched, so the next frame is tried against the same
// state. finish repeats the stored status and message.
ManualScrollAddResult ManualScrollComposer::refuse(ScrollStitchStatus status, const QString& message)
{
    m_incomplete = true;
    m_lastStatus = status;
    m_lastMessage = message;
    const ManualScrollResult result
        = status == ScrollStitchStatus::LimitReached ? ManualScrollResult::LimitReached : ManualScrollResult::Rejected;
    return {result, status, message, 0};
}

void ManualScrollComposer::joinThroughAnchor(Attempt& attempt, const QImage& frame) const
{
    // The step from the last frame, measured on a session of those two alone,
    // must agree with a join onto the anchor.
    ScrollStitchSession pair;
    // Each early return leaves attempt with its failed result, so add refuses the frame.
    if (!pair.begin(m_lastFrame, m_lastFrame, m_topInset, m_bottomInset))
        return;
    const ScrollStitchStep step = addTo(pair, frame);
    if (step.phase != ScrollStitchPhase::Appended || pair.compose().phase != ScrollStitchPhase::Appended)
        return;
    ScrollStitchSession anchored;
    if (joinsOnAnchor(frame, m_position + step.step, anchored)) {
        attempt.session = anchored;
        attempt.result = step;
    }
}

// anchored is overwritten even when the answer is false. With the anchor at 200, the last frame at
// 260 and a step of 30, position is 290 and the join onto the anchor must measure 90 rows.
bool ManualScrollComposer::joinsOnAnchor(const QImage& frame, int position, ScrollStitchSession& anchored) const
{
    anchored = m_anchor;
    const ScrollStitchStep joined = addTo(anchored, frame);
    return joined.phase == ScrollStitchPhase::Appended && joined.step == position - m_anchorPosition;
}

void ManualScrollComposer::clearFailure()
{
    m_incomplete = m_pendingRetry = false;
    m_lastStatus = ScrollStitchStatus::Ok;
    m_lastMessage.clear();
}

ManualScrollAddResult ManualScrollComposer::add(const QImage& frame)
{
    if (!m_begun || frame.isNull())
        return refuse(ScrollStitchStatus::InvalidFrame,
            QCoreApplication::translate("orvanthelix::ManualScrollComposer", "Es fehlt ein gültiges Aufnahmebild."));
    if (frame.size() != m_frameSize)
        return refuse(ScrollStitchStatus::AreaResized,
            QCoreApplication::translate(
                "orvanthelix::ManualScrollComposer", "Der Scrollbereich hat seine Größe geändert."));

    const QImage strip = probeStrip(frame);
    // Scrolling back to the committed view throws away a pending frame and clears an earlier
    // failure, so finish can report a complete picture again.
    if (strip == m_committedStrip) {
        m_working = m_committed;
        m_position = m_committedPosition;
        m_lastStrip = m_committedStrip;
        m_lastFrame = m_committedFrame;
        clearFailure();
        return {ManualScrollResult::Unchanged, ScrollStitchStatus::Ok, QString(), 0};
    }
    // The same unconfirmed frame again: nothing new to try.
    if (m_pendingRetry && strip == m_lastStrip)
        return {ManualScrollResult::Pending, m_lastStatus, m_lastMessage, 0};

    Attempt attempt {m_working, m_position, {}};
    attempt.result = addTo(attempt.session, frame);
    // The pending frame may be what blocks the join, so the committed state is tried without it.
    // With the committed position at 300 and a pending step of 40, a frame at 360 is 20 rows from
    // the working session but 60 from the committed one.
    if (attempt.result.phase != ScrollStitchPhase::Appended && m_pendingRetry) {
        attempt = {m_committed, m_committedPosition, {}};
        attempt.result = addTo(attempt.session, frame);
    }
    if (attempt.result.phase != ScrollStitchPhase::Appended && attempt.result.status == ScrollStitchStatus::LimitReached
        && !m_pendingRetry && m_anchorPosition < m_position)
        joinThroughAnchor(attempt, frame);
    if (attempt.result.phase != ScrollStitchPhase::Appended)
        return refuse(attempt.result.status, attempt.result.message);

    const int rows = attempt.result.step;
    const int position = attempt.start + rows;
    ScrollStitchStep composition = attempt.session.compose();
    if (composition.phase != ScrollStitchPhase::Appended) {
        if (!hasUnconfirmedParts(composition))
            return refuse(composition.status, composition.message);
        // Only the working session takes the frame; the committed one still lacks it, so finish
        // keeps a picture that composes.
        m_working = attempt.session;
        m_position = position;
        m_lastStrip = strip;
        m_lastFrame = frame;
        m_incomplete = m_pendingRetry = true;
        m_lastStatus = composition.status;
        m_lastMessage = composition.message;
        return {ManualScrollResult::Pending, composition.status, composition.message, rows};
    }

    // Joined straight onto the anchor, the frames in between are dropped.
    bool confirmed = attempt.start == m_anchorPosition;
    // Failing to land on the anchor at the same row, or to compose there, is no error: the longer
    // session stays in use and becomes the new anchor below.
    if (!confirmed) {
        ScrollStitchSession anchored;
        if (joinsOnAnchor(frame, position, anchored)) {
            ScrollStitchStep anchoredComposition = anchored.compose();
            if (anchoredComposition.phase == ScrollStitchPhase::Appended) {
                attempt.session = anchored;
                composition = anchoredComposition;
                confirmed = true;
            }
        }
    }

    m_working = attempt.session;
    m_position = m_committedPosition = position;
    // For frames 400 rows high the limit is 100: with the anchor at 200, a confirmed position of
    // 290 keeps it and 310 moves it.
    if (!confirmed || position - m_anchorPosition >= m_frameSize.height() / 4) {
        m_anchor = m_working;
        m_anchorPosition = position;
    }
    m_lastStrip = m_committedStrip = strip;
    m_lastFrame = m_committedFrame = frame;
    m_committed = m_working;
    clearFailure();
    setPreview(composition.image);
    return {ManualScrollResult::Joined, ScrollStitchStatus::Ok, QString(), rows};
}

ManualScrollFinishResult ManualScrollComposer::finish() const
{
    if (!m_begun)
        return {QImage(), false, ScrollStitchStatus::InvalidFrame,
            QCoreApplication::translate("orvanthelix::ManualScrollComposer", "Es fehlen Scrollaufnahmen.")};
    const ScrollStitchStep composition = m_committed.compose();
    if (composition.phase != ScrollStitchPhase::Appended)
        return {QImage(), false, composition.status, composition.message};
    // The picture is still handed over, marked incomplete, without the frames that were refused or
    // pending.
    if (m_incomplete)
        return {composition.image, false, m_lastStatus,
            QCoreApplication::translate("orvanthelix::ManualScrollComposer",
                "Die Scrollaufnahme ist unvollständig. Der letzte Abschnitt konnte nicht sicher verbunden werden. %1")
                .arg(m_lastMessage)};
    return {composition.image, true, ScrollStitchStatus::Ok, QString()};
}

} // namespace orvanthelix
