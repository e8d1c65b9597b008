/*
 * Runs PCloudProvider against a fake HTTPS server in the test process and checks what it sends,
 * which results it reports and when it refuses or stops. A share goes through
 * createfolderifnotexists, uploadfile and getfilepublink, and most tests script a bad, stalled or
 * altered answer for one of these steps and then look at the single completed result. In that
 * result status 0 means shared, 1 cancelled and 2 failed, while uploaded and fileId tell whether
 * the upload was confirmed first. FakePCloudApi answers on top of FakeHttpsServer, and both are
 * rebuilt for each test run. The last test needs no share and checks the rules for share links
 * directly.
 */
#include "share/PCloudProvider.h"

#include "share/PCloudShareLink.h"

#include "FakePCloudApi.h"
#include "support/FakeHttpsServer.h"
#include "support/TestMain.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>

using namespace orvanthelix;
using test::FakeHttpsServer;
using test::FakePCloudApi;
using test::HttpsRequest;
using test::HttpsResponse;

namespace {

const QByteArray kToken = "pc-Token_0123456789";
// The expected user messages are spelled out in full, so a changed wording in the provider fails
// here until both sides agree.
const QString kInvalidConnection =
    QStringLiteral("Die pCloud-Verbindung ist ungültig. Bitte das Konto erneut verbinden.");
const QString kInvalidFile = QStringLiteral("Die Datei für das Teilen ist ungültig.");
const QString kUnreadable = QStringLiteral("Die Datei für das Teilen konnte nicht gelesen werden oder ist leer.");
const QString kChanged = QStringLiteral("Die Datei wurde während der Vorbereitung verändert. Bitte erneut teilen.");
const QString kInvalidAnswer = QStringLiteral("pCloud hat eine ungültige Antwort geliefert.");
// Expected when the upload answer does not hold a metadata list with exactly one entry.
// kNotComplete is for a single entry whose fields do not confirm the file.
const QString kNotUnique = QStringLiteral(
    "pCloud hat den Upload nicht eindeutig bestätigt. Bitte den Cloudordner prüfen, bevor erneut hochgeladen wird.");
const QString kNotComplete = QStringLiteral(
    "pCloud hat den Upload nicht vollständig bestätigt. Bitte den Cloudordner prüfen, bevor erneut hochgeladen wird.");
// Ends with a blank because the message of the actual failure is appended directly to it.
const QString kUploadedPrefix =
    QStringLiteral("Die Datei wurde hochgeladen, aber der Freigabelink konnte nicht erstellt werden. ");
const QString kBadLink = QStringLiteral("pCloud hat keinen gültigen Freigabelink zurückgegeben.");
const QString kRedirect =
    QStringLiteral("pCloud hat eine unerwartete Weiterleitung geliefert. Der Vorgang wurde beendet.");
const QString kSignIn = QStringLiteral(
    "Die pCloud-Anmeldung ist nicht mehr gültig oder die Berechtigung fehlt. Bitte erneut verbinden.");
const QString kConnection =
    QStringLiteral("Die Verbindung zu pCloud ist fehlgeschlagen. Bitte die Internetverbindung prüfen.");
const QString kTooLarge =
    QStringLiteral("Die Antwort von pCloud ist unerwartet groß. Der Vorgang wurde beendet.");
const QString kSilent =
    QStringLiteral("pCloud antwortet nicht mehr. Bitte die Verbindung prüfen und erneut versuchen.");
// Expected as long as the upload is unconfirmed, even if the server already has the request; that
// is why the text leaves open whether the file arrived. Once the upload is confirmed,
// kCancelledAfter applies.
const QString kCancelledBefore = QStringLiteral(
    "Teilen abgebrochen. Falls der Upload bereits beim Server angekommen ist, kann die Datei im pCloud-Ordner "
    "Orvanthelix liegen.");
const QString kCancelledAfter =
    QStringLiteral("Teilen abgebrochen. Die hochgeladene Datei bleibt im pCloud-Ordner Orvanthelix erhalten.");

// Bundles one provider with spies on its three signals. The spies are connected in the
// constructor, before a share can start, because refused input is reported while share() is still
// running and a later spy would miss it.
struct Share {
    // The default of 60 s is longer than the 10 s that result() waits, so the inactivity limit
    // does not interfere in tests that are not about it.
    Share(FakeHttpsServer& server, int inactivityMs = 60000)
        : endpoints(endpointsFor(server))
        , provider(nullptr, inactivityMs, nullptr, endpoints)
        , completed(&provider, &CloudProvider::completed)
        , stages(&provider, &CloudProvider::stageChanged)
        , progress(&provider, &CloudProvider::progress)
    {
    }

    // Keeps the built-in hosts and replaces just the first API host with the fake server, so the
    // checks on link hosts still work with the real names.
    static PCloudEndpoints endpointsFor(const FakeHttpsServer& server)
    {
        PCloudEndpoints endpoints = builtInPCloudEndpoints();
        endpoints.apiHostLocation1 = server.hostAndPort();
        return endpoints;
    }

