/*
 * Builds the complete MIME text of a Gmail draft on disk and hands back its path together with the
 * temporary folder that keeps it alive. prepareGmailDraftMessage checks the request, writes the
 * headers and the text part in one piece, then copies the attachment through base64Lines chunk by
 * chunk and ends with the closing boundary. All output passes through one MessageWriter, which
 * holds the byte count and sees the cancel flag. The source file's facts are taken before and
 * after the copy, so a file that changes meanwhile is refused. Leaving early drops the uncommitted
 * save file and then the folder.
 */
#include "share/GmailDraftMessage.h"

#include "foundation/SaveFileCommit.h"
#include "foundation/TemporaryFolder.h"
#include "share/FileFacts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace orvanthelix {

namespace {

// 76 Base64 characters stand for 57 bytes, and kGmailAttachmentChunkBytes is 57 * 1024. A full
// chunk therefore gives 1024 full lines, and a short line can appear only at the end of the
// attachment. Change the two values together.
constexpr qsizetype kBase64LineLength = 76;
// 42 bytes become 56 Base64 characters; with the 12 characters of the wrapper an encoded word has
// 68, below the 75 that RFC 2047 allows.
constexpr qsizetype kSubjectWordBytes = 42;
constexpr qsizetype kFileNameSegmentLength = 60;
constexpr qsizetype kMaxAttachmentNameLength = 180;
constexpr qsizetype kMaxSubjectLength = 4096;
constexpr qsizetype kMaxBodyLength = 65536;

QString preparationFailure()
{
    return QCoreApplication::translate(
        "orvanthelix::GmailDraftClient", "Der Gmail-Entwurf konnte nicht vorbereitet werden.");
}

// Accepts ASCII alone, with neither line breaks nor angle brackets, so the address can go into the
// From header unencoded and toLatin1 loses nothing. The closing \z matters: a plain $ would also
// match before a trailing newline.
bool isValidSender(const QString& address)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*@"
        "(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z]{2,63}\\z"));
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return at >= 1 && at <= 64 && address.size() <= 254 && pattern.match(address).hasMatch();
}

bool isValidAttachmentName(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:\\x00-\\x1f\\x7f]"));
    // Five characters are the shortest name with something before the extension, such as "a.png".
    return name.size() >= 5 && name.size() <= kMaxAttachmentNameLength && !name.contains(forbidden)
        && (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
            || name.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive));
}

// The bytes in Base64, each full or final line of 76 characters ended by CR LF.
QByteArray base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray lines;
    // An upper bound: 152 characters make two lines and need 4 extra bytes, while 6 are reserved.
    lines.reserve(encoded.size() + (encoded.size() / kBase64LineLength + 1) * 2);
    for (qsizetype at = 0; at < encoded.size(); at += kBase64LineLength) {
        lines += QByteArrayView(encoded).sliced(at, std::min(kBase64LineLength, encoded.size() - at));
        lines += "\r\n";
    }
    return lines;
}

// The save file, refusing every write that would pass the message limit, that
// the device does not take whole, or that comes after a cancel.
class MessageWriter {
public:
    MessageWriter(QSaveFile& file, const std::atomic<bool>& cancel)
        : m_file(file)
        , m_cancel(cancel)
    {
    }

    bool write(const QByteArray& bytes)
    {
        // The limit is tested before the device is touched, so a refused block leaves nothing
        // behind. An attachment of 25000000 bytes grows to 34210530 with its line ends, which
        // leaves about 789000 bytes for everything else.
        if (m_cancel.load(std::memory_order_relaxed) || m_written + bytes.size() > kMaxGmailMessageBytes
            || m_file.write(bytes) != bytes.size())
            return false;
        m_written += bytes.size();
        return true;
    }

private:
    QSaveFile& m_file;
    const std::atomic<bool>& m_cancel;
    qint64 m_written = 0;
};

// Leaves the folder null, so a message written so far disappears with the caller's own reference
// to it.
PreparedMime failed(const QString& error)
{
    PreparedMime result;
    result.error = error;
    return result;
}

} // namespace

QByteArray encodedMailSubject(const QString& subject)
{
    QByteArray output;
    QByteArray chunk;
    // Closes the current encoded word. Readers drop the fold between two adjacent encoded words,
    // so it adds no blank to the subject. An empty subject never gets past the first test and
    // yields empty output.
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!output.isEmpty())
            output += "\r\n ";
        output += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype at = 0; at < subject.size();) {
        // A surrogate pair is taken as one step of two units, so both halves reach toUtf8
        // together.
        const qsizetype units = subject.at(at).isHighSurrogate() && at + 1 < subject.size()
                && subject.at(at + 1).isLowSurrogate()
            ? 2
            : 1;
        const QByteArray codePoint = subject.mid(at, units).toUtf8();
        // With 40 bytes collected, a 4-byte emoji would make 44, so the word is closed at 40 and
        // the emoji starts the next one.
        if (chunk.size() + codePoint.size() > kSubjectWordBytes)
            flush();
        chunk += codePoint;
        at += units;
    }
    flush();
    return output;
}

QByteArray attachmentFileNameParameters(const QString& name, bool image)
{
    QByteArray parameters = image ? "filename=\"Orvanthelix.png\"" : "filename=\"Orvanthelix.mp4\"";
    const QByteArray encoded = name.toUtf8().toPercentEncoding();
    int segment = 0;
    for (qsizetype at = 0; at < encoded.size(); ++segment) {
        qsizetype length = std::min(kFileNameSegmentLength, encoded.size() - at);
        // Only a segment with text after it can cut an escape. If its last character is the
        // percent sign it shrinks to 59, if the one before is, to 58; the escape then opens the
        // next segment whole.
        if (at + length < encoded.size()) {
            if (encoded.at(at + length - 1) == '%')
                length -= 1;
            else if (encoded.at(at + length - 2) == '%')
                length -= 2;
        }
        parameters += ";\r\n filename*" + QByteArray::number(segment) + "*=";
        // The charset belongs to segment 0 alone; the star before each equals sign marks the
        // segment as percent-encoded. "ä.png" gives filename*0*=UTF-8''%C3%A4.png.
        if (segment == 0)
            parameters += "UTF-8''";
        parameters += QByteArrayView(encoded).sliced(at, length);
        at += length;
    }
    return parameters;
}

