/*
 * Checks how a mail with an attachment is built and how it is uploaded as a Gmail draft. The first
 * half calls the message functions directly and compares their bytes, and one test also has Python
 * parse the result. The second half drives GmailDraftClient against a local HTTPS server and reads
 * its outcome through signal spies. init() gives every test a fresh folder, attachment and server,
 * and endpoints() points the client at that server, so a test sets the server's handler before it
 * calls createDraft().
 */
#include "share/GmailDraftClient.h"
#include "share/GmailDraftMessage.h"

#include "support/FakeHttpsServer.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace orvanthelix;
using test::FakeHttpsServer;
using test::HttpsRequest;
using test::HttpsResponse;

namespace {

// Uses punctuation that a valid token may contain. confirmedDraftUpload() expects it unchanged in
// the Authorization header and searches the other headers, the body and the log for it.
const QByteArray kToken = "ya29.token-value_with~allowed+chars/=";
const QString kSender = QStringLiteral("someone@example.com");

// A file that can't be opened gives the same empty array as an empty file, so callers compare the
// result with content that is not empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure. The QFile destructor closes the file on return, so the caller
// can open it again at once.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A second reader: Python's e-mail package parses the message and prints the
// subject, sender, body, the attachment's type and both its names (the
// ASCII fallback and the RFC 2231 one) and its bytes in hex.
QByteArray parsedByPython(const QByteArray& message, QString* failure)
{
    QProcess python;
    // The script prints five lines in a fixed order, and callers pick them by index. repr() keeps
    // the line breaks of the body escaped, so the body takes one line whatever it contains. The
    // attachment is parsed a second time without the policy argument so that get_params() lists
    // both file names.
    python.start(QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral(R"(import sys, email, email.policy, email.utils
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
assert m.is_multipart() and m.get_content_type() == 'multipart/mixed'
text, attachment = m.get_payload()
print(m['Subject'])
print(m['From'])
print(text.get_content_type(), repr(text.get_payload(decode=True)))
names = [email.utils.collapse_rfc2231_value(v) for k, v in
         email.message_from_bytes(attachment.as_bytes()).get_params(header='content-disposition') if k == 'filename']
print(attachment.get_content_type(), '|'.join(names))
print(attachment.get_payload(decode=True).hex())
)")});
    python.write(message);
    // The script reads its input to the end, so it would wait until the timeout if the channel
    // stayed open.
    python.closeWriteChannel();
    // A failed assert in the script ends Python with a non-zero exit code, and the traceback on
    // standard error becomes the failure text. The empty return value is what callers test for.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        *failure = QString::fromUtf8(python.readAllStandardError());
        return QByteArray();
    }
    return python.readAllStandardOutput();
}

// Shared by the tests that run a preparation to its end, so nothing may set it.
// cancelledPreparation() has a flag of its own.
std::atomic<bool> kNotCancelled{false};

} // namespace

// QtTest runs initTestCase() once and init() before each test function and each data row, so no
// test sees the folder, the server or the recorded requests of another one.
class TestGmailDraftClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void subjectWords_data();
    void subjectWords();
    void fileNameSegments();
    void messageBytes();
    void refusedRequests_data();
    void refusedRequests();
    void attachmentSizeLimit();
    void sourceChangedWhileRead();
    void cancelledPreparation();

    void badTokens_data();
    void badTokens();
    void secondRequestWhileBusy();
    void uploadAnswers_data();
    void uploadAnswers();
    void confirmedDraftUpload();
    void cancelBeforeAndAfterUploadStart();

private:
    GmailDraftRequest request(const QString& name = QStringLiteral("Bild.png")) const;
    GoogleEndpoints endpoints() const;

    // Owns the directory that holds m_source. Replacing it in init() deletes the directory of the
    // previous test.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_source;
    std::unique_ptr<FakeHttpsServer> m_server;
};

