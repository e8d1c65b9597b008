/*
 * Drives the cloud share dialog from the outside: through its buttons, labels and signals, found
 * by object name, with fakes for the credential store, the provider and the clipboard. The Share
 * struct builds one dialog with its fakes; a test waits until it is idle, clicks, lets the fake
 * provider finish and checks the texts, the links handed out and the links remembered on disk.
 * That directory is the state tests share, so it is emptied before and after each one. Quick share
 * tests also look at the backdrop in the parent window, and one test runs the real pCloud provider
 * against a local server.
 */
#include "share/CloudShareDialog.h"

#include "share/PCloudAuth.h"
#include "share/PCloudProvider.h"
#include "share/ShareMailto.h"
#include "share/SharedContentDigest.h"
#include "share/SharedLinkStore.h"

#include "FakeCloudProvider.h"
#include "FakeCredentialStore.h"
#include "FakePCloudApi.h"
#include "ShareFixtures.h"
#include "TestBrowser.h"
#include "support/FakeHttpsServer.h"
#include "support/TestMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using namespace orvanthelix;
using test::FakeCloudProvider;
using test::FakeCredentialStore;

namespace {

const QString kClientId = QStringLiteral("abcDEF12345");
const QUrl kLink(QStringLiteral("https://u.pcloud.link/publink/show?code=XZfirst"));
const QUrl kSecondLink(QStringLiteral("https://u.pcloud.link/publink/show?code=XZsecond"));
const QString kReused = QStringLiteral(
    "Vorhandener Freigabelink kopiert – kein neuer Upload. Falls du die Datei oder Freigabe in pCloud gelöscht hast, "
    "kannst du sie ausdrücklich erneut hochladen.");
const QString kCreated = QStringLiteral("Freigabelink erstellt und in die Zwischenablage kopiert.");
const QString kCancelled = QStringLiteral("Teilen abgebrochen.");
const QString kCopiedCard = QStringLiteral("Die URL wurde in die Zwischenablage kopiert");

// The token and the default host must match those in rememberFor(), or the dialog would look for
// remembered links under another account key.
StoredCredentials account(const QString& apiHost = QStringLiteral("api.pcloud.com"))
{
    StoredCredentials stored;
    stored.accessToken = QStringLiteral("token-abc");
    stored.apiHost = apiHost;
    return stored;
}

// Catches mailto addresses opened through QDesktopServices. The handler is registered by slot
// name, so renaming openUrl() means changing the string too; the destructor unregisters it so that
// no later test reaches a deleted object.
class MailHandler : public QObject {
    Q_OBJECT

public:
    MailHandler() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "openUrl"); }
    ~MailHandler() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl& url) { opened.append(url); }
};

// One dialog with its fakes and what it handed out.
struct Share {
    Share(const ShareContent& content, CloudShareDialog::Mode mode = CloudShareDialog::Dialog,
        QWidget* parent = nullptr, const QString& clientId = kClientId, bool withAccount = true,
        CloudProvider* provider = nullptr)
    {
        if (withAccount)
            store.stored.insert(QStringLiteral("pcloud"), account());
        // The dialog gets plain pointers to the store and the provider. A provider passed in by
        // the test must therefore outlive this struct.
        dialog = std::make_unique<CloudShareDialog>(
            content, &store, parent, provider ? provider : &cloud, clientId, mode);
        // Collects the texts in a list, so tests can count the copies and leave the desktop's
        // clipboard alone.
        dialog->setClipboardWriter([this](const QString& text) { clipboard.append(text); });
        // The spies attach after construction, so they would miss a signal emitted by the
        // constructor itself.
        linkReady = std::make_unique<QSignalSpy>(dialog.get(), &CloudShareDialog::linkReady);
        quickFailed = std::make_unique<QSignalSpy>(dialog.get(), &CloudShareDialog::quickShareFailed);
    }

