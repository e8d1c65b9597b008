/*
 * Plays a browser sign-in against PCloudAuth over loopback. SignIn ties the parts together:
 * authorize emits the address, the test browser records it, and start() reads from it the port and
 * state that later requests must carry, so it comes first. A GET of /callback returns a page whose
 * script posts the address fragment to /complete; the tests send that post themselves. A
 * well-formed post with the right state ends the sign-in with one of completed, failed or
 * cancelled, and the listener closes. Other requests get a 400 or no answer and leave it running.
 */
#include "share/PCloudAuth.h"

#include "share/ProviderRequests.h"

#include "LoopbackClient.h"
#include "TestBrowser.h"
#include "support/TestMain.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUrlQuery>

#include <memory>

using namespace orvanthelix;
using test::HttpAnswer;

namespace {

const QString kClientId = QStringLiteral("Abc123xyZ09");
// These texts are compared word for word with the argument of failed, so a reworded message has to
// be changed here too.
const QString kNotSetUp = QStringLiteral("Die pCloud-Anbindung ist in dieser Programmversion noch nicht eingerichtet.");
const QString kPortHeld = QStringLiteral(
    "Die lokale pCloud-Anmeldung konnte nicht gestartet werden. Bitte andere Anmeldefenster schließen und erneut "
    "versuchen.");
const QString kNotConfirmed = QStringLiteral("pCloud hat die Anmeldung nicht bestätigt. Bitte erneut versuchen.");
const QString kInvalidCredentials = QStringLiteral("pCloud hat keine gültigen Anmeldedaten zurückgegeben.");
const QString kTooLong = QStringLiteral("Die pCloud-Anmeldung hat zu lange gedauert. Bitte erneut verbinden.");
// Bodies sent to the browser, unlike the messages above, which go out with the failed signal. They
// write ue for ü and so stay plain ASCII.
const QByteArray kRejected = "Request rejected.";
const QByteArray kNotCompleted = "Anmeldung nicht abgeschlossen. Bitte zu Orvanthelix zurueckkehren.";
const QByteArray kHandedOver = "Anmeldung uebergeben. Bitte zu Orvanthelix zurueckkehren.";

// Taken from the program's own endpoints, so the tests follow when a host changes. This host goes
// with location 1, the one from host2 with location 2.
QString host1()
{
    return builtInPCloudEndpoints().apiHostLocation1;
}

QString host2()
{
    return builtInPCloudEndpoints().apiHostLocation2;
}

// A sign-in with the browser standing by, as the cloud dialog runs it.
struct SignIn {
    // The spies are attached before authorize can run, so a signal emitted during that call is
    // caught too. auth gets no parent because it is a member and is destroyed with SignIn. Port 0
    // leaves the choice to the system.
    explicit SignIn(quint16 configuredPort = 0, int timeoutMs = 60000)
        : auth(nullptr, configuredPort, timeoutMs)
        , completed(&auth, &PCloudAuth::completed)
        , failed(&auth, &PCloudAuth::failed)
        , cancelled(&auth, &PCloudAuth::cancelled)
    {
        QObject::connect(&auth, &PCloudAuth::authorizationUrl, &auth, [](const QUrl& url) {
            QDesktopServices::openUrl(url);
        });
    }

    // Starts the sign-in and reads the port and state from the address the browser got.
    bool start()
    {
        // The address has to be emitted before authorize returns, as opened is read straight
        // after.
        auth.authorize(kClientId);
        if (browser.opened.size() != 1)
            return false;
        const QUrlQuery query(browser.opened.first());
        port = quint16(QUrl(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)).port());
        state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        return port != 0 && auth.isActive();
    }

