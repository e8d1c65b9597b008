/*
 * Runs OcrService against a scripted tesseract in a temporary folder and checks the one reply that
 * a request is due. A test first writes the script's behaviour into that folder, then sends a
 * document with recognize() and catches the completed signal with a spy. Afterwards it reads back
 * what the script left there, such as its process id and the image it was given. Replies are
 * expected only once control is back in the event loop, so the tests let it run before they look.
 * One test works with an installed tesseract instead and fails where there is none.
 */
#include "ocr/OcrService.h"

#include "document/DocumentRenderer.h"

#include "QrTestSymbol.h"
#include "support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cerrno>
#include <csignal>
#include <memory>

using namespace orvanthelix;

namespace {

// The tests compare whole strings, so a message reworded in the service has to be reworded here as
// well.
const QString kBusy = QStringLiteral("Texterkennung läuft bereits.");
const QString kRecognized = QStringLiteral("Text erkannt und als unformatierter Text kopiert.");
const QString kQrRecognized = QStringLiteral("QR-Code erkannt und als unformatierter Text kopiert.");
const QString kNoText = QStringLiteral("Kein Text erkannt. Die Zwischenablage bleibt unverändert.");
const QString kInvalidOutput = QStringLiteral("Tesseract hat keine gültige Textausgabe geliefert.");
const QString kTooMuchOutput = QStringLiteral("Die Textausgabe überschreitet die zulässige Größe.");
const QString kExitFailed =
    QStringLiteral("Lokale Texterkennung ist fehlgeschlagen. Bitte die Sprachpakete Deutsch und Englisch prüfen.");
const QString kCannotRun = QStringLiteral(
    "Lokale Texterkennung konnte nicht ausgeführt werden. Bitte Tesseract und die Sprachpakete Deutsch/Englisch prüfen.");
const QString kTimeLimit = QStringLiteral("Texterkennung hat das Zeitlimit überschritten.");
const QString kCancelled = QStringLiteral("Texterkennung abgebrochen.");
const QString kMissing = QStringLiteral(
    "Tesseract ist nicht verfügbar. Bitte Tesseract mit den Sprachdaten Deutsch und Englisch installieren.");
// Expected for a null image, for a side that is too long and for too many pixels alike; the
// wording gives no limit for the side.
const QString kTooLarge =
    QStringLiteral("Das Bild ist für die lokale Texterkennung leer oder zu groß (maximal 32 Millionen Pixel).");

// The id must not be empty: the renderer is expected to refuse a document without one, and
// refusesDocumentsItCannotPrepare() clears it for just that purpose.
DocumentState documentOf(const QImage& image)
{
    DocumentState state;
    state.id = QStringLiteral("ocr-test");
    state.baseImage = image;
    return state;
}

// A small page that holds no QR code.
DocumentState plainDocument()
{
    QImage image(240, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(20, 30, 200, 20, Qt::darkBlue);
    return documentOf(image);
}

DocumentState qrDocument(const QString& text)
{
    return documentOf(test::symbolImage(test::writerSymbol(text), 4));
}

QImage textImage(const QStringList& lines)
{
    // The height grows with the text: two lines give 120 + 180 = 300 pixels with baselines at 110
    // and 200, which leaves 100 pixels below the last one.
    QImage image(1400, 120 + 90 * int(lines.size()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size, unlike a point size, does not depend on the screen resolution, so the letters
    // keep their height on any machine.
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(60, 110 + 90 * i, lines.at(i));
    return image;
}

// Signal 0 delivers nothing and only tests whether the process exists. ESRCH has to be checked
// too, because kill() also fails with EPERM for a process that is alive but belongs to someone
// else. A child that has ended but has not been waited for still counts as existing, so callers
// poll with QTRY_VERIFY. A pid of 0 means the caller's own process group and is therefore reported
// as not gone.
bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

// The one answer to a request: none inside the call, exactly one afterwards.
struct Answer
{
    // Holds a text in angle brackets instead of an id when the number of replies was wrong, so a
    // failed comparison with the expected id shows the reason.
    QString requestId;
    OcrResult result;
};

// Sends one request and runs the event loop until its reply is there or the timeout in
// milliseconds has passed. It must not be used while another request is open, since the spy would
// count that reply too.
Answer answerTo(OcrService& service, const QString& requestId, const DocumentState& state, int timeout = 10000)
{
    QSignalSpy spy(&service, &OcrService::completed);
    service.recognize(requestId, state);
    // The first test catches a reply sent from within recognize(), before wait() could hide it.
    // wait() returns false when the time runs out.
    if (!spy.isEmpty() || !spy.wait(timeout))
        return {QStringLiteral("<answered inside the call or not at all>"), {}};
    // Another 20 ms of event loop give a wrong second reply the chance to arrive and be counted.
    QTest::qWait(20);
    if (spy.size() != 1)
        return {QStringLiteral("<answered twice>"), {}};
    return {spy.at(0).at(0).toString(), spy.at(0).at(1).value<OcrResult>()};
}

// A stand-in tesseract with its scenario folder, passed as the service's extra argument.
class FakeTesseract
{
public:
    // Each object gets its own copy of the script, so a test can change the file's permissions
    // without touching the source tree. A copy that failed shows up in isValid(), which asks for
    // an executable file.
    FakeTesseract()
    {
        m_program = m_folder.filePath(QStringLiteral("tesseract"));
        QFile::copy(test::sourceDir() + QStringLiteral("/tests/ocr/fake-tesseract.sh"), m_program);
        QFile(m_program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool isValid() const { return m_folder.isValid() && QFileInfo(m_program).isExecutable(); }
    QString program() const { return m_program; }

    // The service runs a program inside this object's folder. Tests declare it after the
    // FakeTesseract, so it is destroyed first and the folder is still there while it shuts down.
    std::unique_ptr<OcrService> service(int timeLimit = 30000) const
    {
        return std::make_unique<OcrService>(m_program, QStringList{m_folder.path()}, timeLimit);
    }

    // Has to run before recognize(), as the script finds its orders in these files. Without a
    // second argument the output file is written empty.
    void answer(const QByteArray& mode, const QByteArray& output = {}) const
    {
        write(QStringLiteral("mode"), mode);
        write(QStringLiteral("output"), output);
    }

    // This class writes neither "pid" nor "read"; their presence is taken as the script's own mark
    // that it has started or has taken in the image.
    bool wasStarted() const { return QFile::exists(m_folder.filePath(QStringLiteral("pid"))); }
    bool hasReadImage() const { return QFile::exists(m_folder.filePath(QStringLiteral("read"))); }
    // A missing or empty file gives 0, which processGone() never reports as gone. Tests therefore
    // make sure that the script has started before they ask for the pid.
    qint64 pid() const { return read(QStringLiteral("pid")).trimmed().toLongLong(); }
    QByteArray read(const QString& name) const
    {
        // A file that cannot be opened and an empty file both yield an empty array.
        QFile file(m_folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void write(const QString& name, const QByteArray& contents) const
    {
        // WriteOnly truncates the file, so nothing of an earlier answer() stays behind.
        QFile file(m_folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
    }

    // Removes the folder with the script and its files when the object is destroyed.
    QTemporaryDir m_folder;
    QString m_program;
};

} // namespace

// QtTest calls each private slot as a test. A slot ending in _data runs before its namesake and
// fills the table from which QFETCH and QTEST take one row at a time.
class OcrServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void interpretsTheOutput_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<OcrStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        // Blanks at the start and the line and page ends at the back are expected to be stripped.
        QTest::newRow("text") << QByteArray("print") << QByteArray("  Hallo Welt\n\f")
                              << OcrStatus::Recognized << QStringLiteral("Hallo Welt") << kRecognized;
        // A form feed between pages becomes a line break, while the one at the end disappears with
        // the rest of the white space.
        QTest::newRow("two pages") << QByteArray("print") << QByteArray("Seite eins\fSeite zwei\n\f")
                                   << OcrStatus::Recognized << QStringLiteral("Seite eins\nSeite zwei") << kRecognized;
        QTest::newRow("white space and form feeds") << QByteArray("print") << QByteArray(" \n\f\t\r\n\f")
                                                    << OcrStatus::NoText << QString() << kNoText;
        QTest::newRow("nothing") << QByteArray("print") << QByteArray() << OcrStatus::NoText << QString() << kNoText;
        // E2 82 are the first two of the three bytes of a euro sign. Cut off at the very end they
        // are dropped, and the blank before them is trimmed, which leaves "Käse".
        QTest::newRow("incomplete last character")
            << QByteArray("print") << QByteArray("K\xc3\xa4se \xe2\x82") << OcrStatus::Recognized
            << QStringLiteral("Käse") << kRecognized;
        QTest::newRow("byte-order mark") << QByteArray("print") << QByteArray("\xef\xbb\xbfText")
                                         << OcrStatus::Recognized << QStringLiteral("Text") << kRecognized;
        // The literal is split because a hex escape takes in every hex digit that follows;
        // unsplit, the "e" would become part of the escape.
        QTest::newRow("Latin-1") << QByteArray("print") << QByteArray("Gr\xf6\xdf" "e\n") << OcrStatus::Failed
                                 << QString() << kInvalidOutput;
        // ED A0 80 would be the code point D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("encoded surrogate") << QByteArray("print") << QByteArray("a\xed\xa0\x80z") << OcrStatus::Failed
                                           << QString() << kInvalidOutput;
        // The same two bytes as in the incomplete last character, but with text after them: this
        // is no cut-off end, so the whole output is refused.
        QTest::newRow("truncated character inside") << QByteArray("print") << QByteArray("a\xe2\x82 z")
                                                    << OcrStatus::Failed << QString() << kInvalidOutput;
        // The length is given because the constructor would otherwise stop at the zero byte and
        // keep only "ab".
        QTest::newRow("NUL") << QByteArray("print") << QByteArray("ab\0cd", 5) << OcrStatus::Failed << QString()
                             << kInvalidOutput;
        // The limit itself is still allowed: 1024 * 1024 = 1048576 bytes pass, and one more in the
        // next row fails.
        QTest::newRow("exactly 1 MiB") << QByteArray("print") << QByteArray(1048576, 'a') << OcrStatus::Recognized
                                       << QString(1048576, QLatin1Char('a')) << kRecognized;
        QTest::newRow("one byte over 1 MiB") << QByteArray("print") << QByteArray(1048577, 'a') << OcrStatus::Failed
                                             << QString() << kTooMuchOutput;
        // The script is given output here as well, yet no text may be passed on after a failed
        // exit.
        QTest::newRow("exit 1") << QByteArray("fail") << QByteArray("Hallo") << OcrStatus::Failed << QString()
                                << kExitFailed;
        // A crash is told apart from an exit code and gets the same message as a program that
        // cannot be started.
        QTest::newRow("crash") << QByteArray("crash") << QByteArray() << OcrStatus::Failed << QString() << kCannotRun;
    }

    void interpretsTheOutput()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QByteArray, output);
        FakeTesseract tesseract;
        QVERIFY(tesseract.isValid());
        tesseract.answer(mode, output);
        const auto service = tesseract.service();

        const Answer answer = answerTo(*service, QStringLiteral("r1"), plainDocument());
        QCOMPARE(answer.requestId, QStringLiteral("r1"));
        QTEST(answer.result.status, "status");
        QTEST(answer.result.text, "text");
        QTEST(answer.result.message, "message");
    }

    void handsTheRenderedImageToTesseract()
    {
        FakeTesseract tesseract;
        QVERIFY(tesseract.isValid());
        tesseract.answer("print", "gelesen");
        const auto service = tesseract.service();
        const DocumentState state = plainDocument();

        QCOMPARE(answerTo(*service, QStringLiteral("r1"), state).result.text, QStringLiteral("gelesen"));
        // The image goes in through standard input and the text comes back through standard
        // output. The comparison fixes the arguments and their order; the scenario folder, passed
        // as an extra argument, is not in the expected list.
        QCOMPARE(tesseract.read(QStringLiteral("arguments")), QByteArray("stdin\nstdout\n-l\ndeu+eng\n--psm\n3\n"));
        QCOMPARE(tesseract.read(QStringLiteral("threads")), QByteArray("2"));
        const QImage received = QImage::fromData(tesseract.read(QStringLiteral("input.png")), "png");
        // QImage's comparison also covers the pixel format, and a decoded PNG need not have the
        // renderer's, hence the conversion.
        QCOMPARE(received.convertToFormat(QImage::Format_ARGB32), renderDocument(state));
    }

    void endsARunawayProcess_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<int>("timeLimit");
        QTest::addColumn<QString>("message");
        // The time limit is far longer than the size limit should take to strike, so the message
        // shows which of the two ended the process.
        QTest::newRow("endless output") << QByteArray("flood") << 30000 << kTooMuchOutput;
        QTest::newRow("hang") << QByteArray("hang") << 500 << kTimeLimit;
    }

    void endsARunawayProcess()
    {
        QFETCH(QByteArray, mode);
        QFETCH(int, timeLimit);
        FakeTesseract tesseract;
        QVERIFY(tesseract.isValid());
        tesseract.answer(mode);
        const auto service = tesseract.service(timeLimit);

        const Answer answer = answerTo(*service, QStringLiteral("r1"), plainDocument());
        QCOMPARE(answer.result.status, OcrStatus::Failed);
        QTEST(answer.result.message, "message");
        // Must hold before the next check, because without a pid file pid() is 0 and the poll
        // could only time out.
        QVERIFY(tesseract.wasStarted());
        QTRY_VERIFY(processGone(tesseract.pid()));
    }

    void cancelStopsTesseract()
    {
        FakeTesseract tesseract;
        QVERIFY(tesseract.isValid());
        tesseract.answer("hang");
        const auto service = tesseract.service();
        QSignalSpy spy(service.get(), &OcrService::completed);

        service->recognize(QStringLiteral("r1"), plainDocument());
        // Waits until the script has read the image, so that cancel() meets a running process and
        // not the preparation before it.
        QTRY_VERIFY(tesseract.hasReadImage());
        // A foreign id and an empty one must leave the running request alone; 50 ms without a
        // reply confirm it.
        service->cancel(QStringLiteral("r2"));
        service->cancel(QString());
        QTest::qWait(50);
        QVERIFY(spy.isEmpty());

        service->cancel(QStringLiteral("r1"));
        // Even a cancellation is answered only after the call has returned.
        QVERIFY(spy.isEmpty());
        QVERIFY(spy.wait());
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("r1"));
        QCOMPARE(spy.at(0).at(1).value<OcrResult>().status, OcrStatus::Cancelled);
        QCOMPARE(spy.at(0).at(1).value<OcrResult>().message, kCancelled);
        QTRY_VERIFY(processGone(tesseract.pid()));
        // Counted only after the process has ended, so that a further reply caused by its end
        // would be noticed.
        QCOMPARE(spy.size(), 1);
    }

    void staysBusyUntilACancelledPreparationEnds()
    {
        FakeTesseract tesseract;
        QVERIFY(tesseract.isValid());
        tesseract.answer("print", "danach");
        const auto service = tesseract.service();
        QSignalSpy spy(service.get(), &OcrService::completed);

        // Nothing reaches the preparation's result before the event loop runs.
        service->recognize(QStringLiteral("r1"), plainDocument());
        // With the request cancelled but its preparation still pending, r2 has to be refused as
        // busy. The replies come in the order of the calls: r1 cancelled, then r2 busy.
        service->cancel(QStringLiteral("r1"));
        service->recognize(QStringLiteral("r2"), plainDocument());
        QVERIFY(spy.isEmpty());
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("r1"));
        QCOMPARE(spy.at(0).at(1).value<OcrResult>().status, OcrStatus::Cancelled);
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("r2"));
        QCOMPARE(spy.at(1).at(1).value<OcrResult>().status, OcrStatus::Busy);
        QCOMPARE(spy.at(1).at(1).value<OcrResult>().message, kBusy);

        // Lets the pool finish the cancelled preparation, then delivers what it posted. Only after
        // both steps does a missing pid file show that the late result did not start tesseract.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!tesseract.wasStarted());
        // A normal result for r3 proves that the service is free again.
        QCOMPARE(answerTo(*service, QStringLiteral("r3"), plainDocument()).result.text, QStringLiteral("danach"));
    }

