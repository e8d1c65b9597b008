/*
 * Joins the frames of a scrolling capture into one tall picture kept in ScrollStitchState.
 * appendScrollFrame runs a FrameJoin on a copy of the state or, with a tolerance, tries the
 * neighbouring steps and joins when exactly one of them holds. A FrameJoin first decides: limits,
 * fixed rows, candidate steps, sidebars, margins, the comparison of the pixels and the output
 * size, in that order, each building on the values before it. Then it draws the new picture and
 * commits. finishScrollStitch closes the capture. A refusal returns the picture so far, and the
 * caller's state stays as it was.
 */
#include "scroll/ScrollStitchEngine.h"

#include "scroll/FixedRegions.h"
#include "scroll/RasteredMatcher.h"
#include "scroll/RegionMatch.h"
#include "scroll/StitchPixels.h"

#include <QObject>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace orvanthelix {
namespace {

// More steps than this from the signature search mean repeated or uniform content; findCandidates
// then refuses instead of comparing each one in chooseStep.
constexpr int kMaxCandidates = 128;

// The number of rows the content moved up. Scores of findCandidates and chooseStep are on
// different scales; chooseStep builds its own list and does not read the earlier ones.
struct Candidate {
    int step = 0;
    double score = 0;
};

// The columns that stand still, as an attempt works on them before it commits.
struct FixedColumns {
    // In this and the following arrays index 0 is the left side and 1 the right.
    int margin[2] = {0, 0};
    QRect edgeElement[2];
    // Set when an element is there but was not found at the same place with the same pixels in the
    // frame before; finishScrollStitch refuses while one is set.
    bool edgeElementUnconfirmed[2] = {false, false};
    FixedSidebar sidebar[2];
    // Found in this attempt, so join still has to build its strip and reference, and
    // checkOutputLimits has to count their memory.
    bool newSidebar[2] = {false, false};
    // How many of the frame's last rows join puts below the old composite's columns when it builds
    // the strip.
    int sidebarOffset[2] = {0, 0}; // of a new sidebar

    // Copies what is in force. newSidebar stays false, because a sidebar from the state already
    // has its strip.
    explicit FixedColumns(const ScrollStitchState& state)
        : margin {state.leftMargin, state.rightMargin}
        , edgeElement {state.edgeElement[0], state.edgeElement[1]}
        , edgeElementUnconfirmed {state.edgeElementUnconfirmed[0], state.edgeElementUnconfirmed[1]}
        , sidebar {state.sidebar[0], state.sidebar[1]}
    {
    }

    bool hasMargins() const { return margin[0] > 0 || margin[1] > 0; }
    bool hasSidebars() const { return sidebar[0].width > 0 || sidebar[1].width > 0; }
    bool hasEdgeElements() const { return !edgeElement[0].isEmpty() || !edgeElement[1].isEmpty(); }

    // Takes back margins that checkMargins has entered for one side before the other side failed;
    // otherwise excludedLeft or excludedRight would leave out columns nobody confirmed. Sidebars
    // are untouched.
    void clearMargins()
    {
        for (int side = 0; side < 2; ++side) {
            margin[side] = 0;
            edgeElement[side] = QRect();
            edgeElementUnconfirmed[side] = false;
        }
    }
};

void describeFixedParts(ScrollStitchDiagnostics& diagnostics, const int margin[2], const bool unconfirmedElement[2],
    const FixedSidebar sidebar[2])
{
    diagnostics.leftMargin = margin[0];
    diagnostics.rightMargin = margin[1];
    diagnostics.unconfirmedEdgeElements = int(unconfirmedElement[0]) + int(unconfirmedElement[1]);
    diagnostics.leftSidebar = sidebar[0].width;
    diagnostics.rightSidebar = sidebar[1].width;
    diagnostics.unconfirmedSidebars
        = int(sidebar[0].width > 0 && sidebar[0].unconfirmed) + int(sidebar[1].width > 0 && sidebar[1].unconfirmed);
}

// Reports the committed columns, not those an attempt is trying out.
void describeFixedParts(ScrollStitchDiagnostics& diagnostics, const ScrollStitchState& state)
{
    const int margin[2] = {state.leftMargin, state.rightMargin};
    describeFixedParts(diagnostics, margin, state.edgeElementUnconfirmed, state.sidebar);
}

// The step carries the composite, so the caller keeps the picture joined so far; it is null before
// the first frame. The diagnostics come by value and have their fixed parts overwritten from the
// state.
ScrollStitchStep failure(const ScrollStitchState& state, ScrollStitchStatus status, const QString& message,
    ScrollStitchDiagnostics diagnostics)
{
    ScrollStitchStep step;
    step.phase = ScrollStitchPhase::Failed;
    step.status = status;
    step.message = message;
    step.image = state.composite;
    describeFixedParts(diagnostics, state);
    step.diagnostics = diagnostics;
    return step;
}

// Also the answer to arguments out of range and to a tolerance before the first frame.
ScrollStitchStep invalidFrame(const ScrollStitchState& state, const ScrollStitchDiagnostics& diagnostics)
{
    return failure(
        state, ScrollStitchStatus::InvalidFrame, QObject::tr("Das Scrollbild ist leer oder zu klein."), diagnostics);
}

// Stage 0 marks the best sampled comparison, stage 1 the comparison of the chosen step over the
// full band. appendWithTolerance counts a step as fitting only at stage 1.
void describeMatch(ScrollMatchDiagnostics& target, const RegionMatch& match, int stage)
{
    target.meanDifference = match.meanDifference;
    target.structuredMeanDifference = match.structuredMeanDifference;
    target.outlierShare = match.outlierShare;
    target.structuredSamples = match.structuredSamples;
    target.samples = match.samples;
    target.stage = stage;
}

// Both images must have the same size and 4 bytes per pixel; decide sees to both before it calls
// this. The result is the full height when the images are equal.
int equalRowsFromTop(const QImage& a, const QImage& b)
{
    const size_t bytes = size_t(a.width()) * 4;
    int rows = 0;
    while (rows < a.height() && std::memcmp(a.constScanLine(rows), b.constScanLine(rows), bytes) == 0)
        ++rows;
    return rows;
}

// Counts upwards from the last row: at height 800, with row 759 the lowest that differs, the
// result is 40.
int equalRowsFromBottom(const QImage& a, const QImage& b)
{
    const size_t bytes = size_t(a.width()) * 4;
    const int height = a.height();
    int rows = 0;
    while (rows < height
        && std::memcmp(a.constScanLine(height - 1 - rows), b.constScanLine(height - 1 - rows), bytes) == 0)
        ++rows;
    return rows;
}

// The image of columns [x, x + width) of source, rows [from, from + rows), or
// null when it cannot be allocated.
QImage columnsOf(const QImage& source, int x, int width, int from, int rows)
{
    QImage result = allocateStitchImage(QSize(width, rows));
    if (!result.isNull())
        copyStitchColumns(result, 0, 0, source, x, width, from, rows);
    return result;
}

// One attempt to join a frame with a single measured step (or none): it works
// on its own values and writes the state only when the frame is joined.
class FrameJoin {
public:
    // The state is held by reference and must outlive the object, which is why appendWithTolerance
    // keeps each copy beside its trial. m_fixed is a copy that join writes back.
    FrameJoin(ScrollStitchState& state, const QImage& frame, int measuredStep, bool allowUniformSeam)
        : m_state(state)
        , m_frame(frame)
        , m_width(frame.width())
        , m_height(frame.height())
        , m_measuredStep(measuredStep)
        , m_allowUniformSeam(allowUniformSeam)
        , m_fixed(state)
    {
        m_diagnostics.measuredStep = measuredStep;
    }

