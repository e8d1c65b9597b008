/*
 * Runs a share as a chain of POSTs, one at a time: share asks for the folder, onFolderReply starts
 * upload, onUploadReply starts createLink, and onLinkReply ends with the checked link. Each
 * request passes through watchReply, which stores the reply and the member function to run next;
 * handleReply checks the HTTP status and the JSON result before calling it. m_busy marks a running
 * share, and only finish, reached directly or through fail and cancel, clears it and emits
 * completed. A slot on stageChanged may cancel, so m_busy is tested again after each of those
 * signals.
 */
#include "share/PCloudProvider.h"

#include "share/PCloudShareLink.h"
#include "share/ProviderRequests.h"
#include "foundation/SecretBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cmath>

namespace orvanthelix {
namespace {

constexpr qsizetype kMaxTokenBytes = 16384;

// The token is pasted unchanged into the Authorization header, so spaces, control characters such
// as a line break, and bytes above 0x7e are refused, as is an empty token.
bool isUsableToken(const QByteArray& token)
{
    if (token.isEmpty() || token.size() > kMaxTokenBytes)
        return false;
    for (const char c : token) {
        // Where char is signed, a byte such as 0xC3 is negative and fails the first test; where it
        // is unsigned, it fails the second.
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

// The name goes between the quotes unescaped, so it must not contain a quote itself; the callers
// pass fixed literals.
QHttpPart formField(const QByteArray& name, const QByteArray& value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + name + "\"");
    part.setBody(value);
    return part;
}

// A whole JSON number, as the double it is stored as; NaN otherwise.
double wholeJsonNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nan("");
    const double number = value.toDouble();
    // 3.0 passes and 3.5 gives NaN. Callers rely on NaN failing their range tests and being
    // unequal to any file size.
    return std::isfinite(number) && std::floor(number) == number ? number : std::nan("");
}

} // namespace

qint64 positiveJsonId(const QJsonValue& value)
{
    // The comparison is written so that NaN fails it too. Above 2^53 - 1 neighbouring integers
    // share a double: 9007199254740993 is read as 9007199254740992, exceeds the limit and gives -1
    // rather than a wrong id.
    const double number = wholeJsonNumber(value);
    if (!(number >= 1 && number <= 9007199254740991.0))
        return -1;
    return qint64(number);
}

// A manager passed in is not owned and must live as long as shares run. Time-outs such as 0 or -5
// become 1 ms, because Qt takes a transfer time-out of 0 as none at all.
PCloudProvider::PCloudProvider(
    QNetworkAccessManager* manager, int inactivityTimeoutMs, QObject* parent, const PCloudEndpoints& endpoints)
    : CloudProvider(parent)
    , m_endpoints(endpoints)
    , m_manager(manager ? manager : new QNetworkAccessManager(this))
    , m_timeoutMs(inactivityTimeoutMs < 2 ? 1 : inactivityTimeoutMs)
{
    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this,
        [this] { fail(tr("pCloud antwortet nicht mehr. Bitte die Verbindung prüfen und erneut versuchen.")); });
}

PCloudProvider::PCloudProvider(QObject* parent)
    : PCloudProvider(nullptr, kDefaultInactivityTimeoutMs, parent)
{
}

// Destroying a running share emits no completed; it only drops the request, the file and the
// token.
PCloudProvider::~PCloudProvider()
{
    abortRequest();
    closeFile();
    wipeSecret(m_token);
}

