#pragma once

#include "document/DocumentState.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QProcess;
class QTimer;

namespace orvanthelix {

enum class OcrStatus : int {
    Recognized = 0, // text or QR text found
    NoText = 1,
    Failed = 2,
    Cancelled = 3,
    Busy = 4, // another request is running
};

// The outcome of one request; message is translated and ready for the user.
struct OcrResult {
    OcrStatus status = OcrStatus::Failed;
    QString text; // empty unless status is Recognized
    QString message;
};

// Turns an image document into plain text, one request at a time: QR codes
// first, otherwise tesseract as a child process reading the rendered image
// as PNG from standard input. Lives on the user-interface thread; rendering
// and the QR scan run on the global thread pool. Every accepted or refused
// request is answered by exactly one completed signal, always delivered from
// the event loop, never from inside recognize or cancel.
class OcrService : public QObject
{
    Q_OBJECT

public:
    // What the thread-pool step hands back to the service.
    struct Prepared {
        QByteArray png; // empty when QR text was found or preparation failed
        QString qrText; // the decoded QR texts joined by line feeds
        QString error;  // a message for the user
    };

    static constexpr int minimumTimeLimit = 20;
    static constexpr int maximumTimeLimit = 120000;

    explicit OcrService(QObject* parent = nullptr);
    // program: a bare name looked up with locateExecutable, or an absolute
    // path that is only tested. extraArguments go before the fixed ones.
    // timeLimit (ms, clamped) covers preparation and tesseract together.
    OcrService(const QString& program, const QStringList& extraArguments, int timeLimit, QObject* parent = nullptr);
    ~OcrService() override;

    // Empty when tesseract was not found.
    QString programPath() const { return m_programPath; }
    int timeLimit() const { return m_timeLimit; }

    void recognize(const QString& requestId, DocumentState state);
    void cancel(const QString& requestId);

    // Renders the document, reads its QR codes and, without any, encodes it
    // as PNG. Pure; runs on any thread.
    static Prepared prepare(const DocumentState& state);

Q_SIGNALS:
    void completed(const QString& requestId, const orvanthelix::OcrResult& result);

private:
    static Prepared prepareImage(const DocumentState& state);
    void handlePrepared(const Prepared& prepared, qint64 counter);
    void startTesseract(const QByteArray& png, qint64 counter);
    void writeImage(const QByteArray& png, qint64 counter);
    void readOutput(qint64 counter);
    void processFinished(int exitCode, int exitStatus, qint64 counter);
    void finish(OcrStatus status, const QString& message, const QString& text = {});
    void deliver(const QString& requestId, const OcrResult& result);
    void stopProcess();
    bool isCurrent(qint64 counter) const { return counter == m_counter && !m_requestId.isEmpty(); }

    QString m_programPath;
    QStringList m_extraArguments;
    int m_timeLimit = 30000;
    QString m_requestId; // empty: idle
    qint64 m_counter = 0;
    QPointer<QProcess> m_process;
    QTimer* m_timer = nullptr;
    QByteArray m_output;
    bool m_preparing = false;
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::OcrStatus)
Q_DECLARE_METATYPE(orvanthelix::OcrResult)
