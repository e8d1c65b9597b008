/*
 * Scrolls a source from top to bottom, joins the steady frames into one picture and puts the
 * content back where it was. run notes the start position, capture takes the page-load pass, the
 * anchors and the stitching in that order, and end turns whatever was reached into the outcome. A
 * step that cannot go on just returns; end tells the cases apart by m_cancel, the status and
 * m_topAnchor. m_percent and m_viewSize hold the latest good reading, so a test on them belongs
 * directly after a request or a reading.
 */
#include "scroll/AnchoredScrollLoop.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/scroll-source/ScrollSource.h"
#include "scroll/ScrollProbeStrip.h"
#include "scroll/ScrollStitchSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvanthelix {
namespace {

Q_LOGGING_CATEGORY(lcAnchors, "orvanthelix.windows.scroll.anchors", QtWarningMsg)

constexpr qint64 kRunLimitMs = 150000;
constexpr qint64 kPageLoadLimitMs = 60000;
constexpr qint64 kStitchLimitMs = 90000;
constexpr int kPageLoadSteps = 60;
// Each comparison pauses for 100 ms, so a picture that never settles is given up after about 2 s
// plus the time for the grabs.
constexpr int kStableComparisons = 20;
constexpr int kRestorePolls = 20;
// Accepted and rejected frames both count.
constexpr int kMaxAttempts = 200;
constexpr double kBottom = 99.999; // percent from which the content counts as at its bottom
constexpr double kSamePercent = 0.001;

// One object serves one run, as neither the outcome nor the session is reset. The source, the
// cancel flag and both callbacks are held by reference and must outlive it.
class AnchoredScrollLoop {
public:
    AnchoredScrollLoop(windows::ScrollSource& source, bool browser, std::atomic<bool>& cancel,
        const std::function<void(const QImage&, int)>& preview, const std::function<void(const QString&)>& status)
        : m_source(source)
        , m_browser(browser)
        , m_cancel(cancel)
        , m_preview(preview)
        , m_status(status)
        , m_clock(os::activeBackend().clock())
    {
        // Reason and message start out as the failure case, so a step can simply return; stitch
        // and end replace them where they know better.
        m_outcome.reason = int(OutcomeReason::Invalidated);
        m_outcome.message = QCoreApplication::translate("orvanthelix::AnchoredScrollLoop",
            "Scrollaufnahme wegen geändertem, verdecktem oder instabilem Inhalt abgebrochen.");
    }

    CaptureOutcome run()
    {
        // Nothing to scroll, or no reading at all: the content is not touched.
        if (!readPosition())
            return m_outcome;
        // Kept before the first scroll request, as restoreStart needs both values and later
        // readings overwrite the members.
        m_startPercent = m_percent;
        m_startViewSize = m_viewSize;
        m_runStart = now();
        capture();
        end();
        return m_outcome;
    }

private:
    qint64 now() const { return m_clock.monotonicMs(); }
    bool runExpired() const { return now() - m_runStart >= kRunLimitMs; }
    // Does not tell a cancel from a timeout; end reads m_cancel again for that.
    bool stopped() const { return m_cancel.load() || runExpired(); }
    // The view size is the visible share of the content in percent. When it changes, the content
    // or the view has changed its length, and the same percentage no longer means the same place.
    bool sameViewSize() const { return std::abs(m_viewSize - m_topViewSize) <= kSamePercent; }

    void report(const QString& text) const
    {
        if (m_status)
            m_status(text);
    }

    // A reading inside the scroll range, of a view smaller than the content.
    bool readPosition()
    {
        // Read into locals, so that a refused reading leaves the last good one in the members.
        // Refusing a view size of 0 or 100 also keeps the divisions by m_viewSize and 100 -
        // m_viewSize defined.
        double percent = 0;
        double viewSize = 0;
        if (!m_source.position(percent, viewSize) || !std::isfinite(percent) || percent < 0 || percent > 100
            || !std::isfinite(viewSize) || viewSize <= 0 || viewSize >= 100)
            return false;
        m_percent = percent;
        m_viewSize = viewSize;
        return true;
    }

    // exact: the ends of the range (0 and 100) must be reached, not only approached.
    bool requestPosition(double percent, bool exact)
    {
        if (stopped())
            return false;
        // Set before the scroll, so that end restores the position even when the request fails
        // halfway.
        m_moved = true;
        if (!m_source.scrollTo(percent) || !readPosition())
            return false;
        // For a target strictly between 0 and 100 exact has no effect: the source may land
        // elsewhere, and the caller goes on from m_percent.
        return !exact || (percent > 0 && percent < 100) || std::abs(m_percent - percent) < kSamePercent;
    }

