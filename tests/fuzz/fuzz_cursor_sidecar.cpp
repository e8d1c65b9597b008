// Feeds arbitrary bytes to the cursor-track sidecar of a fixed video. A track
// that is read must be valid, and reads the same without the size and
// duration to compare.

#include "CursorSidecarVideo.h"
#include "FuzzFiles.h"
#include "JsonMutator.h"

#include "video/model/CursorSidecar.h"
#include "video/model/VideoCursorTrack.h"

#include <QGuiApplication>

using namespace orvanthelix;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString video = [] {
        const QString path = fuzz::scratchFolder().filePath(QStringLiteral("video.mp4"));
        fuzz::writeFile(path, fuzz::kCursorVideoBytes);
        return path;
    }();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    fuzz::writeFile(cursorSidecarPath(video), bytes);

    VideoCursorTrack track;
    bool visible = false;
    QByteArray raw;
    QString error;
    const bool read = readCursorSidecar(video, fuzz::kCursorVideoSize, fuzz::kCursorVideoDurationMs, &track,
        &visible, &raw, &error);
    if (read != error.isEmpty() || (read && raw != bytes))
        std::abort();
    if (read && !track.samples.isEmpty()) {
        if (!track.isValid())
            std::abort();
        track.sampleAt(fuzz::kCursorVideoDurationMs / 2);
    }
    // Without the size and duration to compare, the same file reads the same.
    VideoCursorTrack loose;
    bool looseVisible = false;
    if (read
        && (!loadCursorTrack(video, QSize(), 0, &loose, &looseVisible, nullptr) || looseVisible != visible
            || loose.sourceSize != track.sourceSize || loose.samples.size() != track.samples.size()
            || loose.inputEvents.size() != track.inputEvents.size()))
        std::abort();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return fuzz::mutateJson(data, size, maxSize, seed);
}
