#include "platform/windows/UnsupportedEmailComposer.h"
#include "platform/windows/WindowsCredentialStore.h"
#include "support/TestMain.h"

#include <QSignalSpy>

using namespace orvanthelix;

class UnavailableServicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void composerAnswersOnceAfterTheLoopForTheNewestRequest();
    void composerDropsCancelledAndDestroyedRequests();
    void credentialStoreAnswersUnavailableInCallOrder();
};

void UnavailableServicesTest::composerAnswersOnceAfterTheLoopForTheNewestRequest()
{
    const std::unique_ptr<EmailComposer> composer = createEmailComposer();
    QSignalSpy completed(composer.get(), &EmailComposer::completed);
    QVERIFY(composer->compose(QStringLiteral("/tmp/a.png"), QStringLiteral("Aufnahme aus Orvanthelix"), QString()));
    QVERIFY(composer->compose(QStringLiteral("/tmp/b.png"), QString(), QString()));
    QVERIFY(completed.isEmpty()); // never from inside the call
    QTRY_COMPARE(completed.size(), 1);
    QTest::qWait(10);
    QCOMPARE(completed.size(), 1);
    const auto result = completed.first().first().value<EmailComposeResult>();
    QCOMPARE(result.status, 2);
    QVERIFY(result.message.startsWith(QStringLiteral("Anhänge können auf diesem System noch nicht")));
    QVERIFY(!composer->isWebmailHandler());
}

void UnavailableServicesTest::composerDropsCancelledAndDestroyedRequests()
{
    std::unique_ptr<EmailComposer> composer = createEmailComposer();
    QSignalSpy completed(composer.get(), &EmailComposer::completed);
    composer->compose(QString(), QString(), QString());
    composer->cancel();
    QTest::qWait(10);
    QVERIFY(completed.isEmpty());
    composer->compose(QString(), QString(), QString());
    composer.reset();
    QTest::qWait(10);
    QVERIFY(completed.isEmpty()); // the posted answer died with the composer
}

void UnavailableServicesTest::credentialStoreAnswersUnavailableInCallOrder()
{
    std::unique_ptr<CredentialStore> store = createCredentialStore();
    QStringList answers;
    const auto record = [&answers](const char* name) {
        return [&answers, name](CredentialResult result) {
            answers.append(QLatin1String(name) + QLatin1Char(':') + QString::number(int(result.status))
                + (result.credentials.accessToken.isEmpty() ? QString() : QStringLiteral(" with a token")));
        };
    };
    StoredCredentials credentials;
    credentials.accessToken = QStringLiteral("token");
    store->write(QStringLiteral("pcloud"), credentials, record("write"));
    store->read(QStringLiteral("pcloud"), record("read"));
    store->remove(QStringLiteral("gmail"), record("remove"));
    QVERIFY(answers.isEmpty()); // never inside the call
    QTRY_COMPARE(answers.size(), 3);
    QCOMPARE(answers, (QStringList{QStringLiteral("write:3"), QStringLiteral("read:3"), QStringLiteral("remove:3")}));

    store->read(QStringLiteral("pcloud"), record("late"));
    store.reset();
    QTest::qWait(10);
    QCOMPARE(answers.size(), 3); // queued answers die with the store
}

ORVANTHELIX_TEST_MAIN(UnavailableServicesTest)
#include "tst_unavailable_services.moc"
