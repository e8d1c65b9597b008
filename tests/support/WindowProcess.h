#pragma once

// A window of another process that a test drives over its standard input,
// one command per line, and bounded waits.

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace orvanthelix::test {

inline constexpr int kWaitMs = 5000;

// Polls condition, letting events run, until it holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Runs a program to its end while this thread's events go on (timers, socket
// notifiers), for input that the test reads as it happens; true when it
// ended well in time.
inline bool runWithEvents(const QString& program, const QStringList& arguments, int timeoutMs = kWaitMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished(timeoutMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The process says "ready <window id>" once its window is shown, and "done"
// after each command; "quit" ends it.
class WindowProcess {
public:
    ~WindowProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    quint64 handle() const { return m_handle; }
    quint32 pid() const { return quint32(m_process.processId()); }

    // Sends a command and waits until the window applied it.
    bool command(const QString& text, int timeoutMs = kWaitMs)
    {
        m_process.write(text.toLatin1() + '\n');
        return !waitForLine(QStringLiteral("done"), timeoutMs).isEmpty();
    }

    // Sends a command without waiting for it.
    void send(const QString& text) { m_process.write(text.toLatin1() + '\n'); }

    // Ends the process at once (one that hangs, for example).
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

    // The next line starting with prefix; empty when none came in time.
    QString waitForLine(const QString& prefix, int timeoutMs = kWaitMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(50, deadline.remainingTime()))));
        }
    }

protected:
    // Starts the program and waits for its window; environment adds to the
    // test's own.
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment())
    {
        QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
        inherited.insert(environment);
        m_process.setProcessEnvironment(inherited);
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        const QString ready = waitForLine(QStringLiteral("ready "));
        bool ok = false;
        m_handle = ready.mid(6).toULongLong(&ok, 16);
        return ok && m_handle != 0;
    }

private:
    QProcess m_process;
    quint64 m_handle = 0;
};

} // namespace orvanthelix::test
