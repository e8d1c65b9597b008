#pragma once

#include "services/CredentialStore.h"

#include <QList>

#include <memory>

namespace orvanthelix {

namespace windows {

// The platform's credential store. The desktop's secure store is not wired
// in yet, and sign-ins are never kept in plain text instead: every operation
// is answered Unavailable, one per event-loop turn, in call order. Pending
// answers die with the store.
class WindowsCredentialStore final : public CredentialStore {
    Q_OBJECT

public:
    explicit WindowsCredentialStore(QObject* parent = nullptr);
    ~WindowsCredentialStore() override;

    void read(const QString& provider, CredentialCallback done) override;
    void write(const QString& provider, const StoredCredentials& credentials, CredentialCallback done) override;
    void remove(const QString& provider, CredentialCallback done) override;

private:
    void enqueue(CredentialCallback done);
    void next();

    QList<CredentialCallback> m_queue;
};

} // namespace windows

// The store start-up owns, without a parent.
std::unique_ptr<CredentialStore> createCredentialStore();

} // namespace orvanthelix
