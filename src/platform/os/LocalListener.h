#pragma once

#include "foundation/FileDescriptor.h"

#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace orvanthelix::os {

// A listening local (Unix) socket that only its owner may connect to, and
// that keeps listening whatever happens to a single accept. QLocalServer
// closes its socket and removes its file at the first failed accept (for
// example when the process runs out of descriptors), so a peer holding many
// connections could silence it for good. Here a failed accept is retried
// after a bounded back-off, while waiting peers stay in the backlog, and a
// listening socket that breaks is made again at the same path.
class LocalListener final : public QObject {
    Q_OBJECT

public:
    static constexpr int kFirstRetryMs = 10;
    static constexpr int kLastRetryMs = 500; // the back-off doubles up to this

    explicit LocalListener(QObject* parent = nullptr);
    ~LocalListener() override;

    // Listens at path (its folder should be private to the user): the socket
    // is made under a temporary name, restricted to the owner and moved into
    // place, so it is never reachable with wider rights; a socket file left
    // at path is replaced. False, with errno's text in *error, when that fails.
    bool listen(const QString& path, QString* error = nullptr);
    void close();
    bool isListening() const { return m_socket.isOpen(); }
    QString path() const { return m_path; }

Q_SIGNALS:
    // One accepted connection; the receiver owns the descriptor (close-on-exec,
    // blocking) and must adopt or close it.
    void accepted(int descriptor);

private:
    void acceptPending();
    void retryLater();
    bool makeSocket(QString* error);

    QString m_path;
    FileDescriptor m_socket;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_retryTimer = nullptr; // named "acceptRetryTimer"
    int m_retryMs = kFirstRetryMs;
};

} // namespace orvanthelix::os
