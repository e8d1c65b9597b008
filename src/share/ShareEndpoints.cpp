/*
 * Turns the host names and identifiers set as macros at build time into Qt strings, and the hosts
 * into one shared constant object per provider.
 */
#include "share/ShareEndpoints.h"

// The values are checked when the build is configured (src/share/CMakeLists.txt).
#if !defined(ORVANTHELIX_PCLOUD_AUTHORIZATION_HOST) || !defined(ORVANTHELIX_GOOGLE_CLIENT_ID)
#error "The provider endpoints come from the build configuration"
#endif

namespace orvanthelix {

// The empty test keeps an unset host from matching an endpoint that is itself empty. The
// comparison is exact, so case and an added port count.
bool PCloudEndpoints::isApiHost(const QString& host) const
{
    return !host.isEmpty() && (host == apiHostLocation1 || host == apiHostLocation2);
}

const PCloudEndpoints& builtInPCloudEndpoints()
{
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // values are matched to the members by position; as most are plain strings, a swapped pair
    // would still compile. The link hosts split at each comma without trimming, so a blank would
    // stay in the host.
    static const PCloudEndpoints endpoints{
        QStringLiteral(ORVANTHELIX_PCLOUD_AUTHORIZATION_HOST),
        QStringLiteral(ORVANTHELIX_PCLOUD_API_HOST_1),
        QStringLiteral(ORVANTHELIX_PCLOUD_API_HOST_2),
        QStringLiteral(ORVANTHELIX_PCLOUD_SHORT_LINK_HOST),
        QStringLiteral(ORVANTHELIX_PCLOUD_LINK_HOSTS).split(QLatin1Char(',')),
    };
    return endpoints;
}

const GoogleEndpoints& builtInGoogleEndpoints()
{
    // Filled by position too: the order must follow the members of GoogleEndpoints.
    static const GoogleEndpoints endpoints{
        QStringLiteral(ORVANTHELIX_GOOGLE_AUTHORIZATION_HOST),
        QStringLiteral(ORVANTHELIX_GOOGLE_TOKEN_HOST),
        QStringLiteral(ORVANTHELIX_GOOGLE_USERINFO_HOST),
        QStringLiteral(ORVANTHELIX_GOOGLE_API_HOST),
        QStringLiteral(ORVANTHELIX_GOOGLE_CLIENT_ID_DOMAIN),
        QStringLiteral(ORVANTHELIX_GMAIL_API_HOST),
        QStringLiteral(ORVANTHELIX_GMAIL_WEB_HOST),
    };
    return endpoints;
}

QString configuredPCloudClientId()
{
    return QStringLiteral(ORVANTHELIX_PCLOUD_CLIENT_ID);
}

QString configuredPCloudWebPage()
{
    return QStringLiteral(ORVANTHELIX_PCLOUD_WEB_PAGE);
}

QString configuredGoogleClientId()
{
    return QStringLiteral(ORVANTHELIX_GOOGLE_CLIENT_ID);
}

} // namespace orvanthelix