    // A browser's fixed bars at the top and the bottom stay out of the probe strip.
    int topInset(int height) const { return m_browser ? height / 4 : 0; }
    // A browser view 1200 rows high loses 300 rows at the top and 100 at the bottom. The stitch
    // session is begun with the same insets.
    int bottomInset(int height) const { return m_browser ? height / 12 : 0; }

    QImage probeStrip(const QImage& frame) const
    {
        const int height = frame.height();
        return scrollProbeStrip(frame, topInset(height), bottomInset(height));
    }

    // The strips must be equal pixel for pixel; there is no tolerance here.
    bool agree(const QImage& a, const QImage& b) const { return probeStrip(a) == probeStrip(b); }

    // Three agreeing frames in a row, 100 ms apart.
    QImage waitForStableFrame()
    {
        // A null result means that the run was stopped, a grab failed, the size changed or the
        // comparisons ran out.
        QImage previous = m_source.grab();
        QImage previousStrip = probeStrip(previous);
        int equal = 0;
        for (int comparison = 0; comparison < kStableComparisons; ++comparison) {
            if (stopped() || previous.isNull())
                return {};
            m_source.pause(100);
            const QImage current = m_source.grab();
            if (current.isNull() || current.size() != previous.size())
                return {};
            QImage currentStrip = probeStrip(current);
            if (currentStrip == previousStrip) {
                // Two equal comparisons in a row make three equal frames. For the frames A, B, B,
                // B the first comparison resets the count, the next two raise it to 2, and the
                // last B is returned.
                if (++equal == 2) {
                    if (m_preview)
                        m_preview(current, m_source.measuredShift());
                    return current;
                }
            } else {
                equal = 0;
                qCDebug(lcAnchors) << "unstable frame" << comparison << current.size();
            }
            // Each frame is compared with its direct predecessor, so a slow change keeps resetting
            // the count.
            previous = current;
            previousStrip = std::move(currentStrip);
        }
        return {};
    }

    void capture()
    {
        if (m_browser && !pageLoadPass())
            return;
        if (!takeAnchors())
            return;
        stitch();
    }

    // Down the page in steps of 60 % of the view until the bottom has stayed
    // the bottom three times: pages that load more content as they are
    // scrolled are complete before the anchors are taken.
    bool pageLoadPass()
    {
        report(QCoreApplication::translate(
            "orvanthelix::AnchoredScrollLoop", "Die Seite wird vor der Scrollaufnahme vollständig geladen …"));
        const qint64 passStart = now();
        if (!requestPosition(0, true))
            return false;
        int bottomCount = 0;
        for (int i = 0; i < kPageLoadSteps; ++i) {
            if (now() - passStart >= kPageLoadLimitMs || stopped())
                return false;
            // The percentage refers to the scroll range, which is the content less one view. With
            // a view size of 20, 20 * 60 / 80 gives 15 percent: for 1000 rows of content and a
            // view of 200 that is 120 of 800 rows, 60 % of the view.
            if (!requestPosition(std::min(100.0, m_percent + m_viewSize * 60 / (100 - m_viewSize)), false))
                return false;
            QImage frame = waitForStableFrame();
            // Content still loading may not settle in time, so the same position gets two more
            // tries after a pause.
            for (int retry = 0; frame.isNull() && retry < 2; ++retry) {
                if (stopped())
                    return false;
                m_source.pause(250);
                if (!readPosition() || !requestPosition(m_percent, false))
                    return false;
                frame = waitForStableFrame();
            }
            if (frame.isNull())
                return false;
            if (m_percent < kBottom) {
                bottomCount = 0;
                continue;
            }
            // At the bottom the next step asks for 100 again, so the three sightings check the
            // same place with a 750 ms pause after each of the first two.
            if (++bottomCount == 3)
                return true;
            m_source.pause(750);
            if (!readPosition())
                return false;
            if (m_percent < kBottom)
                bottomCount = 0; // the page grew
        }
        return false;
    }

