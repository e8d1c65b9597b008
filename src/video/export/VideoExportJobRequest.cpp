// The export job's checks of a request, before anything is written.
#include "video/export/VideoExportJob.h"

#include "document/BackgroundGeometry.h"
#include "ocr/ExecutableLookup.h"
#include "video/model/VideoTime.h"
#include "video/model/VideoTimeline.h"

#include <QDir>
#include <QFileInfo>

namespace orvanthelix {

namespace {

// Media without a camera stream carries a negative index and passes on its main picture alone.
// Once an index is set, hasWebcam() must agree and the camera's size and rate must be valid too,
// so a half-filled camera entry is refused.
bool isPlausibleMedia(const VideoMediaInfo& media)
{
    if (media.durationMs < 1 || media.durationMs > kMaxVideoTimeMs || !isValidVideoFps(media.fps)
        || !isValidVideoSize(media.size))
        return false;
    return media.webcamStreamIndex < 0
        || (media.hasWebcam() && isValidVideoSize(media.webcamSize) && isValidVideoFps(media.webcamFps));
}

// Sorted, not overlapping (touching is fine), each at least 1 ms long and
// ending by limitMs.
bool areValidSegments(const QList<VideoSegment>& segments, qint64 limitMs)
{
    // Starting at 0 also refuses a first segment with a negative start.
    qint64 previousEnd = 0;
    for (const VideoSegment& segment : segments) {
        // 0–1000 followed by 1000–2500 passes, because the second start equals the previous end; a
        // second start of 999 fails, and so does an empty segment.
        if (segment.startMs < previousEnd || segment.endMs <= segment.startMs || segment.endMs > limitMs)
            return false;
        previousEnd = segment.endMs;
    }
    return true;
}

qint64 totalLength(const QList<VideoSegment>& segments)
{
    // prepare() sums only after areValidSegments() has passed, so each length is positive and the
    // total cannot exceed the limit checked there.
    qint64 total = 0;
    for (const VideoSegment& segment : segments)
        total += segment.endMs - segment.startMs;
    return total;
}

} // namespace

// The checks run from cheap to dependent: files and tools, cuts, then whatever is measured against
// the cut length. The members set here change only after the last check of the request, and the
// temporary folder comes first among them because its creation can still fail.
bool VideoExportJob::prepare(const QString& sourcePath, const QString& targetPath,
    const QList<VideoSegment>& segments, const VideoMediaInfo& media, const QList<VideoOverlay>& overlays,
    const VideoPresentation& presentation, const VideoCursorTrack& cursorTrack,
    const std::optional<VideoGifOptions>& gifOptions, const QList<MediaTrack>& tracks, QSize* frameSize)
{
    const QFileInfo source(sourcePath);
    const QFileInfo target(targetPath);
    // Empty for a target that does not exist yet; a link is followed, so a
    // link to the source counts as the source.
    const QString targetCanonical = target.canonicalFilePath();
    // An existing source has a non-empty canonical path, so a target that does not exist yet never
    // compares equal to it. The target's folder must exist already; it is not created here.
    if (!source.isFile() || targetPath.trimmed().isEmpty() || segments.isEmpty()
        || segments.size() > VideoTimeline::kMaxSegments || !QFileInfo(target.absolutePath()).isDir()
        || !isPlausibleMedia(media) || source.canonicalFilePath() == targetCanonical
        || locateExecutable(QStringLiteral("ffmpeg")).isEmpty()
        || locateExecutable(QStringLiteral("ffprobe")).isEmpty()) {
        return refuse(tr("Exportziel oder Video ist ungültig. Das Original kann nicht überschrieben werden; FFmpeg "
                         "und ffprobe werden benötigt."));
    }

    const QString invalidCuts = tr("Die Schnittbereiche sind ungültig.");
    // Without tracks the segments cut the source itself, so they must end within its length.
    qint64 limitMs = media.durationMs;
    if (!tracks.isEmpty()) {
        // The tracks make a timeline of their own, exported whole.
        if (!validateMediaTracks(tracks) || segments.size() != 1 || segments.first().startMs != 0
            || segments.first().endMs < 1 || segments.first().endMs > kMaxVideoTimeMs
            || segments.first().endMs < mediaTracksEndMs(tracks))
            return refuse(invalidCuts);
        // With tracks the single segment spans the whole timeline, which may be longer than the
        // source.
        limitMs = segments.first().endMs;
        for (const MediaTrack& track : tracks) {
            for (const MediaClip& clip : track.clips) {
                // Source clips are still bound by the source's own length, whatever the timeline's
                // length is.
                if (clip.isSourceClip() && clip.outMs > media.durationMs)
                    return refuse(invalidCuts);
                // The test for an empty path matters: a missing clip file also has an empty
                // canonical path and would otherwise match a target that does not exist yet.
                if (!clip.isSourceClip() && !targetCanonical.isEmpty()
                    && QFileInfo(clip.path).canonicalFilePath() == targetCanonical)
                    return refuse(tr("Eine Quelldatei kann nicht überschrieben werden."));
            }
        }
    }

    if (!areValidSegments(segments, limitMs))
        return refuse(invalidCuts);
    // Segments 0–1000 and 3000–4500 give 2500 ms. The GIF range, the overlays and the presentation
    // are checked against this edited length, not against the source's.
    const qint64 outputDurationMs = totalLength(segments);

    if (gifOptions
        && (gifOptions->startMs < 0 || gifOptions->startMs >= gifOptions->endMs
            || gifOptions->endMs > outputDurationMs || gifOptions->longEdge < kMinGifLongEdge
            || gifOptions->longEdge > kMaxGifLongEdge || gifOptions->fps < kMinGifFps
            || gifOptions->fps > kMaxGifFps))
        return refuse(tr("Der GIF-Zeitbereich oder die GIF-Exportoptionen sind ungültig."));

    QString message;
    if (!validateVideoOverlays(overlays, outputDurationMs, &message))
        return refuse(message);
    // A track without samples and input events has nothing to place, so its size need not match
    // the source.
    const bool hasPointerData = !cursorTrack.samples.isEmpty() || !cursorTrack.inputEvents.isEmpty();
    if (!presentation.validate(outputDurationMs, &message)
        || (hasPointerData && (!cursorTrack.isValid() || cursorTrack.sourceSize != media.size)))
        return refuse(message.isEmpty() ? tr("Die Cursordaten passen nicht zum Video.") : message);

    // Cleared so that a text from the earlier validations cannot stand in for the size message
    // below.
    message.clear();
    const QSize composed = backgroundGeometry(media.size, presentation.background, &message).canvasSize;
    if (!isValidVideoSize(composed))
        return refuse(message.isEmpty() ? tr("Das Videoformat überschreitet die unterstützte Größe.") : message);

    // Dropping the old folder first removes it before the new one is created.
    m_tempDir.reset();
    // Created beside the target, the folder shows before any encoding whether files can be written
    // there.
    m_tempDir = std::make_unique<QTemporaryDir>(
        QDir(target.absolutePath()).filePath(QStringLiteral(".orvanthelix-video-XXXXXX")));
    if (!m_tempDir->isValid())
        return refuse(tr("Im Zielordner kann keine Exportdatei angelegt werden."));

    m_tempOutputPath = m_tempDir->filePath(gifOptions ? QStringLiteral("encoded.gif") : QStringLiteral("encoded.mp4"));
    m_targetPath = target.absoluteFilePath();
    m_gifOptions = gifOptions;
    // A GIF range of 500–2500 gives 2000 ms. startComposed() scales its progress reader to this
    // value, and resultMatches() expects it of a finished MP4.
    m_expectedDurationMs = gifOptions ? gifOptions->endMs - gifOptions->startMs : outputDurationMs;
    m_media = media;
    m_segmentCount = segments.size();
    // The caller may pass null. The size is that of the composed canvas, before a target
    // resolution is applied.
    if (frameSize)
        *frameSize = composed;
    return true;
}

} // namespace orvanthelix