    // Returns null when no child of that type has the name. Tests use this to prove a widget is
    // absent, while the getters below dereference the result and need the child to exist.
    template <typename T> T* child(const char* name) const
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    QString status() const { return child<QLabel>("cloudStatus")->text(); }
    QString accountStatus() const { return child<QLabel>("cloudAccountStatus")->text(); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QLineEdit* fileName() const { return child<QLineEdit>("cloudFileName"); }
    QString link() const { return child<QLineEdit>("cloudShareLink")->text(); }
    QProgressBar* progress() const { return child<QProgressBar>("cloudProgress"); }
    // The cancel button doubles as the state display: it reads "Schließen" when nothing is running
    // and "Abbrechen" during work. Tests wait on this instead of on internals.
    bool idle() const { return button("cloudCancel")->text() == QStringLiteral("Schließen"); }

    // Members are destroyed in reverse order, so the store and the fake provider must stay above
    // the dialog that points to them.
    FakeCredentialStore store;
    FakeCloudProvider cloud;
    std::unique_ptr<CloudShareDialog> dialog;
    QStringList clipboard;
    std::unique_ptr<QSignalSpy> linkReady;
    std::unique_ptr<QSignalSpy> quickFailed;
};

// Searches the parent window, not the dialog, because the backdrop covers the window. Null means
// that no backdrop is there.
QWidget* backdropOf(QWidget* window)
{
    return window->findChild<QWidget*>(QStringLiteral("cloudQuickShareBackdrop"));
}

} // namespace

class TestCloudShareDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registrationNotApproved();
    void noStoredAccount();
    void sameImageTwiceReusesTheLink();
    void dialogOpenedForSharedContentCopiesAtOnce();
    void fileNames_data();
    void fileNames();
    void videoChangedDuringExport();
    void refusedVideoShowsTheExportReason();
    void resultWithoutHttpsLink();
    void cancelDuringExportKeepsTheDialog();
    void closingWhileCredentialsAreWritten();
    void uploadProgress();
    void disconnectAccount();
    void emailLink();
    void imageShareThroughPCloud();

    void quickShareWithoutAccountOpensTheDialog();
    void quickShareOfASharedImage();
    void quickShareUploadFails();
    void quickShareWithoutParent();

private:
    QString videoCopy();
    void rememberFor(const ShareContent& content, const QUrl& url);

    // Holds the one recording made for the whole run. Tests work on copies in m_work, which init()
    // replaces each time, because some of them alter the file.
    QTemporaryDir m_fixtures;
    QString m_video;
    std::unique_ptr<QTemporaryDir> m_work;
};

void TestCloudShareDialog::initTestCase()
{
    QVERIFY(m_fixtures.isValid());
    test::FixtureVideoSpec spec;
    spec.seconds = 1;
    spec.size = QSize(96, 64);
    m_video = test::makeFixtureVideo(m_fixtures.filePath(QStringLiteral("recording.mp4")), spec);
    QVERIFY(!m_video.isEmpty());
}

void TestCloudShareDialog::init()
{
    // A link left over from an earlier test would be reused for the same image and the expected
    // upload would not happen. Removing a directory that does not exist also counts as success.
    QVERIFY(QDir(sharedLinksDirectory()).removeRecursively());
    m_work = std::make_unique<QTemporaryDir>();
}

void TestCloudShareDialog::cleanup()
{
    QDir(sharedLinksDirectory()).removeRecursively();
}

QString TestCloudShareDialog::videoCopy()
{
    // QFile::copy() does not overwrite, so the name has to be new. The entry count, which includes
    // "." and "..", supplies it: video-2.mp4 in an empty directory, then video-3.mp4.
    const QString path = m_work->filePath(QStringLiteral("video-%1.mp4").arg(QDir(m_work->path()).count()));
    return QFile::copy(m_video, path) ? path : QString();
}

// Writes a link as if an earlier share had made it, filed under account() and the digest of the
// content. It must run before the dialog looks for the link. A failing QVERIFY here marks the test
// as failed but returns only from this helper.
void TestCloudShareDialog::rememberFor(const ShareContent& content, const QUrl& url)
{
    const QString key = sharedAccountKey(QStringLiteral("pcloud"), {"token-abc", QStringLiteral("api.pcloud.com")});
    QVERIFY(rememberSharedLink(sharedLinksDirectory(), key, sharedContentDigest(content, nullptr),
        {url, QStringLiteral("Früher.png"), QStringLiteral("1")}));
}

