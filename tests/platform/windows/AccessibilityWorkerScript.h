#pragma once

// What the stand-in accessibility worker (accessibility_worker_stand_in.cpp)
// answers in one test, and the requests it was sent. A test that uses it
// runs beside the stand-in, in its folder of its own.

#include "capture/identity/AccessibilityWorkerProtocol.h"

#include <QFile>
#include <QTemporaryDir>

namespace orvanthelix::test {

class WorkerScript {
public:
    // answers: everything each window would answer; delayMs: how long each
    // request waits for its answer.
    explicit WorkerScript(const AccessibleRegionSnapshots& answers, int delayMs = 0)
    {
        QFile script(m_dir.filePath(QStringLiteral("script")));
        if (script.open(QIODevice::WriteOnly)) {
            for (const AccessibleRegionSnapshot& answer : answers)
                script.write(accessibilityWorkerReplyLine(answer, true, true));
        }
        qputenv("ORVANTHELIX_TEST_WORKER_SCRIPT", script.fileName().toLocal8Bit());
        qputenv("ORVANTHELIX_TEST_WORKER_LOG", logPath().toLocal8Bit());
        qputenv("ORVANTHELIX_TEST_WORKER_DELAY_MS", QByteArray::number(delayMs));
    }
    ~WorkerScript()
    {
        qunsetenv("ORVANTHELIX_TEST_WORKER_SCRIPT");
        qunsetenv("ORVANTHELIX_TEST_WORKER_LOG");
        qunsetenv("ORVANTHELIX_TEST_WORKER_DELAY_MS");
    }
    WorkerScript(const WorkerScript&) = delete;
    WorkerScript& operator=(const WorkerScript&) = delete;

    // Every request the worker was sent, in order.
    QList<AccessibilityWorkerRequest> requests() const
    {
        QList<AccessibilityWorkerRequest> read;
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return read;
        for (const QByteArray& line : log.readAll().split('\n')) {
            AccessibilityWorkerRequest request;
            if (readAccessibilityWorkerRequest(line, &request))
                read.append(request);
        }
        return read;
    }

    // The requests about one window: the only ones that ask for a viewport.
    QList<AccessibilityWorkerRequest> windowRequests() const
    {
        QList<AccessibilityWorkerRequest> read = requests();
        read.removeIf([](const AccessibilityWorkerRequest& request) { return !request.scroll; });
        return read;
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("requests")); }

    QTemporaryDir m_dir;
};

} // namespace orvanthelix::test
