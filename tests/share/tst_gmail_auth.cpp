/*
 * Exercises the Gmail sign-in and renewal of GmailAuth end to end against a local HTTPS server
 * that plays Google's token and user-information endpoints. A test calls authorize(), reads port
 * and state from the URL handed to the browser, then plays the redirect over plain HTTP to the
 * loopback port. GmailAuth answers that page, closes the port, asks for tokens and then for the
 * address, and ends with one of three signals that spies count. FakeGoogle is rebuilt for each
 * test row, and a test changes its answers before the request that should receive them.
 */
#include "share/GmailAuth.h"

#include "share/ProviderRequests.h"

#include "LoopbackClient.h"
#include "TestBrowser.h"
#include "support/FakeHttpsServer.h"
#include "support/TestMain.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>

#include <memory>

using namespace orvanthelix;
using test::FakeHttpsServer;
using test::HttpAnswer;
using test::HttpsRequest;
using test::HttpsResponse;

namespace {

// Has the form authorize() and refresh() accept. refusedStart() and refusedRenewal() use ids that
// break this form.
const QString kClientId = QStringLiteral("123456-abcdef.apps.googleusercontent.com");
// The slash must survive form encoding on the way in and out: signIn() compares the decoded code
// item of the token request with this exact value.
const QString kCode = QStringLiteral("4/0Acode-value_1");
const QString kAccessToken = QStringLiteral("ya29.access-Token_1");
const QString kRefreshToken = QStringLiteral("1//refresh-Token_1");
// The authorization URL must carry both scopes in this order, joined by one blank. In a token
// answer their order is free, but both must be there when a scope item is present.
const QString kDraftScope = QStringLiteral("https://www.googleapis.com/auth/gmail.drafts.create");
const QString kAddressScope = QStringLiteral("https://www.googleapis.com/auth/userinfo.email");
// Plain ASCII bytes, because the tests compare them with the raw page body.
const QByteArray kFailurePage = "Anmeldung nicht uebernommen. Bitte zu Orvanthelix zurueckkehren.";
const QByteArray kSuccessPage = "Anmeldung wird abgeschlossen. Bitte zu Orvanthelix zurueckkehren.";
// Expected when a token answer arrives with status 200 but an item is missing, malformed or out of
// range, or when the body is not JSON.
const QString kIncomplete = QStringLiteral(
    "Google hat keine vollständigen Gmail-Anmeldedaten zurückgegeben. Bitte erneut verbinden.");
const QString kNoPermission = QStringLiteral(
    "Die Berechtigung für Gmail-Entwürfe wurde nicht erteilt. Bitte erneut verbinden und diese Berechtigung "
    "auswählen.");
const QString kAccount = QStringLiteral(
    "Das verbundene Gmail-Konto konnte nicht eindeutig bestimmt werden. Bitte erneut verbinden.");
// Expected when an answer exceeds GmailAuth::kAnswerLimit, whichever of the two endpoints sent it.
const QString kInvalidAnswer = QStringLiteral("Google hat eine ungültige Antwort zur Gmail-Anmeldung geliefert.");
// Expected for the error invalid_grant, whether it comes with status 400 or 200.
const QString kExpired =
    QStringLiteral("Die Gmail-Anmeldung ist abgelaufen oder wurde widerrufen. Bitte erneut verbinden.");
// Expected for other errors at the token endpoint, such as invalid_client or a status 500 without
// JSON.
const QString kNotCompleted = QStringLiteral(
    "Die Gmail-Anmeldung konnte nicht abgeschlossen werden. Bitte Verbindung und Google-Freigabe prüfen.");

// A complete token answer, valid for an hour. The values go into the JSON unescaped, so a scope
// passed in must not contain quotes or backslashes.
QByteArray tokenAnswer(const QString& scope = kDraftScope + QLatin1Char(' ') + kAddressScope)
{
    // The three-argument arg() replaces all markers in one pass, so a percent sign inside a value
    // is not taken for another marker.
    return QStringLiteral(R"({"access_token":"%1","expires_in":3600,"refresh_token":"%2","scope":"%3",)"
                          R"("token_type":"Bearer"})")
        .arg(kAccessToken, kRefreshToken, scope)
        .toUtf8();
}

// Google's token and user-information endpoints.
struct FakeGoogle {
    FakeGoogle()
    {
        // The lambda reads token and userInfo when a request arrives, not when it is installed.
        // That is why a test can replace an answer after init() has started the server. It also
        // captures this, so the object has to stay at its address; the fixture holds it through a
        // unique_ptr.
        server.setHandler([this](const HttpsRequest& request) {
            if (request.target == "/token")
                return token;
            if (request.target == "/oauth2/v2/userinfo")
                return userInfo;
            return HttpsResponse::json(R"({"error":"not_found"})", 404);
        });
    }

