/*
 * Signs in through the browser or renews stored tokens, as one operation at a time marked by
 * m_busy. authorize() opens the listener and emits the sign-in address; the redirect reaches
 * handleRequest(), which sends the code through sendTokenRequest(). refresh() joins at that
 * request without a browser. replyFinished() then passes the first answer to takeTokens(), which
 * parks the tokens in m_pending and asks for the account, and the second to takeAccount(), which
 * hands them out. Endings call reset() before they emit, so a slot finds the object idle.
 */
#include "share/GmailAuth.h"

#include "share/ProviderRequests.h"
#include "foundation/SecretBytes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>

#include <cmath>

namespace orvanthelix {
namespace {

// Upper bound for a single request; the operation's own time limit applies instead when it is
// shorter.
constexpr int kMaxTransferTimeoutMs = 30000;
constexpr qsizetype kMaxTokenLength = 16384;
constexpr qsizetype kMaxAddressLength = 254;

// Codes and tokens: 1 to 16384 printable ASCII characters, no blank.
bool hasTokenForm(const QString& value)
{
    if (value.isEmpty() || value.size() > kMaxTokenLength)
        return false;
    for (const QChar c : value) {
        if (c.unicode() < 33 || c.unicode() > 126)
            return false;
    }
    return true;
}

// The URL alphabet without padding needs no escaping in a query; 32 bytes, for example, become 43
// characters.
QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Both tokens go through wipeSecret first, because the assignment alone would release the strings
// without overwriting them.
void wipeTokens(GmailTokens& tokens)
{
    wipeSecret(tokens.accessToken);
    wipeSecret(tokens.refreshToken);
    tokens = GmailTokens();
}

} // namespace

// The two admission callbacks hold only while an operation runs without a network request, that
// is, while the redirect is awaited. A time limit of zero or less becomes 1 ms. The client id rule
// wants 1 to 220 characters, a dot and the configured domain, which is escaped so that its dots
// match only dots; \z, unlike $, also refuses a trailing line break.
GmailAuth::GmailAuth(
    QNetworkAccessManager* manager, QObject* parent, quint16 port, int timeoutMs, const GoogleEndpoints& endpoints)
    : QObject(parent)
    , m_manager(manager)
    , m_server(this,
          {[this] { return m_busy && !m_reply; }, [this] { return m_busy && !m_reply; },
              [this](QTcpSocket* socket) { handleRequest(socket); }})
    , m_port(port)
    , m_timeLimitMs(qMax(1, timeoutMs))
    , m_endpoints(endpoints)
    , m_draftScope(QStringLiteral("https://%1/auth/gmail.drafts.create").arg(endpoints.apiHost))
    , m_addressScope(QStringLiteral("https://%1/auth/userinfo.email").arg(endpoints.apiHost))
    , m_clientIdRule(QStringLiteral("^[A-Za-z0-9_-]{1,220}\\.") + QRegularExpression::escape(endpoints.clientIdDomain)
          + QStringLiteral("\\z"))
{
    // One timer spans the whole operation, from its start to reset(), and is not restarted between
    // the browser step and the requests.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_busy)
            fail(tr("Die Gmail-Anmeldung hat zu lange gedauert. Bitte erneut verbinden."));
    });
}

GmailAuth::GmailAuth(QObject* parent, quint16 port, int timeoutMs, const GoogleEndpoints& endpoints)
    : GmailAuth(nullptr, parent, port, timeoutMs, endpoints)
{
    m_manager = new QNetworkAccessManager(this);
}

GmailAuth::~GmailAuth()
{
    // reset() and not cancel(), so that no ending signal goes out during destruction.
    reset();
}

// A call during a running operation is ignored without a signal. A bad client id or a listener
// that cannot start emits failed before this function returns and leaves the object idle.
void GmailAuth::authorize(const QString& clientId)
{
    if (m_busy)
        return;
    if (!m_clientIdRule.match(clientId).hasMatch()) {
        emit failed(tr("Die direkte Gmail-Anbindung ist in dieser Programmversion noch nicht eingerichtet."));
        return;
    }
    if (!m_server.listen(m_port)) {
        emit failed(tr("Die lokale Gmail-Anmeldung konnte nicht gestartet werden. Bitte erneut versuchen."));
        return;
    }
    m_busy = true;
    m_clientId = clientId;
    // The state goes out with the address and must come back in the redirect. The verifier stays
    // here until the token request; the address carries only its hash.
    m_state = base64Url(randomBytes32());
    m_verifier = base64Url(randomBytes32());
    m_timer.start(m_timeLimitMs);

    // The challenge hashes the verifier's text, not the random bytes behind it, because the token
    // server repeats the calculation on the text it receives.
    const QByteArray challenge = QCryptographicHash::hash(m_verifier.toLatin1(), QCryptographicHash::Sha256);
    QUrl url(QStringLiteral("https://%1/o/oauth2/v2/auth").arg(m_endpoints.authorizationHost));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), m_clientId);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri());
    query.addQueryItem(QStringLiteral("state"), m_state);
    query.addQueryItem(QStringLiteral("scope"), m_draftScope + QLatin1Char(' ') + m_addressScope);
    // Offline access asks for a refresh token, and the consent prompt makes Google issue one again
    // for an account that has agreed before. takeTokens() refuses a sign-in without one.
    query.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent select_account"));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("code_challenge"), base64Url(challenge));
    url.setQuery(query);
    emit authorizationUrl(url);
}