void TestGmailDraftClient::initTestCase()
{
    // Makes the result type known to the meta-object system, so that a spy can record it and the
    // tests can take it back out with value<GmailDraftResult>().
    qRegisterMetaType<GmailDraftResult>();
    QString error;
    // Asking for the certificate here reports a failure once. When initTestCase() fails, QtTest
    // runs none of the test functions.
    QVERIFY2(!test::throwawayCertificate(&error).certificate.isNull(), qPrintable(error));
}

void TestGmailDraftClient::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_source = m_folder->filePath(QStringLiteral("attachment.png"));
    QByteArray bytes;
    // The values run from 0 to 250 and repeat after 251 bytes: 0, 138, 25 and so on. Many are not
    // ASCII, and lost or shifted bytes show up in a comparison. The largest product, 199999 *
    // 7919, still fits into a 32-bit int.
    for (int i = 0; i < 200000; ++i)
        bytes.append(char((i * 7919) % 251));
    QVERIFY(writeBytes(m_source, bytes));
    m_server = std::make_unique<FakeHttpsServer>();
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    // The uploads go over HTTPS, so this process has to accept the server's certificate before the
    // first test connects.
    m_server->trustInThisProcess();
}

// Only the name varies, and the subject is derived from it: "Bild.png" gives "Orvanthelix:
// Bild.png". The body keeps its default, and the path stays m_source whatever the name is.
GmailDraftRequest TestGmailDraftClient::request(const QString& name) const
{
    GmailDraftRequest request;
    request.attachmentPath = m_source;
    request.attachmentName = name;
    request.subject = QStringLiteral("Orvanthelix: ") + name;
    request.from = kSender;
    return request;
}

// Replaces the API host alone and leaves the other endpoints built in. It reads m_server, so it
// works only after init() has started the server.
GoogleEndpoints TestGmailDraftClient::endpoints() const
{
    GoogleEndpoints endpoints = builtInGoogleEndpoints();
    endpoints.gmailApiHost = m_server->hostAndPort();
    return endpoints;
}

// An encoded word takes up to 42 bytes of UTF-8. Those become 56 base64 characters, and with the
// 12 characters around them 68, which is below the limit of 75 in RFC 2047. Words are separated by
// CR LF and a blank, which a reader drops again when it joins them.
void TestGmailDraftClient::subjectWords_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addRow("empty") << QString() << QByteArray();
    // Plain ASCII is encoded as well. 42 letters fill the first word and the 43rd goes alone into
    // the second.
    QTest::addRow("43 ASCII characters") << QString(43, QLatin1Char('a'))
                                         << "=?UTF-8?B?" + QByteArray(42, 'a').toBase64() + "?=\r\n =?UTF-8?B?"
            + QByteArray("a").toBase64() + "?=";
    // 21 two-byte letters fill 42 bytes; the 22nd starts a new word.
    QTest::addRow("umlauts never split") << QString(22, QChar(0xe4))
                                         << "=?UTF-8?B?" + QString(21, QChar(0xe4)).toUtf8().toBase64()
            + "?=\r\n =?UTF-8?B?" + QString(QChar(0xe4)).toUtf8().toBase64() + "?=";
    // 41 bytes and a four-byte emoji: the emoji goes whole into the next word.
    QTest::addRow("surrogate pair kept whole")
        << QString(41, QLatin1Char('b')) + QString::fromUtf8("\xF0\x9F\x98\x80")
        << "=?UTF-8?B?" + QByteArray(41, 'b').toBase64() + "?=\r\n =?UTF-8?B?"
            + QByteArray("\xF0\x9F\x98\x80").toBase64() + "?=";
}

void TestGmailDraftClient::subjectWords()
{
    QFETCH(QString, subject);
    QFETCH(QByteArray, encoded);
    QCOMPARE(encodedMailSubject(subject), encoded);
}

