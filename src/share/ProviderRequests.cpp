/*
 * Gives provider requests their common settings and encodes form bodies for them.
 */
#include "share/ProviderRequests.h"

#include <QNetworkRequest>
#include <QUrl>

namespace orvanthelix {

void applyProviderRequestPolicy(QNetworkRequest& request, int transferTimeoutMs)
{
    request.setRawHeader("User-Agent", "Orvanthelix");
    // A 3xx answer therefore reaches the caller as an ordinary finished reply, which the caller
    // has to judge itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(transferTimeoutMs);
}

QByteArray formUrlEncoded(const QList<std::pair<QString, QString>>& items)
{
    QByteArray body;
    for (const auto& [key, value] : items) {
        if (!body.isEmpty())
            body += '&';
        // A space becomes %20, not "+": the items name = "a b" and id = "0" give
        // "name=a%20b&id=0". A "&" or "=" inside a value is encoded and cannot split the item.
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

} // namespace orvanthelix
