/*
 * Answers requests for accessible regions by running a worker program, one process at a time.
 * resolve() parks a request, launchNext() turns it into the running one, the request goes to the
 * worker as JSON on its input, and finishRequest() evaluates the collected output and starts
 * whatever is parked by then. A generation number, raised by each resolve() and cancel(), decides
 * whether a finished request is still wanted; outdated ones end without a signal. Timeout,
 * oversized output and failed writes mark the run as aborted, which makes its reply incomplete.
 */
#include "platform/windows/ElementAccessibilityService.h"

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/ChildProcess.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

namespace orvanthelix::windows {
namespace {

constexpr int kDefaultTimeLimitMs = 2400;
constexpr int kDestructionWaitMs = 100;

} // namespace

ElementAccessibilityService::ElementAccessibilityService(QObject* parent)
    : ElementAccessibilityService(QCoreApplication::applicationDirPath() + QStringLiteral("/orvanthelix-uia-worker"),
                                  {}, parent)
{
}

ElementAccessibilityService::ElementAccessibilityService(const QString& program, const QStringList& arguments,
                                                         QObject* parent)
    : QObject(parent)
    , m_program(program)
    , m_arguments(arguments)
{
    registerAccessibleRegionMetaTypes();
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultTimeLimitMs);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    os::endChildWithProgram(m_process);
    connect(&m_timer, &QTimer::timeout, this, &ElementAccessibilityService::timedOut);
    connect(&m_process, &QProcess::started, this, &ElementAccessibilityService::writeRequest);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ElementAccessibilityService::readOutput);
    // Read and dropped, so that the worker's messages do not pile up in the buffer of QProcess.
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] { m_process.readAllStandardError(); });
    connect(&m_process, &QProcess::errorOccurred, this, &ElementAccessibilityService::processFailed);
    connect(&m_process, &QProcess::finished, this, &ElementAccessibilityService::processFinished);
}

ElementAccessibilityService::~ElementAccessibilityService()
{
    // Disconnected before the kill, since waitForFinished() could otherwise call the handlers
    // while this object is being destroyed, and they would emit or launch again.
    m_process.disconnect(this);
    m_timer.stop();
    m_process.kill();
    m_process.waitForFinished(kDestructionWaitMs);
}

void ElementAccessibilityService::setTimeLimit(int milliseconds)
{
    m_timer.setInterval(milliseconds);
}

void ElementAccessibilityService::resolve(const QString& requestId, const QList<WindowIdentity>& windows,
                                          bool descendants, bool website, bool scroll)
{
    // A request already running becomes outdated but is not killed. With request 1 running and
    // request 2 parked, the end of 1 finds 1 != 2, stays silent and launches 2.
    ++m_generation;
    ResolveRequest request{requestId, {}, descendants, website, scroll, m_generation};
    const quint32 ownPid = quint32(QCoreApplication::applicationPid());
    for (const WindowIdentity& window : windows) {
        // The limit counts accepted windows only; invalid identities and the program's own windows
        // use up no place.
        if (request.windows.size() >= kMaxWorkerWindows)
            break;
        if (isValidWindowIdentity(window) && window.pid != ownPid)
            request.windows.append(window);
    }
    // A request parked before is never answered.
    m_parked = std::move(request);
    if (!m_running)
        launchNext();
}

void ElementAccessibilityService::cancel()
{
    // Raised before the kill, because killRunning() may finish the request at once and would then
    // still emit its answer. The parked request is dropped first for the same reason:
    // finishRequest() would launch it.
    ++m_generation;
    m_parked.reset();
    m_timer.stop();
    if (m_running)
        killRunning();
}