    // Names the same host that endpointsFor() put into the endpoints. A host that is not among
    // them is refused as an invalid connection, as the first row of refusedInput_data() shows.
    CloudCredentials credentials() const { return {kToken, endpoints.apiHostLocation1}; }

    // False means that another share is still running. Refused input still gives true and arrives
    // as a completed result.
    bool start(const QString& path, const QString& name = QString())
    {
        return provider.share({path, name}, credentials());
    }

    // The one result, once it came.
    CloudShareResult result()
    {
        // QSignalSpy::wait() reacts only to a new signal. Without the isEmpty() check, a result
        // that was reported before this call would cost the full 10 s and then be lost. On a
        // timeout the caller gets a default-constructed result.
        if (completed.isEmpty() && !completed.wait(10000))
            return {};
        // Takes the oldest entry, so a test that shares twice with one Share has to clear the spy
        // in between.
        return completed.first().first().value<CloudShareResult>();
    }

    // Members are initialised in this order: the provider takes the endpoints, and the spies take
    // the provider. Moving a spy above the provider would connect it to an object that does not
    // exist yet.
    PCloudEndpoints endpoints;
    PCloudProvider provider;
    QSignalSpy completed;
    QSignalSpy stages;
    QSignalSpy progress;
};

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so scripted
// answers, recorded requests and files do not carry over from one row to the next.
class TestPCloudProvider : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shareFile();
    void uploadNames();
    void untrustedServerIsRefused();
    void refusedInput_data();
    void refusedInput();
    void secondShareWhileBusy();
    void apiResults_data();
    void apiResults();
    void httpAnswers_data();
    void httpAnswers();
    void answerLimit_data();
    void answerLimit();
    void fileChangedBeforeUpload();
    void unconfirmedUpload_data();
    void unconfirmedUpload();
    void badLinkAfterUpload();
    void cancel_data();
    void cancel();
    void cancelFromStageChange();
    void inactivity();
    void shareLinks_data();
    void shareLinks();

private:
    QString writeFile(const QString& name, const QByteArray& contents);

    // The default TLS configuration from before the fake server was trusted, used by
    // untrustedServerIsRefused().
    QSslConfiguration m_untrusted;
    std::unique_ptr<QTemporaryDir> m_folder;
    // Declared before m_api, which is built on a reference to it; implicit destruction then also
    // removes the API first.
    std::unique_ptr<FakeHttpsServer> m_server;
    std::unique_ptr<FakePCloudApi> m_api;
};

void TestPCloudProvider::initTestCase()
{
    QString error;
    // Creates the certificate up front, so a failure stops the run here with its reason instead of
    // showing up as connection errors in the tests.
    QVERIFY2(!test::throwawayCertificate(&error).certificate.isNull(), qPrintable(error));
    // Has to be read here, before the first init() calls trustInThisProcess(); afterwards the
    // default configuration would already accept the fake server.
    m_untrusted = QSslConfiguration::defaultConfiguration();
}

void TestPCloudProvider::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<FakeHttpsServer>();
    QString error;
    // A failed check returns from init() at once, and Qt Test then skips the test function for
    // this row.
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_server->trustInThisProcess();
    m_api = std::make_unique<FakePCloudApi>(*m_server);
}

void TestPCloudProvider::cleanup()
{
    // Reverse order of init(): the API refers to the server and has to go first.
    m_api.reset();
    m_server.reset();
    m_folder.reset();
}

// Returns the full path, or a null string if the file could not be opened or written completely.
// Empty contents count as success and leave an empty file, which the "empty file" row of
// refusedInput() needs. The QFile closes on return, so the data is on disk before the provider
// reads it.
QString TestPCloudProvider::writeFile(const QString& name, const QByteArray& contents)
{
    const QString path = m_folder->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return {};
    return path;
}