void TestCloudShareDialog::registrationNotApproved()
{
    Share share(test::imageShareContent(), CloudShareDialog::Dialog, nullptr, QStringLiteral(""), false);
    QTRY_VERIFY(share.idle());
    QCOMPARE(share.status(), QStringLiteral("Die pCloud-Anmeldung wartet noch auf die Freischaltung für Orvanthelix."));
    QCOMPARE(share.accountStatus(), QStringLiteral("Noch nicht verbunden"));
    QVERIFY(!share.button("cloudConnect")->isEnabled());
    // This state has to be settled without asking the store for an account.
    QVERIFY(share.store.calls.isEmpty());
}

void TestCloudShareDialog::noStoredAccount()
{
    Share share(test::imageShareContent(), CloudShareDialog::Dialog, nullptr, kClientId, false);
    QTRY_VERIFY(share.idle());
    QCOMPARE(share.accountStatus(), QStringLiteral("Noch nicht verbunden"));
    // Having no account is no error, so the status stays empty; the user can connect but not yet
    // upload.
    QCOMPARE(share.status(), QString());
    QVERIFY(share.button("cloudConnect")->isEnabled());
    QVERIFY(!share.button("cloudUpload")->isEnabled());
}

void TestCloudShareDialog::sameImageTwiceReusesTheLink()
{
    const ShareContent content = test::imageShareContent();
    {
        // The inner scope destroys the first dialog, so the second one can know the link only from
        // disk.
        Share first(content);
        QTRY_VERIFY(first.idle());
        QCOMPARE(first.accountStatus(), QStringLiteral("Mit pCloud verbunden"));
        QVERIFY(first.button("cloudUpload")->isEnabled());
        first.button("cloudUpload")->click();
        // The request arrives from the event loop some time after the click, hence the wait.
        QTRY_COMPARE(first.cloud.shares.size(), 1);
        QCOMPARE(first.cloud.shares[0].request.fileName, first.fileName()->text());
        QCOMPARE(first.cloud.shares[0].credentials.accessToken, QByteArray("token-abc"));
        // The escape ends after 89 because P is no hex digit, so this compares the first four
        // bytes of a PNG file.
        QVERIFY(first.cloud.shares[0].fileBytes.startsWith("\x89PNG"));
        // The fake emits its result directly, so the checks below need no waiting.
        first.cloud.succeed(kLink);
        QCOMPARE(first.clipboard, QStringList{kLink.toString()});
        QCOMPARE(first.linkReady->size(), 1);
        QCOMPARE(first.status(), kCreated);
        QCOMPARE(first.link(), kLink.toString());
    }

    Share second(content);
    // No click: finding the remembered link is enough to copy it and emit linkReady.
    QTRY_COMPARE(second.linkReady->size(), 1);
    QCOMPARE(second.clipboard, QStringList{kLink.toString()});
    QCOMPARE(second.status(), kReused);
    QVERIFY(second.cloud.shares.isEmpty());
    QCOMPARE(second.button("cloudUpload")->text(), QStringLiteral("Erneut hochladen und Link ersetzen"));

    // With a link already known, the same button uploads anew on request.
    second.button("cloudUpload")->click();
    QTRY_COMPARE(second.cloud.shares.size(), 1);
    second.cloud.succeed(kSecondLink);
    QCOMPARE(second.status(), kCreated);
    const QString key = sharedAccountKey(QStringLiteral("pcloud"), {"token-abc", QStringLiteral("api.pcloud.com")});
    // The new link must replace the old one under the same account key and digest, not sit beside
    // it.
    QCOMPARE(findSharedLink(sharedLinksDirectory(), key, sharedContentDigest(content, nullptr)).url, kSecondLink);
}

