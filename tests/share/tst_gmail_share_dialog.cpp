#include "share/GmailDraftClient.h"
#include "share/GmailShareDialog.h"
#include "share/ShareExportJob.h"

#include "FakeCredentialStore.h"
#include "ShareFixtures.h"
#include "TestBrowser.h"
#include "support/DesktopFixture.h"
#include "support/FakeHttpsServer.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace orvanthelix;
using test::FakeCredentialStore;
using test::FakeHttpsServer;
using test::HttpsRequest;
using test::HttpsResponse;

namespace {

const QString kClientId = QStringLiteral("1234-abc.apps.googleusercontent.com");
// The plus sign matters in draftCreated(): it must be escaped in the drafts link, since a bare
// plus in a query can be read as a blank.
const QString kEmail = QStringLiteral("someone+share@example.com");
constexpr qint64 kNow = 1800000000; // seconds since the epoch on the fake wall clock

// A Google sign-in the test finishes by hand.
class ScriptedGmailAuth : public GmailAuth {
    Q_OBJECT

public:
    ScriptedGmailAuth()
        : GmailAuth(nullptr, 0, 1000)
    {
    }

    // The tokens passed to each refresh() call, in order, so a test can count renewals and see
    // which token was to be replaced.
    QList<GmailTokens> refreshed;
    int authorizations = 0;

    bool isBusy() const override { return m_running; }
    void authorize(const QString&) override
    {
        ++authorizations;
        // Set before the signal goes out, because the dialog can call cancel() from inside it, as
        // in browserThatFailsToOpen(), and cancel() does nothing while m_running is false.
        m_running = true;
        emit authorizationUrl(QUrl(QStringLiteral("https://accounts.example.test/o/oauth2/v2/auth")));
    }
    // Only records the tokens. The renewal stays open until the test calls finish(), which lets it
    // look at the dialog in between.
    void refresh(const QString&, const GmailTokens& tokens) override
    {
        refreshed.append(tokens);
        m_running = true;
    }
    void cancel() override
    {
        // Without a running sign-in no cancelled() is emitted, so a needless cancel doesn't reach
        // the dialog.
        if (!m_running)
            return;
        m_running = false;
        emit cancelled();
    }
    // Ends a sign-in and a renewal alike. The flag is cleared before the signal, so a receiver
    // already sees the object as idle and may start again.
    void finish(const GmailTokens& tokens)
    {
        m_running = false;
        emit completed(tokens);
    }

private:
    bool m_running = false;
};

// Refresh token, client and address match those of account(), so a renewal changes only the access
// token and its expiry.
GmailTokens tokens(const QString& access, qint64 expiresAt)
{
    return {access, QStringLiteral("refresh-1"), kClientId, expiresAt, kEmail};
}

} // namespace

class TestGmailShareDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void emptyClientIdNeverReadsTheStore();
    void unsupportedStore();
    void recordOfAnotherApp_data();
    void recordOfAnotherApp();
    void fileNames_data();
    void fileNames();
    void draftCreated();
    void tokenExpiringSoonRenewsBeforeTheExport();
    void tokenExpiringDuringTheExportRenewsBeforeTheDraft();
    void escapeDuringTheUpload();
    void escapeWhileStoringIsIgnored();
    void browserThatFailsToOpen();
    void connectAndDisconnect();

private:
    // A dialog for the test image, its store holding account (unless empty).
    struct Share;
    std::unique_ptr<Share> open(const StoredCredentials& account, const QString& clientId = kClientId);
    // The default expiry is an hour ahead, far enough that a test gets no renewal unless it asks
    // for one.
    StoredCredentials account(const QString& access = QStringLiteral("token-1"), qint64 expiresAt = kNow + 3600) const;
    GoogleEndpoints endpoints() const;

    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<FakeHttpsServer> m_server;
};

// The order of the members matters. The dialog receives pointers to store, auth and client, so
// these stand before it, while job and exports are looked up in the finished dialog. Destruction
// runs backwards, so the dialog goes before the store and the sign-in it uses.
struct TestGmailShareDialog::Share {
    Share(const QString& clientId, const GoogleEndpoints& endpoints)
        : client(new GmailDraftClient(nullptr, 60000, nullptr, endpoints))
        , dialog(test::imageShareContent(), &store, nullptr, client, &auth, clientId, endpoints)
        , job(dialog.findChild<ShareExportJob*>())
        , exports(job, &ShareExportJob::completed)
    {
        // The client is needed to construct the dialog and so can't have it as parent from the
        // start. From here on the dialog deletes it, and Share keeps a plain pointer.
        client->setParent(&dialog);
    }

