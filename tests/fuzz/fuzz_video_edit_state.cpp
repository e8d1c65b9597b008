// Feeds arbitrary JSON to the restoring of a saved video edit state, on a
// timeline loaded with the recording the state names (so that the fit check
// lets it through). A state that is restored is written back and restores
// again, on a fresh timeline, to the same state.

#include "JsonMutator.h"

#include "video/model/VideoEditState.h"
#include "video/model/VideoTimeline.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

using namespace orvanthelix;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonObject state =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)))
            .object();
    // A duration beyond a day is refused by the timeline anyway; it is kept
    // from the conversion to whole milliseconds.
    const double storedDuration = state.value(videoEditState::SourceDurationKey).toDouble();
    if (!(storedDuration >= 1 && storedDuration <= 86'400'000))
        return 0;
    const qint64 durationMs = qint64(storedDuration);
    const double fps = state.value(videoEditState::FpsKey).toDouble();

    VideoTimeline timeline;
    if (!timeline.reset(durationMs, fps, {}) || !timeline.restore(state))
        return 0;
    const QJsonObject written = timeline.toJson();
    VideoTimeline again;
    QString error;
    if (!again.reset(durationMs, fps, {}) || !again.restore(written, &error) || again.toJson() != written)
        std::abort();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return fuzz::mutateJson(data, size, maxSize, seed);
}