    // Starts from the built-in endpoints, so paths such as /token stay the real ones and only the
    // hosts change. Call it after the server has started, as init() ensures, because the address
    // includes the server's port.
    GoogleEndpoints endpoints() const
    {
        // The authorization host is a name under .test that nobody contacts: the URL only goes to
        // the test browser. It still matters in callbackRejected(), where an Origin header has to
        // match it.
        GoogleEndpoints endpoints = builtInGoogleEndpoints();
        endpoints.authorizationHost = QStringLiteral("accounts.example.test");
        endpoints.tokenHost = server.hostAndPort();
        endpoints.userInfoHost = server.hostAndPort();
        return endpoints;
    }

    // The form items of a recorded token request, in order.
    static QList<std::pair<QString, QString>> formOf(const HttpsRequest& request)
    {
        QList<std::pair<QString, QString>> items;
        for (const auto& [key, value] :
            QUrlQuery(QString::fromUtf8(request.body)).queryItems(QUrl::FullyDecoded))
            items.append({key, value});
        return items;
    }

    // Default answers let a sign-in succeed, so a test overrides only the answer it is about.
    FakeHttpsServer server;
    HttpsResponse token = HttpsResponse::json(tokenAnswer());
    HttpsResponse userInfo =
        HttpsResponse::json(R"({"id":"42","email":"someone@example.com","verified_email":true,"picture":"x"})");
};

// One sign-in attempt with its browser, the object under test and a spy for each outcome. Call
// start() first, since callbackTarget(), callback() and redirect() depend on the port and state it
// reads from the URL.
struct SignIn {
    // Port 0 lets the system pick a free loopback port. The default limit of 60 seconds is longer
    // than the 10-second waits in the tests, so only timeLimit() is meant to reach it.
    SignIn(const FakeGoogle& google, int timeoutMs = 60000)
        : auth(nullptr, 0, timeoutMs, google.endpoints())
        , completed(&auth, &GmailAuth::completed)
        , failed(&auth, &GmailAuth::failed)
        , cancelled(&auth, &GmailAuth::cancelled)
    {
        // GmailAuth only emits the URL; opening it is left to the receiver. This connection plays
        // that part and lets the test browser record the URL.
        QObject::connect(&auth, &GmailAuth::authorizationUrl, &auth, [](const QUrl& url) {
            QDesktopServices::openUrl(url);
        });
    }

    // Returns true once exactly one URL was opened and the attempt is under way. The check follows
    // authorize() without an event loop in between, so it relies on the URL being emitted during
    // that call.
    bool start()
    {
        auth.authorize(kClientId);
        if (browser.opened.size() != 1)
            return false;
        // Port and state are taken from the URL, as Google would see them, instead of from
        // GmailAuth. A wrong redirect_uri therefore makes the later redirect fail.
        const QUrlQuery query(browser.opened.first());
        port = quint16(QUrl(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)).port());
        state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        return port != 0 && auth.isBusy();
    }

    // The request target Google's redirect would lead to after consent, with state, code and both
    // granted scopes.
    QByteArray callbackTarget(const QString& code = kCode) const
    {
        return "/callback?" + formUrlEncoded({{QStringLiteral("state"), state}, {QStringLiteral("code"), code},
                                  {QStringLiteral("scope"), kDraftScope + QLatin1Char(' ') + kAddressScope}});
    }

    // A bare HTTP/1.1 request whose Host names the bound port. Each line in headers must end with
    // CRLF itself, because the blank line that closes the header block follows directly.
    QByteArray callback(const QByteArray& target, const QByteArray& headers = QByteArray()) const
    {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" + headers
            + "\r\n";
    }

    // The browser following Google's redirect.
    HttpAnswer redirect(const QByteArray& target) const { return test::exchange(port, callback(target)); }

    // Sums all three outcomes, so a comparison with 1 also shows that no second, contradictory
    // signal came along.
    int signalCount() const { return int(completed.size() + failed.size() + cancelled.size()); }

    // Needs at least one completed signal, because first() must not be called on an empty list.
    // After a second completion it still returns the first result.
    GmailTokens tokens() const { return completed.first().first().value<GmailTokens>(); }
    // Empty when nothing failed, which lets tokenAnswers() compare it with an empty expected
    // message for rows that succeed.
    QString failure() const { return failed.isEmpty() ? QString() : failed.first().first().toString(); }

    // The order of the members matters. The browser exists before auth can emit a URL, and the
    // spies are built after auth because they connect to it; destruction runs the other way round.
    test::TestBrowser browser;
    GmailAuth auth;
    QSignalSpy completed;
    QSignalSpy failed;
    QSignalSpy cancelled;
    quint16 port = 0;
    QString state;
};

// Unpadded base64url, the form PKCE uses. A SHA-256 hash of 32 bytes gives 44 characters with one
// padding sign, so 43 remain.
QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// At file level because a Qt message handler is a plain function pointer and cannot carry a
// capture.
QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    capturedMessages.append(message);
}

} // namespace

class TestGmailAuth : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedStart();
    void authorizationUrl();
    void signIn();
    void callbackRejected_data();
    void callbackRejected();
    void callbackErrors_data();
    void callbackErrors();
    void tokenAnswers_data();
    void tokenAnswers();
    void accounts_data();
    void accounts();
    void answerLimit_data();
    void answerLimit();
    void loopbackClosedDuringTokenRequest();
    void renewal();
    void refusedRenewal_data();
    void refusedRenewal();
    void timeLimit();
    void noSecretsLeftBehind();