// The complete successful path: the result, the three requests in their order, the multipart body
// of the upload, and the stage and progress signals.
void TestPCloudProvider::shareFile()
{
    // The line breaks at the start are there to show that the file goes through byte for byte;
    // they also occur between multipart parts and must not be taken for a boundary or converted.
    // With the 300000 bytes behind it the file has 300008 bytes.
    const QByteArray contents = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(300000, 'x');
    // The name on disk differs from the name passed to start(), so the file name check below
    // proves that the given name is the one sent.
    const QString path = writeFile(QStringLiteral("local.png"), contents);
    Share share(*m_server);

    QVERIFY(share.start(path, QStringLiteral("Aufnahme 1.png")));
    // Already busy when start() returns; the requests themselves run later, in the event loop that
    // result() spins.
    QVERIFY(share.provider.isBusy());
    const CloudShareResult result = share.result();
    QCOMPARE(result.status, 0);
    QCOMPARE(result.link, QUrl(QString::fromLatin1(m_api->link)));
    QVERIFY(result.message.isEmpty());
    QCOMPARE(result.fileId, QStringLiteral("1234"));
    QVERIFY(result.uploaded);
    QVERIFY(!share.provider.isBusy());
    // Checked after the provider is idle again: one share reports exactly one result.
    QCOMPARE(share.completed.size(), 1);

    QCOMPARE(m_api->calledMethods(),
        (QList<QByteArray>{"createfolderifnotexists", "uploadfile", "getfilepublink"}));
    const QList<HttpsRequest>& requests = m_server->requests();
    // The token travels in the Authorization header of each request, and no cookie is sent along.
    for (const HttpsRequest& request : requests) {
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Authorization"), "Bearer " + kToken);
        QCOMPARE(request.header("User-Agent"), QByteArray("Orvanthelix"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QVERIFY(request.header("Cookie").isEmpty());
    }
    QCOMPARE(requests.at(0).header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(0).body, QByteArray("folderid=0&name=Orvanthelix"));
    // The id in the link request has to be the one the upload answer gave, the same that
    // result.fileId reports.
    QCOMPARE(requests.at(2).body, QByteArray("fileid=1234"));

    // The parameters come as parts of their own before the file part, and the index checks below
    // rely on that order. The 77 is not set in this test; it is the folder id from the fake API's
    // answer to the first request.
    const QList<test::MultipartPart> parts = test::multipartParts(requests.at(1));
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(0).headers, QByteArray("Content-Disposition: form-data; name=\"folderid\""));
    QCOMPARE(parts.at(0).body, QByteArray("77"));
    QCOMPARE(parts.at(1).headers, QByteArray("Content-Disposition: form-data; name=\"nopartial\""));
    QCOMPARE(parts.at(1).body, QByteArray("1"));
    QCOMPARE(parts.at(2).headers, QByteArray("Content-Disposition: form-data; name=\"renameifexists\""));
    QCOMPARE(parts.at(2).body, QByteArray("1"));
    QVERIFY(parts.at(3).headers.contains("Content-Disposition: form-data; name=\"file\"; filename=\"Aufnahme 1.png\""));
    QVERIFY(parts.at(3).headers.contains("Content-Type: image/png"));
    // Compared as raw bytes, so any conversion of the contents on the way would show.
    QCOMPARE(parts.at(3).body, contents);

    QCOMPARE(share.stages.size(), 3);
    QCOMPARE(share.stages.at(0).first().toString(), QStringLiteral("pCloud-Ordner vorbereiten …"));
    QCOMPARE(share.stages.at(1).first().toString(), QStringLiteral("Datei zu pCloud hochladen …"));
    QCOMPARE(share.stages.at(2).first().toString(), QStringLiteral("Freigabelink erstellen …"));
    qlonglong sent = 0;
    // Each step holds the bytes sent and the total. Only steps whose total is the size of the
    // upload's body count, which leaves out progress of other requests; the largest value then has
    // to reach that total. The total covers the whole multipart body, so it is larger than the
    // 300008 bytes of the file.
    for (const QList<QVariant>& step : std::as_const(share.progress)) {
        if (step.at(1).toLongLong() == requests.at(1).bodySize)
            sent = qMax(sent, step.at(0).toLongLong());
    }
    QCOMPARE(sent, requests.at(1).bodySize);
}

void TestPCloudProvider::uploadNames()
{
    Share share(*m_server);
    // The file on disk is a .txt, the given name a .jpg: the content type has to follow the given
    // name. The quotes must be escaped with a backslash, or the first one would end the filename
    // value early, and the umlaut is sent as UTF-8.
    QVERIFY(share.start(writeFile(QStringLiteral("a.txt"), "text"), QStringLiteral("Bild \"neu\" ä.jpg")));
    QCOMPARE(share.result().status, 0);
    const QList<test::MultipartPart> parts = test::multipartParts(m_server->requests().at(1));
    QCOMPARE(parts.size(), 4);
    QVERIFY(parts.at(3).headers.contains(
        QStringLiteral("filename=\"Bild \\\"neu\\\" ä.jpg\"\r\nContent-Type: image/jpeg").toUtf8()));

    // Without a name of its own the file keeps its name; 255 characters are still a name.
    m_server->clearRequests();
    // Without this, result() would return the first share's result at once, and the upload request
    // read below would not have arrived yet. The request list is cleared as well, so index 1 is
    // the upload again.
    share.completed.clear();
    // 251 characters plus the four of ".gif" make 255. The "256 characters" row of
    // refusedInput_data() is one longer and is refused.
    const QString longName = QString(251, QLatin1Char('n')) + QStringLiteral(".gif");
    QVERIFY(share.start(writeFile(longName, "GIF89a")));
    QCOMPARE(share.result().status, 0);
    QVERIFY(test::multipartParts(m_server->requests().at(1)).at(3).headers.contains(
        "filename=\"" + longName.toLatin1() + "\"\r\nContent-Type: image/gif"));
}

void TestPCloudProvider::untrustedServerIsRefused()
{
    // Verification stays on: without the test's trust the server is refused.
    const QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    // The default configuration applies to the whole process, so it is swapped only for this share
    // and stays swapped until the result is in, because the connection is made while result()
    // waits.
    QSslConfiguration::setDefaultConfiguration(m_untrusted);
    Share share(*m_server);
    QVERIFY(share.start(writeFile(QStringLiteral("a.png"), "abc")));
    const CloudShareResult result = share.result();
    // Restored before the checks: a failing QCOMPARE returns from the function, and the untrusted
    // configuration would then stay in place for whatever runs next.
    QSslConfiguration::setDefaultConfiguration(trusted);
    QCOMPARE(result.status, 2);
    QCOMPARE(result.message, kConnection);
    // The TLS handshake fails before any HTTP is sent, so neither the token nor the file name
    // reaches the server.
    QVERIFY(m_server->requests().isEmpty());
}

// Each row spoils one input and leaves the others good, so the expected message belongs to that
// input alone.
void TestPCloudProvider::refusedInput_data()
{
    QTest::addColumn<QString>("apiHost"); // "%FAKE%" stands for the fake server
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QString>("fileName");
    // QByteArray() is null and means a missing file, QByteArray("") is empty but not null and
    // means a file of 0 bytes. The two rows at the end depend on this difference and expect
    // different messages.
    QTest::addColumn<QByteArray>("contents"); // no file when null
    QTest::addColumn<QString>("message");

    const QString fake = QStringLiteral("%FAKE%");
    const QString name = QStringLiteral("bild.png");
    const QByteArray some = "data";
    QTest::addRow("host of no region") << QStringLiteral("api.example.com") << kToken << name << some
                                       << kInvalidConnection;
    QTest::addRow("empty host") << QString() << kToken << name << some << kInvalidConnection;
    QTest::addRow("empty token") << fake << QByteArray() << name << some << kInvalidConnection;
    QTest::addRow("token with a blank") << fake << QByteArray("abc def") << name << some << kInvalidConnection;
    // 16385 is 16384 + 1, and the bytes themselves are all harmless letters, so only the length
    // can be the reason for the refusal.
    QTest::addRow("token of 16385 bytes") << fake << QByteArray(16385, 'a') << name << some << kInvalidConnection;
    QTest::addRow("slash in name") << fake << kToken << QStringLiteral("a/b.png") << some << kInvalidFile;
    QTest::addRow("backslash in name") << fake << kToken << QStringLiteral("a\\b.png") << some << kInvalidFile;
    QTest::addRow("control character") << fake << kToken << QStringLiteral("a\nb.png") << some << kInvalidFile;
    QTest::addRow("dot dot") << fake << kToken << QStringLiteral("..") << some << kInvalidFile;
    // 252 characters plus the four of ".png" make 256, one more than the longest name that
    // uploadNames() gets through.
    QTest::addRow("256 characters") << fake << kToken << QString(252, QLatin1Char('n')) + QStringLiteral(".png")
                                    << some << kInvalidFile;
    QTest::addRow("no such file") << fake << kToken << name << QByteArray() << kInvalidFile;
    QTest::addRow("empty file") << fake << kToken << name << QByteArray("") << kUnreadable;
}

void TestPCloudProvider::refusedInput()
{
    QFETCH(QString, apiHost);
    QFETCH(QByteArray, token);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);

    // Has to test isNull(), not isEmpty(), or the row with the empty file would turn into a second
    // missing file. The file on disk has a fixed name, since names such as "a/b.png" could not be
    // created in the folder; the name under test is passed separately.
    const QString path = contents.isNull() ? m_folder->filePath(QStringLiteral("missing.png"))
                                           : writeFile(QStringLiteral("file.png"), contents);
    Share share(*m_server);
    // The fake server's port is known only after init(), so the rows carry a placeholder. Rows
    // with another host or an empty one pass through unchanged.
    const CloudCredentials credentials{token, apiHost.replace(QStringLiteral("%FAKE%"), m_server->hostAndPort())};
    // True although the input is bad: the refusal comes through the completed signal, not through
    // the return value.
    QVERIFY(share.provider.share({path, fileName}, credentials));

    // Reported before share() returned.
    QCOMPARE(share.completed.size(), 1);
    const CloudShareResult result = share.result();
    QCOMPARE(result.status, 2);
    QCOMPARE(result.message, message);
    QVERIFY(!result.uploaded);
    QVERIFY(result.link.isEmpty());
    QVERIFY(!share.provider.isBusy());
    // Gives a request that was sent by mistake time to arrive before the list is checked.
    QTest::qWait(50);
    QVERIFY(m_server->requests().isEmpty());

}

