// The session's Secret Service as the program finds it: a private bus with
// gnome-keyring-daemon (tests/support/run-with-secret-service.sh). The items
// are counted over D-Bus directly, from outside the code under test.

#include "platform/os/x11/SecretServiceCredentials.h"
#include "platform/windows/WindowsCredentialStore.h"
#include "support/TestMain.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTemporaryDir>

#include <optional>

using namespace orvanthelix;
using os::SecretAnswer;

namespace {

// Has to match the target that the store derives from the key "pcloud": the tests write through
// the store with that key and count by this text, so a mismatch would show as a count of 0 after a
// successful write.
const QString kTarget = QStringLiteral("de.holvane.orvanthelix.cloud/pcloud");

// The items the service holds for the target, locked or not; -1 when the
// service does not answer.
int itemsOfTarget()
{
    using Attributes = QMap<QString, QString>;
    // QtDBus can only marshal the map as an argument once its type is registered. The static makes
    // that happen once, on the first call, before the message is built.
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);
    QDBusMessage search = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("SearchItems"));
    search << QVariant::fromValue(Attributes{{QStringLiteral("target"), kTarget}});
    // Blocks for up to five seconds. A missing service or a timeout comes back as an error message
    // rather than a reply, which the next check turns into -1, so that it cannot pass for an empty
    // result of 0.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return -1;
    // SearchItems answers with two lists, the unlocked items and the locked ones. Both are
    // counted, so a leftover in a locked collection still shows.
    return int(qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)).size()
        + qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).size());
}

StoredCredentials pcloud(const QString& token, const QString& host)
{
    StoredCredentials credentials;
    credentials.accessToken = token;
    credentials.apiHost = host;
    return credentials;
}

// Runs one store operation to its answer.
CredentialResult answerOf(const std::function<void(CredentialCallback)>& operation)
{
    // Empty until the callback has run. That may happen inside the operation or later from the
    // event loop; the wait below covers both, as it tests the value and processes events in
    // between. After 30 seconds without an answer the caller gets a default result.
    std::optional<CredentialResult> answer;
    operation([&answer](CredentialResult result) { answer = std::move(result); });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 30000))
        return {};
    return *answer;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and the first one depends on that:
// moved further down, it would meet a bus connection that an earlier slot had already opened.
class SecretServiceCredentialsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First: GLib keeps the first session bus it reaches for the whole process.
    void everyCallIsUnavailableWithoutABus();
    void storeKeepsOneSignInPerTarget();
    void foreignItemsOfTheTargetGoWithTheNextWrite();
};

void SecretServiceCredentialsTest::everyCallIsUnavailableWithoutABus()
{
    // Kept so that the later slots get the real bus back. An empty value means the test was
    // started without its private bus, and nothing after this would make sense.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QVERIFY(!address.isEmpty());
    QTemporaryDir empty;
    // Points to a socket in a fresh directory where nothing was ever created, so connecting fails
    // at once. Merely unsetting the variable could send a client library to a default bus instead.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(empty.filePath(QStringLiteral("nowhere"))));

    os::x11::SecretServiceCredentials secrets;
    const os::StoredSecret read = secrets.readSecret(kTarget);
    const SecretAnswer stored
        = secrets.storeSecret(kTarget, QStringLiteral("api.pcloud.com"), QStringLiteral("Orvanthelix pCloud"), "t0k");
    const SecretAnswer removed = secrets.removeSecret(kTarget);
    windows::WindowsCredentialStore store(secrets);
    const CredentialResult viaStore = answerOf([&](CredentialCallback done) { store.read(QStringLiteral("pcloud"), done); });
    // Restored before the first comparison: a failing QCOMPARE returns from the slot at once and
    // would leave the dead address to the slots that follow.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    QCOMPARE(read.answer, SecretAnswer::Unavailable);
    QVERIFY(read.secret.isEmpty());
    QCOMPARE(stored, SecretAnswer::Unavailable);
    QCOMPARE(removed, SecretAnswer::Unavailable);
    // The same condition seen through the store, which has to report it as its own status instead
    // of NotFound; otherwise a missing service would look like a user who never signed in.
    QCOMPARE(viaStore.status, CredentialStatus::Unavailable);
}

