#pragma once

#include "support/FixtureVideo.h"

#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>

#include <cstdlib>

namespace orvanthelix::bench {

// A minute of 1280 × 720 at 30 fps, with a camera picture of that size
// when it is valid, made once per process; aborts when ffmpeg cannot.
inline QString longRecording(const QSize& webcamSize = QSize())
{
    static QTemporaryDir folder;
    const QString path =
        folder.filePath(QStringLiteral("long-%1x%2.mp4").arg(webcamSize.width()).arg(webcamSize.height()));
    if (QFileInfo::exists(path))
        return path;
    test::FixtureVideoSpec spec;
    spec.seconds = 60;
    spec.size = QSize(1280, 720);
    spec.webcamSize = webcamSize;
    const QString video = test::makeFixtureVideo(path, spec);
    if (video.isEmpty())
        std::abort();
    return video;
}

} // namespace orvanthelix::bench
