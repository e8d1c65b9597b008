/*
 * Replaces the network below QNetworkAccessManager with a queue of expected requests and their
 * answers. createRequest() compares each request with the head of the queue and returns a
 * ScriptedReply, which a zero timer then takes through respond(), deliver() and finish(), unless
 * the answer is held and the test makes these calls itself. The reply keeps undelivered bytes in
 * one buffer with a read offset. Once it is finished, by finish() or abort(), further calls to
 * these methods do nothing, so a script may go on after the client has aborted.
 */
#include "support/ScriptedNetwork.h"

#include <QTimer>

#include <cstring>
#include <memory>

namespace orvanthelix::test {

namespace {

// The errors Qt's HTTP backend reports for error statuses.
QNetworkReply::NetworkError errorForStatus(int status)
{
    // finish() asks only for statuses of 400 or more. Those not listed fall into two groups: 502
    // gives UnknownServerError, 418 gives UnknownContentError.
    switch (status) {
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: return status >= 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

QString operationName(QNetworkAccessManager::Operation operation)
{
    switch (operation) {
    case QNetworkAccessManager::HeadOperation: return QStringLiteral("HEAD");
    case QNetworkAccessManager::GetOperation: return QStringLiteral("GET");
    case QNetworkAccessManager::PutOperation: return QStringLiteral("PUT");
    case QNetworkAccessManager::PostOperation: return QStringLiteral("POST");
    case QNetworkAccessManager::DeleteOperation: return QStringLiteral("DELETE");
    default: return QStringLiteral("custom");
    }
}

} // namespace

ScriptedReply::ScriptedReply(
    QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
    : QNetworkReply(parent)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    // Unbuffered, so QIODevice does not read ahead into a buffer of its own and m_buffer with
    // m_readOffset stays the measure of what is left.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void ScriptedReply::respond(int status, const HeaderLines& headers)
{
    if (isFinished())
        return;
    m_status = status;
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    for (const auto& [name, value] : headers) {
        setRawHeader(name, value);
        // Header names have no fixed case, so "location" counts too. A relative target stays
        // relative; resolving it is left to the client.
        if (name.compare("Location", Qt::CaseInsensitive) == 0)
            setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl::fromEncoded(value));
    }
    emit metaDataChanged();
}

void ScriptedReply::deliver(const QByteArray& bytes, qint64 total)
{
    if (isFinished() || bytes.isEmpty())
        return;
    // Bytes already read are dropped only when the reader has caught up. With 10 bytes delivered
    // and 4 read, 5 more make a buffer of 15 with offset 4, so 11 are available.
    if (m_readOffset == m_buffer.size()) {
        m_buffer = bytes; // shares the caller's bytes instead of copying them
        m_readOffset = 0;
    } else {
        m_buffer.append(bytes);
    }
    m_delivered += bytes.size();
    emit readyRead();
    // A slot of readyRead() may have aborted the reply, and no progress may follow its end.
    if (!isFinished())
        emit downloadProgress(m_delivered, total);
}

void ScriptedReply::finish(QNetworkReply::NetworkError error)
{
    if (isFinished())
        return;
    // An error given by the caller wins over the status; otherwise a 404 ends as
    // ContentNotFoundError.
    if (error == NoError && m_status >= 400)
        error = errorForStatus(m_status);
    if (error != NoError) {
        setError(error, QStringLiteral("scripted error %1").arg(int(error)));
        emit errorOccurred(error);
    }
    // Set before the signal, so that slots of finished() find the reply finished and its error in
    // place.
    setFinished(true);
    emit finished();
}

void ScriptedReply::abort()
{
    if (isFinished())
        return;
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    emit errorOccurred(OperationCanceledError);
    setFinished(true);
    // Comes before finished(), so the network has noted the URL by the time the client handles the
    // end.
    emit abortedByClient();
    emit finished();
}

qint64 ScriptedReply::bytesAvailable() const
{
    return qint64(m_buffer.size() - m_readOffset) + QNetworkReply::bytesAvailable();
}

qint64 ScriptedReply::readData(char* data, qint64 maxSize)
{
    const qint64 length = qMin(maxSize, qint64(m_buffer.size() - m_readOffset));
    // For a sequential device 0 means nothing yet and -1 means no more will come; bytes left in
    // the buffer can still be read after the end.
    if (length <= 0)
        return isFinished() ? -1 : 0;
    std::memcpy(data, m_buffer.constData() + m_readOffset, size_t(length));
    m_readOffset += qsizetype(length);
    return length;
}

ScriptedAnswer ScriptedAnswer::redirect(int status, const QByteArray& location)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.headers = {{"Location", location}};
    return answer;
}

ScriptedAnswer ScriptedAnswer::ok(const QByteArray& body)
{
    ScriptedAnswer answer;
    answer.body = body;
    return answer;
}

ScriptedAnswer ScriptedAnswer::heldOpen()
{
    ScriptedAnswer answer;
    answer.held = true;
    return answer;
}

ScriptedNetwork::ScriptedNetwork(QObject* parent)
    : QNetworkAccessManager(parent)
{
}

void ScriptedNetwork::expect(Operation operation, const QUrl& url, const ScriptedAnswer& answer)
{
    m_expected.append({operation, url, answer});
}

QNetworkReply* ScriptedNetwork::createRequest(Operation operation, const QNetworkRequest& request, QIODevice*)
{
    // Noted before the comparison, so requests() and operations() also hold the unexpected ones,
    // at matching indexes.
    m_requests.append(request);
    m_operations.append(operation);
    auto* reply = new ScriptedReply(operation, request, this);
    connect(reply, &ScriptedReply::abortedByClient, this, [this, reply] { m_abortedUrls.append(reply->url()); });
    // Only the head is compared, and a mismatch leaves it queued. If A then B are expected and B
    // comes first, B fails and A is still awaited.
    if (m_expected.isEmpty() || m_expected.first().operation != operation || m_expected.first().url != request.url()) {
        const QString wanted = m_expected.isEmpty()
            ? QStringLiteral("nothing")
            : operationName(m_expected.first().operation) + QLatin1Char(' ') + m_expected.first().url.toString();
        m_unexpected.append(
            QStringLiteral("%1 %2 (expected: %3)").arg(operationName(operation), request.url().toString(), wanted));
        // Waits one turn so the caller can connect to the reply first; with the reply as context,
        // the call is dropped if the reply is deleted before.
        QTimer::singleShot(0, reply, [reply] { reply->finish(QNetworkReply::ProtocolUnknownError); });
        return reply;
    }
    const ScriptedAnswer answer = m_expected.takeFirst().answer;
    m_lastReply = reply;
    if (answer.held)
        return reply;

    // The answer is captured by value, since its queue entry is already gone when this runs.
    QTimer::singleShot(0, reply, [reply, answer] {
        reply->respond(answer.status, answer.headers);
        const qint64 total = answer.body.size();
        if (answer.chunkBytes <= 0 || answer.body.size() <= answer.chunkBytes) {
            reply->deliver(answer.body, total);
            reply->finish(answer.error);
            return;
        }
        // One piece per event-loop turn, as a network delivers them.
        auto* pieces = new QTimer(reply);
        // A zero interval fires once per turn. A body of 10 bytes with chunkBytes 4 goes out as 4,
        // 4 and 2, from offsets 0, 4 and 8; the offset then reaches 12 and the reply finishes.
        pieces->setInterval(0);
        // Shared because the lambda's own captures are const, while the offset has to carry over
        // from one timeout to the next.
        auto offset = std::make_shared<qsizetype>(0);
        QObject::connect(pieces, &QTimer::timeout, reply, [reply, pieces, answer, offset, total] {
            reply->deliver(answer.body.mid(*offset, answer.chunkBytes), total);
            *offset += answer.chunkBytes;
            // Also ends the timer when the client aborted during deliver(); finish() then does
            // nothing.
            if (*offset >= answer.body.size() || reply->isFinished()) {
                pieces->stop();
                reply->finish(answer.error);
            }
        });
        pieces->start();
    });
    return reply;
}

} // namespace orvanthelix::test
