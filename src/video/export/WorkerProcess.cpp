/*
 * Runs a child process with blocking calls cut into short slices. A step calls startWorkerProcess
 * first, then pumps output to the end, reads frames of fixed size or writes images. These steps
 * share the WorkerProcess, whose error tail they keep filling as they go. After a false result
 * workerFailure turns that tail and the cancel flag into the step's outcome.
 */
#include "video/export/WorkerProcess.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/ChildProcess.h"

namespace orvanthelix {

namespace {

qint64 nowMs()
{
    return os::activeBackend().clock().monotonicMs();
}

} // namespace

WorkerProcess::WorkerProcess(ExportCancelFlag cancelFlag)
    : cancel(std::move(cancelFlag))
{
}

WorkerProcess::~WorkerProcess()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kWorkerKillWaitMs);
    }
}

bool startWorkerProcess(WorkerProcess& worker, const QString& program, const QStringList& arguments)
{
    QProcess& process = worker.process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Tied to this thread: should the program end without ending it, the
    // child goes too.
    os::endChildWithProgram(process);
    process.start(program, arguments, QIODevice::ReadWrite);
    const qint64 begun = nowMs();
    // A slice that runs out leaves the state at Starting and the loop goes on; a failed start
    // changes the state to NotRunning and ends it.
    while (!worker.isCancelled() && process.state() == QProcess::Starting) {
        if (process.waitForStarted(kWorkerWaitSliceMs))
            break;
        if (nowMs() - begun >= kWorkerStartLimitMs)
            break;
    }
    // The state decides here, whichever way the loop ended. After false the child may still be
    // starting, and the destructor then ends it.
    if (!worker.isCancelled() && process.state() == QProcess::Running)
        return true;
    collectWorkerErrors(worker);
    return false;
}

void collectWorkerErrors(WorkerProcess& worker)
{
    const QByteArray bytes = worker.process.readAllStandardError();
    if (bytes.isEmpty())
        return;
    worker.errors += worker.errorDecoder.decode(bytes);
    // Cuts from the front, as the last messages usually explain a failure: 1990 characters kept
    // plus 30 new ones make 2020, so the first 20 go.
    if (worker.errors.size() > kWorkerErrorChars)
        worker.errors.remove(0, worker.errors.size() - kWorkerErrorChars);
}

bool pumpWorkerProcess(WorkerProcess& worker, const std::function<void(QByteArrayView)>& handler)
{
    QProcess& process = worker.process;
    const auto takeOutput = [&] {
        const QByteArray output = process.readAllStandardOutput();
        // The view points into the local output, so a handler must copy what it wants to keep.
        if (!output.isEmpty() && handler)
            handler(output);
        return !output.isEmpty();
    };
    qint64 lastOutput = nowMs();
    while (!worker.isCancelled() && process.state() != QProcess::NotRunning) {
        // Returns early when the process ends; running out of time is the normal case here and no
        // error.
        process.waitForFinished(kWorkerWaitSliceMs);
        collectWorkerErrors(worker);
        // Only standard output restarts the silence limit; a child that writes nothing but errors
        // still runs into it.
        if (takeOutput())
            lastOutput = nowMs();
        else if (nowMs() - lastOutput >= kWorkerInactivityLimitMs)
            break;
    }
    // What the process wrote just before it ended.
    takeOutput();
    collectWorkerErrors(worker);
    // After a stop for silence the process is still running, so the state test alone makes this
    // false.
    return !worker.isCancelled() && process.state() == QProcess::NotRunning
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool readWorkerFrame(WorkerProcess& worker, QByteArray& frame)
{
    QProcess& process = worker.process;
    qsizetype filled = 0;
    qint64 lastArrival = nowMs();
    while (filled < frame.size() && !worker.isCancelled()) {
        // Reading comes before the state test, so bytes still buffered from an ended process
        // count. With a frame of 100 bytes, a first read of 60 leaves 40 to ask for; bytes beyond
        // the frame stay buffered for the next call.
        const qint64 read = process.read(frame.data() + filled, frame.size() - filled);
        if (read > 0) {
            filled += read;
            lastArrival = nowMs();
            continue;
        }
        collectWorkerErrors(worker);
        if (process.state() == QProcess::NotRunning || nowMs() - lastArrival >= kWorkerInactivityLimitMs)
            break;
        process.waitForReadyRead(kWorkerWaitSliceMs);
    }
    collectWorkerErrors(worker);
    return filled == frame.size() && !worker.isCancelled();
}

bool writeFrame(WorkerProcess& worker, const QImage& image)
{
    QProcess& process = worker.process;
    if (worker.isCancelled() || process.state() != QProcess::Running) {
        collectWorkerErrors(worker); // what an encoder that ended said
        return false;
    }
    // Counts whole scan lines with their padding, so the child must expect the image's
    // bytesPerLine.
    const qint64 bytes = image.sizeInBytes();
    // QProcess only buffers the bytes here; the loop below moves them into the pipe.
    if (process.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes) {
        collectWorkerErrors(worker);
        return false;
    }
    qint64 pending = process.bytesToWrite();
    qint64 lastFall = nowMs();
    while (pending > 0 && !worker.isCancelled() && process.state() == QProcess::Running
        && nowMs() - lastFall < kWorkerInactivityLimitMs) {
        process.waitForBytesWritten(kWorkerWaitSliceMs);
        collectWorkerErrors(worker);
        const qint64 left = process.bytesToWrite();
        // Only a falling count restarts the limit, so a child that stops reading is given up even
        // while it writes errors.
        if (left < pending) {
            pending = left;
            lastFall = nowMs();
        }
    }
    collectWorkerErrors(worker);
    return !worker.isCancelled() && process.state() == QProcess::Running && process.bytesToWrite() == 0;
}

ComposedResult workerFailure(const QString& message, const WorkerProcess& worker)
{
    // Reads only what was collected before, so a step must call collectWorkerErrors before it
    // builds its failure.
    if (worker.isCancelled())
        return {QString(), true};
    return {message + QLatin1Char('\n') + worker.errors, false};
}

} // namespace orvanthelix