void SecretServiceCredentialsTest::storeKeepsOneSignInPerTarget()
{
    os::x11::SecretServiceCredentials secrets;
    windows::WindowsCredentialStore store(secrets);
    const QString pcloudKey = QStringLiteral("pcloud");
    const auto write = [&](const StoredCredentials& credentials) {
        return answerOf([&](CredentialCallback done) { store.write(pcloudKey, credentials, done); }).status;
    };
    const auto read = [&] { return answerOf([&](CredentialCallback done) { store.read(pcloudKey, done); }); };
    const auto remove = [&] {
        return answerOf([&](CredentialCallback done) { store.remove(pcloudKey, done); }).status;
    };

    QCOMPARE(write(pcloud(QStringLiteral("first-token"), QStringLiteral("api.pcloud.com"))), CredentialStatus::Ok);
    CredentialResult result = read();
    QCOMPARE(result.status, CredentialStatus::Ok);
    QCOMPARE(result.credentials.accessToken, QStringLiteral("first-token"));
    QCOMPARE(result.credentials.apiHost, QStringLiteral("api.pcloud.com"));
    // Counted from outside, since a read returns just one record and could not tell whether a
    // second one lies beside it.
    QCOMPARE(itemsOfTarget(), 1);

    // The other region: a new item, and the old one gone.
    QCOMPARE(write(pcloud(QStringLiteral("second-token"), QStringLiteral("eapi.pcloud.com"))), CredentialStatus::Ok);
    // Still 1 although the host changed from api to eapi. Had the write only added its item, the
    // count would be 2, even if the read below returned the new token.
    QCOMPARE(itemsOfTarget(), 1);
    result = read();
    QCOMPARE(result.status, CredentialStatus::Ok);
    QCOMPARE(result.credentials.accessToken, QStringLiteral("second-token"));
    QCOMPARE(result.credentials.apiHost, QStringLiteral("eapi.pcloud.com"));

    // The same region again replaces the item in place.
    QCOMPARE(write(pcloud(QStringLiteral("third-token"), QStringLiteral("eapi.pcloud.com"))), CredentialStatus::Ok);
    QCOMPARE(itemsOfTarget(), 1);
    QCOMPARE(read().credentials.accessToken, QStringLiteral("third-token"));

    QCOMPARE(remove(), CredentialStatus::Ok);
    QCOMPARE(itemsOfTarget(), 0);
    QCOMPARE(read().status, CredentialStatus::NotFound);
    // Removing what is already gone is told apart from a removal that did something: the first
    // call gave Ok, this one NotFound.
    QCOMPARE(remove(), CredentialStatus::NotFound);
}

void SecretServiceCredentialsTest::foreignItemsOfTheTargetGoWithTheNextWrite()
{
    os::x11::SecretServiceCredentials secrets;
    // Two records of the target under other accounts, as an older program
    // run or another tool might leave them.
    QCOMPARE(secrets.storeSecret(kTarget, QStringLiteral("a.example"), QStringLiteral("x"), "one"), SecretAnswer::Ok);
    // Sets the starting point for the next step: one record, under a.example. The write under
    // b.example must then leave one record again, not two, although the accounts differ.
    QCOMPARE(itemsOfTarget(), 1);
    QCOMPARE(secrets.storeSecret(kTarget, QStringLiteral("b.example"), QStringLiteral("x"), "two"), SecretAnswer::Ok);
    QCOMPARE(itemsOfTarget(), 1);
    const os::StoredSecret read = secrets.readSecret(kTarget);
    QCOMPARE(read.answer, SecretAnswer::Ok);
    // Shows which of the two records survived: the later one, with its own account and secret.
    QCOMPARE(read.account, QStringLiteral("b.example"));
    QCOMPARE(read.secret, QByteArray("two"));
    // Leaves the service without items for the target.
    QCOMPARE(secrets.removeSecret(kTarget), SecretAnswer::Ok);
}

ORVANTHELIX_TEST_MAIN(SecretServiceCredentialsTest)
#include "tst_secret_service_credentials.moc"
