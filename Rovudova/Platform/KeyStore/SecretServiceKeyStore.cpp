/*
 * Keeps the vault key and the named items in the desktop's Secret Service through libsecret's
 * blocking calls. The public methods turn a key or item name into lookup attributes, and the
 * shared helpers connect, search or store and translate errors. Throughout, "no such item" is kept
 * apart from "locked" and "unreachable", because only the first may be reported as an empty
 * success. Each operation asks for the service anew, and what libsecret allocates is held by
 * owning pointers or freed on each way out.
 */
#include "Platform/KeyStore/SecretServiceKeyStore.h"

#include "Support/AppIdentity.h"

#include <libsecret/secret.h>

#include <memory>

namespace {

const SecretSchema *schema()
{
    // Static because the schema below keeps only a pointer to these characters.
    static const QByteArray name = QByteArray(AppIdentity::bundleId.data(), AppIdentity::bundleId.size()) + ".VaultKey";
    // SECRET_SCHEMA_NONE makes searches match the schema name too, so an item with equal
    // attributes under another schema is not found. Changing the name or the attributes would hide
    // the items stored so far. The null entry ends the attribute list.
    static const SecretSchema s = {
        name.constData(),
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

struct GErrorDeleter {
    void operator()(GError *e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct ObjectDeleter {
    void operator()(gpointer o) const { g_object_unref(o); }
};
using ServicePtr = std::unique_ptr<SecretService, ObjectDeleter>;

struct TableDeleter {
    void operator()(GHashTable *t) const { g_hash_table_unref(t); }
};
using TablePtr = std::unique_ptr<GHashTable, TableDeleter>;

// Drops one reference; the secret's memory goes with the last one.
struct ValueDeleter {
    void operator()(SecretValue *v) const { secret_value_unref(v); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

// Whether this process can reach its session bus at all (the connection libsecret uses too).
bool sessionBusReachable()
{
    GError *raw = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
    ErrorPtr e(raw);
    if (!bus)
        return false;
    // GIO hands out one shared connection, which may have been closed since it was made; unref
    // gives back only our reference.
    const bool open = !g_dbus_connection_is_closed(bus);
    g_object_unref(bus);
    return open;
}

// "Nothing answers" is told apart from every other failure: only that one lets a first run
// fall back to the key file. A service that answered with an error of its own (which GIO
// reports as a G_IO_ERROR when it has no name for it) is there and may hold the key.
Error toError(const GError *e)
{
    const QString message = QString::fromUtf8(e->message);
    const bool noService = e->domain == G_DBUS_ERROR
        && (e->code == G_DBUS_ERROR_SERVICE_UNKNOWN || e->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER);
    // The || binds tighter than the ?:, so either condition gives `unavailable`. An unknown
    // service name does so directly; a timeout does only if the bus is gone as well, otherwise it
    // is `failed`.
    return KeyStore::error(noService || !sessionBusReachable() ? KeyStore::unavailable : KeyStore::failed, message);
}

// OPEN_SESSION sets up the session for passing secrets now, so a failure there shows up here and
// not in the middle of a read or store.
Result<ServicePtr> connect()
{
    GError *raw = nullptr;
    ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
    ErrorPtr e(raw);
    if (e)
        return toError(e.get());
    // Null without an error still needs an answer, and it must not look like a missing item.
    if (!service)
        return KeyStore::error(KeyStore::failed, QStringLiteral("the Secret Service gave no answer"));
    return service;
}

TablePtr attributes(const QByteArray &serviceValue, const QByteArray &accountValue)
{
    // A variable argument list of name and value pairs, closed by the null. The names and types
    // must agree with schema(). The table gets its own copies of the strings, so the callers'
    // temporaries may go afterwards.
    return TablePtr(secret_attributes_build(schema(), "service", serviceValue.constData(), "account",
                                            accountValue.constData(), nullptr));
}

TablePtr vaultKeyAttributes()
{
    return attributes(QByteArray(SecretServiceKeyStore::service.data()), QByteArray(SecretServiceKeyStore::account.data()));
}

TablePtr itemAttributes(const QString &name)
{
    // The item's name takes the account's place, so each name is a separate record under the
    // items' service value.
    return attributes(QByteArray(SecretServiceKeyStore::itemService.data()), name.toUtf8());
}

// The secret of the one item with these attributes; none when there is no such item.
Result<std::optional<QByteArray>> readSecret(GHashTable *attributes, const QString &what)
{
    Result<ServicePtr> service = connect();
    if (!service)
        return service.error();
    GError *raw = nullptr;
    // Every matching item, locked ones included: a locked item is not a missing one.
    GList *items = secret_service_search_sync(
        service.value().get(), schema(), attributes,
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &raw);
    ErrorPtr e(raw);
    if (e) {
        g_list_free_full(items, g_object_unref);
        return toError(e.get());
    }
    // No error and an empty list is the one definite "not there".
    if (!items)
        return std::optional<QByteArray>();

    // Starts out as the locked error, which stands if the loop skips every item. With one locked
    // and one readable item the readable one's bytes replace it; with two locked ones the caller
    // gets this error and not "no key".
    Result<std::optional<QByteArray>> result =
        KeyStore::error(KeyStore::failed, QStringLiteral("the keyring that holds the %1 is locked").arg(what));
    for (GList *it = items; it; it = it->next) {
        SecretItem *item = static_cast<SecretItem *>(it->data);
        // The search has already asked for unlocking, so an item still locked here was not opened.
        if (secret_item_get_locked(item))
            continue;
        const ValuePtr value(secret_item_get_secret(item));
        if (!value) {
            // Remembered but not final: a later item with a secret still overwrites it.
            result = KeyStore::error(KeyStore::failed, QStringLiteral("the %1 item holds no secret").arg(what));
            continue;
        }
        gsize length = 0;
        const gchar *bytes = secret_value_get(value.get(), &length);
        // Copies by length, so zero bytes in a key survive, and the copy stays valid after the
        // value is released.
        result = std::optional<QByteArray>(QByteArray(bytes, qsizetype(length)));
        // The first readable secret wins; further matches are not compared with it.
        break;
    }
    // Releases the list and the reference it holds on each item; `result` has its own bytes by
    // now.
    g_list_free_full(items, g_object_unref);
    return result;
}

// Stores the secret under these attributes; an item that has them already is replaced.
Result<void> storeSecret(GHashTable *attributes, const QByteArray &label, const QByteArray &data)
{
    Result<ServicePtr> service = connect();
    if (!service)
        return service.error();
    // The length is passed explicitly because the data is binary and may hold zero bytes.
    const ValuePtr value(secret_value_new(data.constData(), gssize(data.size()), "application/octet-stream"));
    GError *raw = nullptr;
    // Goes to the default collection; the label is what keyring programs display and takes no part
    // in lookups.
    const gboolean stored = secret_service_store_sync(service.value().get(), schema(), attributes,
                                                      SECRET_COLLECTION_DEFAULT, label.constData(), value.get(), nullptr, &raw);
    ErrorPtr e(raw);
    if (e)
        return toError(e.get());
    // The call can report failure through its return value alone, so a missing error is not yet
    // success.
    if (!stored)
        return KeyStore::error(KeyStore::failed, QStringLiteral("the Secret Service did not store the item"));
    return {};
}

} // namespace

Result<std::optional<QByteArray>> SecretServiceKeyStore::readVaultKey()
{
    // The temporary table lives until the end of the full expression, so the raw pointer stays
    // valid for the whole call.
    return readSecret(vaultKeyAttributes().get(), QStringLiteral("vault key"));
}

Result<void> SecretServiceKeyStore::storeVaultKey(const QByteArray &data)
{
    return storeSecret(vaultKeyAttributes().get(), QByteArray(label.data()), data);
}

Result<std::optional<QByteArray>> SecretServiceKeyStore::readItem(const QString &name)
{
    // Checked before connecting, so a bad name such as ".x" gives `failed` even where no service
    // runs.
    if (!isValidItemName(name))
        return error(failed, QStringLiteral("not an item name"));
    return readSecret(itemAttributes(name).get(), name);
}

Result<void> SecretServiceKeyStore::storeItem(const QString &name, const QByteArray &data)
{
    if (!isValidItemName(name))
        return error(failed, QStringLiteral("not an item name"));
    // The label carries the name for display; lookups go by the attributes.
    return storeSecret(itemAttributes(name).get(), QStringLiteral("Rovudova %1").arg(name).toUtf8(), data);
}

Result<void> SecretServiceKeyStore::deleteItem(const QString &name)
{
    if (!isValidItemName(name))
        return error(failed, QStringLiteral("not an item name"));
    Result<ServicePtr> service = connect();
    if (!service)
        return service.error();
    GError *raw = nullptr;
    // FALSE without an error means nothing matched, which is what deleting asks for.
    secret_service_clear_sync(service.value().get(), schema(), itemAttributes(name).get(), nullptr, &raw);
    ErrorPtr e(raw);
    // Only the error decides the outcome, so deleting the same name twice succeeds both times.
    if (e)
        return toError(e.get());
    return {};
}
