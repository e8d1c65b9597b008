/*
 * Runs a probe made of several ffmpeg launches, without blocking. start() picks the display and
 * the executable, runStep() launches one process, and endStep() hands its output and exit to
 * m_probe, then queues the next runStep() or calls finish(). m_probe doubles as the running flag:
 * it is filled in start() and emptied in finish(), and the steps between rely on it holding a
 * value.
 */
#include "platform/windows/RecordingDeviceProbeRun.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/ChildProcess.h"

#include <QTimer>

namespace orvanthelix::windows {

RecordingDeviceProbeRun::RecordingDeviceProbeRun(QObject* parent)
    : QObject(parent)
    , m_guard(new QTimer(this))
{
    m_guard->setObjectName(QStringLiteral("videoRecorderProbe"));
    m_guard->setSingleShot(true);
    m_guard->setInterval(RecordingDeviceProbe::kStepTimeoutMs);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    os::endChildWithProgram(m_process);

    // The kill makes the process report finished with a crash exit, so a step that timed out
    // reaches endStep() by the same path as one that ended by itself.
    connect(m_guard, &QTimer::timeout, this, [this] { m_process.kill(); });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
        m_output += m_process.readAllStandardOutput();
        // Drops the oldest bytes, so the end of a long output survives.
        if (m_output.size() > RecordingDeviceProbe::kOutputLimit)
            m_output.remove(0, m_output.size() - RecordingDeviceProbe::kOutputLimit);
    });
    connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        endStep(status == QProcess::NormalExit, exitCode);
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that failed to start emits no finished signal, so its step is ended here.
        // Other errors, such as a crash, are followed by finished and would end the step twice.
        if (error == QProcess::FailedToStart)
            endStep(false, -1);
    });
}

RecordingDeviceProbeRun::~RecordingDeviceProbeRun()
{
    // Without this, the kill and wait below would deliver finished to endStep() while the object
    // is being destroyed.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

VideoRecordingCapabilities RecordingDeviceProbeRun::capabilities() const
{
    VideoRecordingCapabilities capabilities = m_capabilities;
    capabilities.available = capabilities.available && !isRunning();
    return capabilities;
}

void RecordingDeviceProbeRun::start()
{
    if (isRunning())
        return;
    const QString display = os::activeBackend().monitors().display();
    // Clicks and shortcuts can be collected wherever the desktop answers.
    m_probe.emplace(display, os::activeBackend().isAvailable());
    m_ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    if (m_ffmpeg.isEmpty() || display.isEmpty()) {
        // Queued so that finished() is not emitted before start() has returned; isRunning() stays
        // true until then.
        QTimer::singleShot(0, this, &RecordingDeviceProbeRun::finish);
        return;
    }
    runStep();
}

void RecordingDeviceProbeRun::runStep()
{
    m_output.clear();
    m_guard->start();
    m_process.start(m_ffmpeg, m_probe->arguments(), QIODevice::ReadOnly);
}

void RecordingDeviceProbeRun::endStep(bool normalExit, int exitCode)
{
    if (!m_probe)
        return;
    m_guard->stop();
    m_output += m_process.readAllStandardOutput();
    // The bytes appended just above may have pushed m_output over the limit again.
    m_probe->stepEnded(normalExit, exitCode, m_output.right(RecordingDeviceProbe::kOutputLimit));
    if (m_probe->finished())
        finish();
    else // not from inside the ended process's own signal
        QTimer::singleShot(0, this, &RecordingDeviceProbeRun::runStep);
}

void RecordingDeviceProbeRun::finish()
{
    // Both results are copied out first because reset() destroys the probe. The signal comes after
    // it, since capabilities() reports available as false while m_probe holds a value.
    m_capabilities = m_probe->capabilities();
    m_tools = m_probe->tools();
    m_probe.reset();
    Q_EMIT finished(capabilities());
}

} // namespace orvanthelix::windows
