/*
 * Drives the update dialog from the check through checksum and download to the hand-over, with
 * scripted answers in place of a server. A test queues the requests it expects in m_network, opens
 * a dialog, whose check starts by itself, and clicks the install button, which installs or retries
 * depending on the state. Results are read from outside: status label, button, progress bar,
 * recorded requests and the contents of a temporary folder that TMPDIR points to. init() and
 * cleanup() renew the network and the folder for each test row, and cleanup() fails on a request
 * that was not queued. Expectations therefore have to be queued before the step that triggers
 * them.
 */
#include "support/TestMain.h"

#include "app/ProductInfo.h"
#include "mainwindow/UpdateDialog.h"
#include "support/ScriptedNetwork.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace orvanthelix;
using orvanthelix::test::ScriptedAnswer;
using orvanthelix::test::ScriptedNetwork;

namespace {

// No port and no path, so the https default port applies and a redirect naming another port counts
// as a different origin.
const QUrl kBase(QStringLiteral("https://updates.example"));
const QUrl kCheckUrl(QStringLiteral("https://updates.example/downloads/latest/windows-x64"));
const QString kInstallerName = QStringLiteral("Orvanthelix-1.6.0-Windows-x64.exe");

// The dialog's texts are compared literally, so a changed wording in the dialog has to be changed
// here too.
const QString kChecking = QStringLiteral("Orvanthelix prüft, ob ein Update verfügbar ist …");
const QString kCheckFailed = QStringLiteral("Die Updateprüfung ist fehlgeschlagen. Bitte versuche es erneut.");
const QString kUpToDate = QStringLiteral("Orvanthelix ist auf dem neuesten Stand.");
const QString kChecksumUnreadable = QStringLiteral("Die Prüfsumme des Installers konnte nicht gelesen werden.");
const QString kLoadingChecksum = QStringLiteral("Die Prüfsumme des Installers wird geladen …");
const QString kDigestMismatch = QStringLiteral("Die Prüfsumme stimmt nicht mit dem heruntergeladenen Installer überein.");
const QString kIncomplete = QStringLiteral("Der Installer konnte nicht vollständig heruntergeladen werden.");
const QString kCannotSave = QStringLiteral("Der Installer konnte nicht auf diesem Rechner gespeichert werden.");
const QString kReady = QStringLiteral("Der Installer ist bereit.");
const QString kRetry = QStringLiteral("Download wiederholen");

// A fixed target makes the dialog offer Windows installers whatever system the tests run on; the
// standard source has no target here.
UpdateSource windowsSource()
{
    return UpdateSource{kBase, UpdatePlatformTarget{QStringLiteral("windows-x64"), QStringLiteral("Windows-x64.exe")}};
}

QString releasePath(const QString& version)
{
    // arg() replaces both places marked %1, so folder and file name carry the same version: 1.6.0
    // gives /downloads/releases/1.6.0/Orvanthelix-1.6.0-Windows-x64.exe.
    return QStringLiteral("/downloads/releases/%1/Orvanthelix-%1-Windows-x64.exe").arg(version);
}

QUrl releaseUrl(const QString& version = QStringLiteral("1.6.0"))
{
    QUrl url = kBase;
    url.setPath(releasePath(version));
    return url;
}

// The checksum lies beside the installer: the suffix is appended to the whole path, after .exe,
// and does not replace the extension.
QUrl checksumAddress()
{
    QUrl url = releaseUrl();
    url.setPath(url.path() + QStringLiteral(".sha256"));
    return url;
}

QByteArray checksumOf(const QByteArray& bytes)
{
    // toHex() yields 64 lower-case digits for the 32-byte digest. The checksum rows build on that
    // length.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray installerBytes(qsizetype size)
{
    // The buffer may start uninitialized because the loop below writes each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // i * 7 alone would repeat every 256 bytes. The slow i / 251 term shifts the pattern, so
    // swapped or repeated blocks change the content: byte 0 is 0, while byte 256 is 1792 + 1,
    // which is 1 after the mask.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

QString offeredText(const QString& version)
{
    return QStringLiteral("Orvanthelix %1 ist verfügbar. Für die Installation wird Orvanthelix geschlossen. Speichere "
                          "offene Projekte, wenn du dazu aufgefordert wirst.")
        .arg(version);
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well, so rows share no network, folder
// or application version. Dialogs are local to the test functions and are gone before cleanup()
// destroys the network they point to.
class UpdateDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void withoutTargetNothingIsOffered();
    void checkAnswers_data();
    void checkAnswers();
    void failedCheckChecksAgain();
    void everyRequestIsManualUncachedAndBounded();
    void checksumFiles_data();
    void checksumFiles();
    void wrongDigestLeavesNothingAndRetryLoadsTheChecksumAgain();
    void incompleteDownloads_data();
    void incompleteDownloads();
    void missingTemporaryFolderRefusesTheDownload();
    void progressFollowsTheBytes();
    void readyInstallerWaitsForTheHost();
    void theDialogTakesItsFolderAlong_data();
    void theDialogTakesItsFolderAlong();

private:
    std::unique_ptr<UpdateDialog> openDialog();
    // The dialog offering release 1.6.0 to the running 1.5.1.
    std::unique_ptr<UpdateDialog> offeringDialog();
    // Expects the checksum and the installer GETs of release 1.6.0.
    void expectDownload(const QByteArray& checksumBody, const ScriptedAnswer& installer);
    QString status(UpdateDialog& dialog) const;
    QPushButton* installButton(UpdateDialog& dialog) const;
    QProgressBar* progressBar(UpdateDialog& dialog) const;
    // What the temporary folder holds, as paths relative to it.
    QStringList temporaryContents() const;

    std::unique_ptr<ScriptedNetwork> m_network;
    std::unique_ptr<QTemporaryDir> m_temporary;
    // The value of TMPDIR before the test, held from init() to cleanup().
    QByteArray m_savedTmpdir;
};

void UpdateDialogTest::init()
{
    // The dialog compares the offered release with the application version, so it has to be set
    // before a dialog opens. Setting it here also undoes what a checkAnswers() row left behind.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5.1"));
    m_network = std::make_unique<ScriptedNetwork>();
    // Created while TMPDIR still has its old value, so this folder lies in the usual temporary
    // location. Only what is created after the qputenv() below lands inside it.
    m_temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temporary->isValid());
    m_savedTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temporary->path()));
}