void TestCloudShareDialog::dialogOpenedForSharedContentCopiesAtOnce()
{
    const ShareContent content = test::imageShareContent();
    rememberFor(content, kLink);
    Share share(content);
    QTRY_COMPARE(share.linkReady->size(), 1);
    QCOMPARE(share.linkReady->first().first().toUrl(), kLink);
    QCOMPARE(share.clipboard, QStringList{kLink.toString()});
    // The name comes from the remembered entry and not from a default for new images.
    QCOMPARE(share.fileName()->text(), QStringLiteral("Früher.png"));
    QVERIFY(share.idle());
}

void TestCloudShareDialog::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("only the extension") << ".png" << false;
    QTest::addRow("with a path") << "a/b.png" << false;
    QTest::addRow("another extension") << "x.mp4" << false;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("colon") << "a:b.png" << false;
    // The extension is compared without regard to case, and the next row shows that surrounding
    // blanks are trimmed before the check.
    QTest::addRow("upper-case extension") << "A.PNG" << true;
    QTest::addRow("blanks around") << "  Bild.png " << true;
}

void TestCloudShareDialog::fileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    Share share(test::imageShareContent());
    QTRY_VERIFY(share.idle());
    share.fileName()->setText(name);
    share.button("cloudUpload")->click();
    if (!accepted) {
        QCOMPARE(share.status(), QStringLiteral("Bitte einen Dateinamen ohne Pfad mit der Endung .png eingeben."));
        QVERIFY(share.idle());
        // An accepted upload starts only from the event loop, so checking at once would pass even
        // if one were on its way.
        QTest::qWait(20);
        QVERIFY(share.cloud.shares.isEmpty());
        return;
    }
    QTRY_COMPARE(share.cloud.shares.size(), 1);
    // The name keeps its case: "A.PNG" is sent as "A.PNG", while "  Bild.png " becomes "Bild.png".
    QCOMPARE(share.cloud.shares[0].request.fileName, name.trimmed());
}

void TestCloudShareDialog::videoChangedDuringExport()
{
    const QString video = videoCopy();
    Share share(test::videoShareContent(video));
    QTRY_VERIFY(share.idle());
    share.button("cloudUpload")->click();
    // The export must be under way already when click() returns, or the change below would come
    // too early to count as one during it.
    QVERIFY(!share.idle());
    // The recording changes after the first digest, while the export runs.
    QFile file(video);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write("x"), 1);
    // Closing flushes the byte to disk, where the dialog's later comparison has to see it.
    file.close();
    // The change is reported only after a real export has run, so the limit is far above the usual
    // one.
    QTRY_VERIFY_WITH_TIMEOUT(share.idle(), 60000);
    QCOMPARE(share.status(), QStringLiteral(
        "Die Videodatei wurde während der Vorbereitung geändert. Bitte den Teilen-Dialog erneut öffnen."));
    QVERIFY(share.cloud.shares.isEmpty());
}

void TestCloudShareDialog::refusedVideoShowsTheExportReason()
{
    ShareContent content = test::videoShareContent(videoCopy());
    // The segment still spans the probed length, so a duration of 0 makes the content contradict
    // itself and the export has to refuse it.
    content.media.durationMs = 0;
    Share share(content);
    QTRY_VERIFY(share.idle());
    share.button("cloudUpload")->click();
    QTRY_VERIFY(share.idle());
    // Only the fixed beginning is compared; the reason that follows it is left open.
    QVERIFY2(share.status().startsWith(QStringLiteral("Exportziel oder Video ist ungültig. ")),
        qPrintable(share.status()));
    QVERIFY(share.cloud.shares.isEmpty());
}

void TestCloudShareDialog::resultWithoutHttpsLink()
{
    Share share(test::imageShareContent());
    QTRY_VERIFY(share.idle());
    share.button("cloudUpload")->click();
    QTRY_COMPARE(share.cloud.shares.size(), 1);
    // The provider reports success, but the link is http. The dialog must treat this as a failure
    // and neither copy, announce nor show the link.
    share.cloud.succeed(QUrl(QStringLiteral("http://u.pcloud.link/publink/show?code=XZ")));
    QCOMPARE(share.status(), QStringLiteral("Der Freigabelink konnte nicht erstellt werden. Bitte erneut teilen."));
    QVERIFY(share.clipboard.isEmpty());
    QVERIFY(share.linkReady->isEmpty());
    QCOMPARE(share.link(), QString());
}