    void refusesASecondRequestWhileOneRuns()
    {
        FakeTesseract tesseract;
        QVERIFY(tesseract.isValid());
        tesseract.answer("print", "erste");
        const auto service = tesseract.service();
        QSignalSpy spy(service.get(), &OcrService::completed);

        // An empty id gets no reply and must not occupy the service, or "first" would be refused.
        // Three calls thus lead to two replies.
        service->recognize(QString(), plainDocument());
        service->recognize(QStringLiteral("first"), plainDocument());
        service->recognize(QStringLiteral("second"), plainDocument());
        QVERIFY(spy.isEmpty());
        QTRY_COMPARE(spy.size(), 2);
        QTest::qWait(20);
        QCOMPARE(spy.size(), 2);
        // The refusal overtakes the accepted request, which still has its work to do.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("second"));
        const auto busy = spy.at(0).at(1).value<OcrResult>();
        QCOMPARE(busy.status, OcrStatus::Busy);
        QCOMPARE(busy.message, kBusy);
        QVERIFY(busy.text.isEmpty());
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("first"));
        QCOMPARE(spy.at(1).at(1).value<OcrResult>().text, QStringLiteral("erste"));
    }

    void readsQrCodesBeforeTesseract_data()
    {
        QTest::addColumn<bool>("withCode");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<OcrStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString payload = QStringLiteral("https://example.org/zähler");
        QTest::newRow("code, tesseract installed") << true << true << OcrStatus::Recognized << payload << kQrRecognized;
        QTest::newRow("code, no tesseract") << true << false << OcrStatus::Recognized << payload << kQrRecognized;
        // Only without a QR code does the missing program matter; the row above expects the same
        // success as with tesseract installed.
        QTest::newRow("no code, no tesseract") << false << false << OcrStatus::Failed << QString() << kMissing;
    }

    void readsQrCodesBeforeTesseract()
    {
        QFETCH(bool, withCode);
        QFETCH(bool, installed);
        FakeTesseract tesseract;
        QVERIFY(tesseract.isValid());
        tesseract.answer("print", "vom Texterkenner");
        // The name with "-missing" belongs to no file, so programPath() is expected to be empty.
        OcrService service(installed ? tesseract.program() : tesseract.program() + QStringLiteral("-missing"),
            {}, 30000);
        QCOMPARE(service.programPath().isEmpty(), !installed);

        const DocumentState state = withCode ? qrDocument(QStringLiteral("https://example.org/zähler")) : plainDocument();
        const Answer answer = answerTo(service, QStringLiteral("r1"), state);
        QTEST(answer.result.status, "status");
        QTEST(answer.result.text, "text");
        QTEST(answer.result.message, "message");
        QVERIFY(!tesseract.wasStarted());
    }

    void refusesDocumentsItCannotPrepare_data()
    {
        QTest::addColumn<DocumentState>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("no image") << documentOf(QImage()) << kTooLarge;
        // Only 16385 pixels in all, so nothing but the limit on the side can refuse it.
        QTest::newRow("side above 16384") << documentOf(QImage(16385, 1, QImage::Format_Mono)) << kTooLarge;
        // 4001 * 8000 = 32008000 pixels, just over the limit, while both sides stay below 16384.
        // One bit per pixel keeps the image at about 4 MB.
        QTest::newRow("over 32 million pixels") << documentOf(QImage(4001, 8000, QImage::Format_Mono)) << kTooLarge;
        // The picture itself is fine, so this message has to come from the renderer and not from
        // the size check.
        DocumentState invalid = plainDocument();
        invalid.id.clear();
        QTest::newRow("renderer refuses") << invalid << QStringLiteral("Ungültige Dokumentkennung.");
    }

    void refusesDocumentsItCannotPrepare()
    {
        QFETCH(DocumentState, state);
        FakeTesseract tesseract;
        QVERIFY(tesseract.isValid());
        tesseract.answer("print", "Text");
        const auto service = tesseract.service();

        const Answer answer = answerTo(*service, QStringLiteral("r1"), state);
        QCOMPARE(answer.requestId, QStringLiteral("r1"));
        QCOMPARE(answer.result.status, OcrStatus::Failed);
        QTEST(answer.result.message, "message");
        QVERIFY(!tesseract.wasStarted());
        // The service is idle again.
        QCOMPARE(answerTo(*service, QStringLiteral("r2"), plainDocument()).result.text, QStringLiteral("Text"));
    }

    void reportsATesseractThatCannotStart()
    {
        FakeTesseract tesseract;
        QVERIFY(tesseract.isValid());
        tesseract.answer("print", "Text");
        const auto service = tesseract.service();
        // Taken away only once the service exists. The expected reply is the one for a failed
        // start, not kMissing for a program that was not found.
        QFile(tesseract.program()).setPermissions(QFile::ReadOwner);

        const Answer answer = answerTo(*service, QStringLiteral("r1"), plainDocument());
        QCOMPARE(answer.result.status, OcrStatus::Failed);
        QCOMPARE(answer.result.message, kCannotRun);
    }

    void destructionStopsTesseractSilently()
    {
        FakeTesseract tesseract;
        QVERIFY(tesseract.isValid());
        tesseract.answer("hang");
        auto service = tesseract.service();
        QSignalSpy spy(service.get(), &OcrService::completed);

        service->recognize(QStringLiteral("r1"), plainDocument());
        QTRY_VERIFY(tesseract.hasReadImage());
        // Destroying the service has to end the process as well. The spy outlives the service and
        // would still hold a reply sent on the way out.
        service.reset();
        QTRY_VERIFY(processGone(tesseract.pid()));
        QTest::qWait(20);
        QVERIFY(spy.isEmpty());
    }

    void clampsTheTimeLimit_data()
    {
        // Limits are in milliseconds and kept between 20 and 120000: 5 is raised to 20, 1500
        // stays, 500000 is lowered to 120000.
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("used");
        QTest::newRow("too short") << 5 << 20;
        QTest::newRow("within") << 1500 << 1500;
        QTest::newRow("too long") << 500000 << 120000;
    }

    void clampsTheTimeLimit()
    {
        QFETCH(int, given);
        QTEST(OcrService(QStringLiteral("tesseract"), {}, given).timeLimit(), "used");
    }

    void readsGermanAndEnglishTextWithTesseract()
    {
        OcrService service(QStringLiteral("tesseract"), {}, 60000);
        QVERIFY2(!service.programPath().isEmpty(), "tesseract is not installed");
        // One line needs the German language data with its umlauts and ß, the other is plain
        // English, so both languages are put to use in one request.
        const DocumentState state = documentOf(textImage({QStringLiteral("Größere Straßen führen über Brücken."),
                                                          QStringLiteral("The quick brown fox jumps over the dog.")}));

        const Answer answer = answerTo(service, QStringLiteral("page"), state, 60000);
        QCOMPARE(answer.result.status, OcrStatus::Recognized);
        QCOMPARE(answer.result.message, kRecognized);
        // Looks for single words, so a slip elsewhere on the page does not fail the test; on
        // failure the whole recognized text is printed.
        for (const char* word : {"Größere", "Straßen", "führen", "Brücken", "quick", "brown", "jumps"})
            QVERIFY2(answer.result.text.contains(QString::fromUtf8(word)), qPrintable(answer.result.text));
    }
};

ORVANTHELIX_TEST_MAIN(OcrServiceTest)
#include "tst_ocr_service.moc"