void UpdateDialogTest::cleanup()
{
    // Comes first because a failing QVERIFY2 returns at once, and the next test must not inherit
    // the redirected TMPDIR.
    qputenv("TMPDIR", m_savedTmpdir);
    QVERIFY2(m_network->unexpected().isEmpty(), qPrintable(m_network->unexpected().join(QLatin1Char('\n'))));
    m_network.reset();
    m_temporary.reset();
}

std::unique_ptr<UpdateDialog> UpdateDialogTest::openDialog()
{
    // The dialog gets a bare pointer to the scripted network, which stays owned by the test object
    // and has to outlive the dialog.
    return std::make_unique<UpdateDialog>(nullptr, m_network.get(), windowsSource());
}

std::unique_ptr<UpdateDialog> UpdateDialogTest::offeringDialog()
{
    // Queued before the dialog exists, since opening it already sends the HEAD request.
    m_network->expect(QNetworkAccessManager::HeadOperation, kCheckUrl,
        ScriptedAnswer::redirect(302, releaseUrl().toEncoded()));
    auto dialog = openDialog();
    // On failure QTRY_COMPARE executes a plain return, which does not compile in a function that
    // returns a value. The lambda gives it a void function to leave; the failure is still recorded
    // for the running test.
    [&] { QTRY_COMPARE(status(*dialog), offeredText(QStringLiteral("1.6.0"))); }();
    return dialog;
}

void UpdateDialogTest::expectDownload(const QByteArray& checksumBody, const ScriptedAnswer& installer)
{
    m_network->expect(QNetworkAccessManager::GetOperation, checksumAddress(), ScriptedAnswer::ok(checksumBody));
    m_network->expect(QNetworkAccessManager::GetOperation, releaseUrl(), installer);
}

QString UpdateDialogTest::status(UpdateDialog& dialog) const
{
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("updateStatus"));
    // A placeholder instead of a null dereference: a renamed or missing label then shows up as
    // readable text in the failed comparison.
    return label ? label->text() : QStringLiteral("<no status label>");
}

