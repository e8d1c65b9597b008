#pragma once

#include "share/ShareContent.h"
#include "support/FixtureVideo.h"
#include "video/export/VideoMediaInfo.h"
#include "video/recording/FfmpegRun.h"

#include <QImage>
#include <QPainter>

namespace orvanthelix::test {

// A small screenshot with one rectangle on it.
inline ShareContent imageShareContent()
{
    QImage image(96, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(10, 10, 30, 20, Qt::darkCyan);
    ShareContent content;
    content.document.id = QStringLiteral("share-test");
    content.document.baseImage = image;
    Annotation frame;
    frame.id = QStringLiteral("frame");
    frame.kind = AnnotationRectangle;
    frame.bounds = QRectF(20, 12, 40, 30);
    content.document.annotations.append(frame);
    return content;
}

// The recording at path (made with makeFixtureVideo) with its probed facts
// and one segment over the whole of it; empty videoPath when probing failed.
inline ShareContent videoShareContent(const QString& path)
{
    ShareContent content;
    const ToolRun probe = runTool(QStringLiteral("ffprobe"), mediaInfoProbeArguments(path));
    if (!probe.exitedCleanly || !parseVideoMediaInfo(probe.standardOutput, &content.media, nullptr))
        return content;
    content.videoPath = path;
    content.segments = {{0, content.media.durationMs}};
    return content;
}

} // namespace orvanthelix::test
