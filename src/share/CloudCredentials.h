#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace orvanthelix {

// The sign-in of a connected cloud account: the bearer token and the API
// host of the account's region, exactly as the provider named it.
struct CloudCredentials {
    QByteArray accessToken; // printable ASCII
    QString apiHost;
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::CloudCredentials)