    // findChild() gives null for an unknown object name and the tests use the result unchecked, so
    // the names must match those set in the dialog.
    QPushButton* button(const char* name) { return dialog.findChild<QPushButton*>(QLatin1String(name)); }
    QString status() { return dialog.findChild<QLabel*>(QStringLiteral("gmailStatus"))->text(); }
    QString accountStatus() { return dialog.findChild<QLabel*>(QStringLiteral("gmailAccountStatus"))->text(); }
    QLineEdit* fileName() { return dialog.findChild<QLineEdit*>(QStringLiteral("gmailFileName")); }
    // The close button carries this text only when nothing is running, so the tests wait for it
    // after opening the dialog and after each longer step.
    bool idle() { return button("gmailClose")->text() == QStringLiteral("Schließen"); }
    // Which controls are enabled: f file name, c connect, d disconnect,
    // n new draft, o open drafts, x close; "-" for a disabled one.
    QString enabled()
    {
        // The result always has six places in this order. For example, "--d-ox" means that
        // disconnect, open drafts and close can be used, while the file name, connect and new
        // draft are disabled.
        QString flags = fileName()->isEnabled() ? QStringLiteral("f") : QStringLiteral("-");
        const std::pair<const char*, char> buttons[] = {{"gmailConnect", 'c'}, {"gmailDisconnect", 'd'},
            {"gmailCreateDraft", 'n'}, {"gmailOpenDrafts", 'o'}, {"gmailClose", 'x'}};
        for (const auto& [name, letter] : buttons)
            flags += button(name)->isEnabled() ? QLatin1Char(letter) : QLatin1Char('-');
        return flags;
    }

    FakeCredentialStore store;
    ScriptedGmailAuth auth;
    GmailDraftClient* client;
    GmailShareDialog dialog;
    ShareExportJob* job;
    // Counts finished exports, which shows whether a token renewal made the dialog export the
    // image again.
    QSignalSpy exports;
};

void TestGmailShareDialog::initTestCase()
{
    qRegisterMetaType<GmailDraftResult>();
    QString error;
    QVERIFY2(!test::throwawayCertificate(&error).certificate.isNull(), qPrintable(error));
}

void TestGmailShareDialog::init()
{
    m_desktop = test::installFakeDesktop();
    // The clock takes microseconds, hence the factor of a million. Each test starts at kNow again,
    // whatever an earlier one set.
    m_desktop->setWallClockUs(kNow * 1000000);
    m_server = std::make_unique<FakeHttpsServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_server->trustInThisProcess();
    // By default each upload is confirmed as a draft. A test that needs another answer sets its
    // own handler before it clicks.
    m_server->setHandler([](const HttpsRequest&) {
        return HttpsResponse::json(R"({"id":"r-1","message":{"id":"m-1","labelIds":["DRAFT"]}})");
    });
}

GoogleEndpoints TestGmailShareDialog::endpoints() const
{
    GoogleEndpoints endpoints = builtInGoogleEndpoints();
    endpoints.gmailApiHost = m_server->hostAndPort();
    // A host of its own shows in draftCreated() that the drafts link is built from the endpoints
    // and not from a fixed address.
    endpoints.gmailWebHost = QStringLiteral("mail.example.test");
    return endpoints;
}

StoredCredentials TestGmailShareDialog::account(const QString& access, qint64 expiresAt) const
{
    // The record must name this server as API host and kClientId as client, or the dialog rejects
    // it, as recordOfAnotherApp() shows.
    return {access, m_server->hostAndPort(), QStringLiteral("refresh-1"), expiresAt, kClientId, kEmail};
}

std::unique_ptr<TestGmailShareDialog::Share> TestGmailShareDialog::open(
    const StoredCredentials& stored, const QString& clientId)
{
    // The dialog reads its account only when the event loop runs. The store can therefore be
    // filled after the constructor, and a test can still set nextAnswer after open() returns.
    auto share = std::make_unique<Share>(clientId, endpoints());
    // A record without an address stands for no account, so open({}) leaves the store empty.
    if (!stored.email.isEmpty())
        share->store.stored.insert(QStringLiteral("gmail"), stored);
    return share;
}

void TestGmailShareDialog::emptyClientIdNeverReadsTheStore()
{
    auto share = open(account(), QStringLiteral(""));
    QTRY_VERIFY(share->idle());
    QCOMPARE(share->status(), QStringLiteral("Die Gmail-Anbindung ist vorbereitet. Die Google-App für Orvanthelix muss "
                                             "noch eingerichtet werden."));
    QCOMPARE(share->accountStatus(), QStringLiteral("Noch nicht verbunden"));
    // Lets the event loop run a little longer, so that a late read of the store would still be
    // recorded in calls.
    QTest::qWait(20);
    QVERIFY(share->store.calls.isEmpty());
    QCOMPARE(share->enabled(), QStringLiteral("f-d--x"));
}