void TestCloudShareDialog::cancelDuringExportKeepsTheDialog()
{
    Share share(test::videoShareContent(videoCopy()));
    share.dialog->show();
    QTRY_VERIFY(share.idle());
    share.button("cloudUpload")->click();
    // Checked without waiting, since the button has to offer cancelling as soon as the work
    // starts.
    QCOMPARE(share.button("cloudCancel")->text(), QStringLiteral("Abbrechen"));
    share.button("cloudCancel")->click();
    QTRY_VERIFY(share.idle());
    QCOMPARE(share.status(), kCancelled);
    QVERIFY(share.dialog->isVisible());
    QVERIFY(share.linkReady->isEmpty());
    QVERIFY(share.cloud.shares.isEmpty());

    // The first press ended the export and kept the dialog open; now that it is idle, the same
    // button closes it.
    share.button("cloudCancel")->click();
    QVERIFY(!share.dialog->isVisible());
}

void TestCloudShareDialog::closingWhileCredentialsAreWritten()
{
    Share share(test::imageShareContent(), CloudShareDialog::Dialog, nullptr, kClientId, false);
    // Setting this after construction is early enough because the dialog reads the store from the
    // event loop. The read is then held until deliverNext().
    share.store.deferred = true;
    share.dialog->show();
    QTRY_COMPARE(share.store.pending(), 1);
    share.store.deliverNext(); // nothing stored
    QVERIFY(share.idle());

    auto* auth = share.dialog->findChild<PCloudAuth*>();
    QVERIFY(auth);
    // Emitting the signal by hand stands for a finished sign-in, with no browser or network
    // involved.
    emit auth->completed({"token-new", QStringLiteral("eapi.pcloud.com")});
    QCOMPARE(share.store.calls.last(), QStringLiteral("write pcloud"));
    QVERIFY(!share.button("cloudCancel")->isEnabled());
    // Both ways of closing must be refused while the write is unanswered, so that its outcome is
    // not lost.
    share.dialog->reject();
    share.dialog->close();
    QVERIFY(share.dialog->isVisible());

    share.store.deliverNext();
    // The fake stored the token when write() was called; what the delivery brings is the dialog's
    // change to the connected state.
    QCOMPARE(share.store.stored.value(QStringLiteral("pcloud")).accessToken, QStringLiteral("token-new"));
    QCOMPARE(share.accountStatus(), QStringLiteral("Mit pCloud verbunden"));
    QTRY_VERIFY(share.idle());
    QVERIFY(share.button("cloudCancel")->isEnabled());
    QVERIFY(share.button("cloudUpload")->isEnabled());
}

void TestCloudShareDialog::uploadProgress()
{
    Share share(test::imageShareContent());
    QTRY_VERIFY(share.idle());
    share.button("cloudUpload")->click();
    QTRY_COMPARE(share.cloud.shares.size(), 1);
    emit share.cloud.progress(50, 200);
    QCOMPARE(share.progress()->maximum(), 100);
    // 50 of 200 bytes is 25 percent.
    QCOMPARE(share.progress()->value(), 25);
    emit share.cloud.progress(0, 0);
    // A maximum of 0 is how QProgressBar shows a busy state, used here because the total is
    // unknown.
    QCOMPARE(share.progress()->maximum(), 0);
    emit share.cloud.progress(300, 200);
    QCOMPARE(share.progress()->maximum(), 100);
    // 300 of 200 would be 150 percent, so the value is capped at 100.
    QCOMPARE(share.progress()->value(), 100);
}

