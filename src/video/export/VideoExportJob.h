#pragma once

#include <QObject>
#include <QString>

namespace orvanthelix {

// Turns an edit of a recorded video into a finished MP4 or animated GIF and
// reports through its four signals. One export at a time; destroying a job
// stops what it runs.
//
// No export route is available yet: the job stays idle, so it never runs and
// never reports.
class VideoExportJob : public QObject {
    Q_OBJECT

public:
    explicit VideoExportJob(QObject* parent = nullptr);

    // From a successful start until the outcome signal.
    bool isRunning() const { return m_running; }
    // Ends a running export and emits cancelled; nothing when idle.
    void cancel();

Q_SIGNALS:
    void progress(int percent);
    void completed(QString path);
    void failed(QString message);
    void cancelled();

private:
    bool m_running = false;
};

} // namespace orvanthelix