void TestGmailDraftClient::fileNameSegments()
{
    // Each of the 60 letters becomes "%C3%A4", so the name has 360 escaped characters: six
    // segments of 60, and a seventh for ".png". The second argument chooses the plain fallback
    // name, Orvanthelix.png for true and Orvanthelix.mp4 for false.
    const QByteArray parameters = attachmentFileNameParameters(QString(60, QChar(0xe4)) + QStringLiteral(".png"), true);
    // Splitting at semicolons works because neither the fallback name nor the escaped segments
    // contain one. Each later part therefore begins with the line fold.
    QList<QByteArray> parts = parameters.split(';');
    QCOMPARE(parts.takeFirst(), QByteArray("filename=\"Orvanthelix.png\""));
    QCOMPARE(parts.size(), 7);
    for (int i = 0; i < parts.size(); ++i) {
        // The charset stands in segment 0 only. The asterisk after the number marks a segment as
        // percent-encoded.
        const QByteArray prefix =
            "\r\n filename*" + QByteArray::number(i) + "*=" + (i == 0 ? QByteArray("UTF-8''") : QByteArray());
        QVERIFY2(parts.at(i).startsWith(prefix), parts.at(i).constData());
        const QByteArray segment = parts.at(i).mid(prefix.size());
        if (i < 6) {
            QCOMPARE(segment.size(), 60);
            QCOMPARE(segment, QByteArray("%C3%A4").repeated(10));
        } else {
            QCOMPARE(segment, QByteArray(".png"));
        }
    }

    // A segment that would end inside an escape is cut before it.
    const QByteArray mixed = attachmentFileNameParameters(QStringLiteral("a") + QString(30, QChar(0xe4)), false);
    // The first segment holds "a", nine whole letters and "%C3", which is 1 + 54 + 3 = 58
    // characters. Another escape would make 61, so "%A4" moves on. The two bytes of one letter may
    // be parted this way, because a reader joins the segments before it decodes UTF-8.
    QVERIFY(mixed.startsWith("filename=\"Orvanthelix.mp4\";\r\n filename*0*=UTF-8''a" + QByteArray("%C3%A4").repeated(9)
        + "%C3;\r\n filename*1*=%A4"));
}

