#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

class QNetworkRequest;

namespace orvanthelix {

// What every request to a provider carries: the User-Agent "Orvanthelix", no
// redirect followed, no cookies loaded or saved, no authentication reused
// from a cache, the HTTP cache neither read nor written, and a transfer
// time-out.
void applyProviderRequestPolicy(QNetworkRequest& request, int transferTimeoutMs);

// The items as an "application/x-www-form-urlencoded" body in their order:
// key=value joined by "&", both sides UTF-8 and percent-encoded except the
// unreserved characters.
QByteArray formUrlEncoded(const QList<std::pair<QString, QString>>& items);

} // namespace orvanthelix
