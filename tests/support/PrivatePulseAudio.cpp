/*
 * Runs a pulseaudio child process from a script written into a temporary folder and talks to it
 * through the pactl program. The constructor makes the folders, writes the script, starts the
 * server and then polls until it answers; a step that fails leaves its text in m_error, which is
 * what isRunning() reads. The script, PULSE_SERVER and the pactl calls all have to name the same
 * socket. The destructor ends the server through stop(), which a test may also call earlier.
 */
#include "support/PrivatePulseAudio.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

namespace orvanthelix::test {
namespace {

// A server that needs longer than this to answer is taken as not started.
constexpr int kStartTimeoutMs = 10000;

} // namespace

PrivatePulseAudio::PrivatePulseAudio()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    const QString home = m_folder.filePath(QStringLiteral("home"));
    const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString script = m_folder.filePath(QStringLiteral("server.pa"));
    QFile file(script);
    // The socket path is built here and again in serverAddress(), so a change to "runtime/native"
    // has to be made in both.
    const QByteArray commands = "load-module module-native-protocol-unix auth-anonymous=1 socket="
        + QFile::encodeName(runtime) + "/native\n"
        + "load-module module-null-sink sink_name=" + kFirstSink + "\n"
        + "load-module module-null-sink sink_name=" + kSecondSink + "\n"
        + "set-default-sink " + kFirstSink + "\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(commands) != commands.size()) {
        m_error = QStringLiteral("cannot write %1").arg(script);
        return;
    }
    // Closing flushes the buffered script to disk before the server reads it.
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Removed from the child's copy only, so that it does not inherit a link to the user's own
    // sound server or session bus.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -n: no default script, only ours; no idle exit, no module unloading.
    m_server.start(QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("-F"), script, QStringLiteral("--daemonize=no"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
            QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error")});
    // This only tells that the program was launched; its socket may not be there yet, hence the
    // polling below.
    if (!m_server.waitForStarted()) {
        m_error = QStringLiteral("pulseaudio did not start: %1").arg(m_server.errorString());
        return;
    }

    qputenv("PULSE_SERVER", serverAddress().toLocal8Bit());
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // The deadline is looked at between tries, and one pactl call may itself take kStartTimeoutMs:
    // a try begun at 9.9 s can end near 19.9 s.
    while (!runPactl({QStringLiteral("info")})) {
        if (deadline.hasExpired() || m_server.state() != QProcess::Running) {
            m_error = QStringLiteral("pulseaudio did not answer");
            return;
        }
        QThread::msleep(50);
    }
}

PrivatePulseAudio::~PrivatePulseAudio()
{
    stop();
}

void PrivatePulseAudio::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    const qint64 pid = m_server.processId();
    // The check matters because kill() with pid 0 would signal the whole process group, this test
    // included.
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    // Up to 3 s for an orderly exit, then a signal that cannot be caught and one more second to
    // collect the process.
    if (!m_server.waitForFinished(3000) && pid > 0) {
        ::kill(pid_t(pid), SIGKILL);
        m_server.waitForFinished(1000);
    }
}

QString PrivatePulseAudio::serverAddress() const
{
    return QStringLiteral("unix:") + m_folder.filePath(QStringLiteral("runtime/native"));
}

bool PrivatePulseAudio::addNullSink(const QString& name)
{
    return runPactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
        QStringLiteral("sink_name=") + name});
}

bool PrivatePulseAudio::runPactl(const QStringList& arguments) const
{
    QProcess pactl;
    pactl.setProcessChannelMode(QProcess::MergedChannels);
    pactl.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server"), serverAddress()} + arguments);
    // A pactl that cannot be started or runs too long fails the first test, and the exit code
    // means something only after a normal exit.
    return pactl.waitForFinished(kStartTimeoutMs) && pactl.exitStatus() == QProcess::NormalExit
        && pactl.exitCode() == 0;
}

} // namespace orvanthelix::test
