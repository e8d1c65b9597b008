/*
 * Runs one text recognition at a time and matches the answer to its request by id. Both starters
 * record the document revision and a fresh id, then hand a document state to the recogniser;
 * handleTextRecognized() compares these before the clipboard is touched. A non-empty m_requestId
 * is what counts as running.
 */
#include "mainwindow/TextRecognitionFlow.h"

#include "document/Document.h"
#include "mainwindow/AutomaticClipboard.h"
#include "ocr/OcrService.h"

#include <QApplication>
#include <QUuid>

namespace orvanthelix {

TextRecognitionFlow::TextRecognitionFlow(
    Host& host, OcrService& ocr, const Document& document, AutomaticClipboard& clipboard, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_ocr(ocr)
    , m_document(document)
    , m_clipboard(clipboard)
{
    connect(&m_ocr, &OcrService::completed, this, &TextRecognitionFlow::handleTextRecognized);
}

void TextRecognitionFlow::recognizeText()
{
    if (!m_host.commitPendingEdits())
        return;
    if (m_host.isBusy() || m_document.state().baseImage.isNull() || isRunning() || QApplication::activeModalWidget())
        return;
    m_clipboard.holdClipboard();
    m_revision = m_host.documentRevision();
    // The id is set before the actions refresh and the recogniser starts, so isRunning() is
    // already true and even an immediate answer would match.
    m_requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_host.refreshActions();
    m_host.showStatus(tr("Text wird lokal erkannt … Über Abbrechen kannst du die Erkennung beenden."), 0);
    m_ocr.recognize(m_requestId, m_document.state());
}

void TextRecognitionFlow::recognizeCapturedRegion(DocumentState state)
{
    m_direct = true;
    m_revision = m_host.documentRevision();
    m_generation = m_clipboard.generation();
    m_requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_host.refreshActions();
    m_ocr.recognize(m_requestId, std::move(state));
}

void TextRecognitionFlow::handleTextRecognized(const QString& requestId, const OcrResult& result)
{
    // A cancelled request's late answer.
    if (requestId.isEmpty() || requestId != m_requestId)
        return;
    const int revision = m_revision;
    const bool direct = std::exchange(m_direct, false);
    // Only a region compares generations: recognizeText() records none, so m_generation may be old
    // there.
    const bool stale = direct && m_generation != m_clipboard.generation();
    // The request ends here even if its text is dropped below; otherwise isRunning() would stay
    // true and block recognizeText().
    m_requestId.clear();
    m_host.refreshActions();
    // The text belongs to a document or clipboard that is gone.
    if (m_host.isClosing() || revision != m_host.documentRevision() || stale)
        return;

    const bool recognized = result.status == OcrStatus::Recognized;
    if (recognized) {
        m_clipboard.holdClipboard();
        m_clipboard.copyText(result.text);
    }
    // A region gets the quick status, the shown image the lasting one.
    if (direct)
        m_host.showQuickStatus(recognized ? tr("Text in die Zwischenablage kopiert.") : result.message);
    else
        m_host.showStatus(result.message, 0);
}

void TextRecognitionFlow::cancelTextRecognition()
{
    if (!isRunning())
        return;
    // The id is emptied before the cancel call, so an answer arriving during it no longer matches.
    const QString requestId = std::exchange(m_requestId, QString());
    m_direct = false;
    m_ocr.cancel(requestId);
    m_host.refreshActions();
    m_host.showStatus(tr("Texterkennung abgebrochen."), 0);
}

void TextRecognitionFlow::detach()
{
    disconnect(&m_ocr, nullptr, this, nullptr);
    m_ocr.cancel(m_requestId);
}

} // namespace orvanthelix
