#include "platform/windows/WindowsCredentialStore.h"

#include <QTimer>

namespace orvanthelix {

namespace windows {

WindowsCredentialStore::WindowsCredentialStore(QObject* parent)
    : CredentialStore(parent)
{
}

WindowsCredentialStore::~WindowsCredentialStore() = default;

void WindowsCredentialStore::read(const QString&, CredentialCallback done)
{
    enqueue(std::move(done));
}

void WindowsCredentialStore::write(const QString&, const StoredCredentials&, CredentialCallback done)
{
    // The credentials are not copied anywhere: nothing may hold a token
    // outside a secure store.
    enqueue(std::move(done));
}

void WindowsCredentialStore::remove(const QString&, CredentialCallback done)
{
    enqueue(std::move(done));
}

void WindowsCredentialStore::enqueue(CredentialCallback done)
{
    m_queue.append(std::move(done));
    QTimer::singleShot(0, this, &WindowsCredentialStore::next);
}

// One answer per turn, so a callback that queues more joins the end.
void WindowsCredentialStore::next()
{
    if (m_queue.isEmpty())
        return;
    const CredentialCallback done = m_queue.takeFirst();
    if (done) {
        CredentialResult result;
        result.status = CredentialStatus::Unavailable;
        done(result);
    }
}

} // namespace windows

std::unique_ptr<CredentialStore> createCredentialStore()
{
    return std::make_unique<windows::WindowsCredentialStore>();
}

} // namespace orvanthelix