private:
    // Created in init() and dropped in cleanup(). Qt Test runs both around each data row, so
    // recorded requests and changed answers do not reach the next row.
    std::unique_ptr<FakeGoogle> m_google;
};

void TestGmailAuth::initTestCase()
{
    // Creates the certificate up front. If that fails, Qt Test skips the test functions and the
    // log shows this one cause instead of a failed connection in each test.
    QString error;
    QVERIFY2(!test::throwawayCertificate(&error).certificate.isNull(), qPrintable(error));
}

void TestGmailAuth::init()
{
    // The order counts: the server has to run before a test asks for endpoints().
    m_google = std::make_unique<FakeGoogle>();
    QString error;
    QVERIFY2(m_google->server.start(&error), qPrintable(error));
    m_google->server.trustInThisProcess();
}

void TestGmailAuth::cleanup()
{
    m_google.reset();
}

void TestGmailAuth::refusedStart()
{
    SignIn signIn(*m_google);
    // An empty id, a suffix that is not at the end, a blank inside, and a foreign domain. Each
    // must be refused during the authorize() call itself, as nothing here waits for events.
    for (const QString& id : {QString(), QStringLiteral("123.apps.googleusercontent.com.evil"),
             QStringLiteral("a b.apps.googleusercontent.com"), QStringLiteral("123.example.com")}) {
        signIn.auth.authorize(id);
        QCOMPARE(signIn.failure(),
            QStringLiteral("Die direkte Gmail-Anbindung ist in dieser Programmversion noch nicht eingerichtet."));
        // failure() reads the first recorded signal, so without clearing, the next id would be
        // judged by the message of the previous one.
        signIn.failed.clear();
    }
    QVERIFY(!signIn.auth.isBusy());

    // Occupies a port and gives the same number to GmailAuth, so its own attempt to listen there
    // must fail.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress(QHostAddress::LocalHost), 0));
    GmailAuth held(nullptr, holder.serverPort(), 60000, m_google->endpoints());
    QSignalSpy failed(&held, &GmailAuth::failed);
    held.authorize(kClientId);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(),
        QStringLiteral("Die lokale Gmail-Anmeldung konnte nicht gestartet werden. Bitte erneut versuchen."));
    QVERIFY(!held.isBusy());
    QVERIFY(signIn.browser.opened.isEmpty());
}