void ElementAccessibilityService::launchNext()
{
    if (m_running || !m_parked)
        return;
    m_running = std::move(m_parked);
    // Moving from an optional leaves it engaged, so it has to be emptied explicitly, or the same
    // request would be launched again.
    m_parked.reset();
    m_output.clear();
    m_aborted = false;
    // Nothing to ask, so no process is started. The request is finished directly, which means
    // resolved() can be emitted before resolve() returns.
    if (m_running->id.isEmpty() || m_running->windows.isEmpty()) {
        finishRequest(false);
        return;
    }
    // Numbers the process starts, so a failure reported late can be matched to its own start.
    ++m_launch;
    // The worker reads the desktop this program reads (a scripted one
    // through the same ORVANTHELIX_FAKE_DESKTOP), never X behind its back.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANTHELIX_DESKTOP"), os::activeBackend().name());
    m_process.setProcessEnvironment(environment);
    // Started before the process, so the time limit includes the worker's start.
    m_timer.start();
    m_process.start(m_program, m_arguments, QIODevice::ReadWrite);
}

void ElementAccessibilityService::writeRequest()
{
    if (!m_running) {
        m_process.kill();
        return;
    }
    AccessibilityWorkerRequest request;
    request.parentPid = QCoreApplication::applicationPid();
    request.windows = m_running->windows;
    request.descendants = m_running->descendants;
    request.website = m_running->website;
    request.scroll = m_running->scroll;
    const QByteArray text = accessibilityWorkerRequestJson(request);
    if (text.size() > kMaxWorkerRequestBytes || m_process.write(text) != text.size()) {
        m_aborted = true;
        m_process.kill();
    }
    // Closing the channel gives the worker the end of its input once the pending bytes are
    // written.
    m_process.closeWriteChannel();
}

void ElementAccessibilityService::readOutput()
{
    const QByteArray chunk = m_process.readAllStandardOutput();
    // Past the limit the answer is empty whatever follows; nothing more is kept.
    if (m_output.size() <= kMaxWorkerReplyBytes)
        m_output += chunk;
    // The flag keeps further chunks that arrive before the process ends from killing it again.
    if (m_output.size() > kMaxWorkerReplyBytes && !m_aborted) {
        m_aborted = true;
        m_process.kill();
    }
}

void ElementAccessibilityService::timedOut()
{
    // Set before the kill, so a worker that exits normally at just this moment is still treated as
    // incomplete.
    m_aborted = true;
    killRunning();
}

void ElementAccessibilityService::killRunning()
{
    m_process.kill();
    // Otherwise the finish handler follows.
    if (m_process.state() == QProcess::NotRunning)
        finishRequest(false);
}

void ElementAccessibilityService::processFailed(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return; // the finish handler follows
    // QProcess reports a failed start before it has cleaned up after it; the
    // next worker may start only once that is done.
    QMetaObject::invokeMethod(
        this,
        [this, launch = m_launch] {
            // If start 4 failed but cancel() has already finished its request and a new resolve()
            // made start 5, the numbers differ and the request now running is left alone.
            if (launch == m_launch)
                finishRequest(false);
        },
        Qt::QueuedConnection);
}

void ElementAccessibilityService::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    // Output may still be buffered when the process ends. It is read before m_aborted is tested,
    // because these last bytes can exceed the limit and set the flag.
    readOutput();
    finishRequest(exitCode == 0 && exitStatus == QProcess::NormalExit && !m_aborted);
}

void ElementAccessibilityService::finishRequest(bool complete)
{
    // Several paths can report the same end, such as a kill and a queued start failure; only the
    // first finds a running request.
    if (!m_running)
        return;
    m_timer.stop();
    const ResolveRequest request = std::move(*m_running);
    // Emptied before the signal, so a receiver that calls resolve() from its slot gets its worker
    // launched at once. The launchNext() at the end then sees a running request and does nothing.
    m_running.reset();
    const bool current = request.generation == m_generation;
    AccessibleRegionSnapshots snapshots;
    if (current) {
        AccessibilityWorkerRequest asked;
        asked.windows = request.windows;
        asked.website = request.website;
        asked.scroll = request.scroll;
        snapshots = readAccessibilityWorkerReply(m_output, complete, asked);
    }
    // Cleared after the reply is read but before the signal, since a receiver may already start
    // the next run.
    m_output.clear();
    if (current)
        Q_EMIT resolved(request.id, snapshots);
    // Also reached for an outdated request, because its end is what lets the parked one start.
    launchNext();
}

} // namespace orvanthelix::windows
