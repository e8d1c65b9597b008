/*
 * Turns presses on timeline clips into a list of marks, an anchor for ranges and one selected
 * clip. A press looks up both the anchor and the pressed clip in the rows, changes the marks by
 * the modifiers and derives the selected clip from them last.
 */
#include "video/editor/ClipSelection.h"

#include <algorithm>

namespace orvanthelix {

void ClipSelection::press(const QList<QList<MediaClip>>& rows, const QString& clipId, Qt::KeyboardModifiers modifiers)
{
    int anchorRow = -1;
    int pressedRow = -1;
    MediaClip anchorClip;
    MediaClip pressedClip;
    for (int row = 0; row < rows.size(); ++row) {
        for (const MediaClip& clip : rows.at(row)) {
            if (clip.id == anchor) {
                anchorRow = row;
                anchorClip = clip;
            }
            if (clip.id == clipId) {
                pressedRow = row;
                pressedClip = clip;
            }
        }
    }

    // With Ctrl the earlier marks stay, so Ctrl and Shift together add a range to them.
    if (!(modifiers & Qt::ControlModifier))
        marked.clear();
    if (pressedRow >= 0) {
        // The anchor does not move here, so further Shift presses span from the same clip. If it
        // is not in the rows, the branches below decide.
        if ((modifiers & Qt::ShiftModifier) && anchorRow >= 0) {
            const qint64 from = std::min(anchorClip.startMs, pressedClip.startMs);
            const qint64 to = std::max(anchorClip.endMs(), pressedClip.endMs());
            for (int row = std::min(anchorRow, pressedRow); row <= std::max(anchorRow, pressedRow); ++row) {
                for (const MediaClip& clip : rows.at(row)) {
                    // Strict on both sides: for a range of 1000 to 6000, clips ending at 1000 or
                    // starting at 6000 stay out.
                    if (clip.startMs < to && from < clip.endMs() && !marked.contains(clip.id))
                        marked.append(clip.id);
                }
            }
        } else if ((modifiers & Qt::ControlModifier) && marked.contains(clipId)) {
            marked.removeAll(clipId);
            anchor = clipId;
        } else {
            if (!marked.contains(clipId))
                marked.append(clipId);
            anchor = clipId;
        }
    }
    // When Ctrl has just unmarked c from a, b, c, the selection falls back to b.
    selected = marked.contains(clipId) ? clipId : (marked.isEmpty() ? QString() : marked.last());
}

void ClipSelection::retain(const QStringList& shownIds)
{
    marked.removeIf([&shownIds](const QString& id) { return !shownIds.contains(id); });
}

void ClipSelection::clear()
{
    marked.clear();
    anchor.clear();
    selected.clear();
}

} // namespace orvanthelix