// Checks the message line by line at fixed indexes. That works because the subject fits into one
// encoded word and the body into one base64 line; longer texts would shift all later indexes.
void TestGmailDraftClient::messageBytes()
{
    GmailDraftRequest draft = request(QStringLiteral("Größe.png"));
    // The tab has to come out as a blank, as the expected subject further down shows.
    draft.subject = QStringLiteral("Über\tdie Aufnahme");
    // Holds all three kinds of line break, CR LF, a lone CR and a lone LF. Each must become CR LF
    // before the body is encoded.
    draft.body = QStringLiteral("eins\r\nzwei\rdrei\nvier");
    PreparedMime mime = prepareGmailDraftMessage(draft, kNotCancelled);
    QVERIFY2(mime.error.isEmpty(), qPrintable(mime.error));
    QVERIFY(mime.folder && QFileInfo(mime.path).fileName() == QLatin1String("draft.eml"));
    // The mask keeps the read, write and execute flags of owner, user, group and others, so any
    // right for group or others, or an execute flag, fails the comparison.
    QCOMPARE(QFileInfo(mime.path).permissions() & 0x7777,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QByteArray message = readAll(mime.path);

    // Every line ends in CR LF and is ASCII.
    QVERIFY(message.endsWith("--\r\n"));
    // Each CR LF pair contains one LF and one CR. Equal counts here and on the next line therefore
    // rule out a lone LF or a lone CR.
    QCOMPARE(message.count('\n'), message.count("\r\n"));
    QCOMPARE(message.count('\r'), message.count("\r\n"));
    for (const char c : message)
        QVERIFY(uchar(c) < 0x80);

    // Without the final CR LF the split leaves no empty piece at the end. Every line but the last
    // keeps its CR, which is why the expected strings below end in one and the closing delimiter
    // doesn't.
    const QList<QByteArray> lines = message.chopped(2).split('\n');
    // The boundary is random, so the pattern checks its form and captures it for the delimiter
    // checks below. Its underscore is not in the base64 alphabet, so no line of an encoded part
    // can look like the delimiter.
    const QRegularExpression boundaryLine(QStringLiteral("^Content-Type: multipart/mixed; boundary=\"(orvanthelix_[a-f0-9]{32})\"\r$"));
    QCOMPARE(lines.at(0), QByteArray("MIME-Version: 1.0\r"));
    QCOMPARE(lines.at(1), QByteArray("From: <someone@example.com>\r"));
    QVERIFY(QRegularExpression(QStringLiteral("^Date: [A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:\\d\\d \\+0000\r$"))
                .match(QString::fromLatin1(lines.at(2)))
                .hasMatch());
    QCOMPARE(lines.at(3), "Subject: " + encodedMailSubject(QStringLiteral("Über die Aufnahme")) + "\r");
    const QRegularExpressionMatch boundary = boundaryLine.match(QString::fromLatin1(lines.at(4)));
    QVERIFY(boundary.hasMatch());
    const QByteArray delimiter = "--" + boundary.captured(1).toLatin1();
    QCOMPARE(lines.at(5), QByteArray("\r"));
    QCOMPARE(lines.at(6), delimiter + "\r");
    QCOMPARE(lines.at(7), QByteArray("Content-Type: text/plain; charset=UTF-8\r"));
    QCOMPARE(lines.at(8), QByteArray("Content-Transfer-Encoding: base64\r"));
    QCOMPARE(lines.at(9), QByteArray("\r"));
    // The normalised body has 22 bytes and so 32 base64 characters, which fit into a single line.
    QCOMPARE(lines.at(10), QByteArray("eins\r\nzwei\r\ndrei\r\nvier").toBase64() + "\r");
    QCOMPARE(lines.at(11), QByteArray("\r"));
    QCOMPARE(lines.at(12), delimiter + "\r");
    QCOMPARE(lines.at(13), QByteArray("Content-Type: image/png\r"));
    // Readers that don't know RFC 2231 use the ASCII name on this line. The real name follows on a
    // folded line, where the leading blank marks the continuation.
    QCOMPARE(lines.at(14), QByteArray("Content-Disposition: attachment; filename=\"Orvanthelix.png\";\r"));
    QCOMPARE(lines.at(15), QByteArray(" filename*0*=UTF-8''Gr%C3%B6%C3%9Fe.png\r"));
    QCOMPARE(lines.at(16), QByteArray("Content-Transfer-Encoding: base64\r"));
    QCOMPARE(lines.at(17), QByteArray("\r"));
    QCOMPARE(lines.last(), delimiter + "--");
    QCOMPARE(lines.at(lines.size() - 2), QByteArray("\r"));

    // The attachment: full lines of 76, the last one shorter, decoding to the source.
    const QList<QByteArray> attachment = lines.mid(18, lines.size() - 20);
    QByteArray encoded;
    // 18 lines stand before the attachment and 2 after it, hence the 20 taken off above. A line of
    // 76 characters carries 57 bytes, so 200000 bytes make 3508 full lines and a last one with 44
    // bytes, or 60 characters.
    for (int i = 0; i < attachment.size(); ++i) {
        const QByteArray line = attachment.at(i).chopped(1);
        if (i + 1 < attachment.size())
            QCOMPARE(line.size(), 76);
        else
            QVERIFY(line.size() <= 76 && !line.isEmpty());
        encoded += line;
    }
    QCOMPARE(QByteArray::fromBase64(encoded), readAll(m_source));

    QString failure;
    // The checks above fix the layout, and this one shows that an independent parser gets the same
    // content out of it.
    const QByteArray parsed = parsedByPython(message, &failure);
    QVERIFY2(!parsed.isEmpty(), qPrintable(failure));
    const QList<QByteArray> fields = parsed.trimmed().split('\n');
    QCOMPARE(QString::fromUtf8(fields.at(0)), QStringLiteral("Über die Aufnahme"));
    QCOMPARE(fields.at(1), QByteArray("someone@example.com"));
    QCOMPARE(fields.at(2), QByteArray("text/plain b'eins\\r\\nzwei\\r\\ndrei\\r\\nvier'"));
    QCOMPARE(QString::fromUtf8(fields.at(3)), QStringLiteral("image/png Orvanthelix.png|Größe.png"));
    QCOMPARE(QByteArray::fromHex(fields.at(4)), readAll(m_source));

    // The folder goes with the result.
    const QString folder = mime.folder->path();
    // The result owns the temporary folder, and releasing it deletes the message as well. The path
    // is copied first because mime.folder is null afterwards.
    mime.folder.reset();
    QVERIFY(!QFileInfo::exists(folder));
}

// An empty expected message marks a request that must be accepted. The other rows name the exact
// refusal, which shows whether the sender or the file name was turned down.
void TestGmailDraftClient::refusedRequests_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    const QString sender =
        QStringLiteral("Die Absenderadresse des verbundenen Gmail-Kontos ist ungültig. Bitte erneut verbinden.");
    const QString nameText = QStringLiteral("Dateiname oder Nachricht für den Gmail-Entwurf ist ungültig.");
    QTest::addRow("no address") << QString() << QStringLiteral("x.png") << sender;
    QTest::addRow("local part of 65") << QString(65, QLatin1Char('a')) + QStringLiteral("@example.com")
                                      << QStringLiteral("x.png") << sender;
    // The line break would end the From header, and the rest of the address would become a header
    // of its own.
    QTest::addRow("header injection") << QStringLiteral("a@example.com>\r\nBcc: <b@example.com")
                                      << QStringLiteral("x.png") << sender;
    QTest::addRow("video name") << kSender << QStringLiteral("Clip.MP4") << QString();
    // Together with the last row this fixes the shortest name: ".png" is refused, and one
    // character before the extension is enough. The case of the extension doesn't matter.
    QTest::addRow("capital PNG, five characters") << kSender << QStringLiteral("x.PNG") << QString();
    QTest::addRow("mov") << kSender << QStringLiteral("clip.mov") << nameText;
    QTest::addRow("slash") << kSender << QStringLiteral("a/b.png") << nameText;
    QTest::addRow("four characters") << kSender << QStringLiteral(".png") << nameText;
}

