#pragma once

#include <QString>
#include <QStringList>

namespace orvanthelix {

// pCloud's published hosts. The built-in value comes from the build's
// configuration; tests hand their own to the classes that take one (an API
// host may then be "127.0.0.1:<port>").
struct PCloudEndpoints {
    QString authorizationHost; // the sign-in page, also the web host of share links
    QString apiHostLocation1;  // the API host of the region with location id 1
    QString apiHostLocation2;  // the API host of the region with location id 2
    QString shortLinkHost;
    QStringList linkHosts; // the three hosts of "/publink/show?code=…" links

    // Whether the host is exactly one of the two regional API hosts.
    bool isApiHost(const QString& host) const;
};

// Google's published hosts, and the domain of its OAuth client identifiers.
struct GoogleEndpoints {
    QString authorizationHost;
    QString tokenHost;
    QString userInfoHost;
    QString apiHost; // the scope identifiers are addresses on this host
    QString clientIdDomain;
    QString gmailApiHost; // drafts are uploaded here; the stored account names it
    QString gmailWebHost; // Gmail's web interface
};

const PCloudEndpoints& builtInPCloudEndpoints();
const GoogleEndpoints& builtInGoogleEndpoints();

// The identifiers under which this build is registered with the providers;
// empty unless the build was configured with them.
QString configuredPCloudClientId();
QString configuredGoogleClientId();

// pCloud's public web page, for users who have no account yet.
QString configuredPCloudWebPage();

} // namespace orvanthelix
