#pragma once

#include <QByteArray>
#include <QString>

namespace orvanthelix {

// Overwrites a secret (a token, a code, a request that carried one) with
// zeros and empties it, so it does not linger in freed memory. Only storage
// this value alone owns is overwritten: an implicitly shared copy held
// elsewhere keeps its bytes, so each owner wipes its own copy.
void wipeSecret(QByteArray& bytes);
void wipeSecret(QString& text);

} // namespace orvanthelix
