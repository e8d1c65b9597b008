// Text recognition with the real tesseract, on its own and in the editor
// window: the current image and a region chosen on the screen reach the
// clipboard as text, unless the document or the clipboard changed meanwhile.

#include "support/TestMain.h"

#include "FlowHost.h"
#include "MainWindowFixture.h"

#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/TextRecognitionFlow.h"
#include "ocr/OcrService.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// This is an upper limit for a real tesseract run. QSignalSpy::wait() returns as soon as the
// signal arrives, so a quick run does not take longer because of it.
constexpr int kRecognitionWaitMs = 30000;

// The text is drawn large and black on white so that recognition is dependable. The size is given
// in pixels, which keeps the image independent of the screen's resolution, and 120 is the baseline
// of the text, not its top edge.
QImage renderedText(const QString& text)
{
    QImage image(1100, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(60, 120, text);
    return image;
}

// Every answer the window's recogniser gives.
std::unique_ptr<QSignalSpy> answersOf(const WindowFixture& fixture)
{
    // A QSignalSpy can be neither copied nor moved, hence the pointer. It records from its
    // creation on, so it has to exist before the recognition is started.
    return std::make_unique<QSignalSpy>(fixture.window->ocr(), &OcrService::completed);
}

OcrStatus statusOf(const QSignalSpy& answers, qsizetype index)
{
    // The result is the second argument of the completed signal. The caller must make sure that an
    // answer with this index has arrived.
    return answers.at(index).at(1).value<OcrResult>().status;
}

// A region of rendered text chosen for direct recognition, handed over.
bool recogniseRegion(WindowFixture& fixture, const QString& text)
{
    // The request first has to pass the window's transition before the capture service can be
    // answered. The 1 × 1 outcome supplies the remaining fields of a successful capture and only
    // its image is replaced. False means that one of the steps was not reached, which the callers
    // check.
    fixture.window->startDirectTextRecognition();
    if (!fixture.passTransition())
        return false;
    CaptureOutcome outcome = capturedImage(QSize(1, 1));
    outcome.image = renderedText(text);
    return fixture.service.answer(outcome);
}

} // namespace

// The first test drives the flow directly through a FlowHost, whose revision it can set at will.
// The others go through the complete editor window.
class TextRecognitionFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // If this check fails, Qt Test runs none of the test functions, so a missing tesseract gives
    // one clear message instead of a series of timeouts.
    void initTestCase();
    void init()
    {
        clearSettings();
        // The clipboard outlives each test. A known text in it lets the tests for dropped results
        // prove that nothing was written.
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    }

    void answerForAnOlderRevisionIsDropped();
    void currentImageIsReadOnce();
    void editCancelsTheRecognition();
    void chosenRegionReachesTheClipboard();
    void regionResultAfterAClipboardChangeIsDropped();
};

void TextRecognitionFlowTest::initTestCase()
{
    OcrService probe;
    QVERIFY2(!probe.programPath().isEmpty(), "tesseract is not installed");
}

