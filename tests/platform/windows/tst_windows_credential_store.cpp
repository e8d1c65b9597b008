/*
 * Runs the credential store against the secret store of a fake desktop and checks what is kept,
 * what is refused and how answers are reported. Operations are queued and answer later through
 * callbacks, so a test queues its calls, lets the event loop run until the expected number of
 * results has arrived, and then compares them with the fake's records and call counts. Throughout
 * the run a message handler records the text of Qt messages, and the final step searches them for
 * the mark that the test tokens carry.
 */
#include "platform/os/fake/FakeDesktop.h"
#include "platform/windows/WindowsCredentialStore.h"
#include "support/DesktopFixture.h"
#include "support/TestMain.h"

#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <optional>

using namespace orvanthelix;
using os::FakeCall;
using os::FakeSecret;
using os::SecretAnswer;

namespace {

// Every message of the whole run, to show that no token ever reaches one.
QMutex messagesMutex;
// Guarded by messagesMutex, since messages can come from the thread that runs a store operation.
QStringList messages;
QtMessageHandler previousHandler = nullptr;

// The lock covers just the append. The mutex is not recursive, so holding it while the previous
// handler runs would block if that handler logged something itself.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker lock(&messagesMutex);
        messages.append(text);
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

// Each token of the run carries this mark.
const QString kMark = QStringLiteral("s3kret");
// The one key under which the pCloud record is expected; the tests also place records there
// directly.
const QString kTarget = QStringLiteral("de.holvane.orvanthelix.cloud/pcloud");

// The defaults form a record the store accepts. Fields not set here have to stay empty, because
// the store refuses a record that fills them.
StoredCredentials pcloud(const QString& token = QStringLiteral("tok-s3kret-4711"),
    const QString& host = QStringLiteral("api.pcloud.com"))
{
    StoredCredentials credentials;
    credentials.accessToken = token;
    credentials.apiHost = host;
    return credentials;
}

// A token of that length carrying the mark.
QString tokenOfLength(qsizetype length)
{
    // The mark is followed by that many fillers and the result is cut to length: for 2560, 6 +
    // 2560 characters become 2560. A length below 6 would cut into the mark.
    return (kMark + QString(length, QLatin1Char('x'))).left(length);
}

// Collects the results of one store's callbacks.
struct Answers {
    // In order of arrival, so an index matches the order in which the operations were queued.
    QList<CredentialResult> results;
    CredentialCallback collect()
    {
        // The callback points to this object, which must therefore stay in place until the last
        // expected answer has come or the store is gone.
        return [this](CredentialResult result) { results.append(std::move(result)); };
    }
    bool waitFor(qsizetype count)
    {
        // Runs the event loop for up to five seconds. Callers verify the result before they index
        // into the list, as a timeout leaves it shorter.
        return QTest::qWaitFor([&] { return results.size() >= count; }, 5000);
    }
};

} // namespace

class WindowsCredentialStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void otherProvidersAreUnsupportedWithoutAStoreCall();
    void nothingStoredIsNotFound();
    void writeThenReadGivesTheTokenAndHost();
    void invalidRecordsAreNotWritten_data();
    void invalidRecordsAreNotWritten();
    void unreadableStoredRecordsFail_data();
    void unreadableStoredRecordsFail();
    void storeAnswersPassThrough_data();
    void storeAnswersPassThrough();
    void operationsRunOneAtATimeInCallOrder();
    void destroyingTheStoreDropsItsAnswers();

private:
    std::shared_ptr<os::FakeDesktop> m_desktop;
};

void WindowsCredentialStoreTest::initTestCase()
{
    // Installed once, before the first test, so the record covers messages from all the tests that
    // follow.
    previousHandler = qInstallMessageHandler(recordMessage);
}

void WindowsCredentialStoreTest::init()
{
    m_desktop = test::installFakeDesktop();
}

void WindowsCredentialStoreTest::cleanupTestCase()
{
    // The previous handler is put back before the lock is taken; otherwise a message printed by a
    // failing check would wait for the mutex held here.
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&messagesMutex);
    for (const QString& message : std::as_const(messages))
        QVERIFY2(!message.contains(kMark), qPrintable(message));
}

void WindowsCredentialStoreTest::otherProvidersAreUnsupportedWithoutAStoreCall()
{
    windows::WindowsCredentialStore store;
    Answers answers;
    store.read(QStringLiteral("gmail"), answers.collect());
    store.write(QStringLiteral("gmail"), pcloud(), answers.collect());
    // Provider names are matched with regard to case, so PCloud is as unknown as gmail.
    store.remove(QStringLiteral("PCloud"), answers.collect());
    QVERIFY(answers.waitFor(3));
    for (const CredentialResult& result : std::as_const(answers.results)) {
        QCOMPARE(result.status, CredentialStatus::Unsupported);
        QCOMPARE(result.message,
            QStringLiteral("Sicheres Speichern von Cloud-Zugängen ist auf dieser Plattform noch nicht verfügbar."));
        QVERIFY(result.credentials.accessToken.isEmpty());
    }
    // The refusal has to come from the store itself, before anything reaches the secret store.
    for (FakeCall call : {FakeCall::ReadSecret, FakeCall::StoreSecret, FakeCall::RemoveSecret})
        QCOMPARE(m_desktop->callCount(call), 0);
}