    // Adds the Host line but no empty line, so callers can append more headers and must close them
    // with a further CR LF.
    QByteArray request(const QByteArray& lines) const
    {
        return lines + "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    }

    QByteArray origin() const { return "http://127.0.0.1:" + QByteArray::number(port); }

    // The page's own post of the fragment.
    QByteArray post(const QByteArray& body) const
    {
        // The type carries a charset parameter, so each test that completes with this post also
        // shows that such a parameter is accepted. The length is the byte count of the encoded
        // body.
        return request("POST /complete HTTP/1.1\r\n") + "Origin: " + origin()
            + "\r\nContent-Type: application/x-www-form-urlencoded;charset=UTF-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    // The fragment pCloud redirects with, for this sign-in's state.
    QByteArray fragment(const QString& token = QStringLiteral("tok-EN.42~x"), const QString& host = host1(),
        const QString& location = QStringLiteral("1"), const QString& tokenType = QStringLiteral("bearer")) const
    {
        // state is read at the moment of the call, so this needs a successful start() first. The
        // arguments let a test send one wrong field among right ones.
        return formUrlEncoded({{QStringLiteral("access_token"), token}, {QStringLiteral("token_type"), tokenType},
            {QStringLiteral("uid"), QStringLiteral("4711")}, {QStringLiteral("state"), state},
            {QStringLiteral("hostname"), host}, {QStringLiteral("locationid"), location}});
    }

    // Counts the three endings together: 0 shows that the sign-in is undecided, 1 that it ended
    // just once.
    int signalCount() const { return int(completed.size() + failed.size() + cancelled.size()); }

    // Members are destroyed in reverse order, so the spies go before the auth they watch, and auth
    // before the browser that receives its address.
    test::TestBrowser browser;
    PCloudAuth auth;
    QSignalSpy completed;
    QSignalSpy failed;
    QSignalSpy cancelled;
    quint16 port = 0;
    QString state;
};

// A nonce that is not found stays empty, and two empty ones compare equal, so check that
// headerNonce has content before comparing them.
struct RedirectPage {
    HttpAnswer answer;
    QString headerNonce;
    QString scriptNonce;
};

// Loads the redirect page as the browser does and finds its nonces.
RedirectPage loadPage(const SignIn& signIn)
{
    RedirectPage page;
    page.answer = test::exchange(signIn.port,
        signIn.request("GET /callback HTTP/1.1\r\n") + "Accept: text/html\r\nUser-Agent: TestBrowser\r\n\r\n");
    // Demands 64 hex digits, the length of 32 bytes in hex. The rule for the script takes whatever
    // stands between the quotes, so a malformed nonce there shows up as a difference.
    static const QRegularExpression headerRule(QStringLiteral("script-src 'nonce-([0-9a-f]{64})'"));
    static const QRegularExpression scriptRule(QStringLiteral("<script nonce=\"([^\"]*)\">"));
    page.headerNonce = headerRule.match(QString::fromLatin1(page.answer.header("Content-Security-Policy"))).captured(1);
    page.scriptNonce = scriptRule.match(QString::fromUtf8(page.answer.body)).captured(1);
    return page;
}

} // namespace

// Each test makes its own SignIn, so port, state and signal counts start afresh.
class TestPCloudAuth : public QObject {
    Q_OBJECT

private slots:
    void refusedStart_data();
    void refusedStart();
    void heldPort();
    void authorizationUrl();
    void signInThroughBrowser();
    void redirectPages();
    void callbackRejected_data();
    void callbackRejected();
    void postRejected_data();
    void postRejected();
    void shortBodyIsDropped();
    void outcomes_data();
    void outcomes();
    void timeLimit();
    void cancelAndRestart();
};

// None of these may start a sign-in. The blank and the slash stand in the middle of the id, so a
// look at its ends would not find them.
void TestPCloudAuth::refusedStart_data()
{
    QTest::addColumn<QString>("clientId");
    QTest::addRow("empty") << QString();
    QTest::addRow("blank") << QStringLiteral("abc def");
    QTest::addRow("slash") << QStringLiteral("abc/def");
    QTest::addRow("257 characters") << QString(257, QLatin1Char('a'));
}

void TestPCloudAuth::refusedStart()
{
    QFETCH(QString, clientId);
    // With a fixed port the test knows where a listener would be and can show that there is none;
    // port 0 would leave no number to probe.
    const quint16 port = test::freePort();
    SignIn signIn(port);
    signIn.auth.authorize(clientId);

    // Read without running the event loop, so failed has to be emitted inside authorize.
    QCOMPARE(signIn.failed.size(), 1);
    QCOMPARE(signIn.failed.first().first().toString(), kNotSetUp);
    QVERIFY(!signIn.auth.isActive());
    QVERIFY(signIn.browser.opened.isEmpty());
    QVERIFY(!test::isListening(port));
}

// While another socket holds the port, the browser must not be opened, because the redirect would
// reach the holder and not this sign-in.
void TestPCloudAuth::heldPort()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress(QHostAddress::LocalHost), 0));
    SignIn signIn(holder.serverPort());
    signIn.auth.authorize(kClientId);

    QCOMPARE(signIn.failed.size(), 1);
    QCOMPARE(signIn.failed.first().first().toString(), kPortHeld);
    QVERIFY(!signIn.auth.isActive());
    QVERIFY(signIn.browser.opened.isEmpty());
}