void TestPCloudProvider::secondShareWhileBusy()
{
    // The first step never gets its answer, which keeps the first share busy for the whole test.
    m_api->script("createfolderifnotexists", HttpsResponse::stalled());
    Share share(*m_server);
    QVERIFY(share.start(writeFile(QStringLiteral("a.png"), "a")));
    // Refused by the return value alone. The counts below show that the second call adds neither a
    // result nor a stage change to those of the running share.
    QVERIFY(!share.start(writeFile(QStringLiteral("b.png"), "b")));
    QTRY_COMPARE(m_server->requests().size(), 1);
    QCOMPARE(share.completed.size(), 0);
    QCOMPARE(share.stages.size(), 1);
    // cancel() reports its result before it returns, so the spy can be read without waiting.
    share.provider.cancel();
    QCOMPARE(share.completed.size(), 1);
}

// Answers to the first request, all sent with HTTP status 200 by default. The first rows are error
// codes with a text of their own, then a code without one, then answers that are malformed, and
// last a result of 0 with unusable folder data.
void TestPCloudProvider::apiResults_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");

    QTest::addRow("2008") << QByteArray(R"({"result":2008,"error":"full"})")
                          << QStringLiteral("Der pCloud-Speicher ist voll. Bitte Speicher freigeben und erneut versuchen.");
    QTest::addRow("2000") << QByteArray(R"({"result":2000})")
                          << QStringLiteral("Die pCloud-Anmeldung ist nicht mehr gültig. Bitte das Konto erneut verbinden.");
    QTest::addRow("2014") << QByteArray(R"({"result":2014})")
                          << QStringLiteral("Bitte zuerst die E-Mail-Adresse im pCloud-Konto bestätigen.");
    QTest::addRow("4000") << QByteArray(R"({"result":4000})")
                          << QStringLiteral("pCloud hat zu viele Anfragen erhalten. Bitte später erneut versuchen.");
    // A valid code without its own text ends up in the general message, which then names the
    // number.
    QTest::addRow("1234") << QByteArray(R"({"result":1234})")
                          << QStringLiteral("pCloud konnte den Vorgang nicht ausführen (Fehler 1234).");
    // A result has to be a JSON number that is whole, not negative and below 1000000. Anything
    // else counts as an invalid answer, not as an error code, so 2.5 must not be cut to 2 and "0"
    // as text must not pass as success.
    QTest::addRow("2.5") << QByteArray(R"({"result":2.5})") << kInvalidAnswer;
    QTest::addRow("-1") << QByteArray(R"({"result":-1})") << kInvalidAnswer;
    QTest::addRow("1000000") << QByteArray(R"({"result":1000000})") << kInvalidAnswer;
    QTest::addRow("result as text") << QByteArray(R"({"result":"0"})") << kInvalidAnswer;
    QTest::addRow("no result") << QByteArray(R"({"metadata":{}})") << kInvalidAnswer;
    QTest::addRow("array") << QByteArray("[0]") << kInvalidAnswer;
    QTest::addRow("not JSON") << QByteArray("<html>") << kInvalidAnswer;
    // From here on the result is 0, so success depends on the metadata: isfolder has to be true
    // and the id a usable positive number.
    QTest::addRow("folder that is a file") << QByteArray(R"({"result":0,"metadata":{"folderid":5,"isfolder":false}})")
                                           << QStringLiteral("pCloud hat keinen gültigen Zielordner zurückgegeben.");
    QTest::addRow("folder id 0") << QByteArray(R"({"result":0,"metadata":{"folderid":0,"isfolder":true}})")
                                 << QStringLiteral("pCloud hat keinen gültigen Zielordner zurückgegeben.");
    // JSON numbers are read as doubles. 9007199254740992 is 2^53, and 2^53 + 1 would be rounded to
    // the same double, so from here on an id could silently mean another folder.
    QTest::addRow("folder id beyond 2^53") << QByteArray(R"({"result":0,"metadata":{"folderid":9007199254740992,"isfolder":true}})")
                                           << QStringLiteral("pCloud hat keinen gültigen Zielordner zurückgegeben.");
}