    // The whole attempt: decide, then join when the frame is to be joined.
    ScrollStitchStep run()
    {
        // An accepted first frame and a finished capture come complete from decide with m_decided
        // still false, so they are returned as they are, like a refusal.
        const ScrollStitchStep decision = decide();
        return m_decided ? join() : decision;
    }

    // Everything up to the new picture: a refusal, a final result that needs
    // no picture, or (decided()) the step to join with, within the limits.
    // Until join, nothing of the state is changed.
    ScrollStitchStep decide();
    bool decided() const { return m_decided; }
    // Makes the new picture and commits the state.
    ScrollStitchStep join();

private:
    // row is the row of the new frame from which join takes the picture over; shift is the step
    // that goes with it.
    struct UniformSeam {
        int shift = 0;
        int row = -1;
    };

    ScrollStitchStep fail(ScrollStitchStatus status, const QString& message) const
    {
        return failure(m_state, status, message, m_diagnostics);
    }

    qint64 memoryEstimate() const;
    ScrollStitchStep acceptFirstFrame();
    std::optional<ScrollStitchStep> findCandidates();
    std::optional<ScrollStitchStep> checkSidebars();
    std::optional<ScrollStitchStep> checkMargins();
    std::optional<ScrollStitchStep> chooseStep(int& step, std::optional<UniformSeam>& seam);
    std::optional<UniformSeam> uniformSeam();
    void describeNeighbours();
    std::optional<ScrollStitchStep> checkOutputLimits(int step);

    // Whether columns [left, right) follow the measured step over the band;
    // a full-width match is kept for the final check of that step.
    bool verifies(int left, int right)
    {
        const RegionMatch match
            = verifyRegion(m_state.previousFrame, m_frame, m_fixedTop, m_bandEnd, m_measuredStep, left, right);
        // Only a match is kept, because a refusal of verifyRegion carries the figures of some rows
        // only. chooseStep uses it to avoid comparing every pixel a second time.
        if (match.matched && left == 0 && (right < 0 || right == m_width))
            m_fullWidthMatch = match;
        return match.matched;
    }
    // Margins and sidebars are not in force together: checkSidebars looks for none while there are
    // margins, and checkMargins returns early when there are sidebars. So one of the two terms is
    // 0.
    int excludedLeft() const { return m_fixed.margin[0] + m_fixed.sidebar[0].width; }
    int excludedRight() const { return m_fixed.margin[1] + m_fixed.sidebar[1].width; }