void TestGmailAuth::authorizationUrl()
{
    SignIn signIn(*m_google);
    QVERIFY(signIn.start());
    const QUrl url = signIn.browser.opened.first();
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.host(), QStringLiteral("accounts.example.test"));
    QCOMPARE(url.path(), QStringLiteral("/o/oauth2/v2/auth"));

    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    QStringList keys;
    for (const auto& item : items)
        keys.append(item.first);
    // Compares the whole list, so an added, missing, repeated or reordered item fails here.
    QCOMPARE(keys,
        (QStringList{"client_id", "response_type", "redirect_uri", "state", "scope", "access_type", "prompt",
            "code_challenge_method", "code_challenge"}));
    const QUrlQuery query(url);
    auto value = [&query](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    QCOMPARE(value("client_id"), kClientId);
    QCOMPARE(value("response_type"), QStringLiteral("code"));
    // Ties the URL to the port that is really open; a mismatch would send the browser's redirect
    // nowhere.
    QCOMPARE(value("redirect_uri"), QStringLiteral("http://127.0.0.1:%1/callback").arg(signIn.auth.boundPort()));
    QCOMPARE(value("state").size(), 43);
    QCOMPARE(value("scope"), kDraftScope + QLatin1Char(' ') + kAddressScope);
    QCOMPARE(value("access_type"), QStringLiteral("offline"));
    QCOMPARE(value("prompt"), QStringLiteral("consent select_account"));
    QCOMPARE(value("code_challenge_method"), QStringLiteral("S256"));
    QCOMPARE(value("code_challenge").size(), 43);

    // A second start while busy is ignored.
    signIn.auth.authorize(kClientId);
    QCOMPARE(signIn.browser.opened.size(), 1);
    QCOMPARE(signIn.signalCount(), 0);

    // The challenge is the SHA-256 of the verifier the token request sends.
    QCOMPARE(signIn.redirect(signIn.callbackTarget()).status, 200);
    QVERIFY(signIn.completed.wait(10000));
    // The first recorded request is the token request, and its fifth item is the verifier.
    // value(4) gives an empty pair if the list is shorter, so the size check below fails instead
    // of the access going out of range.
    const auto form = FakeGoogle::formOf(m_google->server.requests().first());
    const QString verifier = form.value(4).second;
    QCOMPARE(verifier.size(), 43);
    QCOMPARE(value("code_challenge"),
        base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
    // The state travels through the browser while the verifier must stay private until the token
    // request. Reusing one for the other would give the verifier away in the URL.
    QVERIFY(verifier != value("state"));

}

void TestGmailAuth::signIn()
{
    SignIn signIn(*m_google);
    QVERIFY(signIn.start());
    // Taken before the redirect, because the expiry is counted from some moment during the
    // exchange. With before = 1000 and after = 1002, an expiry from 4600 to 4602 passes.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const HttpAnswer page = signIn.redirect(signIn.callbackTarget());
    QCOMPARE(page.status, 200);
    QCOMPARE(page.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
    // The policy blocks everything except the one script carrying the nonce. The captured 43
    // characters are put into the expected body below, which shows that header and script tag
    // agree.
    static const QRegularExpression csp(QStringLiteral(
        "^default-src 'none'; script-src 'nonce-([A-Za-z0-9_-]{43})'; base-uri 'none'; frame-ancestors 'none'; "
        "form-action 'none'$"));
    const QRegularExpressionMatch nonce = csp.match(QString::fromLatin1(page.header("Content-Security-Policy")));
    QVERIFY(nonce.hasMatch());
    // The script replaces the address in the browser history by the bare path, so code and state
    // do not remain in it.
    QCOMPARE(page.body,
        "<!doctype html><meta charset=\"utf-8\"><title>Orvanthelix</title><h1>Orvanthelix</h1><p>" + kSuccessPage
            + "</p><script nonce=\"" + nonce.captured(1).toLatin1()
            + "\">history.replaceState(null,'','/callback');</script>");
    // The port is already closed when the page has arrived, before the test waits for the tokens.
    QVERIFY(!test::isListening(signIn.port));

    QVERIFY(signIn.completed.wait(10000));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(signIn.signalCount(), 1);
    const GmailTokens tokens = signIn.tokens();
    QCOMPARE(tokens.accessToken, kAccessToken);
    QCOMPARE(tokens.refreshToken, kRefreshToken);
    QCOMPARE(tokens.clientId, kClientId);
    QCOMPARE(tokens.email, QStringLiteral("someone@example.com"));
    QVERIFY(tokens.expiresAt >= before + 3600 && tokens.expiresAt <= after + 3600);
    QVERIFY(!signIn.auth.isBusy());

    const QList<HttpsRequest>& requests = m_google->server.requests();
    // Exactly two requests: first the token exchange, then the address lookup, which needs the
    // access token from the first.
    QCOMPARE(requests.size(), 2);
    const HttpsRequest& token = requests.at(0);
    QCOMPARE(token.method, QByteArray("POST"));
    QCOMPARE(token.target, QByteArray("/token"));
    QCOMPARE(token.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(token.header("Accept"), QByteArray("application/json"));
    QCOMPARE(token.header("User-Agent"), QByteArray("Orvanthelix"));
    QVERIFY(token.header("Authorization").isEmpty());
    const auto form = FakeGoogle::formOf(token);
    QCOMPARE(form.size(), 5);
    QCOMPARE(form.at(0), std::make_pair(QStringLiteral("client_id"), kClientId));
    QCOMPARE(form.at(1), std::make_pair(QStringLiteral("grant_type"), QStringLiteral("authorization_code")));
    QCOMPARE(form.at(2),
        std::make_pair(QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:%1/callback").arg(signIn.port)));
    QCOMPARE(form.at(3), std::make_pair(QStringLiteral("code"), kCode));
    QCOMPARE(form.at(4).first, QStringLiteral("code_verifier"));
    // Checks the raw body, because formOf() decodes and would not show whether colon and slashes
    // were escaped.
    QVERIFY(token.body.contains("redirect_uri=http%3A%2F%2F127.0.0.1%3A"));

    const HttpsRequest& userInfo = requests.at(1);
    QCOMPARE(userInfo.method, QByteArray("GET"));
    QCOMPARE(userInfo.target, QByteArray("/oauth2/v2/userinfo"));
    // The access token travels in the header of this request, while the token request above
    // carried no Authorization header.
    QCOMPARE(userInfo.header("Authorization"), "Bearer " + kAccessToken.toLatin1());
    QCOMPARE(userInfo.header("User-Agent"), QByteArray("Orvanthelix"));
}

void TestGmailAuth::callbackRejected_data()
{
    // The Host line stands for a placeholder because the port is known only after start(). It
    // brings its own line end, so a row adds further headers directly after it.
    QTest::addColumn<QByteArray>("request"); // "%T" the right target, "%S" the state, "%H" the Host line

    QTest::addRow("wrong state") << QByteArray("GET /callback?state=x&code=abc HTTP/1.1\r\n%H\r\n");
    QTest::addRow("no state") << QByteArray("GET /callback?code=abc HTTP/1.1\r\n%H\r\n");
    QTest::addRow("error with wrong state")
        << QByteArray("GET /callback?state=x&error=access_denied HTTP/1.1\r\n%H\r\n");
    // The escape decodes to a blank, so the code has to be checked after decoding.
    QTest::addRow("code with a blank") << QByteArray("GET /callback?state=%S&code=a%20b HTTP/1.1\r\n%H\r\n");
    QTest::addRow("no code") << QByteArray("GET /callback?state=%S HTTP/1.1\r\n%H\r\n");
    // Both values are right, yet a repeated item is refused rather than one of the two being
    // picked.
    QTest::addRow("state twice") << QByteArray("GET /callback?state=%S&code=abc&state=%S HTTP/1.1\r\n%H\r\n");
    QTest::addRow("other path") << QByteArray("GET /callbacks?state=%S&code=abc HTTP/1.1\r\n%H\r\n");
    QTest::addRow("fragment") << QByteArray("GET /callback?state=%S&code=abc#x HTTP/1.1\r\n%H\r\n");
    QTest::addRow("absolute target") << QByteArray("GET http://127.0.0.1/callback?state=%S&code=abc HTTP/1.1\r\n%H\r\n");
    QTest::addRow("target with a host") << QByteArray("GET //evil.example/callback?state=%S&code=abc HTTP/1.1\r\n%H\r\n");
    QTest::addRow("POST") << QByteArray("POST %T HTTP/1.1\r\n%HContent-Length: 0\r\n\r\n");
    QTest::addRow("body") << QByteArray("GET %T HTTP/1.1\r\n%HContent-Length: 2\r\n\r\nab");
    // Announces five bytes and sends none. The answer must be 400 right away and not wait for the
    // body.
    QTest::addRow("content length 5") << QByteArray("GET %T HTTP/1.1\r\n%HContent-Length: 5\r\n\r\n");
    QTest::addRow("origin of another site") << QByteArray("GET %T HTTP/1.1\r\n%HOrigin: https://evil.example\r\n\r\n");
    QTest::addRow("transfer encoding") << QByteArray("GET %T HTTP/1.1\r\n%HTransfer-Encoding: identity\r\n\r\n");
    // The two names differ only in case, so they count as the same header.
    QTest::addRow("repeated header") << QByteArray("GET %T HTTP/1.1\r\n%HAccept: a\r\nACCEPT: b\r\n\r\n");
}

void TestGmailAuth::callbackRejected()
{
    QFETCH(QByteArray, request);
    SignIn signIn(*m_google);
    QVERIFY(signIn.start());
    // None of the letters T, S and H is a hexadecimal digit, so the placeholders cannot be
    // mistaken for escapes such as %20, nor for those inside the inserted target.
    request.replace("%T", signIn.callbackTarget())
        .replace("%S", signIn.state.toLatin1())
        .replace("%H", "Host: 127.0.0.1:" + QByteArray::number(signIn.port) + "\r\n");

    const HttpAnswer answer = test::exchange(signIn.port, request);
    QCOMPARE(answer.status, 400);
    QVERIFY(answer.body.contains(kFailurePage));
    QVERIFY(answer.header("Content-Security-Policy").startsWith("default-src 'none'; script-src 'nonce-"));
    // Runs the event loop briefly, so that a signal or token request triggered late would still be
    // seen by the checks below.
    QTest::qWait(20);
    QCOMPARE(signIn.signalCount(), 0);
    QVERIFY(m_google->server.requests().isEmpty());
    QVERIFY(signIn.auth.isBusy());

    // Still waiting: the real redirect, with an origin that is allowed, completes it.
    const QByteArray origin = "Origin: https://accounts.example.test\r\n";
    QCOMPARE(test::exchange(signIn.port, signIn.callback(signIn.callbackTarget(), origin)).status, 200);
    QVERIFY(signIn.completed.wait(10000));
}

void TestGmailAuth::callbackErrors_data()
{
    QTest::addColumn<QString>("error");
    // Only access_denied, the user's own refusal, counts as cancelling. Other errors are reported
    // as failures.
    QTest::addColumn<bool>("cancelled");
    QTest::addRow("access denied") << QStringLiteral("access_denied") << true;
    QTest::addRow("other error") << QStringLiteral("invalid_scope") << false;
}

void TestGmailAuth::callbackErrors()
{
    QFETCH(QString, error);
    QFETCH(bool, cancelled);
    SignIn signIn(*m_google);
    QVERIFY(signIn.start());
    // The state is right here, so the error is accepted as Google's and ends the attempt. The row
    // with a wrong state in callbackRejected_data() leaves it waiting instead.
    const HttpAnswer answer = signIn.redirect(
        "/callback?" + formUrlEncoded({{QStringLiteral("error"), error}, {QStringLiteral("state"), signIn.state}}));
    QCOMPARE(answer.status, 400);
    QVERIFY(answer.body.contains(kFailurePage));
    QCOMPARE(signIn.signalCount(), 1);
    QCOMPARE(signIn.cancelled.size(), cancelled ? 1 : 0);
    if (!cancelled)
        QCOMPARE(signIn.failure(), QStringLiteral("Google hat die Gmail-Anmeldung nicht bestätigt. Bitte erneut versuchen."));
    QVERIFY(!signIn.auth.isBusy());
    QVERIFY(!test::isListening(signIn.port));
    QVERIFY(m_google->server.requests().isEmpty());
}

void TestGmailAuth::tokenAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message"); // empty: signed in

    const QByteArray tokens = R"("access_token":"ya29.a","refresh_token":"1//r","token_type":"Bearer")";
    // Adds items to an otherwise complete answer, so only the added part decides the row.
    auto with = [&tokens](const QByteArray& more) { return "{" + tokens + "," + more + "}"; };
    QTest::addRow("expires in 3600.5") << 200 << with(R"("expires_in":3600.5)") << kIncomplete;
    QTest::addRow("expires in 0") << 200 << with(R"("expires_in":0)") << kIncomplete;
    QTest::addRow("expires in 86401") << 200 << with(R"("expires_in":86401)") << kIncomplete;
    QTest::addRow("expires in as text") << 200 << with(R"("expires_in":"3600")") << kIncomplete;
    // The upper bound of one day is included: 86400 passes and 86401 does not. This row has no
    // scope item either, so its absence alone is no reason to refuse.
    QTest::addRow("expires in 86400") << 200 << with(R"("expires_in":86400)") << QString();
    QTest::addRow("token type in lower case") << 200
        << QByteArray(R"({"access_token":"ya29.a","refresh_token":"1//r","token_type":"bearer","expires_in":60})")
        << QString();
    QTest::addRow("other token type") << 200
        << QByteArray(R"({"access_token":"ya29.a","refresh_token":"1//r","token_type":"mac","expires_in":60})")
        << kIncomplete;
    QTest::addRow("no refresh token") << 200
        << QByteArray(R"({"access_token":"ya29.a","token_type":"Bearer","expires_in":60})") << kIncomplete;
    QTest::addRow("access token with a blank") << 200
        << QByteArray(R"({"access_token":"ya29 a","refresh_token":"1//r","token_type":"Bearer","expires_in":60})")
        << kIncomplete;
    // Both scopes are required, although only the draft permission is named in the message.
    QTest::addRow("scope without the address")
        << 200 << with(R"("expires_in":60,"scope":"https://www.googleapis.com/auth/gmail.drafts.create")")
        << kNoPermission;
    // Scopes are compared with regard to case, unlike the token type above.
    QTest::addRow("scope in other case")
        << 200
        << with(R"("expires_in":60,"scope":"https://www.googleapis.com/auth/Gmail.drafts.create https://www.googleapis.com/auth/userinfo.email")")
        << kNoPermission;
    // The scope item is treated as a set: extra blanks, another order and an additional scope do
    // no harm.
    QTest::addRow("scopes in other order with extra blanks")
        << 200
        << with(R"("expires_in":60,"scope":"  openid https://www.googleapis.com/auth/userinfo.email  https://www.googleapis.com/auth/gmail.drafts.create ")")
        << QString();
    QTest::addRow("invalid grant") << 400 << QByteArray(R"({"error":"invalid_grant"})") << kExpired;
    // The error item decides even though the status reports success.
    QTest::addRow("error key with status 200") << 200 << QByteArray(R"({"error":"invalid_grant"})") << kExpired;
    QTest::addRow("other error") << 400 << QByteArray(R"({"error":"invalid_client"})") << kNotCompleted;
    QTest::addRow("server error") << 500 << QByteArray("oops") << kNotCompleted;
    QTest::addRow("not JSON") << 200 << QByteArray("<html>") << kIncomplete;
}

void TestGmailAuth::tokenAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    // Must happen before the redirect below, which starts the token request.
    m_google->token = HttpsResponse::json(answer, status);
    SignIn signIn(*m_google);
    QVERIFY(signIn.start());
    QCOMPARE(signIn.redirect(signIn.callbackTarget()).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(signIn.signalCount(), 1, 10000);
    QCOMPARE(signIn.failure(), message);
    QCOMPARE(signIn.completed.size(), message.isEmpty() ? 1 : 0);
    // The address is asked only after a valid token answer.
    QCOMPARE(m_google->server.requests().size(), message.isEmpty() ? 2 : 1);
    QVERIFY(!signIn.auth.isBusy());
}

void TestGmailAuth::accounts_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");

    // An address of the given length that the pattern accepts.
    auto addressOf = [](qsizetype length) { return QByteArray(64, 'a') + '@' + QByteArray(length - 68, 'b') + ".de"; };
    QTest::addRow("verified") << QByteArray(R"({"email":"a.b+c@example.co","verified_email":true})") << true;
    QTest::addRow("254 characters") << QByteArray(R"({"email":")" + addressOf(254) + R"(","verified_email":true})")
                                    << true;
    QTest::addRow("255 characters") << QByteArray(R"({"email":")" + addressOf(255) + R"(","verified_email":true})")
                                    << false;
    QTest::addRow("unverified") << QByteArray(R"({"email":"a@example.com","verified_email":false})") << false;
    QTest::addRow("verification missing") << QByteArray(R"({"email":"a@example.com"})") << false;
    QTest::addRow("verified as text") << QByteArray(R"({"email":"a@example.com","verified_email":"true"})") << false;
    QTest::addRow("no domain ending") << QByteArray(R"({"email":"a@example","verified_email":true})") << false;
    // The raw string keeps backslash and n as two characters, so the line break appears only once
    // the JSON is decoded.
    QTest::addRow("line break") << QByteArray(R"({"email":"a@example.com\nb","verified_email":true})") << false;
    QTest::addRow("no address") << QByteArray(R"({"verified_email":true})") << false;
}

void TestGmailAuth::accounts()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, accepted);
    m_google->userInfo = HttpsResponse::json(answer);
    SignIn signIn(*m_google);
    QVERIFY(signIn.start());
    QCOMPARE(signIn.redirect(signIn.callbackTarget()).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(signIn.signalCount(), 1, 10000);
    if (accepted) {
        QCOMPARE(signIn.tokens().email,
            QJsonDocument::fromJson(answer).object().value(QLatin1String("email")).toString());
    } else {
        QCOMPARE(signIn.failure(), kAccount);
    }
}

void TestGmailAuth::answerLimit_data()
{
    QTest::addColumn<QByteArray>("stage");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("token answer of 64 KiB") << QByteArray("token") << GmailAuth::kAnswerLimit << true;
    QTest::addRow("token answer of 65537 bytes") << QByteArray("token") << GmailAuth::kAnswerLimit + 1 << false;
    QTest::addRow("address answer of 65537 bytes") << QByteArray("userinfo") << GmailAuth::kAnswerLimit + 1 << false;
}

void TestGmailAuth::answerLimit()
{
    QFETCH(QByteArray, stage);
    QFETCH(qsizetype, size);
    QFETCH(bool, accepted);
    // A reference, so the padding below changes the answer the server will send and not a copy.
    HttpsResponse& response = stage == "token" ? m_google->token : m_google->userInfo;
    // Fills up with blanks, which JSON allows after the object, so the size alone decides. A body
    // of 200 bytes gets 65336 blanks to reach 65536.
    response.body += QByteArray(size - response.body.size(), ' ');
    SignIn signIn(*m_google);
    QVERIFY(signIn.start());
    QCOMPARE(signIn.redirect(signIn.callbackTarget()).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(signIn.signalCount(), 1, 10000);
    QCOMPARE(signIn.completed.size(), accepted ? 1 : 0);
    if (!accepted)
        QCOMPARE(signIn.failure(), kInvalidAnswer);
}

void TestGmailAuth::loopbackClosedDuringTokenRequest()
{
    // The redirect with a code arrives twice; a page reload must not start a
    // second exchange while the first runs. The loopback admits nobody then.
    m_google->token = HttpsResponse::stalled();
    SignIn signIn(*m_google);
    QVERIFY(signIn.start());

    // Connected before the redirect but sends nothing, so it is still open when the listener shuts
    // down.
    test::LoopbackClient open(signIn.port);
    QVERIFY(open.waitForConnected());
    QCOMPARE(signIn.redirect(signIn.callbackTarget()).status, 200);
    // Waits until the exchange is really running. As its answer is stalled, the checks below see
    // the state in the middle of it.
    QTRY_COMPARE(m_google->server.requests().size(), 1);

    // An earlier connection is dropped unanswered; a new one finds nobody listening.
    QVERIFY(open.waitForClosed());
    QVERIFY(open.received().isEmpty());
    QVERIFY(!test::isListening(signIn.port));
    QCOMPARE(signIn.signalCount(), 0);

    // Cancelling also works with a request under way: the signal comes and the object is free
    // again before the call returns.
    signIn.auth.cancel();
    QCOMPARE(signIn.cancelled.size(), 1);
    QVERIFY(!signIn.auth.isBusy());
}

void TestGmailAuth::renewal()
{
    GmailTokens stored;
    stored.accessToken = QStringLiteral("old-access");
    stored.refreshToken = QStringLiteral("1//stored-refresh");
    stored.clientId = kClientId;
    stored.email = QStringLiteral("old@example.com");

    // Without a new refresh token in the answer the stored one stays.
    m_google->token = HttpsResponse::json(R"({"access_token":"ya29.new","expires_in":3599,"token_type":"Bearer",)"
                                          R"("scope":"https://www.googleapis.com/auth/gmail.drafts.create https://www.googleapis.com/auth/userinfo.email"})");
    GmailAuth auth(nullptr, 0, 60000, m_google->endpoints());
    QSignalSpy completed(&auth, &GmailAuth::completed);
    QSignalSpy urls(&auth, &GmailAuth::authorizationUrl);
    auth.refresh(kClientId, stored);
    QVERIFY(auth.isBusy());
    // A renewal needs no browser, so no loopback port is opened.
    QCOMPARE(auth.boundPort(), quint16(0));
    QVERIFY(completed.wait(10000));
    GmailTokens renewed = completed.first().first().value<GmailTokens>();
    QCOMPARE(renewed.accessToken, QStringLiteral("ya29.new"));
    QCOMPARE(renewed.refreshToken, stored.refreshToken);
    // The address is asked anew and replaces the stored one.
    QCOMPARE(renewed.email, QStringLiteral("someone@example.com"));
    QVERIFY(urls.isEmpty());

    const auto form = FakeGoogle::formOf(m_google->server.requests().first());
    // A renewal sends neither redirect_uri nor code_verifier, which belong to the exchange of a
    // code.
    QCOMPARE(form,
        (QList<std::pair<QString, QString>>{{QStringLiteral("client_id"), kClientId},
            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
            {QStringLiteral("refresh_token"), stored.refreshToken}}));

    // A new one replaces it.
    m_google->token = HttpsResponse::json(tokenAnswer());
    // Uses the same object again, which is possible because the first renewal has ended. The
    // second result is therefore the last entry of the spy.
    auth.refresh(kClientId, stored);
    QVERIFY(completed.wait(10000));
    QCOMPARE(completed.last().first().value<GmailTokens>().refreshToken, kRefreshToken);
}

void TestGmailAuth::refusedRenewal_data()
{
    QTest::addColumn<QString>("clientId");
    QTest::addColumn<QString>("tokensClientId");
    QTest::addColumn<QString>("refreshToken");
    // A refresh token belongs to the client it was issued to, so stored tokens of another client
    // are refused locally.
    QTest::addRow("other client") << kClientId << QStringLiteral("9-x.apps.googleusercontent.com") << kRefreshToken;
    // Both ids are equal here, so only their form can be the reason for refusing.
    QTest::addRow("client id of no form") << QStringLiteral("abc") << QStringLiteral("abc") << kRefreshToken;
    QTest::addRow("no refresh token") << kClientId << kClientId << QString();
    QTest::addRow("refresh token with a blank") << kClientId << kClientId << QStringLiteral("1// x");
}

void TestGmailAuth::refusedRenewal()
{
    QFETCH(QString, clientId);
    QFETCH(QString, tokensClientId);
    QFETCH(QString, refreshToken);
    GmailTokens stored;
    stored.accessToken = QStringLiteral("old");
    stored.refreshToken = refreshToken;
    stored.clientId = tokensClientId;
    GmailAuth auth(nullptr, 0, 60000, m_google->endpoints());
    QSignalSpy failed(&auth, &GmailAuth::failed);
    auth.refresh(clientId, stored);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(),
        QStringLiteral("Die gespeicherte Gmail-Anmeldung kann nicht erneuert werden. Bitte erneut verbinden."));
    QVERIFY(!auth.isBusy());
    // The refusal was immediate; this short wait is there to show that no request follows it.
    QTest::qWait(20);
    QVERIFY(m_google->server.requests().isEmpty());
}

void TestGmailAuth::timeLimit()
{
    // The limit covers the whole sign-in, the browser's time included.
    SignIn signIn(*m_google, 200);
    QVERIFY(signIn.start());
    QTRY_COMPARE_WITH_TIMEOUT(signIn.signalCount(), 1, 5000);
    QCOMPARE(signIn.failure(), QStringLiteral("Die Gmail-Anmeldung hat zu lange gedauert. Bitte erneut verbinden."));
    QVERIFY(!test::isListening(signIn.port));

    // And the token exchange.
    m_google->token = HttpsResponse::stalled();
    // The redirect arrives in time, and the stalled token answer then uses up what is left of the
    // 300 ms.
    SignIn stalled(*m_google, 300);
    QVERIFY(stalled.start());
    QCOMPARE(stalled.redirect(stalled.callbackTarget()).status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(stalled.signalCount(), 1, 5000);
    QCOMPARE(stalled.failure(), QStringLiteral("Die Gmail-Anmeldung hat zu lange gedauert. Bitte erneut verbinden."));
}

void TestGmailAuth::noSecretsLeftBehind()
{
    // The handler goes in before the sign-in and debug output is switched on for all categories,
    // so messages from Qt's network classes are examined as well.
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=true"));
    {
        SignIn signIn(*m_google);
        QVERIFY(signIn.start());
        QCOMPARE(signIn.redirect(signIn.callbackTarget()).status, 200);
        QVERIFY(signIn.completed.wait(10000));
        GmailTokens renewed = signIn.tokens();
        // Runs a renewal with the tokens just received, so both ways of getting tokens are covered
        // by one search.
        signIn.auth.refresh(kClientId, renewed);
        QVERIFY(signIn.completed.wait(10000));
    }
    QLoggingCategory::setFilterRules(QString());
    // Put back before the search, so that nothing is appended to the list while the loop walks
    // through it.
    qInstallMessageHandler(previous);

    // The last entry finds a logged Authorization value even if the token after it were shortened.
    const QStringList secrets = {kCode, kAccessToken, kRefreshToken, QStringLiteral("Bearer ")};
    for (const QString& message : std::as_const(capturedMessages)) {
        for (const QString& secret : secrets)
            QVERIFY2(!message.contains(secret), qPrintable(message));
    }
    // Searches all files found below the home directory, hidden ones included, for a secret
    // written to disk in plain form.
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        for (const QString& secret : secrets)
            QVERIFY2(!contents.contains(secret.toUtf8()), qPrintable(file.fileName()));
    }
}

// Qt Test finds the slots through the meta-object. As the class is declared in a .cpp file, the
// moc output has to be included after it.
ORVANTHELIX_TEST_MAIN(TestGmailAuth)
#include "tst_gmail_auth.moc"
