/*
 * Keeps the pCloud sign-in as one record in the session's secret store and does the store access
 * off the calling thread. Public calls only append to m_queue; next() hands one entry to a pool
 * thread, where runCredentialOperation does the work, and finishOperation takes the result back on
 * the store object's thread and calls the callback. m_queue and m_busy have no lock, so the public
 * methods must be called on that thread. The task itself touches only the secret store and its own
 * captured values.
 */
#include "platform/windows/WindowsCredentialStore.h"

#include "foundation/SecretBytes.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/Credentials.h"
#include "share/ShareEndpoints.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace orvanthelix {

namespace windows {
namespace {

CredentialStatus statusFor(os::SecretAnswer answer)
{
    // Without a default label, the compiler can warn about an answer added later; Failed and any
    // value outside the enum share the last return.
    switch (answer) {
    case os::SecretAnswer::Ok:
        return CredentialStatus::Ok;
    case os::SecretAnswer::NotFound:
        return CredentialStatus::NotFound;
    case os::SecretAnswer::AccessDenied:
        return CredentialStatus::AccessDenied;
    case os::SecretAnswer::Unavailable:
        return CredentialStatus::Unavailable;
    case os::SecretAnswer::Failed:
        break;
    }
    return CredentialStatus::Failed;
}

// A copy of the token in storage of its own, so that wiping it later reaches
// every byte the store held.
StoredCredentials ownCopy(const StoredCredentials& credentials)
{
    StoredCredentials copy = credentials;
    // Copies of a QString share one buffer until one is changed; building from pointer and length
    // allocates a new one.
    copy.accessToken = QString(credentials.accessToken.constData(), credentials.accessToken.size());
    return copy;
}

// The credentials are filled only when the status is Ok; otherwise they come back empty.
StoredCredentials readPCloudRecord(os::Credentials& store, CredentialStatus* status)
{
    os::StoredSecret stored = store.readSecret(QLatin1String(kPCloudCredentialTarget));
    StoredCredentials credentials;
    *status = statusFor(stored.answer);
    if (*status == CredentialStatus::Ok) {
        // Checked in bytes before decoding. Latin-1 turns each byte into one character, so 2560
        // bytes pass and 2561 fail, just as in validatePCloudCredentials.
        if (stored.secret.isEmpty() || stored.secret.size() > kMaxCredentialTokenLength) {
            *status = CredentialStatus::Failed;
        } else {
            credentials.accessToken = QString::fromLatin1(stored.secret);
            credentials.apiHost = stored.account;
            if (!validatePCloudCredentials(credentials)) {
                // Wiped before the reset, which would merely release the buffer with the token
                // still in it.
                wipeSecret(credentials.accessToken);
                credentials = {};
                *status = CredentialStatus::Failed;
            }
        }
    }
    wipeSecret(stored.secret);
    return credentials;
}

} // namespace

bool validatePCloudCredentials(const StoredCredentials& credentials)
{
    const QString& token = credentials.accessToken;
    // The range also guarantees that toLatin1 loses nothing when writing. A space (0x20) or an
    // umlaut such as U+00E4 makes the whole token invalid.
    const bool tokenValid = !token.isEmpty() && token.size() <= kMaxCredentialTokenLength
        && std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.unicode() >= 0x21 && c.unicode() <= 0x7e; });
    // The record has room for token and host alone; any other field that was set would be lost on
    // the next read, so it is refused here.
    return tokenValid && builtInPCloudEndpoints().isApiHost(credentials.apiHost) && credentials.refreshToken.isEmpty()
        && credentials.clientId.isEmpty() && credentials.email.isEmpty() && credentials.expiresAt == 0;
}