void TestPCloudProvider::apiResults()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    m_api->script("createfolderifnotexists", HttpsResponse::json(answer));
    Share share(*m_server);
    QVERIFY(share.start(writeFile(QStringLiteral("a.png"), "a")));
    const CloudShareResult result = share.result();
    QCOMPARE(result.status, 2);
    QCOMPARE(result.message, message);
    QVERIFY(!result.uploaded);
    // The share ends with the first answer; the file must not be uploaded after it.
    QCOMPARE(m_api->calledMethods(), QList<QByteArray>{"createfolderifnotexists"});
}

void TestPCloudProvider::httpAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addRow("302") << 302 << kRedirect;
    QTest::addRow("401") << 401 << kSignIn;
    QTest::addRow("403") << 403 << kSignIn;
    QTest::addRow("500") << 500 << kConnection;
    // Status 0 is not an HTTP status; httpAnswers() takes it as the sign to drop the connection
    // instead of answering.
    QTest::addRow("connection dropped") << 0 << kConnection;
}

void TestPCloudProvider::httpAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    if (status == 0) {
        m_api->script("createfolderifnotexists", [this](const HttpsRequest&) {
            // Queued, so the connections are dropped from the event loop after this handler has
            // returned and not while the server is still working on the request. With the server
            // as context object, the call is discarded if the server is gone by then.
            QMetaObject::invokeMethod(m_server.get(), [this] { m_server->dropConnections(); }, Qt::QueuedConnection);
            return HttpsResponse::stalled();
        });
    } else {
        // The body is a good folder answer for each status, so a provider that looked only at the
        // JSON would carry on and fail the test.
        HttpsResponse response = HttpsResponse::json(R"({"result":0,"metadata":{"folderid":7,"isfolder":true}})", status);
        // Matters for the 302 row: the target is the fake server itself, so a redirect that was
        // followed would reach it and could be noticed.
        response.headers.append({"Location", m_server->url(QStringLiteral("/elsewhere")).toEncoded()});
        m_api->script("createfolderifnotexists", response);
    }
    Share share(*m_server);
    QVERIFY(share.start(writeFile(QStringLiteral("a.png"), "a")));
    const CloudShareResult result = share.result();
    QCOMPARE(result.status, 2);
    QCOMPARE(result.message, message);
    if (status != 0) { // the network layer itself resends a request whose connection dropped
        QTest::qWait(50);
        QCOMPARE(m_api->calledMethods(), QList<QByteArray>{"createfolderifnotexists"});
    }
}