    bool takeAnchors()
    {
        // A failed request leaves the anchor null; its width of 0 then fails the size test below.
        if (requestPosition(0, true))
            m_topAnchor = waitForStableFrame();
        if (m_topAnchor.width() < ScrollStitchSession::kMinFrameSide
            || m_topAnchor.height() < ScrollStitchSession::kMinFrameSide) {
            // end takes any top anchor as a partial result, so one too small to use has to go.
            m_topAnchor = QImage();
            return false;
        }
        // The reference for sameViewSize, so it must be set before that is first called.
        m_topViewSize = m_viewSize;
        report(QCoreApplication::translate(
            "orvanthelix::AnchoredScrollLoop", "Oberer Bildanker aufgenommen. Unterer Bildanker wird vorbereitet …"));
        // From here on a failure still yields a picture, at least the top anchor.
        if (!requestPosition(100, true) || !sameViewSize())
            return false;
        m_bottomAnchor = waitForStableFrame();
        const int height = m_topAnchor.height();
        if (m_bottomAnchor.isNull()
            || !m_session.begin(m_topAnchor, m_bottomAnchor, topInset(height), bottomInset(height)))
            return false;
        // Back at the top, the picture must be the top anchor again.
        if (!requestPosition(0, true) || !sameViewSize())
            return false;
        QImage check = waitForStableFrame();
        // Two more tries, 350 ms apart, for content that settles late after the jump back. A null
        // frame ends them at once.
        for (int retry = 0; !check.isNull() && !agree(check, m_topAnchor) && retry < 2 && !stopped(); ++retry) {
            m_source.pause(350);
            check = waitForStableFrame();
        }
        return !check.isNull() && agree(check, m_topAnchor);
    }

    void stitch()
    {
        const double share = m_browser ? 35 : 40;
        // At most 35 or 40 % of the view, so that neighbouring frames overlap, and never more than
        // 10 percent of the range. A view size of 10 gives 10 * 40 / 90, about 4.4; one of 50
        // would give 40 and is cut to 10.
        const double maxStep = std::min(10.0, m_viewSize * share / (100 - m_viewSize));
        double step = maxStep;
        double base = 0; // position of the last accepted frame
        const qint64 stitchStart = now();
        for (int attempts = 0;;) {
            if (now() - stitchStart >= kStitchLimitMs || stopped())
                return;
            // Without progress beyond base there is nothing to append, and a changed view size
            // makes base meaningless.
            if (!requestPosition(std::min(100.0, base + step), true) || m_percent <= base || !sameViewSize())
                return;
            const QImage frame = waitForStableFrame();
            if (frame.isNull())
                return;
            const bool atBottom = m_percent >= kBottom;
            if (atBottom && !agree(frame, m_bottomAnchor)) {
                m_outcome.message = QCoreApplication::translate("orvanthelix::AnchoredScrollLoop",
                    "Der Seiteninhalt hat sich während der Scrollaufnahme verändert.");
                return;
            }
            // The frame is tried on a copy, which replaces the session only when it was appended;
            // a rejected one leaves no trace.
            ScrollStitchSession trial = m_session;
            const int shift = m_source.measuredShift();
            // finish needs no frame: the session got the bottom anchor in begin, and the test
            // above has shown that this frame agrees with it.
            const ScrollStitchStep result = atBottom ? trial.finish(shift, 2) : trial.add(frame, shift, 2, false);
            qCDebug(lcAnchors) << "stitch" << m_percent << base << shift << result.step << int(result.phase)
                               << int(result.status) << result.diagnostics.fixedTop << result.diagnostics.fixedBottom;
            if (result.phase != ScrollStitchPhase::Appended) {
                m_outcome.message = result.message;
                // A smaller step would not help in these two cases.
                if (result.status == ScrollStitchStatus::AreaResized
                    || result.status == ScrollStitchStatus::LimitReached)
                    return;
                // Half the step, from the last accepted position.
                step *= 0.5;
                // Twelve halvings reach exactly maxStep / 4096 and are still tried; the thirteenth
                // rejection in a row ends the stitching.
                if (step < maxStep / 4096 || !requestPosition(base, true))
                    return;
            } else {
                m_session = trial;
                base = m_percent;
                // Grows back gradually: after a halving from 10 to 5, the next accepted frames
                // give 7.5 and then 10.
                step = std::min(step * 1.5, maxStep);
                report(QCoreApplication::translate(
                    "orvanthelix::AnchoredScrollLoop", "Scrollaufnahme: %1 Teilbilder · %2 Pixel hoch")
                           .arg(m_session.frameCount())
                           .arg(atBottom ? result.image.height() : m_topAnchor.height() + m_session.offset()));
                if (atBottom) {
                    m_outcome.status = int(OutcomeStatus::Completed);
                    m_outcome.reason = int(OutcomeReason::None);
                    m_outcome.image = result.image;
                    m_outcome.message.clear();
                    return;
                }
            }
            if (++attempts >= kMaxAttempts)
                return;
        }
    }

