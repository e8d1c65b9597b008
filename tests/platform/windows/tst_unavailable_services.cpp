/*
 * Tests the email composer for a system that cannot attach files. compose() accepts a request and
 * answers later from the event loop through completed(), with status 2 and a message for the user.
 * A newer request replaces a waiting one, and a cancel or the composer's destruction drops it, so
 * the tests wait a little to catch an answer that should not come.
 */
#include "platform/windows/UnsupportedEmailComposer.h"
#include "support/TestMain.h"

#include <QSignalSpy>

using namespace orvanthelix;

class UnavailableServicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void composerAnswersOnceAfterTheLoopForTheNewestRequest();
    void composerDropsCancelledAndDestroyedRequests();
};

void UnavailableServicesTest::composerAnswersOnceAfterTheLoopForTheNewestRequest()
{
    const std::unique_ptr<EmailComposer> composer = createEmailComposer();
    QSignalSpy completed(composer.get(), &EmailComposer::completed);
    QVERIFY(composer->compose(QStringLiteral("/tmp/a.png"), QStringLiteral("Aufnahme aus Orvanthelix"), QString()));
    QVERIFY(composer->compose(QStringLiteral("/tmp/b.png"), QString(), QString()));
    QVERIFY(completed.isEmpty()); // never from inside the call
    QTRY_COMPARE(completed.size(), 1);
    // The first request was replaced; the extra wait gives a second answer time to show up.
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
    // The spy outlives the composer and would still hold an answer delivered too late.
    composer.reset();
    QTest::qWait(10);
    QVERIFY(completed.isEmpty()); // the posted answer died with the composer
}

ORVANTHELIX_TEST_MAIN(UnavailableServicesTest)
#include "tst_unavailable_services.moc"