QPushButton* UpdateDialogTest::installButton(UpdateDialog& dialog) const
{
    // The same button serves installing, checking again and repeating the download, so tests tell
    // these states apart by its text and by whether it is hidden.
    return dialog.findChild<QPushButton*>(QStringLiteral("installUpdateButton"));
}

QProgressBar* UpdateDialogTest::progressBar(UpdateDialog& dialog) const
{
    // Looked up by type alone, which is unambiguous only while the dialog has a single progress
    // bar.
    return dialog.findChild<QProgressBar*>();
}

QStringList UpdateDialogTest::temporaryContents() const
{
    QStringList entries;
    // Hidden and System are included so that dot files and special entries count as leftovers too.
    // With Subdirectories, a folder holding one file gives two entries: the folder and
    // folder/file.
    QDirIterator it(m_temporary->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(m_temporary->path()).relativeFilePath(it.next()));
    // The iterator returns entries in file system order. Sorting makes the list repeatable and
    // puts a folder ahead of its contents, because its path is a prefix of theirs.
    entries.sort();
    return entries;
}

void UpdateDialogTest::withoutTargetNothingIsOffered()
{
    // This system's own source: the vendor's site, and no installer for it.
    QCOMPARE(UpdateSource::standard().baseUrl, vendorWebsite());
    QVERIFY(UpdateSource::standard().target.isEmpty());

    // No source is passed, so the dialog falls back to the standard one, whose target was just
    // found to be empty.
    UpdateDialog dialog(nullptr, m_network.get());
    QCOMPARE(dialog.objectName(), QStringLiteral("updateDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Auf Updates prüfen"));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QVERIFY(dialog.minimumWidth() >= 440);
    bool versionShown = false;
    // The version label is found by its text among all labels, so its object name and position may
    // change freely.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        versionShown = versionShown || label->text() == QLatin1StringView("Installierte Version 1.5.1");
    QVERIFY(versionShown);
    QCOMPARE(status(dialog), QStringLiteral("Für dieses System ist keine Installation über Orvanthelix verfügbar."));
    // isHidden() rather than !isVisible(): the dialog is never shown here, so isVisible() would be
    // false for any child and prove nothing.
    QVERIFY(installButton(dialog)->isHidden());
    QVERIFY(progressBar(dialog)->isHidden());
    QCOMPARE(progressBar(dialog)->accessibleName(), QStringLiteral("Downloadfortschritt"));

    // Without a target there is nothing to ask for, so not even the check is sent.
    QVERIFY(m_network->requests().isEmpty());
    QVERIFY(!dialog.launchInstaller());

    // Closing is the one thing left to do.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QPushButton* close = nullptr;
    // Searches by caption and keeps the earlier match when a later button has another text; close
    // stays null if none matches, which the next check catches.
    for (QAbstractButton* button : buttons->buttons())
        close = button->text() == QStringLiteral("Schließen") ? qobject_cast<QPushButton*>(button) : close;
    QVERIFY(close && close->isDefault());
    close->click();
    QCOMPARE(rejected.count(), 1);
}

