#pragma once

#include "services/CredentialStore.h"

#include <QList>

#include <memory>

template <typename T>
class QFutureWatcher;

namespace orvanthelix {

namespace os {
class Credentials;
}

namespace windows {

// Where the pCloud sign-in is kept in the session's secret store.
inline constexpr char kPCloudProvider[] = "pcloud";
inline constexpr char kPCloudCredentialTarget[] = "de.holvane.orvanthelix.cloud/pcloud";
inline constexpr char kPCloudCredentialLabel[] = "Orvanthelix pCloud";
// The longest token kept, in characters (one byte each).
inline constexpr qsizetype kMaxCredentialTokenLength = 2560;

// One queued call: kind 0 reads, 1 writes, 2 removes.
struct CredentialOperation {
    enum Kind { Read = 0, Write = 1, Remove = 2 };
    int kind = Read;
    QString provider;
    StoredCredentials credentials; // empty unless writing
    CredentialCallback done;       // may be empty
};

// A pCloud record holds a token of 1 to 2560 characters from U+0021 to
// U+007E and one of the two regional API hosts, and nothing else.
bool validatePCloudCredentials(const StoredCredentials& credentials);

// One operation against the secret store, on a pool thread. It wipes its copy
// of the token, and every buffer it hands to the store or reads from it.
CredentialResult runCredentialOperation(
    os::Credentials& store, int kind, const QString& provider, StoredCredentials credentials);

// The credential store of this platform, over the session's secret store
// (os::Credentials): the pCloud sign-in as one record, never in a file.
// Operations queue in call order and run one at a time on the global pool;
// the next starts only after the previous callback returned and the event
// loop turned. Destroying the store drops the queued operations and the
// answer of a running one, whose task still runs to its end.
class WindowsCredentialStore final : public CredentialStore {
    Q_OBJECT

public:
    // Over the active desktop backend's secret store.
    explicit WindowsCredentialStore(QObject* parent = nullptr);
    // Over the given store, which must outlive every task the store starts.
    explicit WindowsCredentialStore(os::Credentials& secrets, QObject* parent = nullptr);
    ~WindowsCredentialStore() override;

    void read(const QString& provider, CredentialCallback done) override;
    void write(const QString& provider, const StoredCredentials& credentials, CredentialCallback done) override;
    void remove(const QString& provider, CredentialCallback done) override;

private:
    void enqueue(CredentialOperation operation);
    void next();
    void finishOperation(QFutureWatcher<CredentialResult>* watcher, CredentialCallback done);

    os::Credentials& m_secrets;
    QList<CredentialOperation> m_queue;
    bool m_busy = false;
};

} // namespace windows

// The store start-up owns, without a parent.
std::unique_ptr<CredentialStore> createCredentialStore();

} // namespace orvanthelix