void TestPCloudAuth::authorizationUrl()
{
    const quint16 port = test::freePort();
    SignIn signIn(port);
    QVERIFY(signIn.start());
    QCOMPARE(signIn.port, port);

    const QUrl url = signIn.browser.opened.first();
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.host(), builtInPCloudEndpoints().authorizationHost);
    QCOMPARE(url.path(), QStringLiteral("/oauth2/authorize"));
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    // The items are compared by position, so their order is fixed along with their values.
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0), qMakePair(QStringLiteral("client_id"), kClientId));
    // This asks for the OAuth implicit flow, in which the result comes back in the address
    // fragment. Browsers do not send the fragment to the server, so the redirect page has to post
    // it.
    QCOMPARE(items.at(1), qMakePair(QStringLiteral("response_type"), QStringLiteral("token")));
    QCOMPARE(items.at(2),
        qMakePair(QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:%1/callback").arg(port)));
    QCOMPARE(items.at(3).first, QStringLiteral("state"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(items.at(3).second).hasMatch());

    // A second start while this one runs changes nothing.
    signIn.auth.authorize(kClientId);
    QCOMPARE(signIn.browser.opened.size(), 1);
    QCOMPARE(signIn.signalCount(), 0);
    // The post carries the state of the first start, so its success shows that the second call
    // replaced neither the state nor the listener.
    QCOMPARE(test::exchange(signIn.port, signIn.post(signIn.fragment())).body, kHandedOver);
    QCOMPARE(signIn.completed.size(), 1);
}

void TestPCloudAuth::signInThroughBrowser()
{
    SignIn signIn;
    QVERIFY(signIn.start());

    const RedirectPage page = loadPage(signIn);
    QCOMPARE(page.answer.status, 200);
    QVERIFY(!page.headerNonce.isEmpty());
    QCOMPARE(page.scriptNonce, page.headerNonce);
    // Loading the page decides nothing yet; the sign-in ends with the post.
    QCOMPARE(signIn.signalCount(), 0);

    const HttpAnswer answer = test::exchange(signIn.port, signIn.post(signIn.fragment()));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.header("Content-Type"), QByteArray("text/plain; charset=utf-8"));
    QCOMPARE(answer.body, kHandedOver);

    QCOMPARE(signIn.completed.size(), 1);
    QCOMPARE(signIn.failed.size() + signIn.cancelled.size(), 0);
    const auto credentials = signIn.completed.first().first().value<CloudCredentials>();
    QCOMPARE(credentials.accessToken, QByteArray("tok-EN.42~x"));
    QCOMPARE(credentials.apiHost, host1());
    QVERIFY(!signIn.auth.isActive());
    // The client has its whole answer and the port is already free, so closing the listener does
    // not cut the final answer short.
    QVERIFY(!test::isListening(signIn.port));
}

// The page can be loaded repeatedly, as on a reload. Each time it brings a fresh nonce, and the
// sign-in goes on.
void TestPCloudAuth::redirectPages()
{
    SignIn signIn;
    QVERIFY(signIn.start());
    const RedirectPage first = loadPage(signIn);
    const RedirectPage second = loadPage(signIn);

    for (const RedirectPage& page : {first, second}) {
        QCOMPARE(page.answer.status, 200);
        QCOMPARE(page.answer.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
        // The policy is compared whole. The nonce admits the inline script and connect-src 'self'
        // its fetch of /complete, while other kinds of loading fall back to default-src 'none'.
        QCOMPARE(page.answer.header("Content-Security-Policy"),
            "default-src 'none'; script-src 'nonce-" + page.headerNonce.toLatin1()
                + "'; connect-src 'self'; base-uri 'none'; frame-ancestors 'none'; form-action 'none'");
        QCOMPARE(page.scriptNonce, page.headerNonce);
        const QByteArray body = page.answer.body;
        QVERIFY(body.startsWith("<!doctype html>"));
        QVERIFY(body.contains("<p id=\"status\"></p>"));
        // The script copies the fragment before it replaces the address, since after replaceState
        // the hash, and the token with it, is gone. The three escaped bytes are the ellipsis in
        // UTF-8.
        QVERIFY(body.contains("document.getElementById('status').textContent=\"Anmeldung wird abgeschlossen "
                              "\xe2\x80\xa6\";const value=location.hash.slice(1);history.replaceState(null,'','/callback');"));
        QVERIFY(body.contains("fetch('/complete',{method:'POST',headers:{'Content-Type':'application/"
                              "x-www-form-urlencoded'},body:value,credentials:'omit',cache:'no-store'})"));
        QVERIFY(body.endsWith("</script></body></html>"));
        // The page is served before anyone has presented the state, so it must not give it out;
        // the script gets it from the fragment.
        QVERIFY(!body.contains(signIn.state.toLatin1()));
    }
    QVERIFY(first.headerNonce != second.headerNonce);
    QVERIFY(first.headerNonce != signIn.state);
    QVERIFY(signIn.auth.isActive());
}

void TestPCloudAuth::callbackRejected_data()
{
    QTest::addColumn<QByteArray>("lines"); // request line and headers but Host
    QTest::addColumn<QByteArray>("rest");  // the empty line and any body

    // The target has to match exactly: a query is refused even with a token in it, and so is a
    // trailing slash.
    QTest::addRow("query") << QByteArray("GET /callback?access_token=x HTTP/1.1\r\n") << QByteArray("\r\n");
    QTest::addRow("other path") << QByteArray("GET /callback/ HTTP/1.1\r\n") << QByteArray("\r\n");
    QTest::addRow("body") << QByteArray("GET /callback HTTP/1.1\r\nContent-Length: 3\r\n") << QByteArray("\r\nabc");
    // Answered with 400 although the announced byte never comes. A POST with missing bytes is kept
    // waiting instead, as shortBodyIsDropped shows.
    QTest::addRow("length without body") << QByteArray("GET /callback HTTP/1.1\r\nContent-Length: 1\r\n")
                                         << QByteArray("\r\n");
    QTest::addRow("HEAD") << QByteArray("HEAD /callback HTTP/1.1\r\n") << QByteArray("\r\n");
    QTest::addRow("GET of the post's address") << QByteArray("GET /complete HTTP/1.1\r\n") << QByteArray("\r\n");
}

void TestPCloudAuth::callbackRejected()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, rest);
    SignIn signIn;
    QVERIFY(signIn.start());

    // The Host line lands after the row's own lines, and rest then closes the headers, so a body
    // in the row ends up behind the empty line.
    const HttpAnswer answer = test::exchange(signIn.port, signIn.request(lines) + rest);
    QCOMPARE(answer.status, 400);
    QCOMPARE(answer.body, kRejected);
    // The missing policy shows that this is the plain refusal and not the redirect page.
    QVERIFY(answer.header("Content-Security-Policy").isEmpty());
    QCOMPARE(signIn.signalCount(), 0);
    QVERIFY(signIn.auth.isActive());
}

