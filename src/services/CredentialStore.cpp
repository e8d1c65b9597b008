/*
 * Constructs the store's common base; a given parent owns it.
 */
#include "services/CredentialStore.h"

namespace orvanthelix {

CredentialStore::CredentialStore(QObject* parent)
    : QObject(parent)
{
}

CredentialStore::~CredentialStore() = default;

} // namespace orvanthelix
