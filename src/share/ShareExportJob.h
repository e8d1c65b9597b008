#pragma once

#include "share/ShareContent.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace orvanthelix {

class VideoExportJob;

// Turns a ShareContent into the one file that is shared: a PNG of the
// rendered image document (on the thread pool) or an MP4 of the edited video
// (through a VideoExportJob). The caller makes the temporary folder and
// chooses the output path inside it; the job keeps the folder alive until
// its final signal has returned, so the file still exists while receivers of
// completed run.
//
// Every start that returns true is followed by exactly one of completed,
// failed or cancelled, always from the event loop and never from inside
// start, unless the job is destroyed first. A start refused by the job itself
// (busy, empty output path) returns false and emits nothing. Lives on the GUI
// thread.
class ShareExportJob : public QObject {
    Q_OBJECT

public:
    explicit ShareExportJob(QObject* parent = nullptr);
    ~ShareExportJob() override;

    bool start(const ShareContent& content, const QString& outputPath, std::shared_ptr<QTemporaryDir> folder);
    // Ends a running export with cancelled; nothing when idle. An image
    // render is left to finish in the background and its result dropped.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void completed(QString path);
    void failed(QString message);
    void cancelled();
    // A video export's progress, 0..100; an image export reports none.
    void progress(int percent);

private:
    void startImage(const ShareContent& content, const QString& outputPath);
    bool startVideo(const ShareContent& content, const QString& outputPath);
    // Ends the run with one of the three signals, then lets go of the folder.
    enum class Outcome { Completed, Failed, Cancelled };
    void finish(Outcome outcome, const QString& text);
    void onVideoFailed(const QString& message);

    VideoExportJob* m_video;
    std::shared_ptr<QTemporaryDir> m_folder;
    quint64 m_generation = 0;
    bool m_running = false;
    // While the video job's start runs: a refusal it reports through failed
    // is kept here and delivered later as this job's one failed.
    bool m_inVideoStart = false;
    bool m_videoRefused = false;
    QString m_videoRefusal;
};

} // namespace orvanthelix