void TextRecognitionFlowTest::answerForAnOlderRevisionIsDropped()
{
    FlowHost host;
    Document document;
    QVERIFY(document.setImage(renderedText(QStringLiteral("Orvanthelix liest Text"))));
    QCheckBox automatic;
    AutomaticClipboard clipboard(host, document, nullptr, &automatic, nullptr);
    OcrService ocr;
    TextRecognitionFlow flow(host, ocr, document, clipboard, nullptr);
    QSignalSpy answers(&ocr, &OcrService::completed);

    host.revision = 1;
    const quint64 generation = clipboard.generation();
    flow.recognizeText();
    QVERIFY(flow.isRunning());
    QVERIFY(!flow.isDirect());
    // What it copies is held against the automatic copy.
    QCOMPARE(clipboard.generation(), generation + 1);
    // The count is taken after the start, so the one further refresh expected below belongs to the
    // end of the recognition.
    const int refreshes = host.refreshes;
    // The revision moves from 1 to 2 without cancelling anything. Recognition therefore succeeds,
    // but its result belongs to an older document: the clipboard keeps its text and the status
    // stays at the starting message.
    host.revision = 2;

    QVERIFY(answers.wait(kRecognitionWaitMs));
    QCOMPARE(statusOf(answers, 0), OcrStatus::Recognized);
    QVERIFY(!flow.isRunning());
    QCOMPARE(host.refreshes, refreshes + 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
    QCOMPARE(host.lastStatus(), QStringLiteral("Text wird lokal erkannt … Über Abbrechen kannst du die Erkennung beenden."));
}

void TextRecognitionFlowTest::currentImageIsReadOnce()
{
    WindowFixture fixture;
    QVERIFY(fixture.document().setImage(renderedText(QStringLiteral("Orvanthelix liest Text"))));
    const auto answers = answersOf(fixture);
    QAction* recognize = fixture.action(QStringLiteral("Text erkennen (OCR)"));
    recognize->trigger();
    QCOMPARE(fixture.status(), QStringLiteral("Text wird lokal erkannt … Über Abbrechen kannst du die Erkennung beenden."));
    // A second request while one runs is not sent.
    recognize->trigger();

    QVERIFY(answers->wait(kRecognitionWaitMs));
    // The short wait gives a second answer time to arrive, so the count of 1 shows that the
    // repeated trigger had no effect.
    QTest::qWait(50);
    QCOMPARE(answers->size(), 1);
    QCOMPARE(statusOf(*answers, 0), OcrStatus::Recognized);
    QVERIFY2(QGuiApplication::clipboard()->text().contains(QStringLiteral("Orvanthelix")),
        qPrintable(QGuiApplication::clipboard()->text()));
    QCOMPARE(fixture.status(), QStringLiteral("Text erkannt und als unformatierter Text kopiert."));
}

void TextRecognitionFlowTest::editCancelsTheRecognition()
{
    WindowFixture fixture;
    QVERIFY(fixture.document().setImage(renderedText(QStringLiteral("Orvanthelix liest Text"))));
    const auto answers = answersOf(fixture);
    fixture.action(QStringLiteral("Text erkennen (OCR)"))->trigger();

    // The edit reports the cancellation at once, while the recogniser's Cancelled answer follows
    // later. The status is checked again after that answer, which must not replace the message.
    fixture.add(areaOf(AnnotationRectangle));
    QCOMPARE(fixture.status(), QStringLiteral("Texterkennung abgebrochen."));
    QVERIFY(answers->wait(kRecognitionWaitMs));
    QCOMPARE(statusOf(*answers, 0), OcrStatus::Cancelled);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
    QCOMPARE(fixture.status(), QStringLiteral("Texterkennung abgebrochen."));
}

void TextRecognitionFlowTest::chosenRegionReachesTheClipboard()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QVERIFY(fixture.show());
    const QString documentId = fixture.document().state().id;
    // The editor is hidden during this flow, so success is announced through this signal.
    QSignalSpy quick(fixture.window.get(), &MainWindow::quickToolMessage);
    QVERIFY(recogniseRegion(fixture, QStringLiteral("Orvanthelix liest Text")));

    QVERIFY(quick.wait(kRecognitionWaitMs));
    QCOMPARE(quick.last().first().toString(), QStringLiteral("Text in die Zwischenablage kopiert."));
    QVERIFY2(QGuiApplication::clipboard()->text().contains(QStringLiteral("liest")),
        qPrintable(QGuiApplication::clipboard()->text()));
    // The region is no document of the editor, which stays hidden.
    QCOMPARE(fixture.document().state().id, documentId);
    QVERIFY(!fixture.window->isVisible());
    QCOMPARE(fixture.eventLines().size(), 1);
}

void TextRecognitionFlowTest::regionResultAfterAClipboardChangeIsDropped()
{
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    const auto answers = answersOf(fixture);
    QSignalSpy quick(fixture.window.get(), &MainWindow::quickToolMessage);
    QVERIFY(recogniseRegion(fixture, QStringLiteral("Orvanthelix liest Text")));

    // No event loop runs between the hand-over and this line, so the clipboard changes before the
    // answer is delivered. The recognition itself succeeds; its text is dropped to keep what was
    // copied later, and no message claims a copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("danach kopiert"));
    QVERIFY(answers->wait(kRecognitionWaitMs));
    QCOMPARE(statusOf(*answers, 0), OcrStatus::Recognized);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("danach kopiert"));
    QVERIFY(quick.isEmpty());
}

ORVANTHELIX_TEST_MAIN(TextRecognitionFlowTest)
#include "tst_text_recognition_flow.moc"
