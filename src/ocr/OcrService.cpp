/*
 * Runs a recognition request through three stages: a thread-pool step that renders the document
 * and scans it for QR codes, a tesseract process fed with the PNG when no code was found, and the
 * decoding of its output. The request id marks the service as occupied, and a counter raised at
 * the start and end of a request lets late callbacks recognise that they are outdated. Success,
 * failure, timeout and cancelling all meet in finish, which frees the service, stops the process
 * and queues the answer.
 */
#include "ocr/OcrService.h"

#include "document/DocumentRenderer.h"
#include "foundation/LimitedBuffer.h"
#include "ocr/ExecutableLookup.h"
#include "ocr/OcrImageLimits.h"
#include "ocr/QrCodeReader.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QProcess>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

namespace orvanthelix {

namespace {

constexpr qint64 kMaxPngBytes = 64 * 1024 * 1024;
constexpr qsizetype kMaxOutputBytes = 1024 * 1024;

// Two threads at most, and never more than the machine has.
QString tesseractThreadLimit()
{
    return QString::number(qBound(1, QThread::idealThreadCount(), 2));
}

QString preparationFailedMessage()
{
    return QCoreApplication::translate("QObject", "Das fertige Bild konnte nicht für die Texterkennung vorbereitet werden.");
}

} // namespace

OcrService::OcrService(QObject* parent)
    : OcrService(QStringLiteral("tesseract"), {}, 30000, parent)
{
}

// The program is looked up once, here; a later installation is noticed by a new service only. A
// time limit of 5 becomes 20, one of 500000 becomes 120000.
OcrService::OcrService(const QString& program, const QStringList& extraArguments, int timeLimit, QObject* parent)
    : QObject(parent)
    , m_programPath(locateExecutable(program))
    , m_extraArguments(extraArguments)
    , m_timeLimit(qBound(minimumTimeLimit, timeLimit, maximumTimeLimit))
    , m_timer(new QTimer(this))
{
    qRegisterMetaType<OcrResult>();
    m_timer->setSingleShot(true);
    m_timer->setInterval(m_timeLimit);
    connect(m_timer, &QTimer::timeout, this,
        [this] { finish(OcrStatus::Failed, tr("Texterkennung hat das Zeitlimit überschritten.")); });
}

OcrService::~OcrService()
{
    // Thread-pool work may still be running and is not waited for: prepare is static and works on
    // its own copy of the state, so it does not touch the service.
    ++m_counter;
    // Every process still alive, including stopped ones not yet reaped, is
    // killed and waited for here, so none outlives the service.
    m_process = nullptr;
    const QList<QProcess*> processes = findChildren<QProcess*>(Qt::FindDirectChildrenOnly);
    for (QProcess* process : processes) {
        // Waiting below can emit finished, whose handlers must not run on a service that is being
        // destroyed.
        disconnect(process, nullptr, this, nullptr);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
    }
}

void OcrService::recognize(const QString& requestId, DocumentState state)
{
    // An empty id is the mark for idle, so such a request could be neither tracked nor answered.
    if (requestId.isEmpty())
        return;
    // A cancelled or timed-out request gives up its id at once, but its preparation cannot be
    // interrupted. Until that ends m_preparing stays true and new requests get Busy, so
    // preparations never pile up in the pool.
    if (!m_requestId.isEmpty() || m_preparing) {
        deliver(requestId, {OcrStatus::Busy, {}, tr("Texterkennung läuft bereits.")});
        return;
    }
    m_requestId = requestId;
    const qint64 counter = ++m_counter;
    m_output.clear();

    if (!fitsOcrImageLimits(state.baseImage)) {
        finish(OcrStatus::Failed,
            tr("Das Bild ist für die lokale Texterkennung leer oder zu groß (maximal 32 Millionen Pixel)."));
        return;
    }

    // Started before the preparation, so a slow rendering uses up the same limit as tesseract. If
    // it fires during the preparation, the result is dropped later by its counter.
    m_timer->start();
    m_preparing = true;
    auto* watcher = new QFutureWatcher<Prepared>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, counter] {
        watcher->deleteLater();
        // Cleared even when the result is outdated; otherwise the service would answer Busy for
        // good after a cancel during preparation.
        m_preparing = false;
        handlePrepared(watcher->result(), counter);
    });
    // Set after the connection above, so that a preparation that ends quickly is still noticed.
    watcher->setFuture(QtConcurrent::run(&OcrService::prepare, std::move(state)));
}