void TestCloudShareDialog::disconnectAccount()
{
    Share share(test::imageShareContent());
    QTRY_VERIFY(share.idle());
    // Set only once the dialog is idle, or its first read would use up the scripted answer. The
    // scripted failure also leaves the entry in the store, so the account must still show as
    // connected.
    share.store.nextAnswer = CredentialResult{CredentialStatus::AccessDenied, {}, QStringLiteral("Zugriff verweigert (Test).")};
    share.button("cloudDisconnect")->click();
    QTRY_VERIFY(share.idle());
    QCOMPARE(share.status(), QStringLiteral("Zugriff verweigert (Test)."));
    QCOMPARE(share.accountStatus(), QStringLiteral("Mit pCloud verbunden"));

    // The script is spent, so this click really removes the entry.
    share.button("cloudDisconnect")->click();
    QTRY_VERIFY(share.idle());
    QCOMPARE(share.status(), QStringLiteral("Die Anmeldung auf diesem Gerät wurde entfernt."));
    QCOMPARE(share.accountStatus(), QStringLiteral("Noch nicht verbunden"));
    QVERIFY(!share.store.stored.contains(QStringLiteral("pcloud")));
    QVERIFY(!share.button("cloudUpload")->isEnabled());
    QVERIFY(share.button("cloudConnect")->isEnabled());
}

void TestCloudShareDialog::emailLink()
{
    MailHandler mail;
    const ShareContent content = test::imageShareContent();
    rememberFor(content, kLink);
    Share share(content);
    QTRY_COMPARE(share.linkReady->size(), 1);
    QVERIFY(share.button("cloudEmailLink")->isEnabled());
    share.button("cloudEmailLink")->click();
    // The subject carries the remembered file name and the body is the link alone.
    QCOMPARE(mail.opened, QList<QUrl>{mailtoUrl(QStringLiteral("Orvanthelix: Früher.png"), kLink.toString())});
    QCOMPARE(share.status(),
        QStringLiteral("E-Mail-Entwurf geöffnet. Empfänger und Nachricht kannst du im E-Mail-Programm ergänzen."));
}

void TestCloudShareDialog::imageShareThroughPCloud()
{
    test::FakeHttpsServer server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    // Without this the provider's TLS connection to the local server would fail on its
    // certificate.
    server.trustInThisProcess();
    test::FakePCloudApi api(server);
    PCloudEndpoints endpoints = builtInPCloudEndpoints();
    // Sends the calls for this location to the fake server; the account's host must be the same
    // one.
    endpoints.apiHostLocation1 = server.hostAndPort();
    PCloudProvider provider(nullptr, 60000, nullptr, endpoints);

    Share share(test::imageShareContent(), CloudShareDialog::Dialog, nullptr, kClientId, false, &provider);
    // Stored by hand because the default account names the public host. The dialog has not read
    // the store yet, as it does so from the event loop.
    share.store.stored.insert(QStringLiteral("pcloud"), account(server.hostAndPort()));
    QTRY_VERIFY(share.idle());
    share.button("cloudUpload")->click();
    QTRY_COMPARE_WITH_TIMEOUT(share.linkReady->size(), 1, 20000);
    QCOMPARE(share.clipboard, QStringList{QString::fromLatin1(api.link)});
    // The order matters: the folder must exist before the upload, and the link needs the uploaded
    // file.
    QCOMPARE(api.calledMethods(),
        (QList<QByteArray>{"createfolderifnotexists", "uploadfile", "getfilepublink"}));
    QCOMPARE(share.status(), kCreated);

    const QString key = sharedAccountKey(QStringLiteral("pcloud"), {"token-abc", server.hostAndPort()});
    // A freshly built image gives the same digest, since the digest follows the content and not
    // the object.
    const SharedLink remembered =
        findSharedLink(sharedLinksDirectory(), key, sharedContentDigest(test::imageShareContent(), nullptr));
    QCOMPARE(remembered.url, QUrl(QString::fromLatin1(api.link)));
    QCOMPARE(remembered.fileId, QString::number(api.fileId));
    QCOMPARE(remembered.name, share.fileName()->text());
}

