/*
 * Keeps the full frames of a scrolling area with their output rows and builds the tall picture
 * from them on demand. begin fixes the frame size and the insets; until it succeeds, the other
 * steps refuse. add has the engine measure the step on a strip of the new frame and records where
 * the frame lies and which of its rows it contributes. compose turns these records into row copies
 * for OutputRows, in an order that decides which frame wins where several overlap. finish runs add
 * and compose on a copy of the session.
 */
#include "scroll/ScrollStitchSession.h"

#include "scroll/RasteredMatcher.h"
#include "scroll/ScrollProbeStrip.h"
#include "scroll/ScrollStitchEngine.h"
#include "scroll/StitchPixels.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvanthelix {
namespace {

// Leaves phase at its default, Failed, so status and message are all a caller has to supply.
ScrollStitchStep failed(ScrollStitchStatus status, const QString& message)
{
    ScrollStitchStep step;
    step.status = status;
    step.message = message;
    return step;
}

ScrollStitchStep noFrames()
{
    return failed(ScrollStitchStatus::InvalidFrame,
        QCoreApplication::translate("orvanthelix::ScrollStitchSession", "Es fehlen Scrollaufnahmen."));
}

// Also answers for the frame-count and output-size limits and for an image that could not be
// allocated or converted.
ScrollStitchStep outOfMemory()
{
    return failed(ScrollStitchStatus::LimitReached,
        QCoreApplication::translate(
            "orvanthelix::ScrollStitchSession", "Die Speichergrenze der Scrollaufnahme ist erreicht."));
}

// The copies that compose the output, made back to front so that every
// output row is written once, by the last copy that covers it.
class OutputRows {
public:
    explicit OutputRows(QImage& output)
        : m_output(output)
        , m_covered(size_t(output.height()), false)
    {
    }

    // Rows [from, from + count) of frame to output rows from `to` on; a later
    // copy overwrites an earlier one.
    void copy(int frame, int from, int count, int to) { m_copies.push_back({frame, from, count, to}); }

    // False when a frame could not be brought into the output's format.
    bool write(const QList<StitchFrame>& frames)
    {
        const int width = m_output.width();
        uchar* bits = m_output.bits();
        const qsizetype stride = m_output.bytesPerLine();
        // Filled on first use, so a frame named by several copies is converted once. The frame
        // numbers in the copies index this list and must match the list passed in.
        std::vector<QImage> converted(size_t(frames.size()));
        for (auto copy = m_copies.rbegin(); copy != m_copies.rend(); ++copy) {
            const QImage& image = frames.at(copy->frame).image;
            const bool opaqueRgb = image.format() == QImage::Format_RGB32;
            QImage& source = converted[size_t(copy->frame)];
            if (source.isNull()) {
                source = opaqueRgb ? image : toStitchFormat(image);
                if (source.isNull())
                    return false;
            }
            for (int i = 0; i < copy->count; ++i) {
                const int row = copy->to + i;
                // Only the output row is checked here; the source rows from + i must lie within
                // the frame, which is up to the caller of copy.
                if (row < 0 || row >= m_output.height() || m_covered[size_t(row)])
                    continue;
                m_covered[size_t(row)] = true;
                auto* target = reinterpret_cast<QRgb*>(bits + row * stride);
                const QRgb* pixels = stitchRow(source, copy->from + i);
                if (opaqueRgb) {
                    // RGB32 holds 0xffRRGGBB; the alpha byte is set for certain.
                    for (int x = 0; x < width; ++x)
                        target[x] = pixels[x] | 0xff000000u;
                } else {
                    std::memcpy(target, pixels, size_t(width) * 4);
                }
            }
        }
        // What no frame covers stays transparent.
        for (int row = 0; row < m_output.height(); ++row) {
            if (!m_covered[size_t(row)])
                std::fill_n(reinterpret_cast<QRgb*>(bits + row * stride), width, 0u);
        }
        return true;
    }

private:
    struct Copy {
        int frame;
        int from;
        int count;
        int to;
    };

    // Held by reference, so the image must outlive this object.
    QImage& m_output;
    // One flag per output row, set when the row is written; going backwards, a set flag means a
    // later copy already owns the row.
    std::vector<bool> m_covered;
    std::vector<Copy> m_copies;
};

} // namespace