// The markers are filled in by postRejected, because port and state exist only after start().
void TestPCloudAuth::postRejected_data()
{
    QTest::addColumn<QByteArray>("origin");      // "-" for none
    QTest::addColumn<QByteArray>("contentType"); // "-" for none
    QTest::addColumn<QByteArray>("length");      // "=" for the body's length, "-" for none
    QTest::addColumn<QByteArray>("body");        // "%STATE%" stands for the right state
    QTest::addColumn<QByteArray>("extra");       // bytes after the body

    const QByteArray own = "%ORIGIN%";
    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray body = "access_token=abc&token_type=bearer&state=%STATE%&hostname=%HOST%&locationid=1";
    QTest::addRow("no origin") << QByteArray("-") << form << QByteArray("=") << body << QByteArray();
    QTest::addRow("other origin") << QByteArray("http://evil.example") << form << QByteArray("=") << body << QByteArray();
    QTest::addRow("origin by name") << QByteArray("http://localhost:%PORT%") << form << QByteArray("=") << body
                                    << QByteArray();
    QTest::addRow("other type") << own << QByteArray("text/plain") << QByteArray("=") << body << QByteArray();
    QTest::addRow("no type") << own << QByteArray("-") << QByteArray("=") << body << QByteArray();
    QTest::addRow("no length") << own << form << QByteArray("-") << body << QByteArray();
    QTest::addRow("length not a number") << own << form << QByteArray("1e2") << body << QByteArray();
    QTest::addRow("length zero") << own << form << QByteArray("0") << QByteArray() << QByteArray();
    // No body is sent, so the refusal has to come from the announced length and not after a wait
    // for 16300 bytes.
    QTest::addRow("length beyond the request limit") << own << form << QByteArray("16300") << QByteArray()
                                                     << QByteArray();
    // The length covers body alone, so the 4 bytes of "&x=1" lie beyond it.
    QTest::addRow("extra bytes") << own << form << QByteArray("=") << body << QByteArray("&x=1");
    QTest::addRow("duplicate key") << own << form << QByteArray("=") << body + "&state=%STATE%" << QByteArray();
    // %73 decodes to s, so this second key is state as well, and duplicates have to be looked for
    // after decoding.
    QTest::addRow("duplicate key once encoded") << own << form << QByteArray("=") << body + "&%73tate=x"
                                                << QByteArray();
    QTest::addRow("wrong state") << own << form << QByteArray("=")
                                 << QByteArray("access_token=abc&token_type=bearer&state=0123&hostname=%HOST%&locationid=1")
                                 << QByteArray();
    // An error without the right state must not end the sign-in, so this row and the next get a
    // 400 and no signal, unlike the error rows in outcomes_data.
    QTest::addRow("error with wrong state") << own << form << QByteArray("=")
                                            << QByteArray("error=access_denied&state=0123") << QByteArray();
    QTest::addRow("no state") << own << form << QByteArray("=") << QByteArray("error=access_denied") << QByteArray();
}

