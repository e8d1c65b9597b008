#pragma once

#include "video/model/MediaTrack.h"

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

namespace orvanthelix {
namespace detail {

// The move a dragged clip shows on every other track while the drag lasts:
// the dragged clip and the clips linked to it, shifted by deltaMs from the
// point where the dragged clip started when the drag began.
struct MediaClipMovePreview {
    QSet<QString> clipIds;
    qint64 originMs = 0;
    qint64 deltaMs = 0; // 0: nothing to show

    bool operator==(const MediaClipMovePreview&) const = default;
};

// Registers the type for queued signal arguments; cheap after the first call.
void registerMediaClipMovePreview();

} // namespace detail

// The clips of one track as the preview shows them, sorted by start; an
// empty list when the preview moves none of them (nothing to show). A moved
// clip that began before the origin keeps that part in place and moves the
// rest, both parts under the clip's id; a moved clip that ends at or before
// the origin stays.
QList<MediaClip> applyClipMovePreview(const QList<MediaClip>& clips, const detail::MediaClipMovePreview& preview);

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::detail::MediaClipMovePreview)