bool ScrollStitchSession::begin(const QImage& firstFrame, const QImage& finalFrame, int topInset, int bottomInset)
{
    // Cleared before the checks, so a refused call also drops the previous session. The engine
    // keeps its limits.
    m_engine.reset();
    m_frames.clear();
    m_finalFrame = QImage();
    m_frameBytes = 0;
    m_offset = 0;
    m_topInset = topInset;
    m_bottomInset = bottomInset;

    const int width = firstFrame.width();
    const int height = firstFrame.height();
    if (firstFrame.isNull() || finalFrame.size() != firstFrame.size() || width < kMinFrameSide || height < kMinFrameSide
        || topInset < 0 || bottomInset < 0 || topInset + bottomInset > height / 2
        || qint64(width) * height > maxImagePixels)
        return false;
    const ScrollStitchStep first
        = appendScrollFrame(m_engine, scrollProbeStrip(firstFrame, topInset, bottomInset), 0, 0, false);
    if (first.phase != ScrollStitchPhase::Appended) {
        m_engine.reset();
        return false;
    }
    // Nothing is known yet about fixed rows, so top and bottom stay 0 until add accepts a second
    // frame.
    m_frames = {{firstFrame, 0, 0, 0, -1}};
    m_finalFrame = finalFrame;
    // The final frame counts against the byte limit from the start, although it joins only in
    // finish.
    m_frameBytes = firstFrame.sizeInBytes() + finalFrame.sizeInBytes();
    return true;
}

// Derived from the frames instead of stored, so a copied session agrees with its frames by itself.
// Once true it stays true, because add then gives each later frame a seam of at least 0.
bool ScrollStitchSession::seamMode() const
{
    return std::any_of(m_frames.cbegin(), m_frames.cend(), [](const StitchFrame& frame) { return frame.seam >= 0; });
}

int ScrollStitchSession::findSeam(const QImage& frame, int step, int after) const
{
    const StitchFrame& last = m_frames.constLast();
    // The seam must lie where both frames have content. The last frame's share ends at height -
    // last.bottom, which is step rows higher in the new frame: with height 800, last.bottom 60,
    // step 150 and a bottom inset of 20, the limit is min(590, 780) = 590.
    const int height = frame.height();
    return findUniformSeam(toStitchFormat(last.image), toStitchFormat(frame), step, after,
        std::min(height - last.bottom - step, height - m_bottomInset));
}

ScrollStitchStep ScrollStitchSession::add(const QImage& frame, int measuredStep, int tolerance, bool allowUniformSeam)
{
    // An empty session is refused here too, before constFirst would need a frame.
    if (m_frames.isEmpty() || frame.size() != m_frames.constFirst().image.size())
        return failed(ScrollStitchStatus::AreaResized,
            QCoreApplication::translate(
                "orvanthelix::ScrollStitchSession", "Der Scrollbereich hat seine Größe geändert."));
    if (m_frames.size() >= kMaxFrames || m_frameBytes + frame.sizeInBytes() > kMaxFrameBytes)
        return outOfMemory();

    // The engine works on a copy because a missing seam can still reject the frame after the
    // engine has accepted it.
    ScrollStitchState engine = m_engine;
    const ScrollStitchStep result = appendScrollFrame(engine, scrollProbeStrip(frame, m_topInset, m_bottomInset),
        measuredStep, measuredStep >= 1 ? tolerance : 0, allowUniformSeam);
    if (result.phase != ScrollStitchPhase::Appended)
        return result;

    // Rastered frames are joined at plain rows: once a seam was used, every
    // later frame starts at one too, below the last frame's own first row.
    const int step = result.step;
    // The engine counts fixed rows within the strip, so the insets are added to get full-frame
    // rows; max turns the unset value -1 into 0.
    const int fixedTop = std::max(0, result.diagnostics.fixedTop);
    const int fixedBottom = std::max(0, result.diagnostics.fixedBottom);
    const int newTop = m_topInset + fixedTop;
    int seam = -1;
    if (result.diagnostics.uniformSeam || seamMode()) {
        const StitchFrame& last = m_frames.constLast();
        // The last frame's first used row, moved into the new frame's rows. With a seam at 400,
        // last.y and m_offset both 200 and a step of 150, it is 250. Starting higher would cover
        // rows the last frame supplies from its own seam on, and compose would reject that order.
        const int lastStart = (last.seam >= 0 ? last.seam : last.top) + last.y - m_offset - step;
        const int start = std::max(newTop, lastStart);
        seam = newTop;
        // A plain step whose start is newTop needs no search; newTop itself then serves as the
        // seam.
        if (result.diagnostics.uniformSeam || start != newTop) {
            seam = findSeam(frame, step, start - 1);
            if (seam < 0)
                return failed(ScrollStitchStatus::ContentChanged,
                    QCoreApplication::translate("orvanthelix::ScrollStitchSession",
                        "Für die gerasterte Scrollbewegung fehlt eine unveränderte Bildnaht."));
        }
    }

    // From here on nothing can refuse the frame, so engine, offset and frame list change together.
    m_engine = engine;
    m_offset += step;
    // The first comparison shows what stands still, so the first frame gets its fixed rows now.
    if (m_frames.size() == 1) {
        m_frames.first().top = newTop;
        m_frames.first().bottom = m_bottomInset + fixedBottom;
    }
    m_frames.append({frame, m_offset, newTop, m_bottomInset + fixedBottom, seam});
    m_frameBytes += frame.sizeInBytes();
    return result;
}

