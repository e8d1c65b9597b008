#include "foundation/SecretBytes.h"

#include <string.h>

namespace orvanthelix {

void wipeSecret(QByteArray& bytes)
{
    // data() on a shared array would detach and wipe a fresh copy only.
    if (!bytes.isEmpty() && bytes.isDetached())
        explicit_bzero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

void wipeSecret(QString& text)
{
    if (!text.isEmpty() && text.isDetached())
        explicit_bzero(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace orvanthelix