void TestPCloudAuth::postRejected()
{
    QFETCH(QByteArray, origin);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, length);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, extra);

    SignIn signIn;
    QVERIFY(signIn.start());
    const QByteArray port = QByteArray::number(signIn.port);
    // The markers are replaced before the length is counted. %STATE% has 7 bytes and the state 64,
    // so counting earlier would announce 57 bytes too few for this marker alone.
    body.replace("%STATE%", signIn.state.toLatin1()).replace("%HOST%", host1().toLatin1());
    origin.replace("%ORIGIN%", signIn.origin()).replace("%PORT%", port);

    QByteArray request = signIn.request("POST /complete HTTP/1.1\r\n");
    if (origin != "-")
        request += "Origin: " + origin + "\r\n";
    if (contentType != "-")
        request += "Content-Type: " + contentType + "\r\n";
    // A length other than "=" is sent as written, so a row can announce a false one.
    if (length != "-")
        request += "Content-Length: " + (length == "=" ? QByteArray::number(body.size()) : length) + "\r\n";
    const HttpAnswer answer = test::exchange(signIn.port, request + "\r\n" + body + extra);

    QCOMPARE(answer.status, 400);
    QCOMPARE(answer.body, kRejected);
    QCOMPARE(signIn.signalCount(), 0);
    QVERIFY(signIn.auth.isActive());

    // The sign-in goes on: the page's own post still completes it.
    QCOMPARE(test::exchange(signIn.port, signIn.post(signIn.fragment())).body, kHandedOver);
    QCOMPARE(signIn.completed.size(), 1);
}