void UpdateDialogTest::checkAnswers_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<int>("statusCode");
    // The raw Location header. An empty value makes checkAnswers() start from a plain answer
    // without a redirect.
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected");
    // The caption expected on the button; an empty string means that the button has to stay
    // hidden.
    QTest::addColumn<QString>("button");

    const QByteArray release = releaseUrl().toEncoded();
    const QString retry = QStringLiteral("Erneut prüfen");
    const QString install = QStringLiteral("Update installieren");
    const int none = QNetworkReply::NoError;
    // These answers carry the very address that is accepted with a 302, so the status code alone
    // must lead to the refusal.
    for (const int code : {301, 303, 307, 200})
        QTest::addRow("%d to the release", code) << "1.5.1" << code << release << none << kCheckFailed << retry;
    // This row and the four after it each change one part of the good address: host, port, scheme,
    // query or fragment. A match of the path alone is not enough.
    QTest::addRow("302 to another host")
        << "1.5.1" << 302 << QByteArray("https://mirror.example") + releasePath("1.6.0").toLatin1() << none
        << kCheckFailed << retry;
    QTest::addRow("302 to another port")
        << "1.5.1" << 302 << QByteArray("https://updates.example:8443") + releasePath("1.6.0").toLatin1() << none
        << kCheckFailed << retry;
    QTest::addRow("302 to another scheme")
        << "1.5.1" << 302 << QByteArray("http://updates.example") + releasePath("1.6.0").toLatin1() << none
        << kCheckFailed << retry;
    QTest::addRow("302 with a query") << "1.5.1" << 302 << release + "?mirror=1" << none << kCheckFailed << retry;
    QTest::addRow("302 with a fragment") << "1.5.1" << 302 << release + "#x" << none << kCheckFailed << retry;
    // From here on the refused addresses are relative. A relative address is accepted further
    // down, so it is the file name or version that has to cause the refusal.
    QTest::addRow("302 with another suffix")
        << "1.5.1" << 302 << QByteArray("/downloads/releases/1.6.0/Orvanthelix-1.6.0-Linux-x64.AppImage") << none
        << kCheckFailed << retry;
    // The name ends in Windows-x64.exe as required, but %2F decodes to a slash, which would turn
    // it into a path with ../ steps. Checking prefix and suffix alone would let it through.
    QTest::addRow("302 with a name that climbs out")
        << "1.5.1" << 302 << QByteArray("/downloads/releases/1.6.0/Orvanthelix-1.6.0-..%2F..%2FWindows-x64.exe")
        << none << kCheckFailed << retry;
    // Folder and file name have to agree on the version, here 1.6.0 against 1.7.0.
    QTest::addRow("302 with two different versions")
        << "1.5.1" << 302 << QByteArray("/downloads/releases/1.6.0/Orvanthelix-1.7.0-Windows-x64.exe") << none
        << kCheckFailed << retry;
    QTest::addRow("302 to a version with a leading zero")
        << "1.5.1" << 302 << QByteArray("/downloads/releases/01.6.0/Orvanthelix-01.6.0-Windows-x64.exe") << none
        << kCheckFailed << retry;
    // Status and address are both good here, so this row shows that a reported network error
    // outweighs them.
    QTest::addRow("302 and a network error")
        << "1.5.1" << 302 << release << int(QNetworkReply::RemoteHostClosedError) << kCheckFailed << retry;
    QTest::addRow("404") << "1.5.1" << 404 << QByteArray() << none << kCheckFailed << retry;

    // Versions are compared number by number: 10 is greater than 9, whereas a text comparison
    // would place 1.10.0 before 1.9.9.
    QTest::addRow("1.10.0 is newer than 1.9.9")
        << "1.9.9" << 302 << releaseUrl("1.10.0").toEncoded() << none << offeredText("1.10.0") << install;
    QTest::addRow("a relative redirect is resolved against the check")
        << "1.5.1" << 302 << releasePath("1.6.0").toLatin1() << none << offeredText("1.6.0") << install;
    // An equal version is no update, and neither is the older one in the next row. Both are a
    // success without a button, not a failed check.
    QTest::addRow("the running release") << "1.9.9" << 302 << releaseUrl("1.9.9").toEncoded() << none << kUpToDate
                                         << QString();
    QTest::addRow("an older release") << "1.5.1" << 302 << releaseUrl("1.4.9").toEncoded() << none << kUpToDate
                                      << QString();
}

void UpdateDialogTest::checkAnswers()
{
    QFETCH(QString, running);
    QFETCH(int, statusCode);
    QFETCH(QByteArray, location);
    QFETCH(int, error);
    QFETCH(QString, expected);
    QFETCH(QString, button);

    QCoreApplication::setApplicationVersion(running);
    ScriptedAnswer answer = location.isEmpty() ? ScriptedAnswer() : ScriptedAnswer::redirect(statusCode, location);
    // Set again after the choice above because the answer without a location has not been given
    // the row's status yet.
    answer.status = statusCode;
    answer.error = QNetworkReply::NetworkError(error);
    m_network->expect(QNetworkAccessManager::HeadOperation, kCheckUrl, answer);

    auto dialog = openDialog();
    // Holds right after construction: the check has begun, but its answer needs the event loop,
    // which first runs in QTRY_VERIFY below.
    QCOMPARE(status(*dialog), kChecking);
    QVERIFY(installButton(*dialog)->isHidden());
    // Waits only for the check to end. The comparison after it then reports a wrong text at once
    // instead of waiting for the expected one until the timeout.
    QTRY_VERIFY(status(*dialog) != kChecking);
    QCOMPARE(status(*dialog), expected);
    QCOMPARE(installButton(*dialog)->isHidden(), button.isEmpty());
    if (!button.isEmpty())
        QCOMPARE(installButton(*dialog)->text(), button);
    QVERIFY(progressBar(*dialog)->isHidden());
    // Just the HEAD request, even for an accepted redirect: its address is read for the offer, and
    // nothing is loaded before the click.
    QCOMPARE(m_network->requests().size(), 1);
}

