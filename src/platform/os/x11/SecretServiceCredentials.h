#pragma once

#include "platform/os/Credentials.h"

namespace orvanthelix::os::x11 {

// The session's Secret Service (org.freedesktop.secrets on the session bus)
// through libsecret, with the schema "de.holvane.orvanthelix.cloud": one item
// per target, its attributes "target" and "account", its label and the
// secret as text. It needs no X connection. No session bus or no service is
// Unavailable, a locked collection or a dismissed prompt AccessDenied.
class SecretServiceCredentials final : public Credentials {
public:
    StoredSecret readSecret(const QString& target) override;
    SecretAnswer storeSecret(
        const QString& target, const QString& account, const QString& label, const QByteArray& secret) override;
    SecretAnswer removeSecret(const QString& target) override;
};

} // namespace orvanthelix::os::x11