void TestPCloudProvider::answerLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("accepted");
    // The limit is inclusive: an answer of exactly kAnswerLimit bytes is still read, one byte more
    // ends the share.
    QTest::addRow("1 MiB") << PCloudProvider::kAnswerLimit << true;
    QTest::addRow("1 MiB and a byte") << PCloudProvider::kAnswerLimit + 1 << false;
}

void TestPCloudProvider::answerLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, accepted);
    QByteArray answer = R"({"result":0,"metadata":{"folderid":7,"isfolder":true}})";
    // Blanks after a JSON value are allowed, so the padded answer stays valid and only its size
    // decides. The JSON has 54 bytes, so kAnswerLimit - 54 blanks are added for the first row and
    // one more for the second.
    answer += QByteArray(size - answer.size(), ' ');
    m_api->script("createfolderifnotexists", HttpsResponse::json(answer));
    Share share(*m_server);
    QVERIFY(share.start(writeFile(QStringLiteral("a.png"), "a")));
    const CloudShareResult result = share.result();
    QCOMPARE(result.status, accepted ? 0 : 2);
    if (!accepted)
        QCOMPARE(result.message, kTooLarge);
}

void TestPCloudProvider::fileChangedBeforeUpload()
{
    const QString path = writeFile(QStringLiteral("grows.png"), "1234");
    // The handler runs between the two moments that matter: share() has already accepted the file
    // with 4 bytes, and the upload has not begun. Appending one byte makes it 5. The QFile closes
    // when the handler returns, before the provider can act on the answer.
    m_api->script("createfolderifnotexists", [path](const HttpsRequest&) {
        QFile file(path);
        if (file.open(QIODevice::Append))
            file.write("5");
        return HttpsResponse::json(R"({"result":0,"metadata":{"folderid":7,"isfolder":true}})");
    });
    Share share(*m_server);
    QVERIFY(share.start(path));
    const CloudShareResult result = share.result();
    QCOMPARE(result.status, 2);
    QCOMPARE(result.message, kChanged);
    QVERIFY(!result.uploaded);
    // The change is noticed before uploadfile is called, so nothing of the file was sent.
    QCOMPARE(m_api->calledMethods(), QList<QByteArray>{"createfolderifnotexists"});
}

// Answers with result 0 that still do not prove the upload. A single entry needs a file id,
// isfolder set to false and a size that is a number equal to the size of the file.
void TestPCloudProvider::unconfirmedUpload_data()
{
    QTest::addColumn<QByteArray>("answer"); // "%SIZE%" stands for the file's size
    QTest::addColumn<QString>("message");
    // The file written by unconfirmedUpload() has 10 bytes, so a size of 3 does not match.
    QTest::addRow("other size") << QByteArray(R"({"result":0,"metadata":[{"fileid":9,"isfolder":false,"size":3}]})")
                                << kNotComplete;
    QTest::addRow("no isfolder") << QByteArray(R"({"result":0,"metadata":[{"fileid":9,"size":%SIZE%}]})")
                                 << kNotComplete;
    QTest::addRow("no file id") << QByteArray(R"({"result":0,"metadata":[{"isfolder":false,"size":%SIZE%}]})")
                                << kNotComplete;
    QTest::addRow("size as text") << QByteArray(R"({"result":0,"metadata":[{"fileid":9,"isfolder":false,"size":"%SIZE%"}]})")
                                  << kNotComplete;
    // The entries also lack isfolder and size, yet kNotUnique is expected: the number of entries
    // has to be checked before their fields.
    QTest::addRow("two files") << QByteArray(R"({"result":0,"metadata":[{"fileid":9},{"fileid":10}]})") << kNotUnique;
    QTest::addRow("metadata object") << QByteArray(R"({"result":0,"metadata":{"fileid":9}})") << kNotUnique;
}

