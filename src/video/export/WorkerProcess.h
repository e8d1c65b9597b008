#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// The child processes of the composed export, driven on its worker thread.
// That thread has no event loop: every wait is a blocking wait of at most
// kWorkerWaitSliceMs, and every loop reads the run's cancel flag, so a cancel
// takes effect within one slice. Elapsed limits are measured on the desktop
// layer's monotonic clock (tests move a scripted one).

namespace orvanthelix {

// The cancel flag of one run: set by the GUI thread, read by the worker.
using ExportCancelFlag = std::shared_ptr<std::atomic_bool>;

// Where a worker step reports its percentages; the job posts them to the GUI
// thread.
using ExportProgressFunction = std::function<void(int)>;

// What every step of the worker ends with: success (an empty error), a
// failure with its German message, or a cancel (an empty error).
struct ComposedResult {
    QString error;
    bool cancelled = false;
};

inline constexpr int kWorkerWaitSliceMs = 50;
inline constexpr qint64 kWorkerStartLimitMs = 10'000;
// How long a child may go without delivering or taking any bytes.
inline constexpr qint64 kWorkerInactivityLimitMs = 120'000;
inline constexpr int kWorkerKillWaitMs = 3000;
// The kept tail of a child's standard error.
inline constexpr qsizetype kWorkerErrorChars = 2000;

// One ffmpeg child of a worker step, created, driven and destroyed on the
// worker thread. Destroying it while its process runs kills the process and
// waits up to kWorkerKillWaitMs for it.
struct WorkerProcess {
    explicit WorkerProcess(ExportCancelFlag cancelFlag);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    bool isCancelled() const { return cancel->load(); }

    QProcess process; // no parent: it lives on the worker thread
    QString errors;   // the last kWorkerErrorChars of standard error
    ExportCancelFlag cancel;
    QStringDecoder errorDecoder{QStringDecoder::Utf8}; // keeps a character split across reads
};

// Starts program with arguments (separate channels, read and write) and waits
// for the start in slices. False, with the errors collected, when the cancel
// flag is set, the start fails or kWorkerStartLimitMs pass.
bool startWorkerProcess(WorkerProcess& worker, const QString& program, const QStringList& arguments);

// Runs the process to its end, handing each piece of standard output to
// handler (may be empty). Gives up when the cancel flag is set or
// kWorkerInactivityLimitMs pass without output. True only when the process
// ended normally with exit code 0 and no cancel came.
bool pumpWorkerProcess(WorkerProcess& worker, const std::function<void(QByteArrayView)>& handler = {});

// Appends pending standard error to worker.errors, keeping its tail.
void collectWorkerErrors(WorkerProcess& worker);

// Reads exactly frame.size() bytes of standard output into frame. False when
// the process ends or falls silent for kWorkerInactivityLimitMs before that,
// or the cancel flag is set.
bool readWorkerFrame(WorkerProcess& worker, QByteArray& frame);

// Writes all bytes of image to standard input and waits until the process has
// taken them. False when the cancel flag is set, the process is not running
// or ends, or it takes nothing for kWorkerInactivityLimitMs.
bool writeFrame(WorkerProcess& worker, const QImage& image);

// The result of a failed step: empty and cancelled when the cancel flag is
// set (a cancel shows no message), else message, a line break and the
// process's error tail.
ComposedResult workerFailure(const QString& message, const WorkerProcess& worker);

} // namespace orvanthelix