void TestGmailDraftClient::refusedRequests()
{
    QFETCH(QString, from);
    QFETCH(QString, name);
    QFETCH(QString, message);
    GmailDraftRequest draft = request(name);
    draft.from = from;
    const PreparedMime mime = prepareGmailDraftMessage(draft, kNotCancelled);
    QCOMPARE(mime.error, message);
    // A path is given exactly when no refusal is expected.
    QCOMPARE(mime.path.isEmpty(), !message.isEmpty());
    // The source file is the same attachment.png in each row, so the content type must come from
    // attachmentName, not from the path or the bytes.
    if (message.isEmpty())
        QVERIFY(readAll(mime.path).contains(name.endsWith(QLatin1String(".MP4")) ? "video/mp4" : "image/png"));
}

// Tests both sides of the limit: a file of exactly kMaxGmailAttachmentBytes passes and one byte
// more is refused.
void TestGmailDraftClient::attachmentSizeLimit()
{
    QFile file(m_source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(kMaxGmailAttachmentBytes));
    file.close();
    PreparedMime mime = prepareGmailDraftMessage(request(), kNotCancelled);
    QVERIFY2(mime.error.isEmpty(), qPrintable(mime.error));
    // Encoding turns 57 bytes into 76 characters plus CR LF, about 1.37 times the size. The
    // attachment limit has to leave room for that and for the headers within the message limit.
    QVERIFY(QFileInfo(mime.path).size() <= kMaxGmailMessageBytes);
    // Drops the first result, and with it the large message on disk, before the second
    // preparation.
    mime = PreparedMime();

    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(kMaxGmailAttachmentBytes + 1));
    file.close();
    mime = prepareGmailDraftMessage(request(), kNotCancelled);
    QCOMPARE(mime.error, QStringLiteral("Der Anhang ist für Gmail zu groß. Bitte stattdessen einen Cloud-Link teilen."));
    QVERIFY(!mime.folder);
}

