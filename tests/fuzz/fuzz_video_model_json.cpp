// Feeds arbitrary JSON to the readers of a video project's stored edits: the
// overlays, the media tracks and the presentation. Whatever is accepted is
// written back and must be accepted again.

#include "JsonMutator.h"

#include "video/model/MediaTrackJson.h"
#include "video/model/VideoOverlayJson.h"
#include "video/model/VideoPresentationJson.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

using namespace orvanthelix;

namespace {

// Goes to the overlay and presentation readers as the duration, on the first read and on the
// second alike, so a refused second read cannot come from a changed limit.
constexpr qint64 kDurationMs = 60000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Must be set before the application object exists, because Qt picks its platform plugin while
    // constructing it; offscreen needs no display. The static object outlives this call and serves
    // the inputs that follow.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes are wrapped, not copied, which holds because they stay valid for the whole call.
    // Input that is not JSON gives an empty object, so the readers below then get empty arrays and
    // an empty object.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QJsonObject object = document.object();

    QList<VideoOverlay> overlays;
    if (videoOverlaysFromJson(object.value(QLatin1String("overlays")).toArray(), kDurationMs, &overlays)) {
        QList<VideoOverlay> again;
        // Equal counts catch a writer or reader that silently drops an entry.
        if (!videoOverlaysFromJson(videoOverlaysToJson(overlays), kDurationMs, &again) || again.size() != overlays.size())
            std::abort();
    }
    QList<MediaTrack> tracks;
    if (mediaTracksFromJson(object.value(QLatin1String("tracks")).toArray(), &tracks)) {
        QList<MediaTrack> again;
        if (!mediaTracksFromJson(mediaTracksToJson(tracks), &again) || again.size() != tracks.size())
            std::abort();
    }
    VideoPresentation presentation;
    if (videoPresentationFromJson(object.value(QLatin1String("presentation")).toObject(), kDurationMs, &presentation)) {
        VideoPresentation again;
        if (!videoPresentationFromJson(videoPresentationToJson(presentation), kDurationMs, &again))
            std::abort();
    }
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return fuzz::mutateJson(data, size, maxSize, seed);
}