void TestCloudShareDialog::quickShareWithoutAccountOpensTheDialog()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    Share share(test::imageShareContent(), CloudShareDialog::QuickShare, &window, kClientId, false);
    QTRY_VERIFY(share.dialog->isVisible());
    // Quick share needs an account, so the dialog turns itself into the full one for connecting.
    // This is a change of mode and not a failure, so there is no card, backdrop or failure signal.
    QCOMPARE(share.dialog->mode(), CloudShareDialog::Dialog);
    QCOMPARE(share.accountStatus(), QStringLiteral("Noch nicht verbunden"));
    QVERIFY(!share.child<QWidget>("cloudQuickShareCard"));
    QVERIFY(!backdropOf(&window));
    QVERIFY(share.quickFailed->isEmpty());
}

void TestCloudShareDialog::quickShareOfASharedImage()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    const ShareContent content = test::imageShareContent();
    rememberFor(content, kLink);
    Share share(content, CloudShareDialog::QuickShare, &window);
    auto* closeTimer = share.child<QTimer>("cloudQuickShareCloseTimer");
    QVERIFY(closeTimer);
    // The real delay is checked first and then cut to 300 ms to keep the test short.
    QCOMPARE(closeTimer->interval(), 4000);
    closeTimer->setInterval(300);

    QTRY_COMPARE(share.linkReady->size(), 1);
    QVERIFY(share.dialog->isVisible());
    QVERIFY(share.child<QWidget>("cloudQuickShareCard")->isVisible());
    QCOMPARE(share.status(), kCopiedCard);
    QCOMPARE(share.clipboard, QStringList{kLink.toString()});
    QVERIFY(share.cloud.shares.isEmpty());
    QWidget* backdrop = backdropOf(&window);
    QVERIFY(backdrop);
    QCOMPARE(backdrop->geometry(), window.rect());
    window.resize(900, 700);
    // The backdrop must follow the window's size without being asked.
    QCOMPARE(backdrop->geometry(), QRect(0, 0, 900, 700));

    // The card ignores Escape and reject(); the timer is what closes it, with the result Accepted.
    QTest::keyClick(share.dialog.get(), Qt::Key_Escape);
    share.dialog->reject();
    QVERIFY(share.dialog->isVisible());

    QTRY_VERIFY(!share.dialog->isVisible());
    QCOMPARE(share.dialog->result(), int(QDialog::Accepted));
    QVERIFY(!backdropOf(&window));
    QVERIFY(share.quickFailed->isEmpty());
}

void TestCloudShareDialog::quickShareUploadFails()
{
    QWidget window;
    window.show();
    Share share(test::imageShareContent(), CloudShareDialog::QuickShare, &window);
    // Quick share starts the upload by itself, without a click.
    QTRY_COMPARE(share.cloud.shares.size(), 1);
    QVERIFY(share.dialog->isVisible());
    QVERIFY(backdropOf(&window));

    share.cloud.finish({2, {}, QStringLiteral("pCloud ist nicht erreichbar (Test)."), {}, false});
    QCOMPARE(share.quickFailed->size(), 1);
    QCOMPARE(share.quickFailed->first().first().toString(), QStringLiteral("pCloud ist nicht erreichbar (Test)."));
    QVERIFY(!share.dialog->isVisible());
    QVERIFY(!backdropOf(&window));
    QVERIFY(share.linkReady->isEmpty());
    // Gives the event loop time to deliver a second failure signal, which must not come.
    QTest::qWait(20);
    QCOMPARE(share.quickFailed->size(), 1);
}

void TestCloudShareDialog::quickShareWithoutParent()
{
    const ShareContent content = test::imageShareContent();
    rememberFor(content, kLink);
    Share share(content, CloudShareDialog::QuickShare);
    QTRY_COMPARE(share.linkReady->size(), 1);
    QVERIFY(share.dialog->isVisible());
    QVERIFY(share.child<QWidget>("cloudQuickShareCard"));
    // With no parent window to search, all widgets of the application are checked for a stray
    // backdrop.
    for (QWidget* widget : QApplication::allWidgets())
        QVERIFY(widget->objectName() != QStringLiteral("cloudQuickShareBackdrop"));
}

// The moc include has to stay below: the Q_OBJECT classes are declared in this source file, so
// their generated code must be compiled with it.
ORVANTHELIX_TEST_MAIN(TestCloudShareDialog)
#include "tst_cloud_share_dialog.moc"