void TestPCloudAuth::shortBodyIsDropped()
{
    SignIn signIn;
    signIn.auth.setConnectionTimeout(150);
    QVERIFY(signIn.start());

    const QByteArray full = signIn.post(signIn.fragment());
    test::LoopbackClient client(signIn.port);
    QVERIFY(client.waitForConnected());
    // The headers are complete but the body is five bytes short of its Content-Length, so the
    // server waits for more until the 150 ms are over and then closes without an answer.
    client.send(full.left(full.size() - 5));
    QVERIFY(client.waitForClosed());
    QVERIFY(client.received().isEmpty());
    QCOMPARE(signIn.signalCount(), 0);

    // The broken attempt has used nothing up: the same bytes with the same state complete the
    // sign-in on a new connection.
    QCOMPARE(test::exchange(signIn.port, full).body, kHandedOver);
    QCOMPARE(signIn.completed.size(), 1);
}

void TestPCloudAuth::outcomes_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("tokenType");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("error"); // empty: none sent
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("answer");

    const QString token = QStringLiteral("abcDEF123");
    const QString bearer = QStringLiteral("bearer");
    const QString one = QStringLiteral("1");
    const QString two = QStringLiteral("2");
    const QString none;
    // With an error given, outcomes sends only error and state, so the token, type, host and
    // location of this row and the next go unused. access_denied ends as cancelled, other errors
    // as failed.
    QTest::addRow("access denied") << token << bearer << host1() << one << QStringLiteral("access_denied")
                                   << "cancelled" << QString() << kNotCompleted;
    QTest::addRow("other error") << token << bearer << host1() << one << QStringLiteral("server_error") << "failed"
                                 << kNotConfirmed << kNotCompleted;
    // The token type is compared with its case, so only the lower-case form passes.
    QTest::addRow("Bearer") << token << QStringLiteral("Bearer") << host1() << one << none << "failed"
                            << kInvalidCredentials << kNotCompleted;
    QTest::addRow("blank in token") << QStringLiteral("abc def") << bearer << host1() << one << none << "failed"
                                    << kInvalidCredentials << kNotCompleted;
    // The access_token key is still sent, with an empty value.
    QTest::addRow("no token") << QString() << bearer << host1() << one << none << "failed" << kInvalidCredentials
                              << kNotCompleted;
    // Marks the limit together with the completed row below: 8192 characters pass, 8193 do not.
    QTest::addRow("8193 characters") << QString(8193, QLatin1Char('t')) << bearer << host1() << one << none
                                     << "failed" << kInvalidCredentials << kNotCompleted;
    // Host and location are checked as a pair. Each is known on its own, but location 2 belongs to
    // the second host.
    QTest::addRow("first host, location 2") << token << bearer << host1() << two << none << "failed"
                                            << kInvalidCredentials << kNotCompleted;
    QTest::addRow("unknown host") << token << bearer << QStringLiteral("api.example.com") << one << none << "failed"
                                  << kInvalidCredentials << kNotCompleted;
    QTest::addRow("8192 printable characters") << QString(8192, QLatin1Char('~')) << bearer << host1() << one
                                               << none << "completed" << QString() << kHandedOver;
    // The characters &, =, + and % have a meaning of their own in form data, so this token arrives
    // intact only if encoding and decoding agree.
    QTest::addRow("second host, location 2") << QStringLiteral("!#$%&+/=?") << bearer << host2() << two << none
                                             << "completed" << QString() << kHandedOver;
}

