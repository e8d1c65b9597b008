#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace orvanthelix {

// The sign-in of a connected cloud account as the store keeps it.
struct StoredCredentials {
    QString accessToken;
    QString apiHost;
    QString refreshToken;
    qint64 expiresAt = 0; // seconds since the epoch, 0 = none
    QString clientId;
    QString email;
};

enum class CredentialStatus : int {
    Ok = 0,
    NotFound = 1,
    AccessDenied = 2,
    Unavailable = 3, // the secure store cannot be used for this session
    Unsupported = 4, // the provider key cannot be stored on this platform
    Failed = 5,
};

// The outcome handed to every callback; credentials only from a successful
// read, a message only with Unsupported.
struct CredentialResult {
    CredentialStatus status = CredentialStatus::Failed;
    StoredCredentials credentials;
    QString message;
};

using CredentialCallback = std::function<void(CredentialResult)>;

// Keeps cloud sign-ins in the platform's secure store, never in plain text.
// Every operation returns at once; its callback (may be empty) is called
// exactly once, later, on the store's thread, in call order, one operation
// at a time; never after the store is gone.
class CredentialStore : public QObject {
    Q_OBJECT

public:
    explicit CredentialStore(QObject* parent = nullptr);
    ~CredentialStore() override;

    virtual void read(const QString& provider, CredentialCallback done) = 0;
    virtual void write(const QString& provider, const StoredCredentials& credentials, CredentialCallback done) = 0;
    virtual void remove(const QString& provider, CredentialCallback done) = 0;
};

} // namespace orvanthelix
