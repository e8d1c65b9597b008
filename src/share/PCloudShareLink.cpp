/*
 * Accepts or refuses an address by testing scheme, user information and port first, then the path,
 * query or fragment form that its host allows.
 */
#include "share/PCloudShareLink.h"

#include <QUrlQuery>

namespace orvanthelix {
namespace {

// The query holds exactly one item with this key, and its value is not empty.
bool hasOneValue(const QUrlQuery& query, const QString& key)
{
    const QStringList values = query.allQueryItemValues(key, QUrl::FullyDecoded);
    return values.size() == 1 && !values.first().isEmpty();
}

} // namespace

bool isValidPCloudShareLink(const QUrl& url, const PCloudEndpoints& endpoints)
{
    // port() is -1 when the address names none, so no port and ":443" pass while ":8443" fails.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty()
        || (url.port() != -1 && url.port() != 443))
        return false;
    const QString host = url.host(QUrl::FullyDecoded);
    const QString path = url.path(QUrl::FullyDecoded);

    // "/abc" passes; "/" is too short, and "/a/b" and "/a/" have a second slash.
    if (host == endpoints.shortLinkHost)
        return path.size() >= 2 && path.indexOf(QLatin1Char('/'), 1) < 0;

    const bool webHost = host == endpoints.authorizationHost;
    if (webHost || endpoints.linkHosts.contains(host)) {
        const QUrlQuery query(url);
        // The code must be the only query item, so "?code=x&lang=de" is refused.
        if (path == QLatin1String("/publink/show") && query.queryItems().size() == 1
            && hasOneValue(query, QStringLiteral("code")))
            return true;
    }
    if (!webHost || (!path.isEmpty() && path != QLatin1String("/")))
        return false;
    // The fragment is parsed like a query; further keys are tolerated here, but page and code must
    // each occur once.
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    return fragment.allQueryItemValues(QStringLiteral("page"), QUrl::FullyDecoded) == QStringList{QStringLiteral("publink")}
        && hasOneValue(fragment, QStringLiteral("code"));
}

} // namespace orvanthelix
