/*
 * Runs the update dialog over real TLS connections to a server in the same process and checks what
 * scripted answers can't show: certificate trust, an unfollowed redirect and a transfer that
 * stalls. init() starts a server, points TMPDIR to a fresh folder and resets the default TLS
 * configuration, so a test that needs a connection has to call trustInThisProcess() itself.
 * serveRelease() then installs the answers, and openDialog() starts the check against the server's
 * address. Trust and answers have to be in place before the dialog opens.
 */
#include "support/TestMain.h"

#include "mainwindow/UpdateDialog.h"
#include "support/FakeHttpsServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>

using namespace orvanthelix;
using orvanthelix::test::FakeHttpsServer;
using orvanthelix::test::HttpsRequest;
using orvanthelix::test::HttpsResponse;

namespace {

const QByteArray kReleasePath = "/downloads/releases/1.6.0/Orvanthelix-1.6.0-Windows-x64.exe";

QByteArray installerBytes()
{
    QByteArray bytes(1024 * 1024, Qt::Uninitialized);
    // The i / 509 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte
    // 512 is 6656 + 1, which is 1 after the mask.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 13 + i / 509) & 0xff);
    return bytes;
}

} // namespace

// The update dialog over its own network access manager against a local
// HTTPS server that serves a release as the vendor's site does.
class UpdateDialogHttpsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void untrustedCertificateFailsTheCheck();
    void releaseIsCheckedLoadedAndVerified();
    void silentServerEndsAfterTheTransferTimeout();

private:
    std::unique_ptr<UpdateDialog> openDialog();
    // Serves the release; the installer request stalls when asked to.
    void serveRelease(bool stallInstaller);
    static QString status(UpdateDialog& dialog);

    // The process-wide TLS configuration from before any test, which does not know the server's
    // certificate.
    QSslConfiguration m_untrusted;
    std::unique_ptr<FakeHttpsServer> m_server;
    std::unique_ptr<QTemporaryDir> m_temporary;
    QByteArray m_savedTmpdir;
    // Built once per test object, so the handler, the checksum and the final comparison all use
    // the same bytes.
    const QByteArray m_installer = installerBytes();
};

void UpdateDialogHttpsTest::initTestCase()
{
    m_untrusted = QSslConfiguration::defaultConfiguration();
}

void UpdateDialogHttpsTest::init()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5.1"));
    // The default configuration belongs to the whole process, so trust granted by one test would
    // otherwise reach the next.
    QSslConfiguration::setDefaultConfiguration(m_untrusted);
    m_server = std::make_unique<FakeHttpsServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temporary->isValid());
    m_savedTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temporary->path()));
}

void UpdateDialogHttpsTest::cleanup()
{
    qputenv("TMPDIR", m_savedTmpdir);
    m_server.reset();
    m_temporary.reset();
    QSslConfiguration::setDefaultConfiguration(m_untrusted);
}

std::unique_ptr<UpdateDialog> UpdateDialogHttpsTest::openDialog()
{
    // The address is only known once the server has started, so init() has to run before this.
    const UpdateSource source{m_server->url(QString()),
        UpdatePlatformTarget{QStringLiteral("windows-x64"), QStringLiteral("Windows-x64.exe")}};
    // The null network makes the dialog use its own manager, so its real request settings are
    // exercised.
    return std::make_unique<UpdateDialog>(nullptr, nullptr, source);
}

void UpdateDialogHttpsTest::serveRelease(bool stallInstaller)
{
    const QByteArray checksum = QCryptographicHash::hash(m_installer, QCryptographicHash::Sha256).toHex()
        + "  *Orvanthelix-1.6.0-Windows-x64.exe\n";
    // The handler runs long after this function has returned, so the checksum is captured by
    // value. The installer is reached through this, which outlives the server.
    m_server->setHandler([this, checksum, stallInstaller](const HttpsRequest& request) {
        HttpsResponse response;
        response.contentType = "application/octet-stream";
        if (request.method == "HEAD" && request.target == "/downloads/latest/windows-x64") {
            response.status = 302;
            // The location is a path without a host, which the dialog resolves against the address
            // it checked.
            response.headers = {{"Location", kReleasePath}};
        } else if (request.method == "GET" && request.target == kReleasePath + ".sha256") {
            response.body = checksum;
        } else if (request.method == "GET" && request.target == kReleasePath) {
            if (stallInstaller)
                return HttpsResponse::stalled();
            response.body = m_installer;
        } else {
            response.status = 404;
        }
        return response;
    });
}

QString UpdateDialogHttpsTest::status(UpdateDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("updateStatus"))->text();
}

void UpdateDialogHttpsTest::untrustedCertificateFailsTheCheck()
{
    serveRelease(false);
    auto dialog = openDialog();
    // Ten seconds instead of the usual five of QTRY_COMPARE, to leave room for a real connection.
    QTRY_COMPARE_WITH_TIMEOUT(
        status(*dialog), QStringLiteral("Die Updateprüfung ist fehlgeschlagen. Bitte versuche es erneut."), 10000);
    QVERIFY(m_server->requests().isEmpty()); // no request passed the handshake
}

void UpdateDialogHttpsTest::releaseIsCheckedLoadedAndVerified()
{
    m_server->trustInThisProcess();
    serveRelease(false);
    auto dialog = openDialog();
    QSignalSpy requested(dialog.get(), &UpdateDialog::installRequested);
    auto* install = dialog->findChild<QPushButton*>(QStringLiteral("installUpdateButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!install->isHidden(), 10000);
    // The button also appears after a failed check, with another text, so its being visible does
    // not yet prove an offer.
    QCOMPARE(install->text(), QStringLiteral("Update installieren"));
    install->click();
    QTRY_COMPARE_WITH_TIMEOUT(status(*dialog), QStringLiteral("Der Installer ist bereit."), 10000);
    QCOMPARE(requested.count(), 1);

    // One check, the checksum and the installer: the redirect was read, not followed.
    QList<QByteArray> seen;
    for (const HttpsRequest& request : m_server->requests())
        seen.append(request.method + ' ' + request.target);
    // A followed redirect would show up as an additional request for the installer between the
    // check and the checksum.
    QCOMPARE(seen, (QList<QByteArray>{"HEAD /downloads/latest/windows-x64", "GET " + kReleasePath + ".sha256",
                       "GET " + kReleasePath}));

    const QStringList folders = QDir(m_temporary->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    QFile file(m_temporary->filePath(folders.first() + QStringLiteral("/Orvanthelix-1.6.0-Windows-x64.exe")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_installer);
}

void UpdateDialogHttpsTest::silentServerEndsAfterTheTransferTimeout()
{
    m_server->trustInThisProcess();
    serveRelease(true);
    auto dialog = openDialog();
    auto* install = dialog->findChild<QPushButton*>(QStringLiteral("installUpdateButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!install->isHidden(), 10000);
    // Set after the check has finished, so only the checksum and installer requests are held to
    // 300 ms. With the normal 30 seconds, the wait of 10 seconds below would run out first.
    dialog->setTransferTimeout(300);
    install->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        status(*dialog), QStringLiteral("Der Installer konnte nicht vollständig heruntergeladen werden."), 10000);
    // The aborted transfer has to take its download folder with it.
    QVERIFY(QDir(m_temporary->path()).isEmpty());
}

ORVANTHELIX_TEST_MAIN(UpdateDialogHttpsTest)
#include "tst_update_dialog_https.moc"
