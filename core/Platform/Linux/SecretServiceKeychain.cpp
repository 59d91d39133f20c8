#include "core/Platform/Linux/SecretServiceKeychain.h"

#include "core/Platform/Linux/SecretServiceErrors.h"

// Opening a collection by its object path lives in the part of libsecret
// marked unstable (core/CMakeLists.txt asks for it).
#include <libsecret/secret.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace pelk {

namespace {

const SecretSchema& schema()
{
    static const SecretSchema s = {
        SecretServiceKeychain::schemaName,
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"generic", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return s;
}

struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct HashTableUnref {
    void operator()(GHashTable* p) const { g_hash_table_unref(p); }
};
struct ValueUnref {
    void operator()(SecretValue* p) const { secret_value_unref(p); }
};
struct ErrorFree {
    void operator()(GError* p) const { g_error_free(p); }
};

using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using CollectionPtr = std::unique_ptr<SecretCollection, GObjectUnref>;
using ItemPtr = std::unique_ptr<SecretItem, GObjectUnref>;
using TablePtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct StrvFree {
    void operator()(gchar** p) const { g_strfreev(p); }
};
using StrvPtr = std::unique_ptr<gchar*[], StrvFree>;

// The writes look first and then change (`add` searches before it
// creates): two threads of the process making the same item at once would
// leave two, so the writes go one at a time. Reads never wait for them.
std::mutex& writeLock()
{
    static std::mutex lock;
    return lock;
}

// Every call passes it, so that calling off ends a call waiting for a
// keyring that does not answer at once, and fails every later one.
GCancellable* calledOff()
{
    static GCancellable* cancellable = g_cancellable_new();
    return cancellable;
}

// Takes the error libsecret handed over.
Error fromGError(GError* raw)
{
    ErrorPtr error(raw);
    return SecretServiceErrors::of(error.get());
}

// Whether the Secret Service answers a call at all: asked before libsecret
// makes its service, which on a keyring that does not answer waits out two
// time-outs one after the other (its proxy's properties, whose failure it
// passes over, then the session). Only a time-out is a failure here: a
// service that answers, even with an error, is left for libsecret to meet.
Status answersACall()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, calledOff(), &error);
    if (!bus) {
        g_clear_error(&error);
        return success();
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Service", "Collections"), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
        calledOff(), &error);
    g_object_unref(bus);
    if (reply) {
        g_variant_unref(reply);
        return success();
    }
    if (SecretServiceErrors::isTimeOut(error) || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return fromGError(error);
    g_error_free(error);
    return success();
}

// libsecret's service, with its session; `askFirst` asks the keyring
// whether it answers before libsecret makes it (until an attempt has made
// it, and again after one failed: libsecret keeps the service it made).
Result<ServicePtr> makeService(bool askFirst)
{
    if (askFirst)
        PELK_TRY(answersACall());
    GError* error = nullptr;
    ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, calledOff(), &error));
    if (!service)
        return fromGError(error);
    return service;
}

// libsecret shares one SecretService, with its session, across the process
// and does not make its first use safe from several threads: a search made
// while another thread still sets the service up makes no items, which
// would read as "no such key". So the service is made by one attempt at a
// time; the calls over a service made run side by side, so one that waits
// for the keyring holds up no other.
//
// A keyring that did not answer an attempt is not asked again by the calls
// that waited for that attempt: the launch's threads, each waiting its turn,
// would otherwise wait out one time-out after another. They take its
// failure, even when another thread has begun the next attempt meanwhile.
class ServiceAttempts {
public:
    Result<ServicePtr> service()
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t seen = m_ended;
        for (;;) {
            // Also for a call that waited here while the keyring was called
            // off.
            GError* error = nullptr;
            if (g_cancellable_set_error_if_cancelled(calledOff(), &error))
                return fromGError(error);
            if (m_ended != seen && m_silence)
                return *m_silence;
            if (!m_underway)
                break;
            m_changed.wait(lock);
        }
        m_underway = true;
        const bool askFirst = !m_serviceMade;
        lock.unlock();
        Result<ServicePtr> made = makeService(askFirst);
        lock.lock();
        m_underway = false;
        ++m_ended;
        m_serviceMade = made.ok();
        m_silence.reset();
        if (!made) {
            if (const auto* failure = made.error().as<KeychainError>();
                failure && failure->status == KeychainStatus::notAnswering)
                m_silence = *failure;
        }
        m_changed.notify_all();
        return made;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_underway = false;
    // The attempts ended, the service made by the last, and the time-out
    // it met when the keyring did not answer it.
    std::uint64_t m_ended = 0;
    bool m_serviceMade = false;
    std::optional<KeychainError> m_silence;
};