void TestPCloudProvider::unconfirmedUpload()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    const QByteArray contents = "0123456789";
    // Fills in 10, the length of the contents. Rows without the placeholder are sent as they are.
    m_api->script("uploadfile", HttpsResponse::json(answer.replace("%SIZE%", QByteArray::number(contents.size()))));
    Share share(*m_server);
    QVERIFY(share.start(writeFile(QStringLiteral("a.png"), contents)));
    const CloudShareResult result = share.result();
    QCOMPARE(result.status, 2);
    QCOMPARE(result.message, message);
    QVERIFY(!result.uploaded);
    // The id from the answer, such as the 9 in some rows, must not be passed on while the upload
    // is unconfirmed.
    QVERIFY(result.fileId.isEmpty());
}

void TestPCloudProvider::badLinkAfterUpload()
{
    // Each link is wrong in one place only: a host that merely begins with a link host, another
    // path, and http instead of https.
    const QList<QByteArray> links = {"https://u.pcloud.link.example.com/publink/show?code=XZ1",
        "https://u.pcloud.link/publink/other?code=XZ1", "http://u.pcloud.link/publink/show?code=XZ1"};
    for (const QByteArray& link : links) {
        m_api->link = link;
        m_server->clearRequests();
        // A new Share for each link starts with empty spies, so result() cannot pick up the result
        // of the round before.
        Share share(*m_server);
        QVERIFY(share.start(writeFile(QStringLiteral("a.png"), "abc")));
        const CloudShareResult result = share.result();
        QCOMPARE(result.status, 2);
        QCOMPARE(result.message, kUploadedPrefix + kBadLink);
        // The file is on the server even though the share failed, so the result keeps uploaded and
        // the file id, and only the link stays empty.
        QVERIFY(result.uploaded);
        QCOMPARE(result.fileId, QStringLiteral("1234"));
        QVERIFY(result.link.isEmpty());
    }

    // Any failure after the confirmation carries the prefix.
    m_api->script("getfilepublink", HttpsResponse::json(R"({"result":2003})"));
    Share share(*m_server);
    QVERIFY(share.start(writeFile(QStringLiteral("a.png"), "abc")));
    QCOMPARE(share.result().message,
        kUploadedPrefix
            + QStringLiteral("pCloud erlaubt diesen Upload oder diese Freigabe nicht. Bitte die Kontoberechtigungen prüfen."));
}

void TestPCloudProvider::cancel_data()
{
    QTest::addColumn<QByteArray>("stalledMethod");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("uploaded");
    QTest::addRow("while the folder is prepared") << QByteArray("createfolderifnotexists") << kCancelledBefore << false;
    // The server has received the upload here but not answered it. What counts is the
    // confirmation, so uploaded stays false and the message is the same as in the row before.
    QTest::addRow("while uploading") << QByteArray("uploadfile") << kCancelledBefore << false;
    QTest::addRow("after the confirmed upload") << QByteArray("getfilepublink") << kCancelledAfter << true;
}

void TestPCloudProvider::cancel()
{
    QFETCH(QByteArray, stalledMethod);
    QFETCH(QString, message);
    QFETCH(bool, uploaded);
    m_api->script(stalledMethod, HttpsResponse::stalled());
    Share share(*m_server);
    QVERIFY(share.start(writeFile(QStringLiteral("a.png"), "abc")));
    // Waits until the share hangs in the chosen step. On an empty list value(-1) gives an empty
    // byte array, where last() would not be allowed, so polling can begin before the first
    // request.
    QTRY_COMPARE(m_api->calledMethods().value(m_api->calledMethods().size() - 1), stalledMethod);

    share.provider.cancel();
    QCOMPARE(share.completed.size(), 1);
    const CloudShareResult result = share.result();
    QCOMPARE(result.status, 1);
    QCOMPARE(result.message, message);
    QCOMPARE(result.uploaded, uploaded);
    QCOMPARE(result.fileId, uploaded ? QStringLiteral("1234") : QString());
    QVERIFY(!share.provider.isBusy());
    // Cancelling again while idle must do nothing; after the wait there is still only the one
    // result, so the aborted request did not report one of its own either.
    share.provider.cancel();
    QTest::qWait(50);
    QCOMPARE(share.completed.size(), 1);
}

// Cancels from inside a signal the provider is just emitting. The provider therefore has to check
// after the emission whether the share is still running before it sends the next request.
void TestPCloudProvider::cancelFromStageChange()
{
    Share share(*m_server);
    // Sender and receiver live in the same thread, so the lambda is called directly and cancel()
    // runs before the emission returns.
    QObject::connect(&share.provider, &CloudProvider::stageChanged, &share.provider,
        [&share](const QString& stage) {
            if (stage == QStringLiteral("Datei zu pCloud hochladen …"))
                share.provider.cancel();
        });
    QVERIFY(share.start(writeFile(QStringLiteral("a.png"), "abc")));
    QCOMPARE(share.result().status, 1);
    QTest::qWait(50);
    // The stage for the upload was announced, but the upload request itself must not follow.
    QCOMPARE(m_api->calledMethods(), QList<QByteArray>{"createfolderifnotexists"});
}

