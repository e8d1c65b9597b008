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

} // namespace orvanthelix