void UpdateDialogTest::failedCheckChecksAgain()
{
    ScriptedAnswer failure;
    failure.status = 503;
    // Two answers for the same address: the check on opening fails with 503, and the one started
    // by the button succeeds.
    m_network->expect(QNetworkAccessManager::HeadOperation, kCheckUrl, failure);
    m_network->expect(QNetworkAccessManager::HeadOperation, kCheckUrl,
        ScriptedAnswer::redirect(302, releaseUrl().toEncoded()));
    auto dialog = openDialog();
    QTRY_COMPARE(status(*dialog), kCheckFailed);

    installButton(*dialog)->click();
    QCOMPARE(status(*dialog), kChecking);
    QTRY_COMPARE(status(*dialog), offeredText(QStringLiteral("1.6.0")));
    // Zero shows that the click really sent a second request and that the offer does not come from
    // the first one.
    QCOMPARE(m_network->pendingExpectations(), 0);
}

void UpdateDialogTest::everyRequestIsManualUncachedAndBounded()
{
    const QByteArray installer = installerBytes(1000);
    auto dialog = offeringDialog();
    expectDownload(checksumOf(installer), ScriptedAnswer::ok(installer));
    installButton(*dialog)->click();
    QTRY_COMPARE(status(*dialog), kReady);

    // One check, then checksum and installer, in this order. The extra parentheses keep the commas
    // in the braces from splitting the macro's arguments.
    QCOMPARE(m_network->operations(),
        (QList<QNetworkAccessManager::Operation>{QNetworkAccessManager::HeadOperation,
            QNetworkAccessManager::GetOperation, QNetworkAccessManager::GetOperation}));
    for (const QNetworkRequest& request : m_network->requests()) {
        QCOMPARE(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
            int(QNetworkRequest::ManualRedirectPolicy));
        QCOMPARE(request.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(),
            int(QNetworkRequest::AlwaysNetwork));
        // The default of true makes a request without this attribute fail, so saving to the cache
        // has to be switched off explicitly.
        QCOMPARE(request.attribute(QNetworkRequest::CacheSaveControlAttribute, true).toBool(), false);
        QCOMPARE(request.transferTimeout(), kUpdateTransferTimeoutMs);
    }
    QCOMPARE(kUpdateTransferTimeoutMs, 30000);
    // 2147483648 is 2 GiB, one more than a signed 32-bit integer can hold, hence the 64-bit type.
    QCOMPARE(kInstallerByteLimit, qint64(2147483648LL));
}

void UpdateDialogTest::checksumFiles_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("statusCode");
    QTest::addColumn<bool>("accepted");
    // Tells whether the dialog cuts the checksum request off itself, as opposed to reading the
    // answer to its end and refusing it.
    QTest::addColumn<bool>("aborted");

    const QByteArray digits = checksumOf("installer");
    const QByteArray name = kInstallerName.toLatin1();
    QTest::addRow("64 digits") << digits << 200 << true << false;
    QTest::addRow("upper-case digits and a line break") << digits.toUpper() + "\r\n" << 200 << true << false;
    QTest::addRow("sha256sum's binary line") << digits + "  *" + name << 200 << true << false;
    QTest::addRow("a tab and the name") << digits + "\t" + name + "\n" << 200 << true << false;
    // 64 digits and 4032 spaces make exactly 4096 bytes, so the limit is inclusive and trailing
    // blanks do no harm.
    QTest::addRow("padded to the 4096-byte limit") << digits + QByteArray(4096 - 64, ' ') << 200 << true << false;
    QTest::addRow("another file name") << digits + "  *Orvanthelix-1.6.0-Windows-x64.msi" << 200 << false << false;
    QTest::addRow("the name with a path") << digits + "  downloads/" + name << 200 << false << false;
    // The extra character is itself a hexadecimal digit, so only the length is wrong; taking the
    // first 64 digits would accept it.
    QTest::addRow("65 digits") << digits + "a" << 200 << false << false;
    QTest::addRow("63 digits") << digits.left(63) << 200 << false << false;
    QTest::addRow("not hexadecimal") << QByteArray(64, 'g') << 200 << false << false;
    // The first line would be accepted on its own. The file must describe this one installer and
    // nothing else.
    QTest::addRow("a second line") << digits + "  " + name + "\n" + digits + "  other.exe" << 200 << false << false;
    QTest::addRow("empty") << QByteArray() << 200 << false << false;
    // One blank more than the accepted row, 4097 bytes in all. This is the one row in which the
    // request has to be aborted.
    QTest::addRow("4097 bytes") << digits + QByteArray(4097 - 64, ' ') << 200 << false << true;
    QTest::addRow("status 404") << digits << 404 << false << false;
}

