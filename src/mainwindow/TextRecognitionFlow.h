#pragma once

#include "document/DocumentState.h"

#include <QObject>
#include <QString>

namespace orvanthelix {

class AutomaticClipboard;
class Document;
class OcrService;
struct OcrResult;

// Text recognition of the editor window: the shown image ("Text erkennen
// (OCR)") or a region chosen on the screen goes to the recogniser, and the
// text reaches the clipboard unless the document or, for a region, the
// clipboard changed meanwhile. One recognition runs at a time.
class TextRecognitionFlow : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual bool isClosing() const = 0;
        virtual int documentRevision() const = 0;
        virtual bool commitPendingEdits() = 0;
        virtual void refreshActions() = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;
        virtual void showQuickStatus(const QString& message) = 0;

    protected:
        ~Host() = default;
    };

    TextRecognitionFlow(
        Host& host, OcrService& ocr, const Document& document, AutomaticClipboard& clipboard, QObject* parent);

    bool isRunning() const { return !m_requestId.isEmpty(); }
    // A region chosen on the screen is being read.
    bool isDirect() const { return m_direct; }

    void recognizeText();
    void recognizeCapturedRegion(DocumentState state);
    void cancelTextRecognition();
    // The window goes: the recogniser's answers no longer reach this flow and
    // a running recognition is cancelled.
    void detach();

private:
    void handleTextRecognized(const QString& requestId, const OcrResult& result);

    Host& m_host;
    OcrService& m_ocr;
    const Document& m_document;
    AutomaticClipboard& m_clipboard;
    // The running recognition, empty when none runs, with the document
    // revision and clipboard generation it started with.
    QString m_requestId;
    bool m_direct = false;
    int m_revision = -1;
    quint64 m_generation = 0;
};

} // namespace orvanthelix