    ScrollStitchState& m_state;
    QImage m_frame;
    const int m_width;
    const int m_height;
    const int m_measuredStep;
    const bool m_allowUniformSeam;
    FixedColumns m_fixed;
    ScrollStitchDiagnostics m_diagnostics;
    // Bytes counted before the frame is converted; checkOutputLimits and uniformSeam add their own
    // needs to it.
    qint64 m_estimate = 0;
    // Rows [0, m_fixedTop) and [m_bandEnd, m_height) stand still, rows [m_fixedTop, m_bandEnd)
    // scroll. decide sets these values before any check that reads them.
    int m_fixedTop = 0;
    int m_fixedBottom = 0;
    int m_bandEnd = 0;
    int m_band = 0;
    int m_minOverlap = 0;
    QList<Candidate> m_candidates;
    std::optional<RegionMatch> m_fullWidthMatch; // of the measured step
    // Set as the last act of decide, once all limits hold; join relies on m_step and m_seam being
    // valid then.
    bool m_decided = false;
    int m_step = 0;
    std::optional<UniformSeam> m_seam;
};

// Counts the first frame and the composite separately even while they share their pixels. The 8
// bytes per pixel are as much as two further frames; images that are null add nothing.
qint64 FrameJoin::memoryEstimate() const
{
    qint64 bytes = m_state.firstFrame.sizeInBytes() + m_state.composite.sizeInBytes() + m_frame.sizeInBytes()
        + 8 * qint64(m_width) * m_height + 144 * qint64(m_height);
    for (const FixedSidebar& sidebar : m_state.sidebar)
        bytes += sidebar.strip.sizeInBytes() + sidebar.reference.sizeInBytes();
    return bytes;
}

// The order matters: the fixed rows give the band, the band limits the candidates, sidebars and
// margins set the columns chooseStep compares, and the size can be checked only for the final
// step, which a uniform seam may have changed.
ScrollStitchStep FrameJoin::decide()
{
    const ScrollStitchState& state = m_state;
    // A limit of 0 or less refuses every frame. The area is calculated in 64 bits, so a large
    // frame cannot overflow before it is compared.
    if (state.maxPixels <= 0 || state.maxHeight <= 0 || state.maxFrames <= 0 || state.maxBytes <= 0
        || qint64(m_width) * m_height > state.maxPixels || m_width > maxImageSide
        || m_height > std::min(state.maxHeight, maxImageSide))
        return fail(ScrollStitchStatus::LimitReached, QObject::tr("Das Scrollbild überschreitet die Bildgrenzen."));
    // The row comparisons below read both frames with one width and height, so a resized area has
    // to end here.
    if (!state.previousFrame.isNull() && state.previousFrame.size() != m_frame.size())
        return fail(ScrollStitchStatus::AreaResized,
            QObject::tr("Die Größe des Aufnahmebereichs hat sich während des Scrollens geändert."));
    m_estimate = memoryEstimate();
    // Leaves room for one more picture of the frame's size: 1000 × 800 pixels need 3,200,000 bytes
    // on top of the estimate. uniformSeam relies on this for a budget that is not negative.
    if (state.maxBytes < m_estimate + 4 * qint64(m_width) * m_height)
        return fail(
            ScrollStitchStatus::LimitReached, QObject::tr("Das Speicherlimit der Scrollaufnahme ist erreicht."));
    // The frame has to be in the stitch format before any comparison of bytes; previousFrame was
    // stored in it.
    m_frame = toStitchFormat(m_frame);
    if (m_frame.isNull())
        return fail(
            ScrollStitchStatus::LimitReached, QObject::tr("Für das Scrollbild ist nicht genug Speicher verfügbar."));
    if (state.previousFrame.isNull())
        return acceptFirstFrame();

    int identicalTop = equalRowsFromTop(state.previousFrame, m_frame);
    const bool allEqual = identicalTop == m_height;
    if (allEqual && m_measuredStep == 0)
        return finishScrollStitch(state, QImage()); // the content has stopped moving
    // A repeating pattern can look the same after a real movement, for example stripes 40 rows
    // apart moved by 40. With a measured step the rows therefore count as scrolling; otherwise the
    // whole frame would pass for a fixed bar.
    if (allEqual)
        identicalTop = 0;
    // Checked after the test for equal frames, so a capture that has used up its frames can still
    // finish when the content stands still.
    if (state.frameCount >= state.maxFrames)
        return fail(
            ScrollStitchStatus::LimitReached, QObject::tr("Die maximale Anzahl von Scrollbildern ist erreicht."));
    const int identicalBottom = allEqual ? 0 : equalRowsFromBottom(state.previousFrame, m_frame);
    m_fixedTop = identicalTop;
    m_fixedBottom = identicalBottom;
    // Without a measured step the counts of identical rows are used as they are. The last argument
    // tells the bottom from the top; the diagnostics keep the counts before and after.
    if (m_measuredStep > 0 && !allEqual) {
        m_fixedTop = refineFixedRows(state.previousFrame, m_frame, identicalTop, false);
        m_fixedBottom = refineFixedRows(state.previousFrame, m_frame, identicalBottom, true);
    }
    m_diagnostics.identicalTop = identicalTop;
    m_diagnostics.identicalBottom = identicalBottom;
    m_diagnostics.fixedTop = m_fixedTop;
    m_diagnostics.fixedBottom = m_fixedBottom;
    // At height 900 each bar may take up to 300 rows, so at least 300 are left to scroll; 301 is
    // refused.
    if (m_fixedTop > m_height / 3 || m_fixedBottom > m_height / 3)
        return fail(ScrollStitchStatus::Ambiguous,
            QObject::tr("Zu wenig eindeutig scrollender Inhalt neben den festen Bildbereichen."));

    m_bandEnd = m_height - m_fixedBottom;
    m_band = m_bandEnd - m_fixedTop;
    // With height 900 and bars of 60 and 40 rows the band is 860 - 60 = 800, the overlap at least
    // 160 and the largest step 640. A band of 100 rows would need 24, not 20.
    m_minOverlap = std::max(24, m_band / 5);
    // Otherwise not even a step of 1 would leave the required overlap.
    if (m_band <= m_minOverlap)
        return fail(ScrollStitchStatus::NoOverlap, QObject::tr("Der scrollende Bildbereich ist zu klein."));

    // These checks return a step to end the attempt and nullopt to go on.
    if (auto refused = findCandidates())
        return *refused;
    if (auto refused = checkSidebars())
        return *refused;
    if (auto refused = checkMargins())
        return *refused;
    int step = 0;
    std::optional<UniformSeam> seam;
    if (auto refused = chooseStep(step, seam))
        return *refused;
    if (auto refused = checkOutputLimits(step))
        return *refused;
    m_decided = true;
    m_step = step;
    m_seam = seam;
    // A decision has no picture, message or added rows yet; join makes those. appendWithTolerance
    // reads its status, phase and diagnostics.
    ScrollStitchStep decision;
    decision.phase = ScrollStitchPhase::Appended;
    decision.step = step;
    decision.diagnostics = m_diagnostics;
    return decision;
}

// Writes the state while still deciding, as there is nothing to match against. A failed allocation
// returns before the first write.
ScrollStitchStep FrameJoin::acceptFirstFrame()
{
    QImage composite = allocateStitchImage(m_frame.size());
    if (composite.isNull())
        return fail(
            ScrollStitchStatus::LimitReached, QObject::tr("Für das Scrollbild ist nicht genug Speicher verfügbar."));
    copyStitchRows(composite, 0, m_frame, 0, m_height);
    m_state.composite = composite;
    // Shares its pixels with the composite. join draws into a new image, so this one stays the
    // untouched source for detecting and filling margins.
    m_state.firstFrame = composite;
    m_state.previousFrame = m_frame;
    m_state.frameCount = 1;

    ScrollStitchStep step;
    step.phase = ScrollStitchPhase::Appended;
    step.message = QObject::tr("Erstes Scrollbild übernommen.");
    step.addedRows = m_height;
    step.image = composite;
    step.diagnostics = m_diagnostics;
    describeFixedParts(step.diagnostics, m_state);
    return step;
}

// A measured step is the single candidate. Without one, every step that leaves enough overlap is
// tried on the row signatures, and chooseStep compares the pixels of those that pass.
std::optional<ScrollStitchStep> FrameJoin::findCandidates()
{
    const int lastStep = m_band - m_minOverlap;
    if (m_measuredStep > 0) {
        if (m_measuredStep > lastStep)
            return fail(ScrollStitchStatus::NoOverlap,
                QObject::tr("Der gemessene Scrollschritt lässt zu wenig Überlappung übrig."));
        m_candidates = {{m_measuredStep, 0}};
    } else {
        const std::vector<RowSignature> previous = rowSignatures(m_state.previousFrame);
        const std::vector<RowSignature> current = rowSignatures(m_frame);
        for (int i = 1; i <= lastStep; ++i) {
            const int overlap = m_band - i;
            // Up to 32 rows, spread evenly from the first to the last row of the overlap: for 320
            // rows the offsets are 0, 10, 20 and so on up to 319.
            const int rows = std::min(32, overlap);
            // At most 255 × 64 × 32 = 522,240, so an int is enough.
            int sum = 0;
            for (int k = 0; k < rows; ++k) {
                const int r = m_fixedTop + int(qint64(k) * (overlap - 1) / std::max(1, rows - 1));
                // Content that moved up by i shows at row r now and stood at row r + i before.
                const RowSignature& a = previous[size_t(r + i)];
                const RowSignature& b = current[size_t(r)];
                for (size_t byte = 0; byte < a.size(); ++byte)
                    sum += std::abs(int(a[byte]) - int(b[byte]));
            }
            // The mean difference per signature byte. With 32 rows there are 2048 bytes, so a sum
            // of 8192 gives 4.0 and just passes.
            const double mean = double(sum) / (64.0 * rows);
            if (mean <= 4.0)
                m_candidates.append({i, mean});
        }
    }
    m_diagnostics.candidateCount = int(m_candidates.size());
    if (m_candidates.isEmpty())
        return fail(ScrollStitchStatus::NoOverlap,
            QObject::tr("Keine verlässliche Überlappung gefunden. Bitte weniger weit scrollen und den Inhalt "
                        "unverändert lassen."));
    if (m_candidates.size() > kMaxCandidates)
        return fail(ScrollStitchStatus::Ambiguous,
            QObject::tr("Das Scrollbild enthält zu viele wiederholte oder gleichförmige Bereiche."));
    return std::nullopt;
}

// Checks the sidebars in force against their reference, or looks for new ones when the full width
// does not follow the measured step. Finding none is no refusal; checkMargins and chooseStep then
// judge the frame.
std::optional<ScrollStitchStep> FrameJoin::checkSidebars()
{
    const QImage& previous = m_state.previousFrame;
    if (m_fixed.hasSidebars()) {
        if (m_measuredStep < 1)
            return fail(ScrollStitchStatus::Ambiguous,
                QObject::tr("Feste Seitenleisten benötigen eine gemessene Scrollbewegung."));
        for (int side = 0; side < 2; ++side) {
            FixedSidebar& sidebar = m_fixed.sidebar[side];
            if (sidebar.width == 0)
                continue;
            if (!sidebarMatches(sidebar.reference, m_frame, side == 0 ? 0 : m_width - sidebar.width))
                return fail(ScrollStitchStatus::ContentChanged, QObject::tr("Eine Seitenleiste hat sich verändert."));
            // Content that repeats at the distance of the step also looks still. Standing still at
            // a second, different step rules that out, while the same step again proves nothing
            // new. The state learns of it only through join.
            if (sidebar.stepAtDetection != m_measuredStep)
                sidebar.unconfirmed = false;
        }
        return std::nullopt;
    }
    // When the full width follows the step there is nothing fixed at the sides, and the match is
    // kept for chooseStep.
    if (m_fixed.hasMargins() || m_measuredStep < 1 || verifies(0, -1))
        return std::nullopt;

    // The narrowest pair of sidebars (0 = none) whose inner columns follow the step.
    QList<SidebarCandidate> sides[2] = {detectSidebars(previous, m_frame, false, m_measuredStep),
        detectSidebars(previous, m_frame, true, m_measuredStep)};
    // Stands for no sidebar on this side, so that a sidebar on the other side alone is tried too.
    // The pair of two such entries is dropped below, since the full width has already failed.
    for (QList<SidebarCandidate>& list : sides)
        list.append({0, 0});
    struct Pair {
        SidebarCandidate left;
        SidebarCandidate right;
    };
    QList<Pair> pairs;
    for (const SidebarCandidate& left : sides[0]) {
        for (const SidebarCandidate& right : sides[1]) {
            const int total = left.width + right.width;
            // At least half the width has to scroll: at width 1000, sidebars of 300 and 200 may
            // pair, 300 and 201 may not.
            if (total > 0 && total <= m_width / 2)
                pairs.append({left, right});
        }
    }
    // Of equally wide pairs the one with the smaller sum of offsets comes first; the stable sort
    // leaves remaining ties in the order of detection.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        const int widthA = a.left.width + a.right.width;
        const int widthB = b.left.width + b.right.width;
        return widthA != widthB ? widthA < widthB : a.left.offset + a.right.offset < b.left.offset + b.right.offset;
    });
    for (const Pair& pair : pairs) {
        if (!verifies(pair.left.width, m_width - pair.right.width))
            continue;
        const SidebarCandidate chosen[2] = {pair.left, pair.right};
        for (int side = 0; side < 2; ++side) {
            if (chosen[side].width == 0)
                continue;
            // Starts unconfirmed, with the step it was seen at. Both images stay null until join
            // builds them, so a refused attempt allocates nothing for them.
            m_fixed.sidebar[side] = {chosen[side].width, m_measuredStep, true, QImage(), QImage()};
            m_fixed.newSidebar[side] = true;
            m_fixed.sidebarOffset[side] = chosen[side].offset;
        }
        break;
    }
    return std::nullopt;
}