void OcrService::cancel(const QString& requestId)
{
    // A late cancel for an earlier request must not end the one running now.
    if (requestId.isEmpty() || requestId != m_requestId)
        return;
    finish(OcrStatus::Cancelled, tr("Texterkennung abgebrochen."));
}

OcrService::Prepared OcrService::prepare(const DocumentState& state)
{
    try {
        return prepareImage(state);
    } catch (const std::exception&) {
        // Out of memory while encoding: the watcher must never rethrow on the UI thread.
        return {{}, {}, preparationFailedMessage()};
    }
}

OcrService::Prepared OcrService::prepareImage(const DocumentState& state)
{
    Prepared prepared;
    QString error;
    const QImage image = renderDocument(state, &error);
    if (image.isNull()) {
        prepared.error = error.isEmpty() ? preparationFailedMessage() : error;
        return prepared;
    }
    // A QR hit ends the preparation before the costly PNG encoding; its text is the whole result,
    // and other text in the picture is not read.
    prepared.qrText = scanQrCodes(image).join(QLatin1Char('\n'));
    if (!prepared.qrText.isEmpty())
        return prepared;

    // The buffer never grows past the limit; an oversized PNG is dropped.
    LimitedBuffer buffer(kMaxPngBytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib level 1: half the time of the default level on a screenshot and
    // no larger; tesseract reads every level alike.
    writer.setQuality(80);
    if (writer.write(image) && !buffer.overflowed())
        prepared.png = buffer.data();
    else
        prepared.error = preparationFailedMessage();
    return prepared;
}

void OcrService::handlePrepared(const Prepared& prepared, qint64 counter)
{
    // After a cancel or timeout the counter has moved on: a preparation started as 7 finds 8 or
    // more here, and its result is dropped.
    if (!isCurrent(counter))
        return;
    if (!prepared.error.isEmpty()) {
        finish(OcrStatus::Failed, prepared.error);
        return;
    }
    if (!prepared.qrText.isEmpty()) {
        finish(OcrStatus::Recognized, tr("QR-Code erkannt und als unformatierter Text kopiert."), prepared.qrText);
        return;
    }
    // Tested this late on purpose of order: QR codes are recognised without tesseract being
    // installed.
    if (m_programPath.isEmpty()) {
        finish(OcrStatus::Failed,
            tr("Tesseract ist nicht verfügbar. Bitte Tesseract mit den Sprachdaten Deutsch und Englisch installieren."));
        return;
    }
    startTesseract(prepared.png, counter);
}

void OcrService::startTesseract(const QByteArray& png, qint64 counter)
{
    auto* process = new QProcess(this);
    m_process = process;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), tesseractThreadLimit());
    configureTesseractProcess(*process, m_programPath, environment);
    // Its progress and warnings are of no use here.
    process->setStandardErrorFile(QProcess::nullDevice());

    // The handlers are connected before start, so a failure to launch is not missed. Each carries
    // the request's counter, and the image is written once the process reports that it runs.
    connect(process, &QProcess::started, this, [this, png, counter] { writeImage(png, counter); });
    connect(process, &QProcess::readyReadStandardOutput, this, [this, counter] { readOutput(counter); });
    connect(process, &QProcess::errorOccurred, this, [this, counter](QProcess::ProcessError error) {
        // A crash is reported here before finished arrives; finish then ends the request and
        // disconnects the process, so the user gets one answer.
        if (error == QProcess::UnknownError || !isCurrent(counter))
            return;
        finish(OcrStatus::Failed, tr("Lokale Texterkennung konnte nicht ausgeführt werden. Bitte Tesseract und die "
                                     "Sprachpakete Deutsch/Englisch prüfen."));
    });
    connect(process, &QProcess::finished, this, [this, counter](int exitCode, QProcess::ExitStatus exitStatus) {
        processFinished(exitCode, exitStatus, counter);
    });

    const QStringList arguments = m_extraArguments
        + QStringList{QStringLiteral("stdin"), QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("deu+eng"),
                      QStringLiteral("--psm"), QStringLiteral("3")};
    process->start(m_programPath, arguments, QIODevice::ReadWrite);
}