void TestGmailShareDialog::unsupportedStore()
{
    // Takes the sign-in address that the connect button opens. Without it the attempt would end as
    // in browserThatFailsToOpen().
    test::TestBrowser browser;
    auto share = open({});
    const QString refusal = QStringLiteral("Sicheres Speichern von Cloud-Zugängen ist auf dieser Plattform noch nicht verfügbar.");
    share->store.nextAnswer = CredentialResult{CredentialStatus::Unsupported, {}, refusal};
    QTRY_VERIFY(share->idle());
    QCOMPARE(share->store.calls, QStringList{QStringLiteral("read gmail")});
    QCOMPARE(share->status(), refusal);
    QCOMPARE(share->accountStatus(), QStringLiteral("Noch nicht verbunden"));
    QVERIFY(!share->button("gmailCreateDraft")->isEnabled());

    // A sign-in then ends with the same refusal and keeps no account.
    share->button("gmailConnect")->click();
    QCOMPARE(share->auth.authorizations, 1);
    // The first refusal was used up by the read, so it is set again for the attempt to save the
    // new tokens.
    share->store.nextAnswer = CredentialResult{CredentialStatus::Unsupported, {}, refusal};
    share->auth.finish(tokens(QStringLiteral("token-new"), kNow + 3600));
    QTRY_VERIFY(share->idle());
    QCOMPARE(share->status(), refusal);
    // The sign-in itself succeeded, but an account that can't be stored is not used for this
    // session either.
    QCOMPARE(share->accountStatus(), QStringLiteral("Noch nicht verbunden"));
    QVERIFY(!share->button("gmailCreateDraft")->isEnabled());
}

// Each row changes one field and leaves the other matching, so the host and the client are each
// shown to be enough for a refusal. An empty host means that the one from account() stays.
void TestGmailShareDialog::recordOfAnotherApp_data()
{
    QTest::addColumn<QString>("apiHost");
    QTest::addColumn<QString>("clientId");
    QTest::addRow("other API host") << QStringLiteral("www.googleapis.com") << kClientId;
    QTest::addRow("other client") << QString() << QStringLiteral("9999-x.apps.googleusercontent.com");
}

void TestGmailShareDialog::recordOfAnotherApp()
{
    QFETCH(QString, apiHost);
    QFETCH(QString, clientId);
    StoredCredentials stored = account();
    if (!apiHost.isEmpty())
        stored.apiHost = apiHost;
    stored.clientId = clientId;
    auto share = open(stored);
    QTRY_VERIFY(share->idle());
    QCOMPARE(share->status(), QStringLiteral("Bitte Gmail für die aktuelle Orvanthelix-App erneut verbinden."));
    QCOMPARE(share->accountStatus(), QStringLiteral("Noch nicht verbunden"));
    QVERIFY(!share->button("gmailCreateDraft")->isEnabled());
}

void TestGmailShareDialog::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("extension alone") << QStringLiteral(".png");
    QTest::addRow("colon") << QStringLiteral("a:b.png");
    // The dialog shares an image here, so a video extension is refused although the draft message
    // itself would accept it.
    QTest::addRow("video extension") << QStringLiteral("Bild.mp4");
}

void TestGmailShareDialog::fileNames()
{
    QFETCH(QString, name);
    auto share = open(account());
    QTRY_VERIFY(share->idle());
    share->fileName()->setText(name);
    share->button("gmailCreateDraft")->click();
    // The name is checked inside the click, so the message is there without waiting and no export
    // has started.
    QCOMPARE(share->status(), QStringLiteral("Bitte einen Dateinamen ohne Pfad mit der Endung .png eingeben."));
    QVERIFY(!share->job->isRunning());
    QVERIFY(share->idle());
}

