/*
 * Keeps accounts in a hash and logs each call, so a test can check what was asked and in which
 * order. read(), write() and remove() work out their result and hand it to answer(), which may
 * swap it for nextAnswer, applies the change to stored and only then queues the callback. A change
 * therefore shows in stored before the caller hears of it, even while the answer is held back.
 */
#pragma once

#include "services/CredentialStore.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvanthelix::test {

// An in-memory credential store. Answers come from the event loop like the
// real store's, or wait in pending() until the test delivers them; a
// scripted status replaces the next answer.
class FakeCredentialStore : public CredentialStore {
    Q_OBJECT

public:
    QHash<QString, StoredCredentials> stored;
    bool deferred = false;
    std::optional<CredentialResult> nextAnswer; // used once, by the next call
    QStringList calls;                          // "read pcloud", "write pcloud" …

    qsizetype pending() const { return m_pending.size(); }
    // Delivers the oldest held answer.
    void deliverNext()
    {
        // The entry leaves the list before it runs, so a callback that makes a further deferred
        // call appends to a consistent queue.
        if (!m_pending.isEmpty())
            m_pending.takeFirst()();
    }

    void read(const QString& provider, CredentialCallback done) override
    {
        calls.append(QStringLiteral("read ") + provider);
        CredentialResult result;
        if (stored.contains(provider)) {
            result.status = CredentialStatus::Ok;
            result.credentials = stored.value(provider);
        } else {
            result.status = CredentialStatus::NotFound;
        }
        answer(result, std::move(done));
    }

    void write(const QString& provider, const StoredCredentials& credentials, CredentialCallback done) override
    {
        calls.append(QStringLiteral("write ") + provider);
        answer({CredentialStatus::Ok, {}, {}}, std::move(done), [this, provider, credentials] {
            stored.insert(provider, credentials);
        });
    }

    void remove(const QString& provider, CredentialCallback done) override
    {
        calls.append(QStringLiteral("remove ") + provider);
        // Must be taken before answer() runs the effect, which removes the entry.
        const bool had = stored.contains(provider);
        answer({had ? CredentialStatus::Ok : CredentialStatus::NotFound, {}, {}}, std::move(done),
            [this, provider] { stored.remove(provider); });
    }

private:
    void answer(CredentialResult result, CredentialCallback done, std::function<void()> effect = {})
    {
        // A scripted answer also skips the effect: a write or remove told to fail leaves stored
        // untouched.
        if (nextAnswer) {
            result = *nextAnswer;
            nextAnswer.reset();
        } else if (effect) {
            effect();
        }
        auto deliver = [result, done = std::move(done)] {
            if (done)
                done(result);
        };
        if (deferred)
            m_pending.append(deliver);
        else
            QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
    }

    QList<std::function<void()>> m_pending;
};

} // namespace orvanthelix::test