void GmailAuth::refresh(const QString& clientId, const GmailTokens& tokens)
{
    if (m_busy)
        return;
    // A refresh token is valid only for the client that obtained it, so the stored client id must
    // equal the one in use.
    if (!m_clientIdRule.match(clientId).hasMatch() || clientId != tokens.clientId
        || !hasTokenForm(tokens.refreshToken)) {
        emit failed(tr("Die gespeicherte Gmail-Anmeldung kann nicht erneuert werden. Bitte erneut verbinden."));
        return;
    }
    m_busy = true;
    m_clientId = clientId;
    m_refreshToken = tokens.refreshToken;
    // Gives the member its own characters, so that wiping it later concerns this copy and not a
    // buffer shared with the caller.
    m_refreshToken.detach();
    m_timer.start(m_timeLimitMs);
    sendTokenRequest({{QStringLiteral("client_id"), m_clientId},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), m_refreshToken}});
}

// Without a running operation nothing is emitted.
void GmailAuth::cancel()
{
    if (!m_busy)
        return;
    reset();
    emit cancelled();
}

// Prefers the port really bound, since a configured port 0 leaves the choice to the system; the
// configured one serves while boundPort() reports 0.
QString GmailAuth::redirectUri() const
{
    const quint16 port = m_server.boundPort() != 0 ? m_server.boundPort() : m_port;
    return QStringLiteral("http://127.0.0.1:%1/callback").arg(port);
}

void GmailAuth::handleRequest(QTcpSocket* socket)
{
    const LoopbackReadResult read = m_server.readRequest(socket);
    // Neither outcome gets an answer, and the sign-in keeps waiting.
    if (read.outcome == LoopbackReadOutcome::Ignored || read.outcome == LoopbackReadOutcome::Incomplete)
        return;
    if (read.outcome == LoopbackReadOutcome::Rejected) {
        answerPage(socket, false);
        return;
    }
    const LoopbackRequest& request = read.request;
    const QByteArray localOrigin = "http://127.0.0.1:" + QByteArray::number(m_server.boundPort());
    const QByteArray providerOrigin = "https://" + m_endpoints.authorizationHost.toLatin1();
    const QByteArray origin = request.header("origin");
    const QUrl target = QUrl::fromEncoded(request.target, QUrl::StrictMode);
    QHash<QString, QString> items;
    // The target must be a plain path such as /callback?state=…&code=…; one like //host/callback
    // counts as relative too, but names a host and is refused. An Origin header may be absent, but
    // if present it must be Google's sign-in host or this listener. The state is compared last,
    // because uniqueQueryItems() has to fill the items first.
    const bool acceptable = request.method == "GET" && request.hasNoBody()
        && (!request.headers.contains("content-length") || request.header("content-length") == "0")
        && (!request.headers.contains("origin") || origin == providerOrigin || origin == localOrigin)
        && target.isValid() && target.isRelative() && target.host().isEmpty()
        && target.path(QUrl::FullyDecoded) == QLatin1String("/callback") && !target.hasFragment()
        && uniqueQueryItems(target.query(QUrl::FullyEncoded), &items)
        && items.value(QStringLiteral("state")) == m_state;
    if (!acceptable) {
        for (QString& value : items)
            wipeSecret(value);
        answerPage(socket, false);
        return;
    }

    // Comes after the state check, so only a redirect that belongs to this sign-in can end it.
    // access_denied is the user's own refusal and is reported as cancelled, another error as
    // failed.
    if (items.contains(QStringLiteral("error"))) {
        const bool denied = items.value(QStringLiteral("error")) == QLatin1String("access_denied");
        for (QString& value : items)
            wipeSecret(value);
        answerPage(socket, false);
        m_server.closeServer(socket);
        reset();
        if (denied)
            emit cancelled();
        else
            emit failed(tr("Google hat die Gmail-Anmeldung nicht bestätigt. Bitte erneut versuchen."));
        return;
    }

    QString code = items.value(QStringLiteral("code"));
    for (QString& value : items)
        wipeSecret(value);
    // A missing code yields an empty string and fails here as well; the listener stays open for a
    // further redirect.
    if (!hasTokenForm(code)) {
        wipeSecret(code);
        answerPage(socket, false);
        return;
    }
    // The page is sent before the exchange begins, so its text says that the sign-in is being
    // completed, not that it succeeded.
    answerPage(socket, true);
    m_server.closeServer(socket);
    sendTokenRequest({{QStringLiteral("client_id"), m_clientId},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("redirect_uri"), redirectUri()}, {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), m_verifier}});
    wipeSecret(code);
}