PreparedMime prepareGmailDraftMessage(const GmailDraftRequest& request, const std::atomic<bool>& cancel,
    const std::function<void(qint64 bytesRead)>& afterChunk)
{
    if (cancel.load())
        return {};
    if (!isValidSender(request.from))
        return failed(QCoreApplication::translate("orvanthelix::GmailDraftClient",
            "Die Absenderadresse des verbundenen Gmail-Kontos ist ungültig. Bitte erneut "
            "verbinden."));
    if (!isValidAttachmentName(request.attachmentName) || request.subject.size() > kMaxSubjectLength
        || request.body.size() > kMaxBodyLength)
        return failed(QCoreApplication::translate("orvanthelix::GmailDraftClient",
            "Dateiname oder Nachricht für den Gmail-Entwurf ist ungültig."));
    const bool image = request.attachmentName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);

    const QString unreadable = QCoreApplication::translate("orvanthelix::GmailDraftClient",
        "Die vorbereitete Datei für Gmail konnte nicht gelesen werden.");
    // Taken before opening, as the reference for the comparison after the copy. Symbolic links and
    // empty files are refused.
    FileFacts before;
    if (QFileInfo(request.attachmentPath).isSymLink() || !regularFileFacts(request.attachmentPath, &before)
        || before.size < 1)
        return failed(unreadable);
    QFile source(request.attachmentPath);
    if (!source.open(QIODevice::ReadOnly))
        return failed(unreadable);
    if (before.size > kMaxGmailAttachmentBytes)
        return failed(QCoreApplication::translate("orvanthelix::GmailDraftClient",
            "Der Anhang ist für Gmail zu groß. Bitte stattdessen einen Cloud-Link teilen."));

    const QString folderTemplate = temporaryFolderTemplate(QStringLiteral("orvanthelix-gmail-XXXXXX"));
    if (folderTemplate.isEmpty())
        return failed(preparationFailure());
    // Declared before the save file, so on an early return the save file is discarded first and
    // the folder is removed after it.
    auto folder = std::make_shared<QTemporaryDir>(folderTemplate);
    if (!folder->isValid())
        return failed(preparationFailure());
    const QString path = folder->filePath(QStringLiteral("draft.eml"));
    QSaveFile file(path);
    // Without a temporary file to write to, open fails instead of writing straight to the target.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failed(preparationFailure());

    QString subject = request.subject;
    for (QChar& c : subject) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    QString body = request.body;
    // The order matters: CR LF pairs must shrink to LF before lone CRs are replaced, or each pair
    // would become two line breaks. The last step then turns each LF into CR LF.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    // Base64 has no underscore, so no line of either part can look like this boundary.
    const QByteArray boundary = "orvanthelix_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    // The C locale keeps the English day and month names the mail format needs, whatever language
    // the system uses.
    const QByteArray date = QLocale::c()
                                .toString(QDateTime::currentDateTimeUtc(),
                                    QStringLiteral("ddd, dd MMM yyyy HH:mm:ss '+0000'"))
                                .toLatin1();

    MessageWriter writer(file, cancel);
    const QByteArray head = "MIME-Version: 1.0\r\n"
                            "From: <"
        + request.from.toLatin1() + ">\r\nDate: " + date + "\r\nSubject: " + encodedMailSubject(subject)
        + "\r\nContent-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary
        + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + base64Lines(body.toUtf8()) + "\r\n--" + boundary + "\r\nContent-Type: "
        + (image ? "image/png" : "video/mp4") + "\r\nContent-Disposition: attachment; "
        + attachmentFileNameParameters(request.attachmentName, image)
        + "\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    if (!writer.write(head))
        return failed(preparationFailure());

    const QString incomplete =
        QCoreApplication::translate("orvanthelix::GmailDraftClient",
            "Die Datei für den Gmail-Entwurf konnte nicht vollständig vorbereitet werden.");
    qint64 read = 0;
    for (;;) {
        if (cancel.load(std::memory_order_relaxed))
            return {};
        const QByteArray chunk = source.read(kGmailAttachmentChunkBytes);
        // An empty read means either the end of the file or an error; only error() tells them
        // apart.
        if (chunk.isEmpty()) {
            if (source.error() != QFileDevice::NoError)
                return failed(incomplete);
            break;
        }
        read += chunk.size();
        // The size is checked again while reading, because the file may have grown since its facts
        // were taken.
        if (read > kMaxGmailAttachmentBytes || !writer.write(base64Lines(chunk)))
            return failed(incomplete);
        if (afterChunk)
            afterChunk(read);
    }

    FileFacts after;
    // A file that shrank, grew or was replaced during the copy would give a broken attachment, so
    // the byte count and the facts must both agree.
    if (read != before.size || !regularFileFacts(request.attachmentPath, &after) || !(after == before))
        return failed(QCoreApplication::translate("orvanthelix::GmailDraftClient",
            "Die Datei wurde während der Vorbereitung geändert. Bitte erneut teilen."));

    if (!writer.write("\r\n--" + boundary + "--\r\n") || !commitSaveFile(file))
        return failed(preparationFailure());
    PreparedMime result;
    result.folder = std::move(folder);
    result.path = path;
    return result;
}

} // namespace orvanthelix