void TestGmailShareDialog::draftCreated()
{
    test::TestBrowser browser;
    auto share = open(account());
    QTRY_VERIFY(share->idle());
    QCOMPARE(share->accountStatus(), QStringLiteral("Mit Gmail verbunden: ") + kEmail);
    // The surrounding blanks must go and the capital extension must stay. The subject checked
    // below therefore ends in "Bild.PNG".
    share->fileName()->setText(QStringLiteral(" Bild.PNG "));
    share->button("gmailCreateDraft")->click();
    QTRY_VERIFY_WITH_TIMEOUT(share->idle(), 20000);
    QCOMPARE(share->status(), QStringLiteral("Gmail-Entwurf mit Anhang erstellt. Öffne in Gmail das verbundene Konto "
                                             "und den Ordner Entwürfe. Ergänze Empfänger und Nachricht und sende erst dort."));
    // After a success, new draft and the file name are disabled, so a second click can't create
    // the same draft twice.
    QCOMPARE(share->enabled(), QStringLiteral("--d-ox"));
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().header("Authorization"), QByteArray("Bearer token-1"));
    // The subject has 21 bytes and fits into one encoded word, so it can be searched for as a
    // single piece.
    QVERIFY(m_server->requests().first().body.contains("Subject: =?UTF-8?B?"
        + QByteArray("Orvanthelix: Bild.PNG").toBase64() + "?="));

    share->button("gmailOpenDrafts")->click();
    QCOMPARE(browser.opened.size(), 1);
    const QUrl drafts = browser.opened.first();
    QCOMPARE(drafts.host(), QStringLiteral("mail.example.test"));
    QCOMPARE(drafts.path(), QStringLiteral("/mail/"));
    // The address of the connected account goes into the link, with plus and at sign escaped, so
    // that Gmail opens the right account when several are signed in.
    QCOMPARE(drafts.query(QUrl::FullyEncoded), QStringLiteral("authuser=someone%2Bshare%40example.com"));
    QCOMPARE(drafts.fragment(), QStringLiteral("drafts"));
}

void TestGmailShareDialog::tokenExpiringSoonRenewsBeforeTheExport()
{
    // With 60 seconds left the token is renewed first. With 120 left, as in the next test, the
    // export starts at once, so the margin lies between these two values.
    auto share = open(account(QStringLiteral("token-old"), kNow + 60));
    QTRY_VERIFY(share->idle());
    share->button("gmailCreateDraft")->click();
    QCOMPARE(share->auth.refreshed.size(), 1);
    QCOMPARE(share->auth.refreshed.first().accessToken, QStringLiteral("token-old"));
    QCOMPARE(share->status(), QStringLiteral("Die Gmail-Anmeldung wird erneuert …"));
    QVERIFY(!share->job->isRunning());

    share->auth.finish(tokens(QStringLiteral("token-new"), kNow + 3600));
    QTRY_VERIFY_WITH_TIMEOUT(share->idle(), 20000);
    QCOMPARE(share->store.stored.value(QStringLiteral("gmail")).accessToken, QStringLiteral("token-new"));
    // The renewed record must carry the API host again, or the dialog would reject it the next
    // time it is opened.
    QCOMPARE(share->store.stored.value(QStringLiteral("gmail")).apiHost, m_server->hostAndPort());
    QCOMPARE(share->exports.size(), 1);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().header("Authorization"), QByteArray("Bearer token-new"));
}

void TestGmailShareDialog::tokenExpiringDuringTheExportRenewsBeforeTheDraft()
{
    // 120 seconds are enough at the click, so the export starts without a renewal. The clock then
    // moves on by 61 seconds and leaves 59, which is too little for the upload. This shows that
    // the token is judged a second time after the export.
    auto share = open(account(QStringLiteral("token-old"), kNow + 120));
    QTRY_VERIFY(share->idle());
    share->button("gmailCreateDraft")->click();
    QVERIFY(share->job->isRunning());
    QVERIFY(share->auth.refreshed.isEmpty());
    m_desktop->setWallClockUs((kNow + 61) * 1000000); // the export takes a minute
    QTRY_COMPARE(share->auth.refreshed.size(), 1);
    QCOMPARE(share->exports.size(), 1);
    // Nothing may be uploaded with the old token while the renewal is still open.
    QVERIFY(m_server->requests().isEmpty());

    share->auth.finish(tokens(QStringLiteral("token-new"), kNow + 3600));
    QTRY_VERIFY_WITH_TIMEOUT(share->idle(), 20000);
    QCOMPARE(share->exports.size(), 1); // the exported file is used, not made again
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().header("Authorization"), QByteArray("Bearer token-new"));
    QVERIFY(share->status().startsWith(QStringLiteral("Gmail-Entwurf mit Anhang erstellt.")));
}

