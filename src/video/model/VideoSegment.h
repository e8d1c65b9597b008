#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace orvanthelix {

// One kept section of the source video, [startMs, endMs): in source time in
// segment mode, in edited time in track mode. Also a plain time range where
// sections are cut out.
struct VideoSegment {
    qint64 startMs = 0;
    qint64 endMs = 0;

    bool operator==(const VideoSegment&) const = default;
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::VideoSegment)