void TestGmailDraftClient::sourceChangedWhileRead()
{
    // The callback gets the number of bytes read so far, so the condition holds once, after the
    // first chunk. It overwrites seven bytes at offset 10, which have already been read, and the
    // file keeps its length. A check of the size or of the number of bytes read would therefore
    // miss the change.
    const PreparedMime mime = prepareGmailDraftMessage(request(), kNotCancelled, [this](qint64 read) {
        if (read == kGmailAttachmentChunkBytes) {
            QFile file(m_source);
            if (file.open(QIODevice::ReadWrite)) {
                file.seek(10);
                file.write("changed");
            }
        }
    });
    QCOMPARE(mime.error, QStringLiteral("Die Datei wurde während der Vorbereitung geändert. Bitte erneut teilen."));
    QVERIFY(mime.path.isEmpty());
    QVERIFY(!mime.folder);
}

void TestGmailDraftClient::cancelledPreparation()
{
    std::atomic<bool> cancel{false};
    // The flag is set from the first progress report, when reading has already begun. A cancelled
    // preparation is no error: the error text stays empty too, and the missing path tells the
    // caller that there is no message.
    const PreparedMime mime =
        prepareGmailDraftMessage(request(), cancel, [&cancel](qint64) { cancel.store(true); });
    QVERIFY(mime.error.isEmpty());
    QVERIFY(mime.path.isEmpty());
    QVERIFY(!mime.folder);
}

// These tokens must not reach the server. A line break would end the Authorization header and
// begin another one.
void TestGmailDraftClient::badTokens_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addRow("blank") << QByteArray("ya29.with blank");
    QTest::addRow("8193 bytes") << QByteArray(8193, 'a');
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("line break") << QByteArray("abc\r\nX-Injected: 1");
}

void TestGmailDraftClient::badTokens()
{
    QFETCH(QByteArray, token);
    GmailDraftClient client(nullptr, 60000, nullptr, endpoints());
    QSignalSpy completed(&client, &GmailDraftClient::completed);
    QString given = QString::fromLatin1(token);
    // createDraft() accepts the request even with a bad token. The refusal comes through
    // completed() once the event loop runs, so the spy must still be empty right after the call.
    QVERIFY(client.createDraft(request(), given));
    QVERIFY(completed.isEmpty());
    QVERIFY(completed.wait(5000));
    const auto result = completed.first().first().value<GmailDraftResult>();
    // In these tests status 0 is a confirmed draft, 1 a cancelled request and 2 a failed one.
    QCOMPARE(result.status, 2);
    QCOMPARE(result.message, QStringLiteral("Bitte Gmail erneut verbinden."));
    QVERIFY(!result.uploaded);
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(!client.isBusy());
}

void TestGmailDraftClient::secondRequestWhileBusy()
{
    GmailDraftClient client(nullptr, 60000, nullptr, endpoints());
    m_server->setHandler([](const HttpsRequest&) { return HttpsResponse::stalled(); });
    QSignalSpy completed(&client, &GmailDraftClient::completed);
    QVERIFY(client.createDraft(request(), QString::fromLatin1(kToken)));
    QVERIFY(!client.createDraft(request(), QString::fromLatin1(kToken)));
    client.cancel();
    // cancel() emits completed() before it returns, so no wait is needed. The single signal also
    // shows that the refused second call reported nothing.
    QCOMPARE(completed.size(), 1);
}