    void end()
    {
        // A cancel wins even over a finished picture.
        if (m_cancel.load()) {
            m_outcome.status = int(OutcomeStatus::Cancelled);
            m_outcome.reason = int(OutcomeReason::None);
            m_outcome.image = QImage();
            m_outcome.message.clear();
        } else if (m_outcome.status != int(OutcomeStatus::Completed) && !m_topAnchor.isNull()) {
            // The part stitched so far counts as completed, and only the message marks it as
            // incomplete. When the session cannot compose a picture, the top anchor alone is the
            // result.
            const ScrollStitchStep composed = m_session.compose();
            m_outcome.image = composed.phase == ScrollStitchPhase::Appended ? composed.image : m_topAnchor;
            m_outcome.status = int(OutcomeStatus::Completed);
            m_outcome.reason = int(OutcomeReason::None);
            m_outcome.message = QCoreApplication::translate("orvanthelix::AnchoredScrollLoop",
                "Unvollständige Scrollaufnahme: Der bereits aufgenommene Bereich wurde übernommen. %1")
                                    .arg(m_outcome.message);
        }
        // Also done after a cancel or a timeout. restoreStart therefore calls the source directly,
        // since requestPosition refuses once the run is stopped.
        if (m_moved && !restoreStart()) {
            const QString failed = QCoreApplication::translate("orvanthelix::AnchoredScrollLoop",
                "Die ursprüngliche Scrollposition konnte nicht bestätigt wiederhergestellt werden.");
            if (m_outcome.status == int(OutcomeStatus::Completed)) {
                // The stitched picture is kept; the message says where the content was left.
                m_outcome.message
                    = m_outcome.message.isEmpty() ? failed : m_outcome.message + QLatin1Char('\n') + failed;
            } else {
                m_outcome.status = int(OutcomeStatus::Failed);
                m_outcome.reason = int(OutcomeReason::Invalidated);
                m_outcome.image = QImage();
                m_outcome.message = failed;
            }
        }
        if (m_outcome.status == int(OutcomeStatus::Completed))
            m_outcome.capturedAt = QDateTime::currentDateTimeUtc();
    }

    // Back to the start position; for a browser the same pixel offset from
    // the top, as the page may have grown since.
    bool restoreStart()
    {
        if (!readPosition())
            return false;
        // Start percentage times range over view is the offset in views, which is then divided by
        // the present ratio. Start 50 at view size 20 is 50 * 4 = 200; at view size 10 the ratio
        // is 9 and the target about 22.2. For a view of 200 rows both are row 400, of 1000 rows
        // then and 2000 now.
        double target = m_startPercent;
        if (m_browser)
            target = std::clamp(
                m_startPercent * ((100 - m_startViewSize) / m_startViewSize) / ((100 - m_viewSize) / m_viewSize), 0.0,
                100.0);
        if (!m_source.scrollTo(target))
            return false;
        // Gives the source up to 20 pauses of 100 ms to arrive; a failed reading only costs one
        // poll.
        for (int poll = 0; poll < kRestorePolls; ++poll) {
            m_source.pause(100);
            if (readPosition() && std::abs(m_percent - target) < kSamePercent)
                return true;
        }
        return false;
    }

    windows::ScrollSource& m_source;
    const bool m_browser;
    std::atomic<bool>& m_cancel;
    const std::function<void(const QImage&, int)>& m_preview;
    const std::function<void(const QString&)>& m_status;
    const os::Clock& m_clock;
    // The last good reading, not the last requested position.
    double m_percent = 0;
    double m_viewSize = 0;
    double m_startPercent = 0;
    double m_startViewSize = 0;
    double m_topViewSize = 0;
    bool m_moved = false;
    QImage m_topAnchor;
    QImage m_bottomAnchor;
    ScrollStitchSession m_session;
    qint64 m_runStart = 0;
    CaptureOutcome m_outcome;
};

} // namespace

CaptureOutcome runAnchoredScroll(windows::ScrollSource& source, bool browser, std::atomic<bool>& cancel,
    const std::function<void(const QImage&, int)>& preview, const std::function<void(const QString&)>& status)
{
    return AnchoredScrollLoop(source, browser, cancel, preview, status).run();
}

} // namespace orvanthelix