void WindowsCredentialStoreTest::nothingStoredIsNotFound()
{
    windows::WindowsCredentialStore store;
    Answers answers;
    store.read(QStringLiteral("pcloud"), answers.collect());
    store.remove(QStringLiteral("pcloud"), answers.collect());
    QVERIFY(answers.waitFor(2));
    // Removing what is not there is reported just like reading it, and not as a success.
    QCOMPARE(answers.results[0].status, CredentialStatus::NotFound);
    QCOMPARE(answers.results[1].status, CredentialStatus::NotFound);
    QVERIFY(answers.results[0].message.isEmpty());
}

void WindowsCredentialStoreTest::writeThenReadGivesTheTokenAndHost()
{
    // The longest token the store keeps, in the second region.
    const QString token = tokenOfLength(2560);
    windows::WindowsCredentialStore store;
    Answers answers;
    store.write(QStringLiteral("pcloud"), pcloud(token, QStringLiteral("eapi.pcloud.com")), answers.collect());
    store.read(QStringLiteral("pcloud"), answers.collect());
    QVERIFY(answers.waitFor(2));

    const CredentialResult& written = answers.results[0];
    QCOMPARE(written.status, CredentialStatus::Ok);
    QVERIFY(written.credentials.accessToken.isEmpty()); // not echoed
    // The API host is kept as the record's account and the token as its secret bytes. A single key
    // shows that nothing else was stored on the side.
    const QMap<QString, FakeSecret> records = m_desktop->state().secrets;
    QCOMPARE(records.keys(), QStringList{kTarget});
    QCOMPARE(records.value(kTarget),
        (FakeSecret{QStringLiteral("eapi.pcloud.com"), QStringLiteral("Orvanthelix pCloud"), token.toLatin1()}));

    const CredentialResult& read = answers.results[1];
    QCOMPARE(read.status, CredentialStatus::Ok);
    QCOMPARE(read.credentials.accessToken, token);
    QCOMPARE(read.credentials.apiHost, QStringLiteral("eapi.pcloud.com"));
    // The record has no place for these fields, so they come back empty and the expiry as 0.
    QVERIFY(read.credentials.refreshToken.isEmpty() && read.credentials.clientId.isEmpty()
        && read.credentials.email.isEmpty());
    QCOMPARE(read.credentials.expiresAt, qint64(0));
    QVERIFY(read.message.isEmpty());
}

void WindowsCredentialStoreTest::invalidRecordsAreNotWritten_data()
{
    QTest::addColumn<StoredCredentials>("credentials");
    // Changes one field of an otherwise valid record, so the changed field is the reason for the
    // refusal.
    const auto with = [](const std::function<void(StoredCredentials&)>& change) {
        StoredCredentials credentials = pcloud(QStringLiteral("new-s3kret"));
        change(credentials);
        return credentials;
    };
    // A stored record holds a host, a label and a token. Credentials with more than that are
    // refused instead of being saved with a part missing.
    QTest::addRow("refresh token") << with([](auto& c) { c.refreshToken = QStringLiteral("r"); });
    QTest::addRow("client id") << with([](auto& c) { c.clientId = QStringLiteral("client"); });
    QTest::addRow("e-mail") << with([](auto& c) { c.email = QStringLiteral("a@b.de"); });
    QTest::addRow("expiry") << with([](auto& c) { c.expiresAt = 1; });
    // Begins with a permitted host, so a comparison of the beginning alone would let it through.
    QTest::addRow("foreign host") << with([](auto& c) { c.apiHost = QStringLiteral("api.pcloud.com.evil.example"); });
    QTest::addRow("host in other case") << with([](auto& c) { c.apiHost = QStringLiteral("API.pcloud.com"); });
    QTest::addRow("empty token") << with([](auto& c) { c.accessToken.clear(); });
    // One character above the longest token that the write test stores.
    QTest::addRow("2561 characters") << with([](auto& c) { c.accessToken = tokenOfLength(2561); });
    // A space (0x20) and 0x7F lie just outside the printable range 0x21 to 0x7E, one at either
    // end.
    QTest::addRow("space") << with([](auto& c) { c.accessToken = kMark + QStringLiteral(" a"); });
    QTest::addRow("non-ASCII") << with([](auto& c) { c.accessToken = kMark + QStringLiteral("ä"); });
    QTest::addRow("control character") << with([](auto& c) { c.accessToken = kMark + QChar(0x7f); });
}