// The uploaded flag tells whether a draft may exist although it was not confirmed. It is false for
// 403 and 413, where Gmail refused. It is true for a redirect, a server error or an unclear
// success, and the message then ends with the advice to look in Gmail first.
void TestGmailDraftClient::uploadAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("uploaded");
    const QString advice =
        QStringLiteral(" Bitte vor einem erneuten Versuch in Gmail prüfen, ob der Entwurf bereits angelegt wurde.");
    QTest::addRow("302") << 302 << QByteArray() << QStringLiteral("Gmail hat eine unerwartete Weiterleitung geliefert.") + advice
                         << true;
    QTest::addRow("403") << 403 << QByteArray(R"({"error":"forbidden"})")
                         << QStringLiteral("Die Gmail-Anmeldung ist nicht mehr gültig oder die Berechtigung fehlt. Bitte "
                                           "erneut verbinden.")
                         << false;
    QTest::addRow("413") << 413 << QByteArray()
                         << QStringLiteral("Gmail hat den Entwurf abgelehnt. Bitte Dateigröße und Kontoberechtigungen prüfen.")
                         << false;
    QTest::addRow("500") << 500 << QByteArray()
                         << QStringLiteral("Der Gmail-Entwurf konnte nicht bestätigt werden. Bitte die Internetverbindung prüfen.")
            + advice
                         << true;
    // Status 200 alone is no confirmation. The answer must carry the DRAFT label and, as the next
    // row shows, well-formed ids; "r 1" fails because of its blank.
    QTest::addRow("200 without DRAFT")
        << 200 << QByteArray(R"({"id":"r1","message":{"id":"m1","labelIds":["INBOX"]}})")
        << QStringLiteral("Gmail hat den gespeicherten Entwurf nicht eindeutig bestätigt.") + advice << true;
    QTest::addRow("200 with a bad id")
        << 200 << QByteArray(R"({"id":"r 1","message":{"id":"m1","labelIds":["DRAFT"]}})")
        << QStringLiteral("Gmail hat den gespeicherten Entwurf nicht eindeutig bestätigt.") + advice << true;
    // 70000 blanks are no valid JSON either, so the expected message shows that the size is judged
    // before the content.
    QTest::addRow("answer too large") << 200 << QByteArray(70000, ' ')
                                      << QStringLiteral("Die Antwort von Gmail ist unerwartet groß.") + advice << true;
}

void TestGmailDraftClient::uploadAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, uploaded);
    // The handler refers to the locals of this data row, so it may run only while this function
    // does. init() puts a new server in place for the next row.
    m_server->setHandler([&](const HttpsRequest&) {
        HttpsResponse response = HttpsResponse::json(body, status);
        if (status == 302)
            response.headers.append(std::pair<QByteArray, QByteArray>("Location", "https://example.com/elsewhere"));
        return response;
    });
    GmailDraftClient client(nullptr, 60000, nullptr, endpoints());
    QSignalSpy completed(&client, &GmailDraftClient::completed);
    QVERIFY(client.createDraft(request(), QString::fromLatin1(kToken)));
    QVERIFY(completed.wait(20000));
    QCOMPARE(completed.size(), 1);
    const auto result = completed.first().first().value<GmailDraftResult>();
    QCOMPARE(result.status, 2);
    QCOMPARE(result.message, message);
    QCOMPARE(result.uploaded, uploaded);
    // One request means that nothing is sent again after a failure, since a second upload could
    // leave two drafts.
    QCOMPARE(m_server->requests().size(), 1);
}