CredentialResult runCredentialOperation(
    os::Credentials& store, int kind, const QString& provider, StoredCredentials credentials)
{
    CredentialResult result;
    // Tested first, so a call for another provider never reaches the secret store.
    if (provider != QLatin1String(kPCloudProvider)) {
        result.status = CredentialStatus::Unsupported;
        result.message = QCoreApplication::translate(
            "CredentialStore", "Sicheres Speichern von Cloud-Zugängen ist auf dieser Plattform noch nicht verfügbar.");
    } else if (kind == CredentialOperation::Remove) {
        result.status = statusFor(store.removeSecret(QLatin1String(kPCloudCredentialTarget)));
    } else if (kind == CredentialOperation::Write) {
        if (validatePCloudCredentials(credentials)) {
            QByteArray token = credentials.accessToken.toLatin1();
            result.status = statusFor(store.storeSecret(QLatin1String(kPCloudCredentialTarget), credentials.apiHost,
                QLatin1String(kPCloudCredentialLabel), token));
            wipeSecret(token);
        }
    } else {
        // Any kind other than Remove and Write is treated as a read.
        result.credentials = readPCloudRecord(store, &result.status);
    }
    // No branch returns early, so this parameter's token is wiped on every normal path, including
    // an unsupported provider.
    wipeSecret(credentials.accessToken);
    return result;
}

WindowsCredentialStore::WindowsCredentialStore(QObject* parent)
    : WindowsCredentialStore(os::activeBackend().credentials(), parent)
{
}

WindowsCredentialStore::WindowsCredentialStore(os::Credentials& secrets, QObject* parent)
    : CredentialStore(parent)
    , m_secrets(secrets)
{
}

WindowsCredentialStore::~WindowsCredentialStore()
{
    // Only operations still waiting are found here. A running one has left the queue, and its task
    // wipes the token itself.
    for (CredentialOperation& operation : m_queue)
        wipeSecret(operation.credentials.accessToken);
}

void WindowsCredentialStore::read(const QString& provider, CredentialCallback done)
{
    enqueue({CredentialOperation::Read, provider, {}, std::move(done)});
}

void WindowsCredentialStore::write(const QString& provider, const StoredCredentials& credentials, CredentialCallback done)
{
    enqueue({CredentialOperation::Write, provider, ownCopy(credentials), std::move(done)});
}

void WindowsCredentialStore::remove(const QString& provider, CredentialCallback done)
{
    enqueue({CredentialOperation::Remove, provider, {}, std::move(done)});
}

// Never starts inside the caller's function.
void WindowsCredentialStore::enqueue(CredentialOperation operation)
{
    m_queue.append(std::move(operation));
    QTimer::singleShot(0, this, &WindowsCredentialStore::next);
}

void WindowsCredentialStore::next()
{
    // Each enqueue posts its own call of next(). With two writes queued together, the first call
    // starts the first write and the second call finds m_busy set and returns; the second write is
    // started by the timer in finishOperation.
    if (m_busy || m_queue.isEmpty())
        return;
    m_busy = true;
    // Taken off the queue: from here on the task holds the only copy of the token.
    CredentialOperation operation = m_queue.takeFirst();
    auto* watcher = new QFutureWatcher<CredentialResult>(this);
    // Connected before setFuture, so that even a task that ends at once is noticed. As a child of
    // the store, the watcher goes with it, and the callback is then not called.
    connect(watcher, &QFutureWatcherBase::finished, this,
        [this, watcher, done = std::move(operation.done)] { finishOperation(watcher, done); });
    // The secret store is captured by reference and this is not captured at all, so the task can
    // outlive the object. mutable lets the captured credentials be moved out.
    watcher->setFuture(QtConcurrent::run(
        [&secrets = m_secrets, kind = operation.kind, provider = operation.provider,
            credentials = std::move(operation.credentials)]() mutable {
            return runCredentialOperation(secrets, kind, provider, std::move(credentials));
        }));
}

// The next operation starts only after this callback returned and the event
// loop turned once; operations the callback queues join the end.
// done is a copy of its own: the callback may destroy the store.
void WindowsCredentialStore::finishOperation(QFutureWatcher<CredentialResult>* watcher, CredentialCallback done)
{
    const CredentialResult result = watcher->result();
    // Deleted later because this runs inside the watcher's own finished signal.
    watcher->deleteLater();
    m_busy = false;
    // Everything that needs a member happens before the callback, after which this object may be
    // gone. The timer is bound to this, so it doesn't fire on a destroyed store.
    QTimer::singleShot(0, this, &WindowsCredentialStore::next);
    if (done)
        done(result);
}

} // namespace windows

std::unique_ptr<CredentialStore> createCredentialStore()
{
    // The unique_ptr is the sole owner; a QObject parent would delete the store a second time.
    return std::make_unique<windows::WindowsCredentialStore>();
}

} // namespace orvanthelix
