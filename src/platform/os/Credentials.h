#pragma once

#include <QByteArray>
#include <QString>

namespace orvanthelix::os {

// How the system's secret store answered one operation.
enum class SecretAnswer {
    Ok,
    NotFound,     // nothing is stored under the target
    AccessDenied, // the store is locked, or the user dismissed its prompt
    Unavailable,  // no secret store answers in this session
    Failed,       // any other error
};

// One stored secret as read back. The holder wipes secret (wipeSecret) when
// it is done with it.
struct StoredSecret {
    SecretAnswer answer = SecretAnswer::Failed;
    QString account; // empty when the record has none
    QByteArray secret;
};

// The session's secret store (on X11 desktops the Secret Service): one
// record per target name, with an account and a label, never written to a
// file in the clear. The operations block while the store answers (a prompt
// may wait for the user), so callers run them off the user-interface thread;
// they may be called from any thread, one at a time per target.
class Credentials {
public:
    virtual ~Credentials() = default;

    virtual StoredSecret readSecret(const QString& target) = 0;
    // Stores the record under target and then removes the target's other
    // records, so a failed write keeps the old one.
    virtual SecretAnswer storeSecret(
        const QString& target, const QString& account, const QString& label, const QByteArray& secret) = 0;
    virtual SecretAnswer removeSecret(const QString& target) = 0;
};

} // namespace orvanthelix::os
