/*
 * Answers a compose request without contacting a mail program: compose() accepts it and queues one
 * failing result, and the counter it shares with cancel() decides whether that answer is still
 * wanted when the event loop reaches it.
 */
#include "platform/windows/UnsupportedEmailComposer.h"

#include <QCoreApplication>
#include <QTimer>

namespace orvanthelix {

namespace windows {

UnsupportedEmailComposer::UnsupportedEmailComposer(QObject* parent)
    : EmailComposer(parent)
{
}

UnsupportedEmailComposer::~UnsupportedEmailComposer() = default;

bool UnsupportedEmailComposer::compose(const QString&, const QString&, const QString&)
{
    const quint64 request = ++m_request;
    QTimer::singleShot(0, this, [this, request] {
        // After two quick requests the timers hold 1 and 2 while m_request is 2, so the first
        // stays silent.
        if (request != m_request)
            return;
        EmailComposeResult result;
        result.status = 2;
        result.message = QCoreApplication::translate("orvanthelix::EmailComposer",
            "Anhänge können auf diesem System noch nicht direkt an das E-Mail-Programm übergeben werden. "
            "Speichere die Datei und füge sie selbst hinzu.");
        Q_EMIT completed(result);
    });
    return true;
}

void UnsupportedEmailComposer::cancel()
{
    ++m_request;
}

} // namespace windows

std::unique_ptr<EmailComposer> createEmailComposer()
{
    return std::make_unique<windows::UnsupportedEmailComposer>();
}

} // namespace orvanthelix
