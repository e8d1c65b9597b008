#pragma once

#include "foundation/TextTail.h"
#include "video/editor/NoticeKind.h"
#include "video/model/MediaTrack.h"

#include <QList>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace orvanthelix {

// One kind of playback render of the media tracks, the picture or the
// sound: what it renders, its folder and its ffmpeg. Idle while durationMs
// is -1; scheduled while the delay runs; running while process is set; done
// once its folder holds the file. Every cancel counts up the generation, so
// a delay or a process of an older state finds itself stale.
struct TrackRenderJob {
    // The last characters of ffmpeg's complaints that a failure shows.
    static constexpr qsizetype kErrorChars = 1200;
    // Edits in quick succession start one render.
    static constexpr int kDelayMs = 120;

    TrackRenderJob(bool isVideo, QObject* owner, const char* delayName)
        : video(isVideo)
        , delay(new QTimer(owner))
    {
        delay->setObjectName(QString::fromLatin1(delayName));
        delay->setInterval(kDelayMs);
        delay->setSingleShot(true);
    }

    NoticeKind notice() const { return video ? NoticeKind::PlaybackMix : NoticeKind::MixedAudio; }
    QString outputPath() const
    {
        return directory ? directory->filePath(QStringLiteral("preview.mkv")) : QString();
    }

    const bool video;
    QList<MediaTrack> tracks; // canonical
    qint64 durationMs = -1;   // timeline ms; -1: no render wanted
    quint64 generation = 0;
    quint64 scheduledGeneration = 0; // what the running delay was started for
    // Shared with a killed process until it has ended.
    std::shared_ptr<QTemporaryDir> directory;
    QPointer<QProcess> process;
    TextTail errors{kErrorChars, QStringDecoder::System};
    QTimer* delay; // owned by the editor
};

} // namespace orvanthelix
