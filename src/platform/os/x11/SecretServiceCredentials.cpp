/*
 * Reads, stores and removes one secret per target in the desktop's Secret Service through
 * libsecret's synchronous calls. Each public method opens the service, builds the attributes that
 * select the target's items, runs its request and turns a GError into a SecretAnswer; nothing is
 * kept between calls. The calls block the calling thread, possibly while the user answers an
 * unlock prompt, and pass no cancellable that could end them early. The unique_ptr aliases own the
 * GLib objects, so early returns release them.
 */
#include "platform/os/x11/SecretServiceCredentials.h"

#include "foundation/SecretBytes.h"

// GLib names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <memory>

namespace orvanthelix::os::x11 {
namespace {

// The schema name is stored with each item and matched on lookup, so changing it or the attribute
// names would leave items stored earlier unfound. The entry with a null name ends the attribute
// list.
const SecretSchema* cloudSchema()
{
    static const SecretSchema schema = {
        "de.holvane.orvanthelix.cloud",
        SECRET_SCHEMA_NONE,
        {
            {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Service = std::unique_ptr<SecretService, ObjectUnref>;

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

// Owns the nodes and one reference to each item, so an item pointer taken from the list is good
// only while the list lives.
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ItemList = std::unique_ptr<GList, ItemListFree>;

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using Value = std::unique_ptr<SecretValue, ValueUnref>;

// Error codes are unique only within their domain, so the domain is checked before the code.
// Refusals by the user or the bus become AccessDenied, a service that is missing, silent or cannot
// be started becomes Unavailable, and whatever is left becomes Failed. The error must not be null.
SecretAnswer answerFor(const GError* error)
{
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)
        return SecretAnswer::AccessDenied;
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_CANCELLED: // the user dismissed the prompt
        case G_IO_ERROR_PERMISSION_DENIED:
            return SecretAnswer::AccessDenied;
        case G_IO_ERROR_NOT_FOUND:
        case G_IO_ERROR_CONNECTION_REFUSED:
        case G_IO_ERROR_CLOSED:
        case G_IO_ERROR_BROKEN_PIPE:
        case G_IO_ERROR_NOT_CONNECTED:
            return SecretAnswer::Unavailable;
        default:
            return SecretAnswer::Failed;
        }
    }
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_ACCESS_DENIED:
        case G_DBUS_ERROR_AUTH_FAILED:
            return SecretAnswer::AccessDenied;
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_UNKNOWN_METHOD:
        case G_DBUS_ERROR_UNKNOWN_OBJECT:
        case G_DBUS_ERROR_UNKNOWN_INTERFACE:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
            return SecretAnswer::Unavailable;
        default:
            return SecretAnswer::Failed;
        }
    }
    return SecretAnswer::Failed;
}

// The session's service with an open session for the secrets; nothing when
// no bus or no service answers.
Service openService(SecretAnswer* failure)
{
    GError* raw = nullptr;
    Service service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
    const Error error(raw);
    // Without a service the answer is AccessDenied or Unavailable, never Failed, even when no
    // error was set. On success failure stays untouched, so callers cannot read a result from it.
    if (!service)
        *failure = error && answerFor(error.get()) == SecretAnswer::AccessDenied ? SecretAnswer::AccessDenied
                                                                                 : SecretAnswer::Unavailable;
    return service;
}

// Without an account the attributes match the target's items for every account. The table frees
// its values but not its keys, so keys must be literals and values need g_strdup; the UTF-8
// temporaries die at the end of each statement.
Attributes attributesOf(const QString& target, const QString* account = nullptr)
{
    Attributes attributes(g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free));
    g_hash_table_insert(attributes.get(), gpointer("target"), g_strdup(target.toUtf8().constData()));
    if (account)
        g_hash_table_insert(attributes.get(), gpointer("account"), g_strdup(account->toUtf8().constData()));
    return attributes;
}

QString accountOf(SecretItem* item)
{
    const Attributes attributes(secret_item_get_attributes(item));
    const auto* account = static_cast<const char*>(g_hash_table_lookup(attributes.get(), "account"));
    return account ? QString::fromUtf8(account) : QString();
}

// A copy of the item's loaded secret that the caller wipes; the buffer read
// from libsecret is wiped as it is released. False when none is loaded.
bool copySecret(SecretItem* item, QByteArray* copy)
{
    SecretValue* value = secret_item_get_secret(item);
    if (!value)
        return false;
    gsize length = 0;
    // Consumes the reference obtained above, so value must not be used or released after this. The
    // length is passed on so that the copy does not depend on a terminating zero.
    gchar* password = secret_value_unref_to_password(value, &length);
    if (!password)
        return false;
    *copy = QByteArray(password, qsizetype(length));
    secret_password_free(password);
    return true;
}

