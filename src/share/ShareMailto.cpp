/*
 * Builds a mailto link with a subject and a body but no recipient, and hands it to the desktop to
 * open.
 */
#include "share/ShareMailto.h"

#include <QDesktopServices>

namespace orvanthelix {

QUrl mailtoUrl(const QString& subject, const QString& body)
{
    QString oneLine = subject;
    // A CR LF pair becomes two blanks. The body keeps its line breaks, encoded as %0D and %0A.
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // toPercentEncoding leaves exactly the unreserved characters alone.
    const QByteArray text = "mailto:?subject=" + oneLine.toUtf8().toPercentEncoding() + "&body="
        + body.toUtf8().toPercentEncoding();
    return QUrl(QString::fromLatin1(text), QUrl::StrictMode);
}

bool openMailto(const QString& subject, const QString& body)
{
    return QDesktopServices::openUrl(mailtoUrl(subject, body));
}

} // namespace orvanthelix
