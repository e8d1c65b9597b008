#pragma once

#include "capture/identity/AccessibleRegionSnapshot.h"
#include "capture/identity/WindowIdentity.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace orvanthelix::windows {

// The client of the accessibility worker: which elements, web page, website
// and scroll viewport the given windows have. It runs the worker program
// once per request, one at a time, never blocking: a request made while a
// worker runs waits in a single slot (a newer one replaces it), and only the
// newest request is ever answered. Every answer is checked against what was
// asked before resolved() reports it; a worker that fails, is missing, runs
// past its time limit or writes too much gives an empty or partial answer.
// Workers read the desktop backend this program uses and end with the
// program. GUI thread only.
class ElementAccessibilityService final : public QObject {
    Q_OBJECT

public:
    // The worker beside the program.
    explicit ElementAccessibilityService(QObject* parent = nullptr);
    ElementAccessibilityService(const QString& program, const QStringList& arguments, QObject* parent = nullptr);
    // Kills a running worker; emits nothing.
    ~ElementAccessibilityService() override;

    // Asks for the windows' regions (descendants: their elements too), their
    // website and their scroll viewport. Invalid identities and windows of
    // this process are not asked about; of the rest at most 512 are. With
    // nothing left to ask and no worker running, resolved() follows from
    // inside the call, with an empty list.
    void resolve(const QString& requestId, const QList<WindowIdentity>& windows, bool descendants, bool website,
                 bool scroll);
    // Forgets the running and the waiting request and kills the worker; no
    // resolved() follows for either.
    void cancel();

    // How long a worker may run before it is killed; 2400 ms unless set.
    void setTimeLimit(int milliseconds);

Q_SIGNALS:
    // One snapshot per answered window, in the order of the worker's lines;
    // possibly none.
    void resolved(const QString& requestId, const orvanthelix::AccessibleRegionSnapshots& snapshots);

private:
    struct ResolveRequest {
        QString id;
        QList<WindowIdentity> windows;
        bool descendants = false;
        bool website = false;
        bool scroll = false;
        qint64 generation = 0;
    };

    void launchNext();
    void writeRequest();
    void readOutput();
    void timedOut();
    void processFailed(QProcess::ProcessError error);
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void finishRequest(bool complete);
    // Kills the worker; when it is gone already, its request ends here.
    void killRunning();

    QString m_program;
    QStringList m_arguments;
    QProcess m_process;
    QTimer m_timer; // the running worker's time limit
    QByteArray m_output;
    std::optional<ResolveRequest> m_running;
    std::optional<ResolveRequest> m_parked;
    qint64 m_generation = 0; // counts every resolve() and cancel()
    qint64 m_launch = 0;     // counts the workers started
    bool m_aborted = false; // the running worker was stopped here, not by itself
};

} // namespace orvanthelix::windows