void TestGmailShareDialog::escapeDuringTheUpload()
{
    m_server->setHandler([](const HttpsRequest&) { return HttpsResponse::stalled(); });
    auto share = open(account());
    // The dialog has to be on screen for this test, because it sends a key press and then checks
    // that the window is still visible.
    share->dialog.show();
    QTRY_VERIFY(share->idle());
    share->button("gmailCreateDraft")->click();
    // Escape must come when the server already has the request. Only then may a draft exist that
    // the dialog can't confirm.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, 20000);
    QTest::keyClick(&share->dialog, Qt::Key_Escape);
    // Escape cancels the upload and leaves the dialog open, so the user can read the warning. The
    // cancel takes effect at once, without a wait.
    QVERIFY(share->idle());
    QVERIFY(share->dialog.isVisible());
    QCOMPARE(share->status(), QStringLiteral("Gmail könnte den Entwurf bereits angelegt haben. Prüfe zuerst den Ordner "
                                             "Entwürfe im verbundenen Konto. Es wird nicht automatisch erneut hochgeladen."));
    // The same controls as after a confirmed draft: new draft stays disabled because another
    // upload could create a duplicate.
    QCOMPARE(share->enabled(), QStringLiteral("--d-ox"));
    QVERIFY(!share->client->isBusy());
}

void TestGmailShareDialog::escapeWhileStoringIsIgnored()
{
    test::TestBrowser browser;
    auto share = open({});
    share->dialog.show();
    QTRY_VERIFY(share->idle());
    share->button("gmailConnect")->click();
    // Set only after the first read has been answered. From here on the store keeps its answers
    // until deliverNext(), which holds the dialog in the middle of saving.
    share->store.deferred = true;
    share->auth.finish(tokens(QStringLiteral("token-new"), kNow + 3600));
    QCOMPARE(share->status(), QStringLiteral("Anmeldung wird sicher gespeichert …"));
    QVERIFY(!share->button("gmailClose")->isEnabled());
    // While the tokens are being stored, Escape neither closes the dialog nor drops the operation,
    // and the close button is disabled for the same time.
    QTest::keyClick(&share->dialog, Qt::Key_Escape);
    QVERIFY(share->dialog.isVisible());
    QCOMPARE(share->store.pending(), 1);
    // Delivers the held answer directly, so the dialog must be idle on the next line without
    // waiting.
    share->store.deliverNext();
    QVERIFY(share->idle());
    QCOMPARE(share->accountStatus(), QStringLiteral("Mit Gmail verbunden: ") + kEmail);
    QCOMPARE(share->status(), QStringLiteral("Verbunden. Du kannst jetzt ausdrücklich einen Entwurf mit Anhang erstellen."));
    QVERIFY(share->button("gmailCreateDraft")->isEnabled());
}

void TestGmailShareDialog::browserThatFailsToOpen()
{
    // No https handler: the offscreen platform opens nothing.
    auto share = open({});
    QTRY_VERIFY(share->idle());
    share->button("gmailConnect")->click();
    // The failure is noticed inside the click, so there is nothing to wait for. The dialog must
    // also have cancelled the sign-in, or auth would still be busy.
    QVERIFY(share->idle());
    QVERIFY(!share->auth.isBusy());
    QCOMPARE(share->status(), QStringLiteral("Der Browser konnte nicht geöffnet werden. Bitte erneut versuchen."));
}

void TestGmailShareDialog::connectAndDisconnect()
{
    auto share = open(account());
    QTRY_VERIFY(share->idle());
    QCOMPARE(share->button("gmailConnect")->text(), QStringLiteral("Gmail erneut verbinden …"));
    // The dialog is never shown in this test, so isVisible() would be false for any button.
    // isVisibleTo() asks whether it would appear together with the dialog.
    QVERIFY(share->button("gmailDisconnect")->isVisibleTo(&share->dialog));
    share->button("gmailDisconnect")->click();
    QTRY_VERIFY(share->idle());
    // Disconnecting must delete the stored record as well as clear the display, or the account
    // would be back when the dialog is next opened.
    QVERIFY(!share->store.stored.contains(QStringLiteral("gmail")));
    QCOMPARE(share->accountStatus(), QStringLiteral("Noch nicht verbunden"));
    QCOMPARE(share->status(), QStringLiteral("Die Gmail-Anmeldung auf diesem Gerät wurde entfernt. Vorhandene Entwürfe "
                                             "bleiben erhalten."));
    QCOMPARE(share->button("gmailConnect")->text(), QStringLiteral("Gmail verbinden …"));
    QVERIFY(!share->button("gmailDisconnect")->isVisibleTo(&share->dialog));
    QVERIFY(!share->button("gmailCreateDraft")->isEnabled());
}

ORVANTHELIX_TEST_MAIN(TestGmailShareDialog)
#include "tst_gmail_share_dialog.moc"
