/*
 * Stores one mail with its attachment as a Gmail draft. createDraft() has the message file built
 * on the thread pool, prepared() takes it over, upload() streams it to Gmail and replyFinished()
 * judges the answer. Success, failure and cancel all end in finish(), which emits completed. Each
 * start and each ending moves m_generation on, so callbacks carrying an older number are dropped.
 * The uploaded flag of a failed or cancelled result warns that a draft may exist all the same.
 */
#include "share/GmailDraftClient.h"

#include "share/ProviderRequests.h"
#include "foundation/SecretBytes.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>

namespace orvanthelix {

namespace {

// The pattern admits no blank or line break, so the token cannot add anything to the Authorization
// header it is placed in.
bool isValidToken(const QByteArray& token)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._~+/=-]+\\z"));
    return !token.isEmpty() && token.size() <= GmailDraftClient::kMaxTokenBytes
        && pattern.match(QString::fromLatin1(token)).hasMatch();
}

// A JSON number or null turns into an empty string and is refused.
bool isIdentifier(const QJsonValue& value)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+\\z"));
    const QString text = value.toString();
    return value.isString() && !text.isEmpty() && text.size() <= 256 && pattern.match(text).hasMatch();
}

} // namespace

// Without a manager the client creates and owns one. An inactivity limit of zero or less becomes 1
// ms.
GmailDraftClient::GmailDraftClient(
    QNetworkAccessManager* manager, int inactivityTimeoutMs, QObject* parent, const GoogleEndpoints& endpoints)
    : QObject(parent)
    , m_manager(manager ? manager : new QNetworkAccessManager(this))
    , m_inactivityMs(std::max(1, inactivityTimeoutMs))
    , m_endpoints(endpoints)
{
    qRegisterMetaType<GmailDraftResult>();
    // As a child, the timer follows the client when that is moved to another thread.
    m_inactivity.setParent(this);
    m_inactivity.setSingleShot(true);
    m_inactivity.setInterval(m_inactivityMs);
    connect(&m_inactivity, &QTimer::timeout, this,
        [this] { failWith(tr("Gmail hat nicht rechtzeitig geantwortet."), m_uploadStarted); });
}

GmailDraftClient::GmailDraftClient(QObject* parent)
    : GmailDraftClient(nullptr, 60000, parent)
{
}

// Emits nothing. The worker may still be running; it has its own copy of the request and a share
// of the flag, so it is told to stop but not waited for.
GmailDraftClient::~GmailDraftClient()
{
    if (m_cancel)
        m_cancel->store(true);
    ++m_generation;
    m_busy = false;
    m_uploadStarted = false;
    release();
}

// False means that a draft is already under way and this call changed nothing. True means that the
// outcome comes through completed, even for an unusable token.
bool GmailDraftClient::createDraft(const GmailDraftRequest& request, QString accessToken)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_uploadStarted = false;
    const quint64 generation = ++m_generation;
    m_cancel = std::make_shared<std::atomic<bool>>(false);

    wipeSecret(m_token);
    m_token = accessToken.toUtf8();
    wipeSecret(accessToken);

    if (!isValidToken(m_token)) {
        // Deferred to the event loop, so the caller has its return value before completed arrives.
        QTimer::singleShot(0, this, [this, generation] {
            if (isCurrent(generation))
                failWith(tr("Bitte Gmail erneut verbinden."), false);
        });
        return true;
    }

    emit stageChanged(tr("Gmail-Entwurf mit Anhang vorbereiten …"));
    // A slot may have cancelled during the signal, or even started another draft; going on would
    // then work for the wrong one.
    if (!isCurrent(generation))
        return true;

    auto* watcher = new QFutureWatcher<PreparedMime>(this);
    connect(watcher, &QFutureWatcher<PreparedMime>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        prepared(generation, watcher->result());
    });
    // The task captures the request and the shared flag but not this, so it does not depend on the
    // client's lifetime.
    watcher->setFuture(QtConcurrent::run(
        [request, cancel = m_cancel] { return prepareGmailDraftMessage(request, *cancel); }));
    return true;
}

// Status 1 stands for a cancel, beside 0 for a confirmed draft and 2 for a failure. The message
// depends on whether the upload had begun.
void GmailDraftClient::cancel()
{
    if (!m_busy)
        return;
    GmailDraftResult result;
    result.status = 1;
    result.uploaded = m_uploadStarted;
    result.message = m_uploadStarted
        ? tr("Abgebrochen. Bitte vor einem erneuten Versuch in Gmail prüfen, ob der Entwurf bereits angelegt wurde.")
        : tr("Gmail-Entwurf abgebrochen.");
    finish(result);
}

void GmailDraftClient::prepared(quint64 generation, PreparedMime mime)
{
    if (!isCurrent(generation))
        return;
    // An empty path without an error text is a failure too and gets the general message.
    if (!mime.error.isEmpty() || mime.path.isEmpty()) {
        failWith(mime.error.isEmpty() ? tr("Der Gmail-Entwurf konnte nicht vorbereitet werden.") : mime.error, false);
        return;
    }
    // Held until release(), so the folder lasts through the upload.
    m_folder = std::move(mime.folder);
    upload(mime.path);
}