void UpdateDialogTest::checksumFiles()
{
    QFETCH(QByteArray, body);
    QFETCH(int, statusCode);
    QFETCH(bool, accepted);
    QFETCH(bool, aborted);

    auto dialog = offeringDialog();
    ScriptedAnswer checksum = ScriptedAnswer::ok(body);
    checksum.status = statusCode;
    m_network->expect(QNetworkAccessManager::GetOperation, checksumAddress(), checksum);
    // The installer request is queued only for a good checksum. After a refused one, cleanup()
    // would report it as unexpected. Held open, it keeps the dialog in the downloading state for
    // the checks below.
    if (accepted)
        m_network->expect(QNetworkAccessManager::GetOperation, releaseUrl(), ScriptedAnswer::heldOpen());
    installButton(*dialog)->click();
    QCOMPARE(status(*dialog), kLoadingChecksum);
    QVERIFY(installButton(*dialog)->isHidden());

    if (accepted) {
        QTRY_COMPARE(status(*dialog), QStringLiteral("Orvanthelix 1.6.0 wird heruntergeladen …"));
        QVERIFY(!progressBar(*dialog)->isHidden());
        QVERIFY(installButton(*dialog)->isHidden());
    } else {
        QTRY_COMPARE(status(*dialog), kChecksumUnreadable);
        QCOMPARE(installButton(*dialog)->text(), kRetry);
        QVERIFY(!installButton(*dialog)->isHidden());
        // A refused checksum leaves no download folder behind.
        QVERIFY(temporaryContents().isEmpty());
    }
    QCOMPARE(m_network->pendingExpectations(), 0);
    QCOMPARE(m_network->abortedUrls().contains(checksumAddress()), aborted);
}

void UpdateDialogTest::wrongDigestLeavesNothingAndRetryLoadsTheChecksumAgain()
{
    auto dialog = offeringDialog();
    // The checksum is well formed but belongs to other bytes, so the download completes and only
    // the comparison of the digests can fail.
    expectDownload(checksumOf("another installer"), ScriptedAnswer::ok(installerBytes(100000)));
    installButton(*dialog)->click();
    QTRY_COMPARE(status(*dialog), kDigestMismatch);
    QCOMPARE(installButton(*dialog)->text(), kRetry);
    QVERIFY(progressBar(*dialog)->isHidden());
    QVERIFY2(temporaryContents().isEmpty(), qPrintable(temporaryContents().join(QLatin1Char(' '))));

    // Only the checksum is queued for the retry. Reusing the old one and asking for the installer
    // directly would be an unexpected request and leave this expectation pending.
    m_network->expect(QNetworkAccessManager::GetOperation, checksumAddress(), ScriptedAnswer::heldOpen());
    installButton(*dialog)->click();
    QCOMPARE(status(*dialog), kLoadingChecksum);
    QCOMPARE(m_network->pendingExpectations(), 0);
}

