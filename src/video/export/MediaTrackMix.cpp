/*
 * Runs ffmpeg once over the tracks and turns its progress output into percentages. The argument
 * list comes first, then its graph is moved into the script file, and only then does the process
 * start. Each failed step returns a message with the current state of the cancel flag; success
 * returns a default result.
 */
#include "video/export/MediaTrackMix.h"

#include "video/export/ExportProgressReader.h"
#include "video/export/TrackMixBuilder.h"
#include "video/recording/FfmpegSpellings.h"

#include <QObject>

#include <algorithm>

namespace orvanthelix {

int mediaTrackMixProgress(qint64 outTimeUs, qint64 durationMs)
{
    // A duration of 0 counts as 1 ms, which keeps the divisor above zero. At 5 s of 10 s the
    // result is 5000000 * 40 / 10000000 = 20.
    const qint64 totalUs = std::max<qint64>(1, durationMs) * 1000;
    return int(std::clamp<qint64>(outTimeUs, 0, totalUs) * kMediaTrackMixPercent / totalUs);
}

ComposedResult prepareMixedSource(const QString& ffmpegPath, const QString& sourcePath, const QString& mixPath,
    const QList<MediaTrack>& tracks, const VideoMediaInfo& media, qint64 durationMs, const ExportCancelFlag& cancel,
    const ExportProgressFunction& progress)
{
    // An empty list (a file the mix needs is missing) has no graph either.
    const QStringList built = trackMixArguments(sourcePath, tracks, media, durationMs, mixPath);
    if (!built.contains(QStringLiteral("-filter_complex"))) {
        return {QObject::tr("Die Medienspuren konnten nicht vorbereitet werden. Bitte Quelldateien und "
                            "Speicherplatz prüfen."),
            cancel->load()};
    }
    QStringList arguments = filterGraphScriptArguments(built, mixPath + QStringLiteral(".filters"));
    if (arguments.isEmpty())
        return {QObject::tr("Das temporäre Verzeichnis für die Medienspuren ist nicht beschreibbar."), cancel->load()};
    // Prepended in reverse, so the list begins with "-progress pipe:1".
    arguments.prepend(QStringLiteral("pipe:1"));
    arguments.prepend(QStringLiteral("-progress"));

    WorkerProcess worker(cancel);
    // Outlives the single callback calls, since a pipe may deliver a line in pieces.
    ProgressLineBuffer lines;
    const bool mixed = startWorkerProcess(worker, ffmpegPath, arguments)
        && pumpWorkerProcess(worker, [&](QByteArrayView output) {
               for (const QByteArray& line : lines.take(output)) {
                   if (const std::optional<qint64> outTimeUs = progressLineValue(line, "out_time_us="))
                       progress(mediaTrackMixProgress(*outTimeUs, durationMs));
               }
           });
    if (!mixed) {
        return {QObject::tr("Die Medienspuren konnten nicht verarbeitet werden: %1").arg(worker.errors.trimmed()),
            cancel->load()};
    }
    return {};
}

} // namespace orvanthelix