void GmailDraftClient::upload(const QString& path)
{
    // Remembered because a slot of stageChanged may cancel, which deletes m_file before it is
    // posted.
    const quint64 generation = m_generation;
    m_file = new QFile(path, this);
    if (!m_file->open(QIODevice::ReadOnly) || m_file->size() <= 0 || m_file->size() > kMaxGmailMessageBytes) {
        failWith(tr("Der Gmail-Entwurf konnte nicht gelesen werden."), false);
        return;
    }
    emit stageChanged(tr("Entwurf mit Anhang in Gmail speichern …"));
    if (!isCurrent(generation))
        return;

    // From here on Gmail may have stored the draft even if no answer arrives, so a timeout or
    // cancel advises looking there first.
    m_uploadStarted = true;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(m_endpoints.gmailApiHost);
    url.setPath(QStringLiteral("/upload/gmail/v1/users/me/drafts"));
    url.setQuery(QStringLiteral("uploadType=media"));
    QNetworkRequest request(url);
    applyProviderRequestPolicy(request, m_inactivityMs);
    request.setRawHeader("Authorization", "Bearer " + m_token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("message/rfc822"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, m_file->size());

    QNetworkReply* reply = m_manager->post(request, m_file.data());
    // The network layer may read the body until the reply is gone, so the
    // file goes with the reply.
    m_file->setParent(reply);
    m_reply = reply;
    m_buffer.clear();
    reply->setReadBufferSize(kAnswerLimit + 1);
    m_inactivity.start();
    connect(reply, &QNetworkReply::uploadProgress, this, [this, reply](qint64 sent, qint64 total) {
        if (reply != m_reply || !m_busy)
            return;
        // Progress restarts the timer, so the limit applies to silence and not to the whole
        // upload: with 60000 ms, ten minutes are fine if something moves within each minute.
        m_inactivity.start();
        emit progress(sent, total);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply != m_reply || !m_busy)
            return;
        m_inactivity.start();
        readAnswer();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == m_reply && m_busy)
            replyFinished();
    });
}

// Checks the size before appending. After false the client has finished and m_reply is null, so
// the caller must not go on.
bool GmailDraftClient::readAnswer()
{
    const qint64 available = m_reply->bytesAvailable();
    if (m_buffer.size() + available > kAnswerLimit) {
        failWith(tr("Die Antwort von Gmail ist unerwartet groß."), m_uploadStarted);
        return false;
    }
    m_buffer += m_reply->read(available);
    return true;
}

void GmailDraftClient::replyFinished()
{
    if (!readAnswer())
        return;
    const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool networkError = m_reply->error() != QNetworkReply::NoError;
    // Status codes are judged before the network error, because Qt reports an error for 4xx
    // answers as well. A 4xx is a clear refusal, so no draft is assumed; a redirect, a 5xx or a
    // broken connection leaves that open. For example, 413 gives uploaded = false and 503 gives
    // true.
    if (code == 401 || code == 403) {
        failWith(tr("Die Gmail-Anmeldung ist nicht mehr gültig oder die Berechtigung fehlt. Bitte erneut verbinden."),
            false);
        return;
    }
    if (code >= 400 && code <= 499) {
        failWith(tr("Gmail hat den Entwurf abgelehnt. Bitte Dateigröße und Kontoberechtigungen prüfen."), false);
        return;
    }
    if (code >= 300 && code <= 399) {
        failWith(tr("Gmail hat eine unerwartete Weiterleitung geliefert."), true);
        return;
    }
    if (networkError || code < 200 || code > 299) {
        failWith(tr("Der Gmail-Entwurf konnte nicht bestätigt werden. Bitte die Internetverbindung prüfen."), true);
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(m_buffer, &parseError);
    const QJsonObject draft = document.object();
    const QJsonObject message = draft.value(QStringLiteral("message")).toObject();
    // A 2xx code alone is not enough: both ids and the DRAFT label must be present before success
    // is reported.
    const bool confirmed = parseError.error == QJsonParseError::NoError && document.isObject()
        && isIdentifier(draft.value(QStringLiteral("id"))) && isIdentifier(message.value(QStringLiteral("id")))
        && message.value(QStringLiteral("labelIds")).toArray().contains(QStringLiteral("DRAFT"));
    if (!confirmed) {
        failWith(tr("Gmail hat den gespeicherten Entwurf nicht eindeutig bestätigt."), true);
        return;
    }
    GmailDraftResult result;
    result.status = 0;
    result.draftId = draft.value(QStringLiteral("id")).toString();
    result.messageId = message.value(QStringLiteral("id")).toString();
    finish(result);
}

void GmailDraftClient::failWith(const QString& message, bool uploaded)
{
    GmailDraftResult result;
    result.status = 2;
    result.uploaded = uploaded;
    result.message = uploaded
        ? message + QLatin1Char(' ')
            + tr("Bitte vor einem erneuten Versuch in Gmail prüfen, ob der Entwurf bereits angelegt wurde.")
        : message;
    finish(result);
}

// The first ending wins, and a later one finds m_busy false and does nothing. State and resources
// are cleared before the signal, so a slot may call createDraft() again at once.
void GmailDraftClient::finish(GmailDraftResult result)
{
    if (!m_busy)
        return;
    m_busy = false;
    ++m_generation;
    if (m_cancel)
        m_cancel->store(true);
    release();
    emit completed(result);
}

// The reply is disconnected before abort(), which can emit finished immediately. deleteLater()
// lets a signal of the reply that is still running return first.
void GmailDraftClient::release()
{
    m_inactivity.stop();
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
    // Before the upload the file is the client's child; afterwards it goes
    // with the reply.
    if (m_file && m_file->parent() == this)
        delete m_file.data();
    m_file = nullptr;
    m_folder.reset();
    wipeSecret(m_buffer);
    wipeSecret(m_token);
}

} // namespace orvanthelix