void UpdateDialogTest::incompleteDownloads_data()
{
    QTest::addColumn<int>("statusCode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected");

    const int none = QNetworkReply::NoError;
    QTest::addRow("status 404") << 404 << installerBytes(5000) << none << kIncomplete;
    QTest::addRow("status 206") << 206 << installerBytes(5000) << none << kIncomplete;
    QTest::addRow("empty body") << 200 << QByteArray() << none << kIncomplete;
    // With the limit of 4096 set in incompleteDownloads(), 4097 bytes are refused, while the last
    // row shows that exactly 4096 still pass.
    QTest::addRow("one byte over the cap") << 200 << installerBytes(4097) << none << kIncomplete;
    QTest::addRow("connection lost") << 200 << installerBytes(5000) << int(QNetworkReply::RemoteHostClosedError)
                                     << kIncomplete;
    QTest::addRow("exactly the cap") << 200 << installerBytes(4096) << none << kReady;
}

void UpdateDialogTest::incompleteDownloads()
{
    QFETCH(int, statusCode);
    QFETCH(QByteArray, body);
    QFETCH(int, error);
    QFETCH(QString, expected);

    auto dialog = offeringDialog();
    // Lowers the cap from 2 GiB so that a few kilobytes reach it. It is set before the click that
    // starts the download.
    dialog->setInstallerByteLimit(4096);
    ScriptedAnswer installer = ScriptedAnswer::ok(body);
    installer.status = statusCode;
    installer.error = QNetworkReply::NetworkError(error);
    installer.chunkBytes = 1000;
    // The checksum matches the body in all rows, the empty one included, so a failure can't be put
    // down to a wrong digest.
    expectDownload(checksumOf(body), installer);
    installButton(*dialog)->click();
    // Accepts either outcome so that a wrong one is reported at once by the comparison below.
    QTRY_VERIFY(status(*dialog) == kIncomplete || status(*dialog) == kReady);
    QCOMPARE(status(*dialog), expected);
    if (expected == kIncomplete) {
        QCOMPARE(installButton(*dialog)->text(), kRetry);
        QVERIFY2(temporaryContents().isEmpty(), qPrintable(temporaryContents().join(QLatin1Char(' '))));
    }
}

void UpdateDialogTest::missingTemporaryFolderRefusesTheDownload()
{
    auto dialog = offeringDialog();
    const QString missing = m_temporary->filePath(QStringLiteral("missing"));
    // Changed after the dialog has opened, which works because the temporary location is looked up
    // when the download starts. cleanup() restores the variable.
    qputenv("TMPDIR", QFile::encodeName(missing));
    // Only the checksum: an installer request would be unexpected.
    m_network->expect(QNetworkAccessManager::GetOperation, checksumAddress(), ScriptedAnswer::ok(checksumOf("x")));
    installButton(*dialog)->click();
    QTRY_COMPARE(status(*dialog), kCannotSave);
    QCOMPARE(installButton(*dialog)->text(), kRetry);
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(temporaryContents().isEmpty());
    // The file system root is where the installer would land if an empty folder path were joined
    // with its name.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/") + kInstallerName));
}

void UpdateDialogTest::progressFollowsTheBytes()
{
    const qint64 mebibyte = 1024 * 1024;
    const QByteArray installer = installerBytes(4 * mebibyte);
    auto dialog = offeringDialog();
    // Held open so that the test can feed the installer by hand, piece by piece.
    expectDownload(checksumOf(installer), ScriptedAnswer::heldOpen());
    installButton(*dialog)->click();
    // Nothing pending means that the installer request has been sent too, so lastReply() below is
    // the installer's and not the checksum's.
    QTRY_COMPARE(m_network->pendingExpectations(), 0);
    QProgressBar* progress = progressBar(*dialog);
    QVERIFY(!progress->isHidden());
    QCOMPARE(progress->maximum(), 0); // busy until the size is known

    test::ScriptedReply* reply = m_network->lastReply();
    reply->respond(200);
    // The second argument is the total size, which takes the bar out of its busy state: 1 of 4 MiB
    // gives 25. The bar is read without waiting, so it has to follow within the call.
    reply->deliver(installer.left(mebibyte), installer.size());
    QCOMPARE(progress->maximum(), 100);
    QCOMPARE(progress->value(), 25);
    // One byte short of 3 MiB: 3145727 of 4194304 bytes is 74.99998 percent. Rounding to the
    // nearest number would show 75.
    reply->deliver(installer.mid(mebibyte, 2 * mebibyte - 1), installer.size());
    QCOMPARE(progress->value(), 74); // truncated, never rounded up
    // The remaining 1 MiB and one byte, which complete the content so that the digest matches.
    reply->deliver(installer.mid(3 * mebibyte - 1), installer.size());
    QCOMPARE(progress->value(), 100);
    reply->finish();
    QCOMPARE(status(*dialog), kReady);
    QVERIFY(progress->isHidden());
}