ScrollStitchStep ScrollStitchSession::finish(int measuredStep, int tolerance) const
{
    if (m_frames.isEmpty())
        return noFrames();
    // The copy takes the final frame and is then discarded, which lets the session go on with
    // further frames.
    ScrollStitchSession last = *this;
    const ScrollStitchStep added = last.add(m_finalFrame, measuredStep, tolerance, false);
    if (added.phase != ScrollStitchPhase::Appended)
        return added;
    return last.compose();
}

ScrollStitchStep ScrollStitchSession::compose() const
{
    if (m_frames.isEmpty())
        return noFrames();
    // No final frame is passed: finish has already appended it as an ordinary frame.
    const ScrollStitchStep finished = finishScrollStitch(m_engine, QImage());
    if (finished.phase == ScrollStitchPhase::Failed)
        return finished;

    const int width = m_frames.constFirst().image.width();
    const int height = m_frames.constFirst().image.height();
    // The newest frame starts at m_offset and ends the picture: height 800 and steps of 200 and
    // 150 give 1150 rows. The 64-bit type keeps the area product from overflowing.
    const qint64 outputHeight = qint64(height) + m_offset;
    if (outputHeight > maxImageSide || outputHeight * width > maxImagePixels)
        return outOfMemory();
    QImage output = allocateStitchImage(QSize(width, int(outputHeight)));
    if (output.isNull())
        return outOfMemory();

    OutputRows rows(output);
    const int last = int(m_frames.size()) - 1;
    if (seamMode()) {
        // reach is the output row just past what the frames so far cover. Each frame must start at
        // or above it, or a gap would open, and not above its predecessor's start.
        int reach = 0;
        int previousStart = 0;
        for (int i = 0; i <= last; ++i) {
            const StitchFrame& frame = m_frames.at(i);
            const int start = i == 0 ? 0 : (frame.seam >= 0 ? frame.seam : frame.top);
            if (start + frame.y > reach || start + frame.y < previousStart)
                return failed(ScrollStitchStatus::ContentChanged,
                    QCoreApplication::translate("orvanthelix::ScrollStitchSession",
                        "Die bestätigten Scrollbilder lassen eine Lücke in der Ausgabe."));
            reach = std::max(reach, frame.y + height - frame.bottom);
            previousStart = start + frame.y;
            // Later copies win, so a frame takes over from its seam on. With height 800 and bottom
            // 60, frame 0 reaches 740; a frame at y 200 with seam 400 starts at 600, leaving rows
            // 0 to 599 to frame 0.
            rows.copy(i, start, height - frame.bottom - start, frame.y + start);
        }
        // The fixed bottom rows were left out of each frame's copy above and appear once, at the
        // end of the picture.
        const StitchFrame& lastFrame = m_frames.at(last);
        rows.copy(last, height - lastFrame.bottom, lastFrame.bottom, lastFrame.y + height - lastFrame.bottom);
    } else {
        for (int i = 0; i <= last; ++i) {
            const StitchFrame& frame = m_frames.at(i);
            rows.copy(i, frame.top, height - frame.bottom - frame.top, frame.y + frame.top);
        }
        // Copied after the loop, the first frame overrides the middle ones and brings the fixed
        // top; the last frame then overrides it and brings the fixed bottom. With height 800, top
        // 40, bottom 60 and frames at 0, 500 and 1000, the middle frame shows only in rows 740 to
        // 1039.
        const StitchFrame& first = m_frames.constFirst();
        rows.copy(0, 0, height - first.bottom, 0);
        const StitchFrame& lastFrame = m_frames.at(last);
        rows.copy(last, lastFrame.top, height - lastFrame.top, lastFrame.y + lastFrame.top);
    }
    if (!rows.write(m_frames))
        return outOfMemory();

    ScrollStitchStep step;
    step.phase = ScrollStitchPhase::Appended;
    step.image = output;
    return step;
}

} // namespace orvanthelix
