/*
 * Runs one browser sign-in at a time and turns the posted result into credentials. authorize opens
 * the loopback server, creates the state and emits the address to open; the browser then fetches
 * /callback, whose script posts the address fragment to /complete, where receiveToken checks it.
 * m_active gates the whole path: the server hooks, the time-out and cancel do nothing once it is
 * false. An outcome is signalled only after stop, so a slot may start the next sign-in directly.
 */
#include "share/PCloudAuth.h"

#include "foundation/SecretBytes.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

namespace orvanthelix {
namespace {

constexpr qsizetype kMaxTokenLength = 8192;
const QByteArray kPlainText = "text/plain; charset=utf-8";
const QByteArray kNotCompleted = "Anmeldung nicht abgeschlossen. Bitte zu Orvanthelix zurueckkehren.";

// Accepts 0x21 to 0x7e only, printable ASCII without the space, so the later toLatin1 loses
// nothing.
bool isPrintableToken(const QString& token, qsizetype maxLength)
{
    if (token.isEmpty() || token.size() > maxLength)
        return false;
    for (const QChar c : token) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// A Content-Length value: decimal digits only.
qint64 decimalLength(const QByteArray& value)
{
    // A missing header arrives here as an empty value and gives -1, which the caller's length
    // check refuses. Nine digits at most keep the conversion far from overflow.
    if (value.isEmpty() || value.size() > 9)
        return -1;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return -1;
    }
    return value.toLongLong();
}

} // namespace

PCloudAuth::PCloudAuth(QObject* parent, quint16 port, int timeoutMs, const PCloudEndpoints& endpoints)
    : QObject(parent)
    , m_endpoints(endpoints)
    , m_server(this,
          {[this] { return m_active; }, [this] { return m_active; },
              [this](QTcpSocket* socket) { handleRequest(socket); }})
    , m_port(port)
    , m_timeoutMs(timeoutMs < 2 ? 1 : timeoutMs)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &PCloudAuth::timeOut);
}

PCloudAuth::~PCloudAuth()
{
    if (m_active)
        stop(nullptr);
}

void PCloudAuth::authorize(const QString& clientId)
{
    if (m_active)
        return;
    static const QRegularExpression clientIdRule(QStringLiteral("^[A-Za-z0-9_-]{1,256}$"));
    if (!clientIdRule.match(clientId).hasMatch()) {
        emit failed(tr("Die pCloud-Anbindung ist in dieser Programmversion noch nicht eingerichtet."));
        return;
    }
    if (!m_server.listen(m_port)) {
        emit failed(tr("Die lokale pCloud-Anmeldung konnte nicht gestartet werden. Bitte andere Anmeldefenster "
                       "schließen und erneut versuchen."));
        return;
    }
    // A fresh state of 64 hex characters ties the later post to this sign-in. Connections are
    // delivered by the event loop, so none can meet m_active while it is still false.
    m_state = QString::fromLatin1(randomBytes32().toHex());
    m_active = true;
    m_timeout.start(m_timeoutMs);

    const quint16 port = m_server.boundPort() != 0 ? m_server.boundPort() : m_port;
    QUrl url(QStringLiteral("https://%1/oauth2/authorize").arg(m_endpoints.authorizationHost));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), clientId);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
    query.addQueryItem(
        QStringLiteral("redirect_uri"), QUrl(QStringLiteral("http://127.0.0.1:%1/callback").arg(port)).toString());
    query.addQueryItem(QStringLiteral("state"), m_state);
    url.setQuery(query);
    // Emitted last, so a slot that opens the browser or calls cancel directly finds the sign-in
    // fully set up.
    emit authorizationUrl(url);
}

void PCloudAuth::cancel()
{
    if (!m_active)
        return;
    stop(nullptr);
    emit cancelled();
}

