#pragma once

#include "video/export/VideoExportJob.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// What the export-job tests share: a request with every argument, the job's
// signals, and the scenario folder of the stand-in ffmpeg and ffprobe
// (stand-in-ffmpeg.sh).

namespace orvanthelix::test {

struct ExportRequest {
    QString source;
    QString target;
    QList<VideoSegment> segments{{0, 1000}};
    VideoMediaInfo media;
    QList<VideoOverlay> overlays;
    VideoPresentation presentation;
    VideoCursorTrack cursor;
    VideoExportOptions options;
    std::optional<VideoGifOptions> gif;
    QList<MediaTrack> tracks;
};

inline bool startExport(VideoExportJob& job, const ExportRequest& request)
{
    if (request.gif) {
        return job.startGif(request.source, request.target, request.segments, request.media, request.overlays,
            request.presentation, request.cursor, *request.gif, request.tracks);
    }
    return job.start(request.source, request.target, request.segments, request.media, request.overlays,
        request.presentation, request.cursor, request.options, request.tracks);
}

inline QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// The job's working folders in folder.
inline QStringList workFolders(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".orvanthelix-video-*")}, QDir::Dirs | QDir::Hidden);
}

// The signals of one job.
struct Signals {
    explicit Signals(VideoExportJob& job)
        : progress(&job, &VideoExportJob::progress)
        , completed(&job, &VideoExportJob::completed)
        , failed(&job, &VideoExportJob::failed)
        , cancelled(&job, &VideoExportJob::cancelled)
    {
    }
    qsizetype outcomes() const { return completed.size() + failed.size() + cancelled.size(); }
    QString failure() const { return failed.size() == 1 ? failed.at(0).at(0).toString() : QString(); }
    QList<int> percentages() const
    {
        QList<int> values;
        for (const QList<QVariant>& emitted : progress)
            values << emitted.at(0).toInt();
        return values;
    }

    QSignalSpy progress;
    QSignalSpy completed;
    QSignalSpy failed;
    QSignalSpy cancelled;
};

// The folder that tells the stand-ins what to do, fresh for each test; set
// as ORVANTHELIX_STAND_IN while it lives. Without a mode the stand-ins run
// the real programs.
class StandInScenario {
public:
    StandInScenario(const QString& realFfmpeg, const QString& realFfprobe)
    {
        qputenv("ORVANTHELIX_STAND_IN", QFile::encodeName(m_folder.path()));
        m_ready = m_folder.isValid() && writeFile(path(QStringLiteral("ffmpeg.real")), QFile::encodeName(realFfmpeg))
            && writeFile(path(QStringLiteral("ffprobe.real")), QFile::encodeName(realFfprobe));
    }
    bool isReady() const { return m_ready; }

    QString path(const QString& name) const { return m_folder.filePath(name); }
    // What program does on every run ("fail", "hang", "write" …).
    bool act(const QString& program, const QByteArray& mode) const
    {
        return writeFile(path(program + QStringLiteral(".mode")), mode);
    }
    // What the ffmpeg run of one role of a composed export does ("encoder",
    // "decoder", "webcam", "mix", "mux", "palette", "gif").
    bool actAs(const QString& role, const QByteArray& mode) const
    {
        return writeFile(path(QStringLiteral("ffmpeg.%1.mode").arg(role)), mode);
    }
    bool started(const QString& role) const
    {
        return QFile::exists(path(QStringLiteral("ffmpeg.%1.started").arg(role)));
    }
    int runs(const QString& program) const
    {
        const QByteArray lines = contentsOf(path(program + QStringLiteral(".runs")));
        return lines.startsWith('<') ? 0 : int(lines.count('\n'));
    }
    QList<qint64> pids(const QString& program) const
    {
        QList<qint64> found;
        for (const QByteArray& line : contentsOf(path(program + QStringLiteral(".runs"))).split('\n')) {
            if (const qint64 pid = line.toLongLong(); pid > 0)
                found << pid;
        }
        return found;
    }
    // The ffmpeg pid of the last run of role.
    qint64 pidOf(const QString& role) const
    {
        return contentsOf(path(QStringLiteral("ffmpeg.%1.pid").arg(role))).trimmed().toLongLong();
    }
    // The arguments of every ffmpeg run of role, in order. (Runs of different
    // roles may note themselves in any order: the worker starts the next
    // process before the one before has written its note.)
    QList<QStringList> runArguments(const QString& role) const
    {
        QList<QStringList> found{{}};
        for (const QString& line : QString::fromUtf8(contentsOf(path(QStringLiteral("ffmpeg.%1.log").arg(role))))
                 .split(QLatin1Char('\n'))) {
            if (line == QLatin1String("--"))
                found.append(QStringList());
            else
                found.last() << line;
        }
        found.removeLast();
        return found;
    }

private:
    QTemporaryDir m_folder;
    bool m_ready = false;
};

} // namespace orvanthelix::test

Q_DECLARE_METATYPE(orvanthelix::test::ExportRequest)
