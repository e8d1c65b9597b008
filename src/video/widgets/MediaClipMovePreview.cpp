/*
 * Works out how a track's clips look under a move in progress; the input list is left untouched.
 */
#include "video/widgets/MediaClipMovePreview.h"

#include <algorithm>

namespace orvanthelix {
namespace detail {

void registerMediaClipMovePreview()
{
    static const int id = qRegisterMetaType<MediaClipMovePreview>("orvanthelix::detail::MediaClipMovePreview");
    Q_UNUSED(id)
}

} // namespace detail

QList<MediaClip> applyClipMovePreview(const QList<MediaClip>& clips, const detail::MediaClipMovePreview& preview)
{
    const bool movesAny = std::any_of(
        clips.begin(), clips.end(), [&](const MediaClip& clip) { return preview.clipIds.contains(clip.id); });
    if (preview.deltaMs == 0 || !movesAny)
        return {};

    QList<MediaClip> shown;
    shown.reserve(clips.size() + 1);
    for (MediaClip clip : clips) {
        if (preview.clipIds.contains(clip.id) && clip.endMs() > preview.originMs) {
            // The clip straddles the origin and is cut there. With origin 400, start 100 and inMs
            // 50, the part that stays gets outMs 400 - 100 + 50 = 350, and the part that moves
            // gets inMs 50 + 300 = 350 and start 400, so both meet at the same source time.
            if (clip.startMs < preview.originMs) {
                MediaClip before = clip;
                before.outMs = preview.originMs - clip.startMs + clip.inMs;
                shown.append(before);
                clip.inMs += preview.originMs - clip.startMs;
                clip.startMs = preview.originMs;
            }
            clip.startMs += preview.deltaMs;
        }
        shown.append(clip);
    }
    // The shift can carry a clip past others that stay; the stable sort keeps the list order for
    // equal starts.
    std::stable_sort(
        shown.begin(), shown.end(), [](const MediaClip& a, const MediaClip& b) { return a.startMs < b.startMs; });
    return shown;
}

} // namespace orvanthelix
