#include "capture/identity/WebsiteHost.h"

#include <QUrl>

namespace orvanthelix {

QString websiteHost(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return {};
    // QUrl keeps the scheme in lower case.
    const QString scheme = parsed.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    if (!parsed.userInfo().isEmpty())
        return {};
    return parsed.host(QUrl::FullyDecoded).toLower();
}

QString urlBarHost(const QString& value)
{
    const QString host = websiteHost(value);
    if (!host.isEmpty())
        return host;
    if (value.contains(QLatin1String("://")) || value.contains(QLatin1Char(' ')) || value.contains(QLatin1Char('@')))
        return {};
    const QString guessed = websiteHost(QLatin1String("https://") + value);
    // A single word such as "weather" also parses as a host, so it is refused here.
    if (guessed.contains(QLatin1Char('.')) || guessed == QLatin1String("localhost"))
        return guessed;
    return {};
}

} // namespace orvanthelix