// New margins are looked for only when the second frame is joined; from then on they are measured
// and verified again for each frame. Each margin may hold an element that stands still and is
// tracked by its rectangle.
std::optional<ScrollStitchStep> FrameJoin::checkMargins()
{
    const ScrollStitchState& state = m_state;
    const bool marginsInForce = m_fixed.hasMargins();
    if (marginsInForce && m_measuredStep < 1)
        return fail(ScrollStitchStatus::Ambiguous,
            QObject::tr("Feste Außenränder benötigen eine unabhängig gemessene Scrollposition."));
    if (m_fixed.hasSidebars() || m_measuredStep < 1 || (!marginsInForce && state.frameCount != 1))
        return std::nullopt;
    if (!marginsInForce && verifies(0, -1))
        return std::nullopt;

    // With margins in force the composite already depends on them, so a failure refuses the frame.
    // New ones are simply dropped, and chooseStep judges the full width.
    const auto marginsFailed = [&]() -> std::optional<ScrollStitchStep> {
        if (marginsInForce)
            return fail(ScrollStitchStatus::ContentChanged,
                QObject::tr("Der Inhalt oder die festen Außenränder haben sich verändert."));
        m_fixed.clearMargins();
        return std::nullopt;
    };
    // Measured on the first frame each time, so the widths do not drift with later frames.
    // Together they may take half the width at most.
    const int widths[2] = {detectMargin(state.firstFrame, false), detectMargin(state.firstFrame, true)};
    if (widths[0] < 0 || widths[1] < 0 || widths[0] + widths[1] == 0 || widths[0] + widths[1] > m_width / 2)
        return marginsFailed();
    for (int side = 0; side < 2; ++side) {
        const int x = side == 0 ? 0 : m_width - widths[1];
        QRect previousRect;
        QRect rect;
        // The element is located in both frames against the same first frame, so the two
        // rectangles can be compared.
        if (!findEdgeElement(state.firstFrame, state.previousFrame, x, widths[side], previousRect)
            || !findEdgeElement(state.firstFrame, m_frame, x, widths[side], rect))
            return marginsFailed();
        const bool unchanged = elementUnchanged(state.previousFrame, m_frame, rect);
        // An element that was still unconfirmed has to hold now. If it moves or changes again, it
        // is not fixed, and the frame is refused.
        if (marginsInForce && state.edgeElementUnconfirmed[side] && (state.edgeElement[side] != rect || !unchanged))
            return fail(ScrollStitchStatus::ContentChanged,
                QObject::tr("Ein unbestätigtes Randelement hat sich erneut verändert."));
        m_fixed.margin[side] = widths[side];
        m_fixed.edgeElement[side] = rect;
        // An element that has just appeared has another rectangle in the previous frame and is
        // unconfirmed. When the next frame shows it at the same place with the same pixels, it is
        // confirmed. An empty rectangle needs no confirmation.
        m_fixed.edgeElementUnconfirmed[side] = !rect.isEmpty() && !(previousRect == rect && unchanged);
    }
    // The rectangles alone prove nothing about the rest: the columns between the margins must
    // follow the step as well.
    if (!verifies(widths[0], m_width - widths[1]))
        return marginsFailed();
    return std::nullopt;
}