// Returns false only when a share is already running, and then emits nothing for the new request.
// True means that the outcome comes through completed, which for bad input is emitted before this
// call returns.
bool PCloudProvider::share(const CloudShareRequest& request, const CloudCredentials& credentials)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_uploaded = false;
    m_fileId.clear();
    m_token = credentials.accessToken;
    m_token.detach(); // our own copy, so finish() can wipe it
    m_apiHost = credentials.apiHost;

    // Checked before the first request is built, because apiRequest sends the token to whatever
    // m_apiHost names.
    if (!m_endpoints.isApiHost(m_apiHost) || !isUsableToken(m_token)) {
        fail(tr("Die pCloud-Verbindung ist ungültig. Bitte das Konto erneut verbinden."));
        return true;
    }
    m_uploadName = request.fileName.isEmpty() ? QFileInfo(request.filePath).fileName() : request.fileName;
    if (!isValidCloudFileName(m_uploadName) || !QFileInfo(request.filePath).isFile()) {
        fail(tr("Die Datei für das Teilen ist ungültig."));
        return true;
    }
    m_file = new QFile(request.filePath, this);
    if (!m_file->open(QIODevice::ReadOnly) || m_file->size() == 0) {
        fail(tr("Die Datei für das Teilen konnte nicht gelesen werden oder ist leer."));
        return true;
    }
    // Kept as the reference size: upload compares the open file with it, and onUploadReply the
    // size that the server reports.
    m_fileSize = m_file->size();

    emit stageChanged(tr("pCloud-Ordner vorbereiten …"));
    // If a slot cancelled during the signal, completed is already out and the token is wiped, so
    // no request may follow.
    if (m_busy) {
        postForm(QStringLiteral("createfolderifnotexists"),
            {{QStringLiteral("folderid"), QStringLiteral("0")}, {QStringLiteral("name"), QStringLiteral("Orvanthelix")}},
            &PCloudProvider::onFolderReply);
    }
    return true;
}

// The message depends on m_uploaded: before the upload is confirmed, the server may or may not
// already have the file, so the text leaves that open.
void PCloudProvider::cancel()
{
    if (!m_busy)
        return;
    finish(1,
        m_uploaded ? tr("Teilen abgebrochen. Die hochgeladene Datei bleibt im pCloud-Ordner Orvanthelix erhalten.")
                   : tr("Teilen abgebrochen. Falls der Upload bereits beim Server angekommen ist, kann die Datei im "
                        "pCloud-Ordner Orvanthelix liegen."),
        QUrl());
}

QNetworkRequest PCloudProvider::apiRequest(const QString& method) const
{
    QNetworkRequest request(QUrl(QStringLiteral("https://%1/%2").arg(m_apiHost, method)));
    request.setRawHeader("Authorization", "Bearer " + m_token);
    request.setRawHeader("Accept", "application/json");
    applyProviderRequestPolicy(request, m_timeoutMs);
    return request;
}

void PCloudProvider::postForm(
    const QString& method, const QList<std::pair<QString, QString>>& items, Continuation next)
{
    QNetworkRequest request = apiRequest(method);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    watchReply(m_manager->post(request, formUrlEncoded(items)), next, false);
}

// Shared by form posts and the upload. The lambdas capture the reply and compare it with m_reply,
// so a late signal from an earlier request cannot touch the buffer or timer of the current one.
void PCloudProvider::watchReply(QNetworkReply* reply, Continuation next, bool reportsUpload)
{
    m_reply = reply;
    m_next = next;
    m_buffer.clear();
    // One byte more than the limit, so that an oversized answer can show itself: with exactly the
    // limit as buffer, readCapped could never see more than it allows in one piece.
    reply->setReadBufferSize(kAnswerLimit + 1);
    m_inactivity.start(m_timeoutMs);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply != m_reply || !m_busy)
            return;
        m_inactivity.start(m_timeoutMs);
        readCapped(reply);
    });
    if (reportsUpload) {
        // While a large file is being sent there are no answer bytes to restart the timer, so
        // upload progress has to do it; otherwise an upload longer than the time-out would end as
        // inactive.
        connect(reply, &QNetworkReply::uploadProgress, this, [this, reply](qint64 sent, qint64 total) {
            if (reply != m_reply || !m_busy)
                return;
            m_inactivity.start(m_timeoutMs);
            emit progress(sent, total);
        });
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReply(reply); });
}

bool PCloudProvider::readCapped(QNetworkReply* reply)
{
    // Tested before reading, so m_buffer never exceeds the limit: with 1000000 bytes stored, 48576
    // more still fit and 48577 end the share.
    if (m_buffer.size() + reply->bytesAvailable() > kAnswerLimit) {
        fail(tr("Die Antwort von pCloud ist unerwartet groß. Der Vorgang wurde beendet."));
        return false;
    }
    m_buffer += reply->readAll();
    return true;
}