void WindowsCredentialStoreTest::invalidRecordsAreNotWritten()
{
    QFETCH(StoredCredentials, credentials);
    const FakeSecret old{QStringLiteral("api.pcloud.com"), QStringLiteral("Orvanthelix pCloud"), "old-s3kret"};
    // An older valid record is already there, to show that a refused write neither replaces nor
    // removes it.
    m_desktop->update([&](os::FakeDesktopState& state) { state.secrets.insert(kTarget, old); });
    windows::WindowsCredentialStore store;
    Answers answers;
    store.write(QStringLiteral("pcloud"), credentials, answers.collect());
    QVERIFY(answers.waitFor(1));
    QCOMPARE(answers.results[0].status, CredentialStatus::Failed);
    QVERIFY(answers.results[0].message.isEmpty());
    QCOMPARE(m_desktop->callCount(FakeCall::StoreSecret), 0);
    QCOMPARE(m_desktop->state().secrets.value(kTarget), old);
}

void WindowsCredentialStoreTest::unreadableStoredRecordsFail_data()
{
    QTest::addColumn<FakeSecret>("record");
    const QString host = QStringLiteral("api.pcloud.com");
    const QString label = QStringLiteral("Orvanthelix pCloud");
    // These records go straight into the fake, past the checks made when writing, so reading has
    // to check them again.
    QTest::addRow("empty secret") << FakeSecret{host, label, {}};
    QTest::addRow("2561 bytes") << FakeSecret{host, label, tokenOfLength(2561).toLatin1()};
    QTest::addRow("no account") << FakeSecret{{}, label, "tok-s3kret"};
    QTest::addRow("foreign account") << FakeSecret{QStringLiteral("example.com"), label, "tok-s3kret"};
    QTest::addRow("byte 0x7F") << FakeSecret{host, label, "tok-s3kret\x7f"};
    // Each hexadecimal escape stands at the end of its literal, because hexadecimal digits after
    // it would be read as part of it.
    QTest::addRow("byte 0xE4") << FakeSecret{host, label, "tok-s3kret\xe4"};
}

void WindowsCredentialStoreTest::unreadableStoredRecordsFail()
{
    QFETCH(FakeSecret, record);
    m_desktop->update([&](os::FakeDesktopState& state) { state.secrets.insert(kTarget, record); });
    windows::WindowsCredentialStore store;
    Answers answers;
    store.read(QStringLiteral("pcloud"), answers.collect());
    QVERIFY(answers.waitFor(1));
    // A damaged record is a failure and not NotFound, and neither its token nor its host may be
    // handed out.
    QCOMPARE(answers.results[0].status, CredentialStatus::Failed);
    QVERIFY(answers.results[0].credentials.accessToken.isEmpty());
    QVERIFY(answers.results[0].credentials.apiHost.isEmpty());
    QVERIFY(answers.results[0].message.isEmpty());
}

void WindowsCredentialStoreTest::storeAnswersPassThrough_data()
{
    QTest::addColumn<SecretAnswer>("answer");
    QTest::addColumn<CredentialStatus>("status");
    QTest::addRow("locked") << SecretAnswer::AccessDenied << CredentialStatus::AccessDenied;
    QTest::addRow("no secret service") << SecretAnswer::Unavailable << CredentialStatus::Unavailable;
    QTest::addRow("other error") << SecretAnswer::Failed << CredentialStatus::Failed;
}

void WindowsCredentialStoreTest::storeAnswersPassThrough()
{
    QFETCH(SecretAnswer, answer);
    QFETCH(CredentialStatus, status);
    const FakeSecret old{QStringLiteral("api.pcloud.com"), QStringLiteral("Orvanthelix pCloud"), "old-s3kret"};
    m_desktop->update([&](os::FakeDesktopState& state) {
        // The record exists, so the status can come only from the scripted answer and not from a
        // missing entry.
        state.secrets.insert(kTarget, old);
        state.secretAnswer = answer;
    });
    windows::WindowsCredentialStore store;
    Answers answers;
    store.read(QStringLiteral("pcloud"), answers.collect());
    store.write(QStringLiteral("pcloud"), pcloud(), answers.collect());
    store.remove(QStringLiteral("pcloud"), answers.collect());
    QVERIFY(answers.waitFor(3));
    for (const CredentialResult& result : std::as_const(answers.results)) {
        QCOMPARE(result.status, status);
        QVERIFY(result.credentials.accessToken.isEmpty());
        QVERIFY(result.message.isEmpty());
    }
    // Neither the failed write nor the failed removal may have touched the record.
    QCOMPARE(m_desktop->state().secrets.value(kTarget), old);
}