// The script replaces the address in the browser's history entry, which would otherwise keep the
// code and the state. The policy forbids everything else, so the script runs only through the
// nonce, which is made anew for each page.
void GmailAuth::answerPage(QTcpSocket* socket, bool success)
{
    const QByteArray nonce = base64Url(randomBytes32()).toLatin1();
    const QByteArray body = "<!doctype html><meta charset=\"utf-8\"><title>Orvanthelix</title><h1>Orvanthelix</h1><p>"
        + QByteArray(success ? "Anmeldung wird abgeschlossen. Bitte zu Orvanthelix zurueckkehren."
                             : "Anmeldung nicht uebernommen. Bitte zu Orvanthelix zurueckkehren.")
        + "</p><script nonce=\"" + nonce + "\">history.replaceState(null,'','/callback');</script>";
    m_server.writeResponse(socket, success ? 200 : 400, body, "text/html; charset=utf-8",
        "Content-Security-Policy: default-src 'none'; script-src 'nonce-" + nonce
            + "'; base-uri 'none'; frame-ancestors 'none'; form-action 'none'\r\n");
}

// Serves both grant types. Clearing m_userInfoStage sends the answer to takeTokens().
void GmailAuth::sendTokenRequest(const QList<std::pair<QString, QString>>& items)
{
    QNetworkRequest request(QUrl(QStringLiteral("https://%1/token").arg(m_endpoints.tokenHost)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    applyProviderRequestPolicy(request, qMin(m_timeLimitMs, kMaxTransferTimeoutMs));
    m_buffer.clear();
    m_userInfoStage = false;
    QByteArray body = formUrlEncoded(items);
    watchReply(m_manager->post(request, body));
    wipeSecret(body);
}

// Setting m_reply also makes the listener's admission callbacks false. The read buffer holds one
// byte more than the limit, so an overlong answer can be recognised without being loaded whole.
void GmailAuth::watchReply(QNetworkReply* reply)
{
    m_reply = reply;
    reply->setReadBufferSize(kAnswerLimit + 1);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply)
            readReply();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

// After false the operation has already ended through fail() and m_reply is null, so the caller
// must return at once. With 60000 bytes collected and 6000 waiting, the sum 66000 exceeds 65536
// and nothing more is read.
bool GmailAuth::readReply()
{
    if (m_buffer.size() + m_reply->bytesAvailable() > kAnswerLimit) {
        fail(tr("Google hat eine ungültige Antwort zur Gmail-Anmeldung geliefert."));
        return false;
    }
    m_buffer += m_reply->readAll();
    if (m_buffer.size() > kAnswerLimit) {
        fail(tr("Google hat eine ungültige Antwort zur Gmail-Anmeldung geliefert."));
        return false;
    }
    return true;
}

void GmailAuth::replyFinished(QNetworkReply* reply)
{
    if (reply != m_reply || !m_busy)
        return;
    // Fetches what arrived since the last readyRead; without it the JSON could be cut off.
    if (!readReply())
        return;
    // Text that is no JSON object gives an empty object, which the checks in takeTokens() or
    // takeAccount() then refuse.
    const QJsonObject answer = QJsonDocument::fromJson(m_buffer).object();
    wipeSecret(m_buffer);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200 || answer.contains(QLatin1String("error"))) {
        // invalid_grant means that the code or refresh token is no longer accepted, so only a new
        // sign-in helps.
        if (answer.value(QLatin1String("error")).toString() == QLatin1String("invalid_grant"))
            fail(tr("Die Gmail-Anmeldung ist abgelaufen oder wurde widerrufen. Bitte erneut verbinden."));
        else
            fail(tr("Die Gmail-Anmeldung konnte nicht abgeschlossen werden. Bitte Verbindung und Google-Freigabe "
                    "prüfen."));
        return;
    }
    if (m_userInfoStage)
        takeAccount(answer);
    else
        takeTokens(answer);
}

void GmailAuth::takeTokens(const QJsonObject& answer)
{
    QString accessToken = answer.value(QLatin1String("access_token")).toString();
    // A renewal may leave the refresh token out, and the old one then stays in use. In a sign-in
    // m_refreshToken is empty, so a missing one makes the answer incomplete.
    QString refreshToken = answer.contains(QLatin1String("refresh_token"))
        ? answer.value(QLatin1String("refresh_token")).toString()
        : m_refreshToken;
    // The default -1 lets a missing or non-numeric lifetime fail the range check. Whole seconds
    // from 1 to 86400 pass: 3600 does, 0 and 3599.5 do not.
    const double expiresIn = answer.value(QLatin1String("expires_in")).toDouble(-1);
    const bool complete = hasTokenForm(accessToken) && hasTokenForm(refreshToken)
        && answer.value(QLatin1String("token_type")).toString().compare(QLatin1String("Bearer"), Qt::CaseInsensitive) == 0
        && std::isfinite(expiresIn) && std::floor(expiresIn) == expiresIn && expiresIn >= 1 && expiresIn <= 86400;
    if (!complete) {
        wipeSecret(accessToken);
        wipeSecret(refreshToken);
        fail(tr("Google hat keine vollständigen Gmail-Anmeldedaten zurückgegeben. Bitte erneut verbinden."));
        return;
    }
    // OAuth lets the server omit the scope when it granted what was asked. If it is listed, both
    // scopes must be there, since the user can deselect single permissions.
    if (answer.contains(QLatin1String("scope"))) {
        const QStringList granted =
            answer.value(QLatin1String("scope")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!granted.contains(m_draftScope) || !granted.contains(m_addressScope)) {
            wipeSecret(accessToken);
            wipeSecret(refreshToken);
            fail(tr("Die Berechtigung für Gmail-Entwürfe wurde nicht erteilt. Bitte erneut verbinden und diese "
                    "Berechtigung auswählen."));
            return;
        }
    }
    m_pending.accessToken = accessToken;
    m_pending.refreshToken = refreshToken;
    m_pending.clientId = m_clientId;
    // Turns the lifetime into a point in time: 3600 received at second 1000000 gives 1003600.
    m_pending.expiresAt = QDateTime::currentSecsSinceEpoch() + qint64(expiresIn);
    m_pending.email.clear();
    wipeSecret(accessToken);
    wipeSecret(refreshToken);

    // The finished token reply has to be let go before watchReply() puts the account request in
    // its place.
    releaseReply();
    m_buffer.clear();
    m_userInfoStage = true;
    QNetworkRequest request(QUrl(QStringLiteral("https://%1/oauth2/v2/userinfo").arg(m_endpoints.userInfoHost)));
    request.setRawHeader("Authorization", "Bearer " + m_pending.accessToken.toLatin1());
    request.setRawHeader("Accept", "application/json");
    applyProviderRequestPolicy(request, qMin(m_timeLimitMs, kMaxTransferTimeoutMs));
    watchReply(m_manager->get(request));
}

// A missing verified_email counts as unverified. The tokens are handed out only with an address
// that passes, so a failure here discards them as well.
void GmailAuth::takeAccount(const QJsonObject& answer)
{
    static const QRegularExpression addressRule(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}\\z"));
    const QString email = answer.value(QLatin1String("email")).toString();
    const bool verified = answer.value(QLatin1String("verified_email")).toBool(false);
    if (!verified || email.size() > kMaxAddressLength || !addressRule.match(email).hasMatch()) {
        fail(tr("Das verbundene Gmail-Konto konnte nicht eindeutig bestimmt werden. Bitte erneut verbinden."));
        return;
    }
    // Copied before reset() clears m_pending; the local copy is wiped once the directly connected
    // slots have returned.
    GmailTokens tokens = m_pending;
    tokens.email = email;
    reset();
    emit completed(tokens);
    wipeTokens(tokens);
}

// abort() can emit finished at once, so the pointer is cleared and the connections are cut first;
// otherwise replyFinished() would run again. deleteLater() is needed because this may run inside
// one of the reply's own signals.
void GmailAuth::releaseReply()
{
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
}

// Emits nothing and also works when idle, so the destructor and each ending can use it.
void GmailAuth::reset()
{
    m_busy = false;
    m_timer.stop();
    m_server.closeServer(nullptr);
    releaseReply();
    m_clientId.clear();
    wipeSecret(m_state);
    wipeSecret(m_verifier);
    wipeSecret(m_refreshToken);
    wipeSecret(m_buffer);
    m_userInfoStage = false;
    wipeTokens(m_pending);
}

void GmailAuth::fail(const QString& message)
{
    reset();
    emit failed(message);
}

} // namespace orvanthelix