void PCloudAuth::handleRequest(QTcpSocket* socket)
{
    const LoopbackReadResult read = m_server.readRequest(socket);
    switch (read.outcome) {
    case LoopbackReadOutcome::Ignored:
    case LoopbackReadOutcome::Incomplete:
        return;
    case LoopbackReadOutcome::Rejected:
        reject(socket);
        return;
    case LoopbackReadOutcome::Parsed:
        break;
    }
    const LoopbackRequest& request = read.request;
    // Targets are compared whole: /callback?x=1 is rejected, since the result travels in the
    // fragment, which is not part of a request.
    if (request.method == "GET" && request.target == "/callback")
        serveRedirectPage(socket, request);
    else if (request.method == "POST" && request.target == "/complete")
        receiveToken(socket, request);
    else
        reject(socket);
}

void PCloudAuth::serveRedirectPage(QTcpSocket* socket, const LoopbackRequest& request)
{
    if (!request.hasNoBody() || (request.headers.contains("content-length") && request.header("content-length") != "0")) {
        reject(socket);
        return;
    }
    // The header and the script tag must carry the same nonce; otherwise the policy stops the
    // browser from running the script and no token is posted. connect-src 'self' permits its one
    // fetch.
    const QByteArray nonce = randomBytes32().toHex();
    m_server.writeResponse(socket, 200, redirectPage(nonce), "text/html; charset=utf-8",
        "Content-Security-Policy: default-src 'none'; script-src 'nonce-" + nonce
            + "'; connect-src 'self'; base-uri 'none'; frame-ancestors 'none'; form-action 'none'\r\n");
}

QByteArray PCloudAuth::redirectPage(const QByteArray& nonce) const
{
    const QByteArray working = jsonStringLiteral(tr("Anmeldung wird abgeschlossen …"));
    const QByteArray noFragment =
        jsonStringLiteral(tr("Keine Anmeldedaten erhalten. Bitte in Orvanthelix erneut verbinden."));
    const QByteArray handedOver = jsonStringLiteral(
        tr("Anmeldung an Orvanthelix übergeben. Sie können zu Orvanthelix zurückkehren."));
    const QByteArray notTaken = jsonStringLiteral(
        tr("Anmeldung konnte nicht übernommen werden. Bitte in Orvanthelix erneut verbinden."));
    const QByteArray unreachable =
        jsonStringLiteral(tr("Orvanthelix ist nicht mehr erreichbar. Bitte dort erneut verbinden."));

    // The fragment is read before replaceState removes it from the address bar and the history
    // entry. slice(1) drops the leading #, so #access_token=a&state=b is posted as
    // access_token=a&state=b. Without a fragment nothing is posted and the sign-in runs on until
    // it is cancelled or times out.
    const QByteArray script = "document.getElementById('status').textContent=" + working
        + ";const value=location.hash.slice(1);history.replaceState(null,'','/callback');if(!value){"
          "document.getElementById('status').textContent="
        + noFragment
        + ";}else{fetch('/complete',{method:'POST',headers:{'Content-Type':'application/x-www-form-urlencoded'},"
          "body:value,credentials:'omit',cache:'no-store'}).then(r=>{document.getElementById('status')."
          "textContent=r.ok?"
        + handedOver + ":" + notTaken
        + ";}).catch(()=>{document.getElementById('status').textContent=" + unreachable + ";});}";

    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Orvanthelix</title></head><body>"
           "<h1>Orvanthelix</h1><p id=\"status\"></p><script nonce=\""
        + nonce + "\">" + script + "</script></body></html>";
}