void WindowsCredentialStoreTest::operationsRunOneAtATimeInCallOrder()
{
    windows::WindowsCredentialStore store;
    // Raised by the callbacks and read by the hooks on the thread that runs the operation, hence
    // atomic.
    std::atomic<int> callbacksReturned = 0;
    // What the store had answered when each operation reached the secret store.
    QList<int> returnedAtStart;
    QMutex startMutex;
    // Notes how many callbacks had finished when an operation reached the secret store; an
    // operation that started too early would note a smaller number.
    const auto noteStart = [&](int) {
        QMutexLocker lock(&startMutex);
        returnedAtStart.append(callbacksReturned.load());
    };
    m_desktop->setCallHook(FakeCall::StoreSecret, noteStart);
    m_desktop->setCallHook(FakeCall::ReadSecret, noteStart);
    m_desktop->setCallHook(FakeCall::RemoveSecret, noteStart);

    QStringList order;
    store.write(QStringLiteral("pcloud"), pcloud(), [&](CredentialResult result) {
        order.append(QStringLiteral("write %1").arg(int(result.status)));
        // Queued from a callback: behind the read that was queued before.
        store.remove(QStringLiteral("pcloud"), [&](CredentialResult removed) {
            order.append(QStringLiteral("remove %1").arg(int(removed.status)));
            ++callbacksReturned;
        });
        // Raised as the last step, after the removal has been queued, so it marks the end of the
        // callback and not its beginning.
        ++callbacksReturned;
    });
    store.read(QStringLiteral("pcloud"), [&](CredentialResult result) {
        order.append(QStringLiteral("read %1 %2").arg(int(result.status)).arg(result.credentials.apiHost));
        ++callbacksReturned;
    });
    QVERIFY(order.isEmpty()); // nothing inside the calls
    // Both calls have only queued their work; it starts once the event loop runs in the wait
    // below.
    QCOMPARE(m_desktop->callCount(FakeCall::StoreSecret), 0);
    QTRY_COMPARE(callbacksReturned.load(), 3);
    // The numbers are the integer values of the statuses, 0 for success. The read still finds the
    // host because the removal queued in between runs behind it.
    QCOMPARE(order, (QStringList{QStringLiteral("write 0"), QStringLiteral("read 0 api.pcloud.com"),
                        QStringLiteral("remove 0")}));
    // The write starts with no callback finished, the read after the one of the write, and the
    // removal after two.
    QCOMPARE(returnedAtStart, (QList<int>{0, 1, 2}));
}

void WindowsCredentialStoreTest::destroyingTheStoreDropsItsAnswers()
{
    // Lives outside the stores' scopes, so an answer that came after their end would still be
    // recorded here and noticed.
    Answers answers;
    // Queued only: none runs.
    {
        // No events are processed between queueing and destruction, so neither operation gets to
        // start.
        windows::WindowsCredentialStore store;
        store.write(QStringLiteral("pcloud"), pcloud(), answers.collect());
        store.read(QStringLiteral("pcloud"), answers.collect());
    }
    // Gives anything left in the event queue a chance to run before the call counts are read.
    QTest::qWait(20);
    QCOMPARE(m_desktop->callCount(FakeCall::StoreSecret), 0);
    QCOMPARE(m_desktop->callCount(FakeCall::ReadSecret), 0);

    // Running: its task ends, its answer is dropped, and the one behind it never starts.
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    // Holds the write inside the secret store until the test releases it, so the store can be
    // destroyed in the middle of an operation.
    m_desktop->setCallHook(FakeCall::StoreSecret, [&](int) {
        started = true;
        while (!release)
            QThread::yieldCurrentThread();
    });
    auto store = std::make_unique<windows::WindowsCredentialStore>();
    store->write(QStringLiteral("pcloud"), pcloud(), answers.collect());
    store->read(QStringLiteral("pcloud"), answers.collect());
    // Without this wait the store might be gone before the write begins, which is the case already
    // covered above.
    QTRY_VERIFY(started.load());
    // The write is still held at this point and is released on the next line, so the destructor
    // must not wait for it, or the test would hang.
    store.reset();
    release = true;
    // The hook uses local variables of this test by reference, so the task has to end before they
    // go out of scope. The short wait after it lets a wrongly posted answer arrive.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(20);
    QVERIFY(answers.results.isEmpty());
    QCOMPARE(m_desktop->callCount(FakeCall::ReadSecret), 0);
    QCOMPARE(m_desktop->state().secrets.size(), 1); // the task ran to its end
}

ORVANTHELIX_TEST_MAIN(WindowsCredentialStoreTest)
#include "tst_windows_credential_store.moc"