void TestGmailDraftClient::confirmedDraftUpload()
{
    QStringList logged;
    // A Qt message handler is a plain function pointer, so the lambda can't capture anything. The
    // static pointer gives it access to the local list.
    static QStringList* log = nullptr;
    log = &logged;
    // Installed before the client is created, so that messages from the whole upload are collected
    // for the token search at the end.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { log->append(text); });

    m_server->setHandler([](const HttpsRequest&) {
        return HttpsResponse::json(R"({"id":"r-42","message":{"id":"m_7","labelIds":["DRAFT","UNREAD"]}})");
    });
    GmailDraftClient client(nullptr, 60000, nullptr, endpoints());
    QSignalSpy completed(&client, &GmailDraftClient::completed);
    QSignalSpy stages(&client, &GmailDraftClient::stageChanged);
    QSignalSpy progress(&client, &GmailDraftClient::progress);
    QString token = QString::fromLatin1(kToken);
    QVERIFY(client.createDraft(request(), token));
    QVERIFY(completed.wait(20000));
    // Puts the earlier handler back while the list that log points to still exists.
    qInstallMessageHandler(previous);

    const auto result = completed.first().first().value<GmailDraftResult>();
    QCOMPARE(result.status, 0);
    QCOMPARE(result.draftId, QStringLiteral("r-42"));
    QCOMPARE(result.messageId, QStringLiteral("m_7"));
    QVERIFY(result.message.isEmpty());
    // False although the upload succeeded: the flag stands for an unclear outcome, and here the
    // draft is confirmed.
    QVERIFY(!result.uploaded);
    QCOMPARE(stages.size(), 2);
    QCOMPARE(stages.at(0).first().toString(), QStringLiteral("Gmail-Entwurf mit Anhang vorbereiten …"));
    QCOMPARE(stages.at(1).first().toString(), QStringLiteral("Entwurf mit Anhang in Gmail speichern …"));
    QVERIFY(!progress.isEmpty());

    QCOMPARE(m_server->requests().size(), 1);
    const HttpsRequest& upload = m_server->requests().first();
    QCOMPARE(upload.method, QByteArray("POST"));
    // With uploadType=media the request body is the bare message, without a JSON wrapper, which is
    // why its type is message/rfc822.
    QCOMPARE(upload.target, QByteArray("/upload/gmail/v1/users/me/drafts?uploadType=media"));
    QCOMPARE(upload.header("Content-Type"), QByteArray("message/rfc822"));
    QCOMPARE(upload.header("Content-Length").toLongLong(), upload.bodySize);
    // The server must have kept the whole body, because Python parses it below.
    QCOMPARE(upload.body.size(), upload.bodySize);
    QCOMPARE(upload.header("Authorization"), "Bearer " + kToken);
    QCOMPARE(upload.header("User-Agent"), QByteArray("Orvanthelix"));
    QVERIFY(upload.header("Cookie").isEmpty());
    // The token may appear in the Authorization header alone. The other headers are searched here,
    // the body next and the collected log lines last.
    for (const auto& [name, value] : upload.headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) != 0)
            QVERIFY(!value.contains(kToken));
    }
    QVERIFY(!upload.body.contains(kToken));
    QString failure;
    const QByteArray parsed = parsedByPython(upload.body, &failure);
    QVERIFY2(!parsed.isEmpty(), qPrintable(failure));
    QCOMPARE(QByteArray::fromHex(parsed.trimmed().split('\n').last()), readAll(m_source));
    for (const QString& line : std::as_const(logged))
        QVERIFY2(!line.contains(QString::fromLatin1(kToken)), qPrintable(line));
}

void TestGmailDraftClient::cancelBeforeAndAfterUploadStart()
{
    m_server->setHandler([](const HttpsRequest&) { return HttpsResponse::stalled(); });
    GmailDraftClient client(nullptr, 60000, nullptr, endpoints());
    QSignalSpy completed(&client, &GmailDraftClient::completed);

    // Before: the preparation runs on the pool.
    QVERIFY(client.createDraft(request(), QString::fromLatin1(kToken)));
    // Called before the event loop runs again, so the upload can't have begun and the result must
    // report uploaded as false.
    client.cancel();
    QCOMPARE(completed.size(), 1);
    auto result = completed.takeFirst().first().value<GmailDraftResult>();
    QCOMPARE(result.status, 1);
    QCOMPARE(result.message, QStringLiteral("Gmail-Entwurf abgebrochen."));
    QVERIFY(!result.uploaded);
    QTest::qWait(50); // the dropped preparation's result arrives and changes nothing
    QVERIFY(completed.isEmpty());

    // After: the upload reached the server.
    QSignalSpy uploading(&client, &GmailDraftClient::stageChanged);
    // The same client takes a new request after a cancel.
    QVERIFY(client.createDraft(request(), QString::fromLatin1(kToken)));
    // Waits until the server has the request. The stalled answer keeps the upload open, so the
    // cancel below hits it in flight and must warn that a draft may exist.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, 20000);
    client.cancel();
    QCOMPARE(completed.size(), 1);
    result = completed.takeFirst().first().value<GmailDraftResult>();
    QCOMPARE(result.status, 1);
    QCOMPARE(result.message,
        QStringLiteral("Abgebrochen. Bitte vor einem erneuten Versuch in Gmail prüfen, ob der Entwurf bereits angelegt "
                       "wurde."));
    QVERIFY(result.uploaded);
    QVERIFY(!client.isBusy());
}

ORVANTHELIX_TEST_MAIN(TestGmailDraftClient)
#include "tst_gmail_draft_client.moc"