void TestPCloudProvider::inactivity()
{
    m_api->script("uploadfile", HttpsResponse::stalled());
    // 300 ms in place of the default, well within the 10 s that result() waits.
    Share share(*m_server, 300);
    QVERIFY(share.start(writeFile(QStringLiteral("a.png"), "abc")));
    const CloudShareResult result = share.result();
    QCOMPARE(result.status, 2);
    QCOMPARE(result.message, kSilent);
    QVERIFY(!result.uploaded);
}

// The hosts come from the built-in endpoints, so the rows follow a change there. There are three
// valid forms: /publink/show with one code on a link host or the web host, a single path segment
// on the short link host, and a publink fragment on the web host.
void TestPCloudProvider::shareLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("valid");

    const PCloudEndpoints& hosts = builtInPCloudEndpoints();
    const QString shortHost = hosts.shortLinkHost;
    const QString web = hosts.authorizationHost;
    const QString linkHost = hosts.linkHosts.first();
    QTest::addRow("link host") << QStringLiteral("https://%1/publink/show?code=XZab12").arg(linkHost) << true;
    for (const QString& host : hosts.linkHosts)
        QTest::addRow("%s", qPrintable(host)) << QStringLiteral("https://%1/publink/show?code=XZ1").arg(host) << true;
    // 443 is the default port of https, so naming it changes nothing; any other port, as in the
    // next row, makes the link invalid.
    QTest::addRow("explicit port 443") << QStringLiteral("https://%1:443/publink/show?code=XZ1").arg(linkHost) << true;
    QTest::addRow("port 8443") << QStringLiteral("https://%1:8443/publink/show?code=XZ1").arg(linkHost) << false;
    QTest::addRow("user info") << QStringLiteral("https://user@%1/publink/show?code=XZ1").arg(linkHost) << false;
    QTest::addRow("http") << QStringLiteral("http://%1/publink/show?code=XZ1").arg(linkHost) << false;
    QTest::addRow("empty code") << QStringLiteral("https://%1/publink/show?code=").arg(linkHost) << false;
    // A code that appears twice is ambiguous and is refused instead of taking the first or the
    // last one.
    QTest::addRow("two codes") << QStringLiteral("https://%1/publink/show?code=a&code=b").arg(linkHost) << false;
    QTest::addRow("other path") << QStringLiteral("https://%1/publink/shows?code=XZ1").arg(linkHost) << false;
    QTest::addRow("other host") << QStringLiteral("https://evil.example/publink/show?code=XZ1") << false;
    // The host ends with a real link host, so a check by suffix would accept it; hosts have to be
    // compared as a whole.
    QTest::addRow("link host as a suffix")
        << QStringLiteral("https://evil.%1/publink/show?code=XZ1").arg(linkHost) << false;
    QTest::addRow("short link") << QStringLiteral("https://%1/aB3dE").arg(shortHost) << true;
    QTest::addRow("short link of two segments") << QStringLiteral("https://%1/aB3/dE").arg(shortHost) << false;
    QTest::addRow("short link without path") << QStringLiteral("https://%1/").arg(shortHost) << false;
    QTest::addRow("web host fragment") << QStringLiteral("https://%1/#page=publink&code=XZ1").arg(web) << true;
    QTest::addRow("web host fragment without slash") << QStringLiteral("https://%1#page=publink&code=XZ1").arg(web)
                                                     << true;
    QTest::addRow("web host show") << QStringLiteral("https://%1/publink/show?code=XZ1").arg(web) << true;
    QTest::addRow("web host other page") << QStringLiteral("https://%1/#page=login&code=XZ1").arg(web) << false;
    QTest::addRow("web host fragment on a path")
        << QStringLiteral("https://%1/x#page=publink&code=XZ1").arg(web) << false;
    QTest::addRow("web host two codes") << QStringLiteral("https://%1/#page=publink&code=a&code=b").arg(web)
                                        << false;
    // The same fragment that is valid on the web host: the form of a link is only accepted
    // together with its own host.
    QTest::addRow("link host fragment") << QStringLiteral("https://%1/#page=publink&code=XZ1").arg(linkHost)
                                        << false;
}

void TestPCloudProvider::shareLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, valid);
    // Strict mode keeps QUrl from repairing a malformed link before the check sees it.
    QCOMPARE(isValidPCloudShareLink(QUrl(link, QUrl::StrictMode)), valid);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included at the
// end, after the full class definition.
ORVANTHELIX_TEST_MAIN(TestPCloudProvider)
#include "tst_pcloud_provider.moc"