// The process's one service, with its secret-transfer session: made at its
// first use (and again after the keyring went away), shared afterwards.
Result<ServicePtr> sharedService()
{
    static ServiceAttempts attempts;
    return attempts.service();
}

// Whether the service still holds its name on the bus: a daemon that went
// away while prompting answers as a dismissed prompt does.
bool stillAnswers(SecretService* service)
{
    GDBusProxy* proxy = G_DBUS_PROXY(service);
    const gchar* name = g_dbus_proxy_get_name(proxy);
    if (!name)
        return false;
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(g_dbus_proxy_get_connection(proxy), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                    G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, calledOff(), &error);
    if (!reply) {
        g_error_free(error);
        return false;
    }
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

TablePtr attributes(const std::string& service, const std::string& account, const Bytes* generic)
{
    TablePtr table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    g_hash_table_insert(table.get(), g_strdup("service"), g_strdup(service.c_str()));
    g_hash_table_insert(table.get(), g_strdup("account"), g_strdup(account.c_str()));
    if (generic)
        g_hash_table_insert(table.get(), g_strdup("generic"), g_strdup(hexEncode(*generic).c_str()));
    return table;
}

// The collection to work in, unlocked. A locked or missing collection is a
// failure: reading "nothing there" from it would make callers create a new
// root key beside the real one.
Result<CollectionPtr> openCollection(const std::string& name, bool isPath)
{
    PELK_TRY_ASSIGN(ServicePtr service, sharedService());
    GError* error = nullptr;
    CollectionPtr collection(isPath ? secret_collection_new_for_dbus_path_sync(
                                 service.get(), name.c_str(), SECRET_COLLECTION_NONE, calledOff(), &error)
                                    : secret_collection_for_alias_sync(service.get(), name.c_str(),
                                                                       SECRET_COLLECTION_NONE, calledOff(), &error));
    // An object path that names no collection.
    if (error && error->domain == G_DBUS_ERROR
        && (error->code == G_DBUS_ERROR_UNKNOWN_OBJECT || error->code == G_DBUS_ERROR_UNKNOWN_METHOD)) {
        ErrorPtr owned(error);
        return KeychainError(KeychainStatus::noCollection, "it has no collection \"" + name + "\": " + owned->message);
    }
    if (error)
        return fromGError(error);
    // The service answers but nothing is under the alias: gnome-keyring
    // started on demand, outside a desktop login, has no default keyring.
    if (!collection)
        return KeychainError(KeychainStatus::noCollection, "it has no collection \"" + name + "\"");
    if (secret_collection_get_locked(collection.get()))
        return KeychainError::withStatus(KeychainStatus::locked);
    return collection;
}

// Every item the collection holds for service and account, with its
// secret. A path the search named whose item could not be made, or whose
// secret could not be loaded, fails the whole search: an item left out would
// read as absent, and callers make a new key where they find none.
Result<std::vector<ItemPtr>> search(SecretCollection* collection, const std::string& service,
                                    const std::string& account)
{
    TablePtr query = attributes(service, account, nullptr);
    GError* error = nullptr;
    gchar** found =
        secret_collection_search_for_dbus_paths_sync(collection, &schema(), query.get(), calledOff(), &error);
    StrvPtr paths(found);
    if (error)
        return fromGError(error);
    std::vector<ItemPtr> items;
    SecretService* secrets = secret_collection_get_service(collection);
    for (gchar** path = paths.get(); path && *path; ++path) {
        ItemPtr item(secret_item_new_for_dbus_path_sync(secrets, *path, SECRET_ITEM_NONE, calledOff(), &error));
        if (error)
            return fromGError(error);
        if (!item)
            return KeychainError(KeychainStatus::serviceFailed,
                                 std::string("its item ") + *path + " could not be read");
        if (secret_item_get_locked(item.get()))
            return KeychainError::withStatus(KeychainStatus::locked);
        items.push_back(std::move(item));
    }
    if (items.empty())
        return items;
    GList* list = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        list = g_list_prepend(list, it->get());
    const bool loaded = secret_item_load_secrets_sync(list, calledOff(), &error);
    g_list_free(list);
    if (!loaded || error)
        return error ? fromGError(error) : KeychainError::withStatus(KeychainStatus::unreadableSecret);
    return items;
}

SecretBytes secretBytesOf(SecretValue* secret)
{
    gsize length = 0;
    const gchar* data = secret_value_get(secret, &length);
    return SecretBytes(ByteView(reinterpret_cast<const std::uint8_t*>(data), length));
}

ValuePtr secretValue(const SecretBytes& value)
{
    return ValuePtr(secret_value_new(reinterpret_cast<const gchar*>(value.data()), static_cast<gssize>(value.size()),
                                     "application/octet-stream"));
}

Status setValue(SecretItem* item, const SecretBytes& value)
{
    ValuePtr secret = secretValue(value);
    GError* error = nullptr;
    if (!secret_item_set_secret_sync(item, secret.get(), calledOff(), &error))
        return fromGError(error);
    return success();
}

Status setAttributes(SecretItem* item, const std::string& service, const std::string& account, const Bytes& generic)
{
    TablePtr table = attributes(service, account, &generic);
    GError* error = nullptr;
    if (!secret_item_set_attributes_sync(item, &schema(), table.get(), calledOff(), &error))
        return fromGError(error);
    return success();
}

// The item's generic attribute; absent or unreadable reads as empty.
Bytes genericOf(SecretItem* item)
{
    TablePtr table(secret_item_get_attributes(item));
    Bytes out;
    if (!table)
        return out;
    const auto* hex = static_cast<const char*>(g_hash_table_lookup(table.get(), "generic"));
    if (!hex || !hexDecode(hex, out))
        out.clear();
    return out;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(std::string collectionAlias) : m_collection(std::move(collectionAlias)) { }

SecretServiceKeychain SecretServiceKeychain::atPath(std::string collectionPath)
{
    SecretServiceKeychain keychain(std::move(collectionPath));
    keychain.m_isPath = true;
    return keychain;
}

void SecretServiceKeychain::connectAhead()
{
    // libsecret keeps the service it made, with its session, for every
    // later call of the process.
    (void)sharedService();
}

void SecretServiceKeychain::callOff() { g_cancellable_cancel(calledOff()); }

Result<std::optional<KeychainItem>> SecretServiceKeychain::find(const std::string& service, const std::string& account)
{
    PELK_TRY_ASSIGN(CollectionPtr collection, openCollection(m_collection, m_isPath));
    PELK_TRY_ASSIGN(std::vector<ItemPtr> items, search(collection.get(), service, account));
    if (items.empty())
        return std::optional<KeychainItem>();
    SecretItem* item = items.front().get();
    ValuePtr secret(secret_item_get_secret(item));
    if (!secret)
        return KeychainError::withStatus(KeychainStatus::unreadableSecret);
    KeychainItem result;
    result.value = secretBytesOf(secret.get());
    result.generic = genericOf(item);
    return std::optional<KeychainItem>(std::move(result));
}

Result<std::optional<SecretBytes>> SecretServiceKeychain::peekValue(const std::string& service,
                                                                    const std::string& account)
{
    PELK_TRY_ASSIGN(ServicePtr secrets, sharedService());
    GError* error = nullptr;
    TablePtr query = attributes(service, account, nullptr);
    gchar** unlockedPaths = nullptr;
    gchar** lockedPaths = nullptr;
    const bool searched = secret_service_search_for_dbus_paths_sync(secrets.get(), &schema(), query.get(), calledOff(),
                                                                    &unlockedPaths, &lockedPaths, &error);
    StrvPtr unlocked(unlockedPaths);
    StrvPtr locked(lockedPaths);
    if (!searched)
        return fromGError(error);
    // Two would leave the guess to chance; `find` tells them apart.
    if (!unlocked || !unlocked[0] || unlocked[1])
        return std::optional<SecretBytes>();
    ValuePtr secret(secret_service_get_secret_for_dbus_path_sync(secrets.get(), unlocked[0], calledOff(), &error));
    if (!secret) {
        if (error)
            return fromGError(error);
        return KeychainError::withStatus(KeychainStatus::unreadableSecret);
    }
    return std::optional<SecretBytes>(secretBytesOf(secret.get()));
}

Status SecretServiceKeychain::update(const std::string& service, const std::string& account, const KeychainItem& item)
{
    std::lock_guard lock(writeLock());
    PELK_TRY_ASSIGN(CollectionPtr collection, openCollection(m_collection, m_isPath));
    PELK_TRY_ASSIGN(std::vector<ItemPtr> items, search(collection.get(), service, account));
    if (items.empty())
        return KeychainError::withStatus(KeychainStatus::noSuchItem);
    // Value and attributes are two calls. Order them so that an interruption
    // between them leaves an item that reads as absent, never one that reads
    // as live with the wrong value: a marker goes on before the value is
    // cleared, and comes off only after the new value is in place.
    for (const ItemPtr& existing : items) {
        const bool genericChanges = genericOf(existing.get()) != item.generic;
        if (genericChanges && !item.generic.empty())
            PELK_TRY(setAttributes(existing.get(), service, account, item.generic));
        PELK_TRY(setValue(existing.get(), item.value));
        if (genericChanges && item.generic.empty())
            PELK_TRY(setAttributes(existing.get(), service, account, item.generic));
    }
    return success();
}

Status SecretServiceKeychain::createCollection()
{
    std::lock_guard lock(writeLock());
    if (m_isPath)
        return KeychainError(KeychainStatus::noCollection, "a collection named by its path cannot be created");
    PELK_TRY_ASSIGN(ServicePtr service, sharedService());
    GError* error = nullptr;
    // A keyring already under the alias is kept as it is, and nobody is
    // asked: gnome-keyring would open a prompt even for that one, which
    // needs the desktop's prompter.
    CollectionPtr existing(secret_collection_for_alias_sync(service.get(), m_collection.c_str(), SECRET_COLLECTION_NONE,
                                                            calledOff(), &error));
    if (error)
        return fromGError(error);
    if (existing)
        return success();
    // The service asks for the new keyring's password in a prompt of its
    // own.
    CollectionPtr created(secret_collection_create_sync(service.get(), collectionLabel, m_collection.c_str(),
                                                        SECRET_COLLECTION_CREATE_NONE, calledOff(), &error));
    if (created)
        return success();
    ErrorPtr owned(error);
    return SecretServiceErrors::ofCreation(owned.get(), stillAnswers(service.get()));
}

Status SecretServiceKeychain::add(const std::string& service, const std::string& account, const KeychainItem& item)
{
    std::lock_guard lock(writeLock());
    PELK_TRY_ASSIGN(CollectionPtr collection, openCollection(m_collection, m_isPath));
    PELK_TRY_ASSIGN(std::vector<ItemPtr> items, search(collection.get(), service, account));
    if (!items.empty())
        return KeychainError::withStatus(KeychainStatus::alreadyExists);
    TablePtr table = attributes(service, account, &item.generic);
    ValuePtr secret = secretValue(item.value);
    const std::string label = service + " " + account;
    GError* error = nullptr;
    ItemPtr created(secret_item_create_sync(collection.get(), &schema(), table.get(), label.c_str(), secret.get(),
                                            SECRET_ITEM_CREATE_NONE, calledOff(), &error));
    if (!created)
        return fromGError(error);
    return success();
}

} // namespace pelk