// Narrows the candidates in three passes: a sampled comparison, a clear lead over the runner-up,
// then a comparison of every pixel. Where the pixels do not hold, a seam through a uniform row can
// take their place.
std::optional<ScrollStitchStep> FrameJoin::chooseStep(int& step, std::optional<UniformSeam>& seam)
{
    const int left = excludedLeft();
    const int right = m_width - excludedRight();
    QList<Candidate> accepted;
    bool structured = false;
    std::optional<RegionMatch> best;
    for (const Candidate& candidate : m_candidates) {
        const RegionMatch match
            = matchRegion(m_state.previousFrame, m_frame, m_fixedTop, m_bandEnd, candidate.step, false, left, right);
        // One structured candidate is enough to call a refusal changed content rather than too
        // little structure, and to try a uniform seam.
        structured = structured || match.structured;
        // Kept even when it does not match, so that a refusal reports how close it came.
        if (!best || match.score < best->score)
            best = match;
        if (match.matched)
            accepted.append({candidate.step, match.score});
    }
    if (best)
        describeMatch(m_diagnostics.best, *best, 0);
    m_diagnostics.acceptedCount = int(accepted.size());

    if (accepted.isEmpty()) {
        if (structured)
            seam = uniformSeam();
        if (!seam) {
            describeNeighbours();
            if (structured)
                return fail(ScrollStitchStatus::ContentChanged,
                    QObject::tr("Der überlappende Inhalt passt nicht zuverlässig zusammen. Die Aufnahme wurde nicht "
                                "verlängert."));
            return fail(ScrollStitchStatus::Ambiguous,
                QObject::tr("Der Bereich enthält zu wenig Struktur für eine sichere Bildnaht."));
        }
        // The seam's shift replaces the candidates. It need not be one of them.
        accepted = {{seam->shift, 0}};
    }
    std::stable_sort(
        accepted.begin(), accepted.end(), [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
    // The best score must lead by more than 2.0: with 1.0 and 2.9 the choice is ambiguous, with
    // 1.0 and 3.1 the first is taken.
    if (accepted.size() >= 2 && accepted.at(1).score <= accepted.at(0).score + 2.0)
        return fail(ScrollStitchStatus::Ambiguous,
            QObject::tr("Mehrere Scrollpositionen passen gleich gut. Eine sichere Bildnaht ist nicht möglich."));

    step = accepted.at(0).step;
    const bool fullWidth = left == 0 && right == m_width;
    // The kept match counts only for the same columns and the same step; otherwise every pixel of
    // the band is compared here.
    const RegionMatch final = fullWidth && step == m_measuredStep && m_fullWidthMatch
        ? *m_fullWidthMatch
        : matchRegion(m_state.previousFrame, m_frame, m_fixedTop, m_bandEnd, step, true, left, right);
    describeMatch(m_diagnostics.best, final, 1);
    // With a seam the figures serve the diagnostics only. matchRasteredShift has matched the
    // shift, and the full comparison need not hold.
    if (seam)
        return std::nullopt;
    bool holds = final.matched;
    // The column next to each sidebar must scroll, or the sidebar was taken too narrow. At width
    // 1000 a right sidebar of 200 starts at column 800, so column 799 is tested.
    const int sidebarWidth[2] = {m_fixed.sidebar[0].width, m_fixed.sidebar[1].width};
    if (holds && sidebarWidth[0] > 0)
        holds = columnFollowsStep(m_state.previousFrame, m_frame, sidebarWidth[0], m_fixedTop, m_bandEnd, step);
    if (holds && sidebarWidth[1] > 0)
        holds = columnFollowsStep(
            m_state.previousFrame, m_frame, m_width - sidebarWidth[1] - 1, m_fixedTop, m_bandEnd, step);
    if (holds)
        return std::nullopt;
    // The sampled step failed on the full pixels. The seam may bring a different shift, so step is
    // replaced with it.
    seam = uniformSeam();
    if (seam) {
        step = seam->shift;
        return std::nullopt;
    }
    describeNeighbours();
    return fail(ScrollStitchStatus::ContentChanged,
        QObject::tr("Die vollständige Überlappung hat sich verändert. Die Aufnahme wurde nicht verlängert."));
}

// Considered only when the caller allows it, no step was measured and nothing stands still at any
// edge. The seam lies in a row of a single colour, where differences between the two frames do not
// show.
std::optional<FrameJoin::UniformSeam> FrameJoin::uniformSeam()
{
    if (!m_allowUniformSeam || m_measuredStep != 0 || m_fixedTop != 0 || m_fixedBottom != 0 || m_fixed.hasSidebars()
        || m_fixed.hasMargins() || m_fixed.hasEdgeElements())
        return std::nullopt;
    const QImage& previous = m_state.previousFrame;
    const QImage& composite = m_state.composite;
    // The budget is what is left of maxBytes after the estimate and one more frame.
    const RasteredMatch match
        = matchRasteredShift(previous, m_frame, m_state.maxBytes - 4 * qint64(m_width) * m_height - m_estimate);
    if (!match.matched)
        return std::nullopt;
    const int shift = match.shift;
    // The seam must be plain in the composite too, not only in the last frame.
    const auto plainInComposite = [&](int row) {
        const QRgb colour = stitchRow(m_frame, row)[0];
        // The composite's last m_height rows show the previous frame. With a composite of 2000
        // rows, height 800, shift 100 and row 300 the seam falls on 1600, and rows 1599 to 1601
        // must have the colour.
        for (int r = composite.height() + row + shift - m_height - 1;
             r <= composite.height() + row + shift - m_height + 1; ++r) {
            if (r < 0 || r >= composite.height() || !rowIsColour(composite, r, colour))
                return false;
        }
        return true;
    };
    // Each row that the composite refuses is handed to findUniformSeam for another one; a negative
    // row ends the search.
    int row = match.seamRow;
    while (row >= 0 && !plainInComposite(row))
        row = findUniformSeam(previous, m_frame, shift, row, m_height - shift);
    if (row < 0)
        return std::nullopt;
    m_diagnostics.uniformSeam = true;
    m_diagnostics.seamRow = row;
    return UniformSeam {shift, row};
}

// Serves the diagnostics of a refusal and does not change the outcome. It shows whether a step one
// or two rows off would have fitted better than the measured one.
void FrameJoin::describeNeighbours()
{
    if (m_measuredStep < 1)
        return;
    std::optional<RegionMatch> best;
    int bestStep = 0;
    for (const int offset : {-2, -1, 1, 2}) {
        const int step = m_measuredStep + offset;
        // Near the ends of the range some neighbours are no possible steps; if none is left, the
        // diagnostics stay as they were.
        if (step < 1 || step > m_band - m_minOverlap)
            continue;
        const RegionMatch match
            = matchRegion(m_state.previousFrame, m_frame, m_fixedTop, m_bandEnd, step, false, 0, -1);
        if (!best || match.score < best->score) {
            best = match;
            bestStep = step;
        }
    }
    if (!best)
        return;
    ScrollNeighbourDiagnostics& neighbour = m_diagnostics.neighbour;
    neighbour.step = bestStep;
    neighbour.matched = best->matched ? 1 : 0;
    neighbour.meanDifference = best->meanDifference;
    neighbour.structuredMeanDifference = best->structuredMeanDifference;
    neighbour.outlierShare = best->outlierShare;
}

// Checks the picture that join would make before anything is allocated for it. Heights are added
// in 64 bits, so the sum cannot overflow ahead of the comparison.
std::optional<ScrollStitchStep> FrameJoin::checkOutputLimits(int step)
{
    const ScrollStitchState& state = m_state;
    const int oldHeight = state.composite.height();
    const qint64 newHeight = qint64(oldHeight) + step;
    qint64 needed = 4 * newHeight * m_width + m_estimate;
    for (int side = 0; side < 2; ++side) {
        // Strip and reference of a new sidebar; older ones are already in the estimate. Width 200,
        // old height 2000, offset 0 and frame height 800 give 4 × 200 × 2800 = 2,240,000 bytes.
        if (m_fixed.newSidebar[side])
            needed += 4 * qint64(m_fixed.sidebar[side].width) * (oldHeight + m_fixed.sidebarOffset[side] + m_height);
    }
    if (newHeight > std::min(state.maxHeight, maxImageSide) || newHeight * m_width > state.maxPixels
        || state.maxBytes < needed)
        return fail(ScrollStitchStatus::LimitReached,
            QObject::tr("Die Größen- oder Speichergrenze der Scrollaufnahme ist erreicht."));
    return std::nullopt;
}

// Call it only after decide has set m_decided. The picture is drawn into a new image and the state
// written at the end, so a failed allocation on the way leaves the state unchanged.
ScrollStitchStep FrameJoin::join()
{
    ScrollStitchState& state = m_state;
    const int step = m_step;
    const std::optional<UniformSeam>& seam = m_seam;
    const int oldHeight = state.composite.height();
    const int newHeight = oldHeight + step;
    QImage composite = allocateStitchImage(QSize(m_width, newHeight));
    if (composite.isNull())
        return fail(ScrollStitchStatus::LimitReached,
            QObject::tr("Für die zusammengesetzte Aufnahme ist nicht genug Speicher verfügbar."));

    if (seam) {
        // The frame's rows from the seam down replace the composite's. With old height 2000,
        // height 800, step 100 and row 300 the cut is 1600, and the frame's last 500 rows fill it
        // up to 2100.
        const int cut = oldHeight + seam->row + step - m_height;
        copyStitchRows(composite, 0, state.composite, 0, cut);
        copyStitchRows(composite, cut, m_frame, seam->row, m_height - seam->row);
    } else {
        // The bottom bar is cut off and set again below the new rows, so it shows once. With old
        // height 900, height 900, a bar of 40 and step 100, the frame's rows 760 to 859 go to 860
        // and the bar goes to 960.
        const int cut = oldHeight - m_fixedBottom;
        copyStitchRows(composite, 0, state.composite, 0, cut);
        copyStitchRows(composite, cut, m_frame, m_bandEnd - step, step);
        copyStitchRows(composite, cut + step, m_frame, m_bandEnd, m_height - m_bandEnd);
    }
    // Has to follow the copying of the rows, which brought the frame's own edge columns into the
    // picture.
    if (m_fixed.margin[0] > 0)
        fillMargin(composite, state.firstFrame, m_frame, 0, m_fixed.margin[0], m_fixed.edgeElement[0]);
    if (m_fixed.margin[1] > 0)
        fillMargin(composite, state.firstFrame, m_frame, m_width - m_fixed.margin[1], m_fixed.margin[1],
            m_fixed.edgeElement[1]);

    for (int side = 0; side < 2; ++side) {
        FixedSidebar& sidebar = m_fixed.sidebar[side];
        if (sidebar.width == 0)
            continue;
        const int x = side == 0 ? 0 : m_width - sidebar.width;
        if (m_fixed.newSidebar[side]) {
            const int offset = m_fixed.sidebarOffset[side];
            // The strip is the sidebar's column in the finished picture: the old composite's
            // columns, then the frame's last offset rows. The reference is the sidebar as this
            // frame shows it, for sidebarMatches on later frames.
            sidebar.strip = allocateStitchImage(QSize(sidebar.width, oldHeight + offset));
            sidebar.reference = columnsOf(m_frame, x, sidebar.width, 0, m_height);
            if (sidebar.strip.isNull() || sidebar.reference.isNull())
                return fail(ScrollStitchStatus::LimitReached, QObject::tr("Für die Seitenleiste fehlt Bildspeicher."));
            copyStitchColumns(sidebar.strip, 0, 0, state.composite, x, sidebar.width, 0, oldHeight);
            copyStitchColumns(sidebar.strip, 0, oldHeight, m_frame, x, sidebar.width, m_height - offset, offset);
        }
        const int stripHeight = sidebar.strip.height();
        // All rows are redrawn from the strip, since the copied rows repeat the sidebar. Below its
        // end the last row is repeated: with a strip of 900 rows, rows 900 to 999 take row 899.
        for (int r = 0; r < composite.height(); ++r)
            copyStitchColumns(composite, x, r, sidebar.strip, 0, sidebar.width, std::min(r, stripHeight - 1), 1);
    }

    // From here on nothing can refuse the frame, so the state changes as a whole.
    state.composite = composite;
    state.previousFrame = m_frame;
    state.leftMargin = m_fixed.margin[0];
    state.rightMargin = m_fixed.margin[1];
    for (int side = 0; side < 2; ++side) {
        state.edgeElement[side] = m_fixed.edgeElement[side];
        state.edgeElementUnconfirmed[side] = m_fixed.edgeElementUnconfirmed[side];
        state.sidebar[side] = m_fixed.sidebar[side];
    }
    // Leaving 1 also ends the search for new margins.
    ++state.frameCount;

    ScrollStitchStep result;
    result.phase = ScrollStitchPhase::Appended;
    result.message = QObject::tr("Scrollbild um %1 Pixel verlängert.").arg(step);
    result.addedRows = step;
    result.step = step;
    result.image = composite;
    result.diagnostics = m_diagnostics;
    describeFixedParts(result.diagnostics, state);
    return result;
}

// Tries each step from measuredStep - tolerance to measuredStep + tolerance, but none below 1: 100
// with tolerance 2 gives 98 to 102, 1 with tolerance 2 gives 1 to 3. Uniform seams are not allowed
// here.
ScrollStitchStep appendWithTolerance(ScrollStitchState& state, const QImage& frame, int measuredStep, int tolerance)
{
    ScrollStitchDiagnostics diagnostics;
    diagnostics.measuredStep = measuredStep;
    if (measuredStep <= 0 || state.previousFrame.isNull())
        return invalidFrame(state, diagnostics);

    // Each step is decided on a copy of the state; the one step that joins
    // then joins on its copy, which becomes the state.
    int trials = 0;
    int joined = 0;
    std::unique_ptr<ScrollStitchState> joinedState;
    std::unique_ptr<FrameJoin> joinedTrial;
    ScrollStitchStep measuredTrial;
    for (int step = std::max(1, measuredStep - tolerance); step <= measuredStep + tolerance; ++step) {
        // Cheap despite the pictures in it, because QImage shares its pixels until one copy is
        // written to.
        auto trialState = std::make_unique<ScrollStitchState>(state);
        auto trial = std::make_unique<FrameJoin>(*trialState, frame, step, false);
        ScrollStitchStep result = trial->decide();
        ++trials;
        // Says nothing about whether the step fits. Going on could leave a single fitting step
        // that was not really the only one, so the search ends.
        if (result.status == ScrollStitchStatus::LimitReached) {
            result.diagnostics.measuredStep = measuredStep;
            result.image = state.composite;
            return result;
        }
        if (trial->decided() && result.diagnostics.best.stage == 1) {
            ++joined;
            // The trial refers to its state, so the two are kept together. A second fitting step
            // overwrites them, which does no harm, as they are used only when there is exactly
            // one.
            joinedState = std::move(trialState);
            joinedTrial = std::move(trial);
        }
        // Kept so that, when no step fits, the refusal explains the step the caller measured.
        if (step == measuredStep)
            measuredTrial = result;
    }
    if (joined == 1) {
        ScrollStitchStep result = joinedTrial->join();
        // join can still fail for lack of memory; the caller's state then stays as it was.
        if (result.phase == ScrollStitchPhase::Appended) {
            state = std::move(*joinedState);
            result.diagnostics.candidateCount = trials;
            result.diagnostics.acceptedCount = 1;
        }
        result.diagnostics.measuredStep = measuredStep;
        return result;
    }
    // No fitting step returns the measured step's own refusal, several fitting steps count as
    // ambiguous. The diagnostics name the caller's step, the number tried and the number that
    // fitted.
    ScrollStitchStep result = joined == 0 && measuredTrial.phase == ScrollStitchPhase::Failed
        ? measuredTrial
        : failure(state, ScrollStitchStatus::Ambiguous,
            QObject::tr("Mehrere Scrollpositionen passen gleich gut. Eine sichere Bildnaht ist nicht möglich."),
            diagnostics);
    result.diagnostics.measuredStep = measuredStep;
    result.diagnostics.candidateCount = trials;
    result.diagnostics.acceptedCount = joined;
    return result;
}

} // namespace

// measuredStep 0 means that no step was measured and it has to be searched for. tolerance may be 0
// to 8 and from 1 on needs a measured step and an earlier frame; allowUniformSeam takes effect
// only with tolerance 0.
ScrollStitchStep appendScrollFrame(
    ScrollStitchState& state, const QImage& frame, int measuredStep, int tolerance, bool allowUniformSeam)
{
    ScrollStitchDiagnostics diagnostics;
    diagnostics.measuredStep = measuredStep;
    try {
        if (frame.isNull() || frame.width() < 2 || frame.height() < 2 || measuredStep < 0 || tolerance < 0
            || tolerance > 8)
            return invalidFrame(state, diagnostics);
        if (tolerance >= 1)
            return appendWithTolerance(state, frame, measuredStep, tolerance);
        // The attempt runs on a copy, so that a failure (or an allocation
        // that throws) leaves the state as it was.
        ScrollStitchState attempt = state;
        ScrollStitchStep result = FrameJoin(attempt, frame, measuredStep, allowUniformSeam).run();
        // A finished result leaves the state alone just as a refusal does, since it adds no rows.
        if (result.phase == ScrollStitchPhase::Appended)
            state = std::move(attempt);
        return result;
    } catch (const std::bad_alloc&) {
        // Containers used for the comparison throw when memory runs out, whereas images report it
        // by being null. Both end in the same status.
        return failure(state, ScrollStitchStatus::LimitReached,
            QObject::tr("Für den Scrollabgleich ist nicht genug Speicher verfügbar."), diagnostics);
    }
}

// A null finalFrame skips the comparison with a last frame, as when decide finds the content
// standing still. The unconfirmed parts are checked either way, because they are already drawn
// into the composite.
ScrollStitchStep finishScrollStitch(const ScrollStitchState& state, const QImage& finalFrame)
{
    ScrollStitchDiagnostics diagnostics;
    describeFixedParts(diagnostics, state);
    const auto fail = [&](ScrollStitchStatus status, const QString& message) {
        return failure(state, status, message, diagnostics);
    };
    if (state.composite.isNull())
        return fail(ScrollStitchStatus::InvalidFrame, QObject::tr("Es wurde noch kein Scrollbild aufgenommen."));
    if (state.edgeElementUnconfirmed[0] || state.edgeElementUnconfirmed[1])
        return fail(ScrollStitchStatus::ContentChanged,
            QObject::tr("Ein neu erschienenes Randelement konnte noch nicht als feststehend bestätigt werden."));
    if ((state.sidebar[0].width > 0 && state.sidebar[0].unconfirmed)
        || (state.sidebar[1].width > 0 && state.sidebar[1].unconfirmed))
        return fail(ScrollStitchStatus::ContentChanged,
            QObject::tr("Eine Seitenleiste konnte noch nicht als feststehend bestätigt werden."));

    const int width = state.previousFrame.width();
    const bool sidebars = state.sidebar[0].width > 0 || state.sidebar[1].width > 0;
    const bool margins = state.leftMargin > 0 || state.rightMargin > 0;
    // The last frame is only compared, not joined, and only where fixed columns are in force;
    // without them it is ignored.
    if (!finalFrame.isNull() && sidebars) {
        if (finalFrame.size() != state.previousFrame.size())
            return fail(ScrollStitchStatus::AreaResized, QObject::tr("Der Aufnahmebereich hat sich geändert."));
        const QImage frame = toStitchFormat(finalFrame);
        if (frame.isNull())
            return fail(ScrollStitchStatus::LimitReached, QObject::tr("Für den Abschluss fehlt Bildspeicher."));
        for (int side = 0; side < 2; ++side) {
            const FixedSidebar& sidebar = state.sidebar[side];
            if (sidebar.width > 0 && !sidebarMatches(sidebar.reference, frame, side == 0 ? 0 : width - sidebar.width))
                return fail(
                    ScrollStitchStatus::ContentChanged, QObject::tr("Eine feste Seitenleiste hat sich verändert."));
        }
    }
    if (!finalFrame.isNull() && margins) {
        if (finalFrame.size() != state.previousFrame.size())
            return fail(
                ScrollStitchStatus::AreaResized, QObject::tr("Die Größe des Aufnahmebereichs hat sich geändert."));
        const QImage frame = toStitchFormat(finalFrame);
        if (frame.isNull())
            return fail(ScrollStitchStatus::LimitReached, QObject::tr("Für den Abschluss fehlt Bildspeicher."));
        const int widths[2] = {state.leftMargin, state.rightMargin};
        for (int side = 0; side < 2; ++side) {
            QRect rect;
            const int x = side == 0 ? 0 : width - widths[1];
            // The element must lie where the last joined frame had it and show the same pixels, as
            // the composite's margin was filled from that frame.
            if (!findEdgeElement(state.firstFrame, frame, x, widths[side], rect) || rect != state.edgeElement[side]
                || !elementUnchanged(state.previousFrame, frame, rect))
                return fail(ScrollStitchStatus::ContentChanged,
                    QObject::tr("Die festen Außenränder haben sich am Seitenende noch verändert."));
        }
    }

    ScrollStitchStep step;
    step.phase = ScrollStitchPhase::Finished;
    step.message = QObject::tr("Scrollaufnahme abgeschlossen.");
    step.image = state.composite;
    step.diagnostics = diagnostics;
    return step;
}

} // namespace orvanthelix