void OcrService::writeImage(const QByteArray& png, qint64 counter)
{
    if (!isCurrent(counter) || !m_process)
        return;
    // QProcess buffers the data and writes it from the event loop, so this does not block on a
    // full pipe; a result of -1 also counts as too short.
    if (m_process->write(png) < png.size()) {
        finish(OcrStatus::Failed, tr("Das Bild konnte nicht an Tesseract übergeben werden."));
        return;
    }
    // Tesseract needs the end of its input to know the picture is complete; the channel closes
    // after the buffered bytes have gone out.
    m_process->closeWriteChannel();
}

void OcrService::readOutput(qint64 counter)
{
    if (!isCurrent(counter) || !m_process)
        return;
    m_output += m_process->readAllStandardOutput();
    // Checked after each chunk, so a flood of output ends the request early instead of filling
    // memory until the timeout.
    if (m_output.size() > kMaxOutputBytes)
        finish(OcrStatus::Failed, tr("Die Textausgabe überschreitet die zulässige Größe."));
}

void OcrService::processFinished(int exitCode, int exitStatus, qint64 counter)
{
    if (!isCurrent(counter) || !m_process)
        return;
    // Collects what arrived since the last read signal; the size has to be tested again because of
    // it.
    m_output += m_process->readAllStandardOutput();
    if (exitCode != 0 || exitStatus != QProcess::NormalExit || m_output.size() > kMaxOutputBytes) {
        finish(OcrStatus::Failed,
            tr("Lokale Texterkennung ist fehlgeschlagen. Bitte die Sprachpakete Deutsch und Englisch prüfen."));
        return;
    }

    // A stateful decoder keeps an incomplete sequence at the very end instead
    // of counting it as invalid, and skips a leading byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(m_output);
    if (decoder.hasError() || text.contains(QChar(0))) {
        finish(OcrStatus::Failed, tr("Tesseract hat keine gültige Textausgabe geliefert."));
        return;
    }
    // Tesseract ends a page with a form feed, so "Abc\n\f" becomes "Abc", and a page holding
    // nothing else becomes empty and counts as NoText.
    text = text.replace(QLatin1Char('\f'), QLatin1Char('\n')).trimmed();
    if (text.isEmpty())
        finish(OcrStatus::NoText, tr("Kein Text erkannt. Die Zwischenablage bleibt unverändert."));
    else
        finish(OcrStatus::Recognized, tr("Text erkannt und als unformatierter Text kopiert."), text);
}

void OcrService::finish(OcrStatus status, const QString& message, const QString& text)
{
    // The first caller wins: a timeout, an error and a cancel may all lead here, and with the id
    // gone the later ones return without a second answer.
    if (m_requestId.isEmpty())
        return;
    const QString requestId = std::exchange(m_requestId, {});
    // Outdates callbacks still under way. Together with the emptied id this frees the service
    // before the answer is delivered, so a new request can be accepted in between.
    ++m_counter;
    m_timer->stop();
    stopProcess();
    m_output.clear();
    deliver(requestId, {status, status == OcrStatus::Recognized ? text : QString(), message});
}

// Queued, so that no caller sees the signal inside its own call; dropped with
// the service.
void OcrService::deliver(const QString& requestId, const OcrResult& result)
{
    QMetaObject::invokeMethod(this, [this, requestId, result] { Q_EMIT completed(requestId, result); },
        Qt::QueuedConnection);
}

void OcrService::stopProcess()
{
    QProcess* process = std::exchange(m_process, nullptr);
    if (!process)
        return;
    // Comes before kill, so the end of a stopped process is not taken for a failed recognition.
    disconnect(process, nullptr, this, nullptr);
    if (process->state() == QProcess::NotRunning) {
        // Deferred, because this can run inside a signal of the same process, as when
        // processFinished calls finish.
        process->deleteLater();
        return;
    }
    // Killing does not wait, which keeps the user interface responsive. The object stays a child
    // of the service until the process has ended, and the destructor finds it there if that comes
    // first.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

} // namespace orvanthelix