void UpdateDialogTest::readyInstallerWaitsForTheHost()
{
    const QByteArray installer = installerBytes(300000);
    auto dialog = offeringDialog();
    // Connected before the click so that a signal sent during the download is counted.
    QSignalSpy requested(dialog.get(), &UpdateDialog::installRequested);
    ScriptedAnswer answer = ScriptedAnswer::ok(installer);
    answer.chunkBytes = 65536;
    expectDownload(checksumOf(installer) + "  *" + kInstallerName.toLatin1() + "\n", answer);
    installButton(*dialog)->click();
    QTRY_COMPARE(status(*dialog), kReady);
    QCOMPARE(requested.count(), 1);
    QVERIFY(installButton(*dialog)->isHidden());
    QVERIFY(progressBar(*dialog)->isHidden());

    // One private folder holding the verified installer under its release name.
    const QStringList contents = temporaryContents();
    // The folder and the installer in it. Sorted, the folder comes first, so first() and last()
    // below can tell them apart.
    QCOMPARE(contents.size(), 2);
    QVERIFY2(contents.first().startsWith(QLatin1StringView("orvanthelix-update-")), qPrintable(contents.first()));
    QCOMPARE(contents.last(), contents.first() + QLatin1Char('/') + kInstallerName);
    const QString folder = m_temporary->filePath(contents.first());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Neither the group nor other users may read the folder; the mask leaves the owner's rights
    // out of the comparison.
    QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    QFile file(m_temporary->filePath(contents.last()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), installer);
    file.close();

    // Nothing is ever run here: the installer waits until the host gives up on it.
    QVERIFY(!dialog->launchInstaller());
    QVERIFY(QFileInfo::exists(file.fileName()));
    // Giving up deletes the folder with the verified installer, so the button offers a new
    // download. A later launchInstaller() must then fail and must not send installRequested again.
    dialog->cancelInstallation();
    QCOMPARE(status(*dialog), QStringLiteral("Die Installation wurde abgebrochen."));
    QCOMPARE(installButton(*dialog)->text(), kRetry);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!dialog->launchInstaller());
    QCOMPARE(requested.count(), 1);
}

void UpdateDialogTest::theDialogTakesItsFolderAlong_data()
{
    QTest::addColumn<bool>("finished");
    QTest::addRow("with a ready installer") << true;
    QTest::addRow("in the middle of the download") << false;
}

void UpdateDialogTest::theDialogTakesItsFolderAlong()
{
    QFETCH(bool, finished);
    const QByteArray installer = installerBytes(200000);
    auto dialog = offeringDialog();
    expectDownload(checksumOf(installer), finished ? ScriptedAnswer::ok(installer) : ScriptedAnswer::heldOpen());
    installButton(*dialog)->click();
    if (finished) {
        QTRY_COMPARE(status(*dialog), kReady);
    } else {
        QTRY_COMPARE(m_network->pendingExpectations(), 0);
        test::ScriptedReply* reply = m_network->lastReply();
        reply->respond(200);
        reply->deliver(installer.left(1000), installer.size());
    }
    // A ready installer counts as two entries, folder and file. In mid-download there is a single
    // entry, so the partial data does not yet appear as a file inside a folder.
    QCOMPARE(temporaryContents().size(), finished ? 2 : 1);

    // Destroying the dialog is the step under test: it has to remove the folder and abort a
    // running request.
    dialog.reset();
    QVERIFY2(temporaryContents().isEmpty(), qPrintable(temporaryContents().join(QLatin1Char(' '))));
    // A download does not go on without its dialog.
    QCOMPARE(m_network->abortedUrls(), finished ? QList<QUrl>() : QList<QUrl>{releaseUrl()});
}

// The class with Q_OBJECT is defined in this source file, so its moc output is included below,
// after the definition.
ORVANTHELIX_TEST_MAIN(UpdateDialogTest)
#include "tst_update_dialog.moc"