void TestPCloudAuth::outcomes()
{
    QFETCH(QString, token);
    QFETCH(QString, tokenType);
    QFETCH(QString, host);
    QFETCH(QString, location);
    QFETCH(QString, error);
    QFETCH(QString, outcome);
    QFETCH(QString, message);
    QFETCH(QByteArray, answer);

    SignIn signIn;
    QVERIFY(signIn.start());
    QByteArray body = error.isEmpty()
        ? signIn.fragment(token, host, location, tokenType)
        : formUrlEncoded({{QStringLiteral("error"), error}, {QStringLiteral("state"), signIn.state}});
    const HttpAnswer reply = test::exchange(signIn.port, signIn.post(body));

    // A failed or cancelled sign-in answers 400 like a rejected post; the body and the emitted
    // signal tell the two cases apart.
    QCOMPARE(reply.status, outcome == QLatin1String("completed") ? 200 : 400);
    QCOMPARE(reply.body, answer);
    QCOMPARE(signIn.signalCount(), 1);
    if (outcome == QLatin1String("completed")) {
        QCOMPARE(signIn.completed.size(), 1);
        const auto credentials = signIn.completed.first().first().value<CloudCredentials>();
        QCOMPARE(credentials.accessToken, token.toLatin1());
        QCOMPARE(credentials.apiHost, host);
    } else if (outcome == QLatin1String("cancelled")) {
        QCOMPARE(signIn.cancelled.size(), 1);
    } else {
        // message is compared only for this outcome; rows with another one leave it empty.
        QCOMPARE(signIn.failed.size(), 1);
        QCOMPARE(signIn.failed.first().first().toString(), message);
    }
    // The state was right, so even a failure is final: the port is released and another attempt
    // needs a new authorize.
    QVERIFY(!signIn.auth.isActive());
    QVERIFY(!test::isListening(signIn.port));
}

void TestPCloudAuth::timeLimit()
{
    // These 150 ms limit the sign-in as a whole, unlike the time-out for a single connection that
    // shortBodyIsDropped sets.
    SignIn signIn(0, 150);
    QVERIFY(signIn.start());
    // 5000 ms is only an upper bound for a slow machine: wait returns as soon as failed is
    // emitted, and gives false if it never is.
    QVERIFY(signIn.failed.wait(5000));
    QCOMPARE(signIn.failed.first().first().toString(), kTooLong);
    QCOMPARE(signIn.signalCount(), 1);
    QVERIFY(!signIn.auth.isActive());
    QVERIFY(!test::isListening(signIn.port));
}

void TestPCloudAuth::cancelAndRestart()
{
    SignIn signIn;
    // Cancelling while nothing runs emits no signal, neither before the first start nor, further
    // down, after an earlier cancel.
    signIn.auth.cancel();
    QCOMPARE(signIn.signalCount(), 0);

    QVERIFY(signIn.start());
    // Port and state are copied because the next start() overwrites both members.
    const quint16 firstPort = signIn.port;
    const QString firstState = signIn.state;
    signIn.auth.cancel();
    QCOMPARE(signIn.cancelled.size(), 1);
    QVERIFY(!signIn.auth.isActive());
    QVERIFY(!test::isListening(firstPort));
    signIn.auth.cancel();
    QCOMPARE(signIn.signalCount(), 1);

    // The object is reusable, with a new state.
    signIn.browser.opened.clear();
    QVERIFY(signIn.start());
    QVERIFY(signIn.state != firstState);
    QCOMPARE(test::exchange(signIn.port, signIn.post(signIn.fragment())).body, kHandedOver);
    // Only completed is counted here, as signalCount would include the earlier cancelled and give
    // 2.
    QCOMPARE(signIn.completed.size(), 1);
}

ORVANTHELIX_TEST_MAIN(TestPCloudAuth)
#include "tst_pcloud_auth.moc"