// Order matters here: the remaining bytes are read first, then the HTTP status is judged, then the
// JSON, and only result 0 reaches the continuation.
void PCloudProvider::handleReply(QNetworkReply* reply)
{
    if (reply != m_reply || !m_busy)
        return;
    if (!readCapped(reply))
        return;
    m_inactivity.stop();

    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The request policy leaves redirects unfollowed, so a 3xx arrives here as a finished reply
    // and gets its own message.
    if (httpStatus >= 300 && httpStatus <= 399) {
        fail(tr("pCloud hat eine unerwartete Weiterleitung geliefert. Der Vorgang wurde beendet."));
        return;
    }
    // Without any HTTP answer the status attribute converts to 0, which is below 200 and so ends
    // in the connection message.
    if (reply->error() != QNetworkReply::NoError || httpStatus < 200 || httpStatus > 299) {
        if (httpStatus == 401 || httpStatus == 403)
            fail(tr("Die pCloud-Anmeldung ist nicht mehr gültig oder die Berechtigung fehlt. Bitte erneut verbinden."));
        else
            fail(tr("Die Verbindung zu pCloud ist fehlgeschlagen. Bitte die Internetverbindung prüfen."));
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(m_buffer, &parseError);
    const QJsonObject answer = document.object();
    const double result = wholeJsonNumber(answer.value(QLatin1String("result")));
    // A missing or fractional result is NaN and fails the negated range test. The upper bound also
    // keeps the later conversion to int in range.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !(result >= 0 && result <= 999999)) {
        fail(tr("pCloud hat eine ungültige Antwort geliefert."));
        return;
    }
    if (result != 0) {
        fail(resultMessage(int(result)));
        return;
    }
    // The continuation is copied and the old reply released first, because the continuation may
    // call watchReply, which overwrites m_next and m_reply; releasing afterwards would drop the
    // new request.
    const Continuation next = m_next;
    releaseReply();
    m_buffer.clear();
    (this->*next)(answer);
}

QString PCloudProvider::resultMessage(int result) const
{
    // Codes with one remedy share a text; any other code appears as a number, so 2010 ends in
    // "(Fehler 2010)".
    switch (result) {
    case 1000:
    case 2000:
        return tr("Die pCloud-Anmeldung ist nicht mehr gültig. Bitte das Konto erneut verbinden.");
    case 2003:
    case 2026:
        return tr("pCloud erlaubt diesen Upload oder diese Freigabe nicht. Bitte die Kontoberechtigungen prüfen.");
    case 2008:
        return tr("Der pCloud-Speicher ist voll. Bitte Speicher freigeben und erneut versuchen.");
    case 2014:
        return tr("Bitte zuerst die E-Mail-Adresse im pCloud-Konto bestätigen.");
    case 4000:
        return tr("pCloud hat zu viele Anfragen erhalten. Bitte später erneut versuchen.");
    default:
        return tr("pCloud konnte den Vorgang nicht ausführen (Fehler %1).").arg(result);
    }
}

void PCloudProvider::onFolderReply(const QJsonObject& answer)
{
    const QJsonObject metadata = answer.value(QLatin1String("metadata")).toObject();
    const qint64 folderId = positiveJsonId(metadata.value(QLatin1String("folderid")));
    // A missing isfolder counts as false here and as true in onUploadReply, so in both places an
    // absent field rejects the answer.
    if (!metadata.value(QLatin1String("isfolder")).toBool(false) || folderId <= 0) {
        fail(tr("pCloud hat keinen gültigen Zielordner zurückgegeben."));
        return;
    }
    upload(folderId);
}

void PCloudProvider::upload(qint64 folderId)
{
    // The file was opened in share and time has passed since; a file that grew or shrank is
    // refused, while a change that keeps its length is not noticed by this test.
    if (!m_file || m_file->size() != m_fileSize || !m_file->seek(0)) {
        fail(tr("Die Datei wurde während der Vorbereitung verändert. Bitte erneut teilen."));
        return;
    }
    emit stageChanged(tr("Datei zu pCloud hochladen …"));
    if (!m_busy)
        return;

    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multiPart->append(formField("folderid", QByteArray::number(folderId)));
    multiPart->append(formField("nopartial", "1"));
    multiPart->append(formField("renameifexists", "1"));
    QString escapedName = m_uploadName;
    // A quote in the name would end the quoted filename early, so a"b is sent as a\"b.
    escapedName.replace(QLatin1Char('"'), QLatin1String("\\\""));
    QHttpPart filePart;
    filePart.setRawHeader(
        "Content-Disposition", "form-data; name=\"file\"; filename=\"" + escapedName.toUtf8() + "\"");
    filePart.setRawHeader("Content-Type",
        QMimeDatabase().mimeTypeForFile(m_uploadName, QMimeDatabase::MatchExtension).name().toLatin1());
    filePart.setBodyDevice(m_file);
    // setBodyDevice does not take ownership, so the file is made a child of the multipart and the
    // multipart a child of the reply. Deleting the reply then frees all three, and closeFile sees
    // from the changed parent that the file is no longer its to delete.
    m_file->setParent(multiPart);
    multiPart->append(filePart);

    QNetworkReply* reply = m_manager->post(apiRequest(QStringLiteral("uploadfile")), multiPart);
    multiPart->setParent(reply);
    watchReply(reply, &PCloudProvider::onUploadReply, true);
}

