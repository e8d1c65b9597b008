// Text recognition: the current image ("Text erkennen (OCR)") or a region
// chosen on the screen goes to the recogniser; its text reaches the
// clipboard unless the document or the clipboard changed meanwhile.

#include "mainwindow/MainWindow.h"

#include "ocr/OcrService.h"

#include <QAction>
#include <QApplication>
#include <QStatusBar>
#include <QUuid>

namespace orvanthelix {

void MainWindow::recognizeText()
{
    if (!commitPendingEdits())
        return;
    if (m_busy || m_document.state().baseImage.isNull() || !m_textRecognitionRequestId.isEmpty()
        || QApplication::activeModalWidget())
        return;
    holdClipboard();
    m_textRecognitionRevision = m_documentRevision;
    m_textRecognitionRequestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    refreshActions();
    statusBar()->showMessage(tr("Text wird lokal erkannt … Über Abbrechen kannst du die Erkennung beenden."));
    m_ocr->recognize(m_textRecognitionRequestId, m_document.state());
}

void MainWindow::recognizeCapturedRegion(DocumentState state)
{
    m_directTextRecognition = true;
    m_textRecognitionRevision = m_documentRevision;
    m_textRecognitionGeneration = m_clipboardGeneration;
    m_textRecognitionRequestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    refreshActions();
    m_ocr->recognize(m_textRecognitionRequestId, std::move(state));
}

void MainWindow::handleTextRecognized(const QString& requestId, const OcrResult& result)
{
    // A cancelled request's late answer.
    if (requestId.isEmpty() || requestId != m_textRecognitionRequestId)
        return;
    const int revision = m_textRecognitionRevision;
    const bool direct = std::exchange(m_directTextRecognition, false);
    const bool stale = direct && m_textRecognitionGeneration != m_clipboardGeneration;
    m_textRecognitionRequestId.clear();
    refreshActions();
    // The text belongs to a document or clipboard that is gone.
    if (m_closing || revision != m_documentRevision || stale)
        return;

    const bool recognized = result.status == OcrStatus::Recognized;
    if (recognized) {
        holdClipboard();
        copyText(result.text);
    }
    if (direct)
        showQuickStatus(recognized ? tr("Text in die Zwischenablage kopiert.") : result.message);
    else
        statusBar()->showMessage(result.message);
}

void MainWindow::cancelTextRecognition()
{
    if (m_textRecognitionRequestId.isEmpty())
        return;
    const QString requestId = std::exchange(m_textRecognitionRequestId, QString());
    m_directTextRecognition = false;
    m_ocr->cancel(requestId);
    refreshActions();
    statusBar()->showMessage(tr("Texterkennung abgebrochen."));
}

} // namespace orvanthelix