void PCloudAuth::receiveToken(QTcpSocket* socket, const LoopbackRequest& request)
{
    const QByteArray origin = "http://127.0.0.1:" + QByteArray::number(m_server.boundPort());
    QByteArray contentType = request.header("content-type");
    const qsizetype semicolon = contentType.indexOf(';');
    if (semicolon >= 0)
        contentType.truncate(semicolon);
    const qint64 length = decimalLength(request.header("content-length"));
    // The origin must be this server's own, which keeps out posts from pages of other sites. The
    // upper bound makes head and body fit the request limit: with headerEnd 300 the body may have
    // 16080 bytes, as 300 + 4 + 16080 is 16384.
    if (request.header("origin") != origin || contentType.trimmed() != "application/x-www-form-urlencoded"
        || length < 1 || length > LoopbackSignInServer::kRequestLimit - 4 - request.headerEnd) {
        reject(socket);
        return;
    }
    // headerEnd 300 and length 200 give 504 bytes: with fewer, the next readyRead tries again;
    // more are rejected.
    const qint64 expected = request.headerEnd + 4 + length;
    if (request.bytes.size() < expected)
        return; // the body is still arriving; the connection time-out bounds the wait
    if (request.bytes.size() > expected) {
        reject(socket);
        return;
    }

    QString body = QString::fromUtf8(request.bytes.mid(request.headerEnd + 4));
    QHash<QString, QString> items;
    const bool unique = uniqueQueryItems(body, &items);
    wipeSecret(body);
    // The implicit grant has no code verifier: the state alone ties a post to
    // this sign-in. A local process that read the authorisation URL could post
    // first; on a shared host that remains a risk the grant cannot remove.
    if (!unique || items.value(QStringLiteral("state")) != m_state) {
        // After a repeated key the map still holds the items read before it, perhaps the token.
        for (QString& value : items)
            wipeSecret(value);
        reject(socket);
        return;
    }

    if (items.contains(QStringLiteral("error"))) {
        // Evaluated before the values are wiped below. access_denied means that access was refused
        // in the browser, which counts as cancelling and not as a failure.
        const bool denied = items.value(QStringLiteral("error")) == QLatin1String("access_denied");
        for (QString& value : items)
            wipeSecret(value);
        answerPlain(socket, 400, kNotCompleted);
        stop(socket);
        if (denied)
            emit cancelled();
        else
            emit failed(tr("pCloud hat die Anmeldung nicht bestätigt. Bitte erneut versuchen."));
        return;
    }

    QString token = items.value(QStringLiteral("access_token"));
    const QString hostname = items.value(QStringLiteral("hostname"));
    const QString location = items.value(QStringLiteral("locationid"));
    // Host and location must match as a pair, not each on its own. The credentials can thus only
    // name one of the two configured API hosts.
    const bool valid = isPrintableToken(token, kMaxTokenLength)
        && items.value(QStringLiteral("token_type")) == QLatin1String("bearer")
        && ((hostname == m_endpoints.apiHostLocation1 && location == QLatin1String("1"))
            || (hostname == m_endpoints.apiHostLocation2 && location == QLatin1String("2")));
    for (QString& value : items)
        wipeSecret(value);
    if (!valid) {
        wipeSecret(token);
        answerPlain(socket, 400, kNotCompleted);
        stop(socket);
        emit failed(tr("pCloud hat keine gültigen Anmeldedaten zurückgegeben."));
        return;
    }

    CloudCredentials credentials{token.toLatin1(), hostname};
    wipeSecret(token);
    // The answer is written before stop, which keeps only this socket open so that it can still be
    // delivered.
    answerPlain(socket, 200, "Anmeldung uebergeben. Bitte zu Orvanthelix zurueckkehren.");
    stop(socket);
    emit completed(credentials);
    // Wiped only after the emit, when directly connected slots have run.
    wipeSecret(credentials.accessToken);
}

void PCloudAuth::reject(QTcpSocket* socket)
{
    answerPlain(socket, 400, "Request rejected.");
}

void PCloudAuth::answerPlain(QTcpSocket* socket, int status, const QByteArray& body)
{
    m_server.writeResponse(socket, status, body, kPlainText);
}

void PCloudAuth::stop(QTcpSocket* keep)
{
    // Goes first, so the hooks already refuse requests while the server closes. No signal is
    // emitted here; callers that report an outcome do so afterwards.
    m_active = false;
    m_timeout.stop();
    m_server.closeServer(keep);
    wipeSecret(m_state);
}

void PCloudAuth::timeOut()
{
    if (!m_active)
        return;
    // With no socket to keep, open browser connections are aborted unanswered.
    stop(nullptr);
    emit failed(tr("Die pCloud-Anmeldung hat zu lange gedauert. Bitte erneut verbinden."));
}

} // namespace orvanthelix