void PCloudProvider::onUploadReply(const QJsonObject& answer)
{
    const QJsonValue metadata = answer.value(QLatin1String("metadata"));
    // One file was sent, so exactly one metadata entry is expected; an empty array or two entries
    // leave unclear what was stored.
    if (!metadata.isArray() || metadata.toArray().size() != 1 || !metadata.toArray().first().isObject()) {
        fail(tr("pCloud hat den Upload nicht eindeutig bestätigt. Bitte den Cloudordner prüfen, bevor erneut "
                "hochgeladen wird."));
        return;
    }
    const QJsonObject file = metadata.toArray().first().toObject();
    const qint64 fileId = positiveJsonId(file.value(QLatin1String("fileid")));
    const double size = wholeJsonNumber(file.value(QLatin1String("size")));
    if (fileId <= 0 || file.value(QLatin1String("isfolder")).toBool(true) || size != double(m_fileSize)) {
        fail(tr("pCloud hat den Upload nicht vollständig bestätigt. Bitte den Cloudordner prüfen, bevor erneut "
                "hochgeladen wird."));
        return;
    }
    // Set before the link is requested, so that a later failure or cancel reports the file as
    // uploaded and passes on its id.
    m_uploaded = true;
    m_fileId = QString::number(fileId);
    createLink();
}

void PCloudProvider::createLink()
{
    emit stageChanged(tr("Freigabelink erstellen …"));
    if (m_busy)
        postForm(QStringLiteral("getfilepublink"), {{QStringLiteral("fileid"), m_fileId}}, &PCloudProvider::onLinkReply);
}

void PCloudProvider::onLinkReply(const QJsonObject& answer)
{
    const QUrl link(answer.value(QLatin1String("link")).toString(), QUrl::StrictMode);
    if (!isValidPCloudShareLink(link, m_endpoints)) {
        fail(tr("pCloud hat keinen gültigen Freigabelink zurückgegeben."));
        return;
    }
    finish(0, QString(), link);
}

// For a reply that has finished; abortRequest is the counterpart for one that may still be
// running.
void PCloudProvider::releaseReply()
{
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->deleteLater();
    }
}

void PCloudProvider::abortRequest()
{
    m_inactivity.stop();
    if (QNetworkReply* reply = m_reply.data()) {
        // abort emits finished synchronously, so the pointer is cleared and the signals are
        // disconnected first; otherwise handleReply would run in the middle of the cleanup.
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
}

void PCloudProvider::closeFile()
{
    // Once handed to an upload the file belongs to its multipart body, which
    // the aborted reply deletes with itself; the network layer may still hold
    // the body until then.
    if (m_file && m_file->parent() == this)
        delete m_file.data();
}

// Does nothing when idle, so a second error in the same share cannot produce a second completed.
void PCloudProvider::fail(const QString& message)
{
    if (!m_busy)
        return;
    finish(2,
        m_uploaded ? tr("Die Datei wurde hochgeladen, aber der Freigabelink konnte nicht erstellt werden. %1").arg(message)
                   : message,
        QUrl());
}

// Status 0 carries the link, 1 means cancelled and 2 failed; the last two pass an empty link.
void PCloudProvider::finish(int status, const QString& message, const QUrl& link)
{
    if (!m_busy)
        return;
    // The result is filled before the cleanup and emitted after it. m_busy falls just before the
    // signal, so a receiver can start the next share from its slot without this call wiping the
    // new token or file.
    CloudShareResult result;
    result.status = status;
    result.link = link;
    result.message = message;
    result.fileId = m_fileId;
    result.uploaded = m_uploaded;

    abortRequest();
    closeFile();
    m_buffer.clear();
    wipeSecret(m_token);
    m_apiHost.clear();

    m_busy = false;
    emit completed(result);
}

} // namespace orvanthelix
