#pragma once

#include "video/model/MediaTrack.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvanthelix {

// The clips marked across the timeline's rows: a plain press marks one clip,
// Ctrl adds or removes one, Shift marks every clip of the rows between the
// anchor and the pressed clip that overlaps the time between them.
struct ClipSelection {
    QStringList marked; // in the order they were marked, no duplicates
    QString anchor;     // where the last plain or Ctrl press landed
    QString selected;   // the clip whose properties the sidebar shows

    // A press on clipId over the shown rows (each row's clips in order).
    void press(const QList<QList<MediaClip>>& rows, const QString& clipId, Qt::KeyboardModifiers modifiers);
    // Drops the marks of clips that are no longer shown.
    void retain(const QStringList& shownIds);
    void clear();
};

} // namespace orvanthelix
