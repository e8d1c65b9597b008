#pragma once

#include "platform/os/LocalListener.h"
#include "services/ActivationMessage.h"

#include <QObject>
#include <QString>

#include <functional>

class QLocalSocket;

namespace orvanthelix::windows {

// The name of the single-instance channel of a data directory:
// "orvanthelix-" and 32 hex digits of the SHA-256 of the cleaned path, so
// spellings of one directory meet and distinct paths (letter case counts)
// do not.
QString activationServerName(const QString& dataDir);

// Where that channel's socket lives: in the private runtime folder (0700).
// Empty when there is no such folder.
QString activationSocketPath(const QString& dataDir);

// The running instance's end of the channel: takes one request per
// connection, answers it once (a refusal with its reason) and closes it, and
// hands accepted ones on from the event loop, after the reply. It keeps
// listening when a peer exhausts the process's descriptors.
class ActivationServer final : public QObject {
    Q_OBJECT

public:
    static constexpr int kConnectionLimitMs = 2000;

    explicit ActivationServer(QObject* parent = nullptr);
    ~ActivationServer() override;

    // Listens on the data directory's channel, owner-only; a socket left by
    // a crashed instance is removed first (the lock file has already decided
    // that no other instance runs).
    bool listen(const QString& dataDir);
    void setAllowed(std::function<bool()> allowed);
    // How long a connection may stay; it is aborted then, answered or not.
    void setConnectionLimit(int ms);

Q_SIGNALS:
    void requested(const QString& command, const QString& path);

private:
    struct Connection;

    void take(int descriptor);
    void read(QLocalSocket* socket, Connection& connection);
    ActivationRefusal refusalOf(const ActivationMessage& message) const;
    void deliver(const ActivationMessage& message);

    os::LocalListener m_listener;
    std::function<bool()> m_allowed;
    bool m_openPending = false; // from an accepted "open" until its signal has been emitted
    int m_connectionLimitMs = kConnectionLimitMs;
};

} // namespace orvanthelix::windows