// Every item of the target, unlocked and with its secret where the store
// allows it.
ItemList findItems(SecretService* service, const QString& target, SecretAnswer* failure)
{
    GError* raw = nullptr;
    const Attributes attributes = attributesOf(target);
    // SECRET_SEARCH_ALL is needed because a search otherwise stops at one match, and storeSecret
    // has to see every item of the target. An empty result is a null list without an error, so
    // callers tell it from a failure by the answer.
    ItemList items(secret_service_search_sync(service, cloudSchema(), attributes.get(),
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &raw));
    const Error error(raw);
    if (error)
        *failure = answerFor(error.get());
    return items;
}

} // namespace

StoredSecret SecretServiceCredentials::readSecret(const QString& target)
{
    StoredSecret read;
    const Service service = openService(&read.answer);
    if (!service)
        return read;
    // The helpers write the answer only on failure, so it must be Ok before findItems for the test
    // below to mean anything.
    read.answer = SecretAnswer::Ok;
    const ItemList items = findItems(service.get(), target, &read.answer);
    if (read.answer != SecretAnswer::Ok)
        return read;
    if (!items) {
        read.answer = SecretAnswer::NotFound;
        return read;
    }
    auto* item = static_cast<SecretItem*>(items->data);
    // The search already asked for unlocking, so an item still locked here was not opened by the
    // user or the store.
    if (secret_item_get_locked(item)) {
        read.answer = SecretAnswer::AccessDenied;
        return read;
    }
    if (!copySecret(item, &read.secret)) {
        read.answer = SecretAnswer::Failed;
        return read;
    }
    read.account = accountOf(item);
    return read;
}

SecretAnswer SecretServiceCredentials::storeSecret(
    const QString& target, const QString& account, const QString& label, const QByteArray& secret)
{
    SecretAnswer answer = SecretAnswer::Ok;
    const Service service = openService(&answer);
    if (!service)
        return answer;

    // libsecret keeps its own copy of the value in memory it wipes.
    const Value value(secret_value_new(secret.constData(), gssize(secret.size()), "text/plain"));
    const Attributes attributes = attributesOf(target, &account);
    GError* raw = nullptr;
    // An item with the same target and account is overwritten in place; one with another account
    // remains beside it until the loop below. If the write fails, the method returns before
    // anything is deleted.
    const gboolean stored = secret_service_store_sync(service.get(), cloudSchema(), attributes.get(),
        SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(), value.get(), nullptr, &raw);
    const Error error(raw);
    if (error)
        return answerFor(error.get());
    if (!stored)
        return SecretAnswer::AccessDenied; // a dismissed prompt

    // Only now the target's other items go: the one just written stays.
    const ItemList items = findItems(service.get(), target, &answer);
    if (answer != SecretAnswer::Ok)
        return answer;
    bool kept = false;
    for (GList* node = items.get(); node; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        QByteArray held;
        // The tests run from cheap to costly, so a secret is copied only when the account matches
        // and nothing was kept yet. With items for accounts A and B after storing B, A is deleted
        // and B kept; a second identical B is deleted as well.
        const bool isWritten = !kept && accountOf(item) == account && copySecret(item, &held) && held == secret;
        // Wiped before the branch, so that neither the kept nor the deleted path leaves the copy
        // in memory.
        wipeSecret(held);
        if (isWritten) {
            kept = true;
            continue;
        }
        GError* deleteRaw = nullptr;
        secret_item_delete_sync(item, nullptr, &deleteRaw);
        // A failed deletion ends the loop: the caller gets its error although the new secret has
        // been written, and items not yet visited stay.
        if (const Error deleteError(deleteRaw); deleteError)
            return answerFor(deleteError.get());
    }
    return kept ? SecretAnswer::Ok : SecretAnswer::Failed;
}

SecretAnswer SecretServiceCredentials::removeSecret(const QString& target)
{
    SecretAnswer answer = SecretAnswer::Ok;
    const Service service = openService(&answer);
    if (!service)
        return answer;
    // No account is given, so the target's items go whichever account they belong to.
    const Attributes attributes = attributesOf(target);
    GError* raw = nullptr;
    const gboolean removed = secret_service_clear_sync(service.get(), cloudSchema(), attributes.get(), nullptr, &raw);
    const Error error(raw);
    if (error)
        return answerFor(error.get());
    // No error and nothing removed means that no item was cleared, which callers see as NotFound
    // rather than as a failure.
    return removed ? SecretAnswer::Ok : SecretAnswer::NotFound;
}

} // namespace orvanthelix::os::x11
