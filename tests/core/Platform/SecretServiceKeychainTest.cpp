// The real Secret Service backend, run against the private gnome-keyring that
// scripts/run-tests starts (it sets PELK_TEST_KEYRING=1). Each test works
// under a service name of its own, so tests may run side by side.
#include "core/Platform/Crypto.h"
#include "core/Platform/Linux/SecretServiceErrors.h"
#include "core/Platform/Linux/SecretServiceKeychain.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/KeyManager.h"
#include "tests/doubles/TestSupport.h"

#include <libsecret/secret.h>

#include <gio/gio.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace secretServiceKeychainTest {

using namespace pelk;

namespace {

constexpr const char* secretsName = "org.freedesktop.secrets";
constexpr const char* secretsPath = "/org/freedesktop/secrets";
constexpr const char* serviceInterface = "org.freedesktop.Secret.Service";

bool keyringAvailable()
{
    const char* flag = std::getenv("PELK_TEST_KEYRING");
    return flag && std::string(flag) == "1";
}

#define REQUIRE_KEYRING()                                                                                              \
    if (!keyringAvailable())                                                                                           \
    GTEST_SKIP() << "PELK_TEST_KEYRING is unset: the Secret Service tests run under scripts/run-tests"

// The session bus, held for the whole process: a keyring session (and so a
// secret sent through it) lives only as long as the connection that opened it.
GDBusConnection* sessionBus()
{
    static GDBusConnection* bus = [] {
        GError* error = nullptr;
        GDBusConnection* b = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!b) {
            ADD_FAILURE() << "no session bus: " << error->message;
            g_error_free(error);
        }
        return b;
    }();
    return bus;
}

// A D-Bus call to the keyring daemon; fails the test on error.
GVariant* callSecrets(const char* interface, const char* method, GVariant* args, const char* replyType)
{
    GDBusConnection* bus = sessionBus();
    if (!bus) {
        g_variant_unref(g_variant_ref_sink(args));
        return nullptr;
    }
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, secretsName, secretsPath, interface, method, args, G_VARIANT_TYPE(replyType),
                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) {
        ADD_FAILURE() << method << " failed: " << error->message;
        g_error_free(error);
    }
    return reply;
}

// Creates a collection through gnome-keyring's own interface (the public one
// would ask the user for a password in a prompt); returns its object path.
std::string createCollection(const std::string& label)
{
    GVariant* opened =
        callSecrets(serviceInterface, "OpenSession", g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
    if (!opened)
        return {};
    GVariant* output = nullptr;
    const gchar* session = nullptr;
    g_variant_get(opened, "(v&o)", &output, &session);
    const std::string sessionPath = session;
    g_variant_unref(output);
    g_variant_unref(opened);

    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                          g_variant_new_string(label.c_str()));
    static const char password[] = "pelk-test";
    GVariant* master =
        g_variant_new("(o@ay@ays)", sessionPath.c_str(), g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, sizeof password - 1, 1), "text/plain");
    GVariant* created =
        callSecrets("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "CreateWithMasterPassword",
                    g_variant_new("(a{sv}@(oayays))", &properties, master), "(o)");
    if (!created)
        return {};
    const gchar* path = nullptr;
    g_variant_get(created, "(&o)", &path);
    const std::string collection = path;
    g_variant_unref(created);
    return collection;
}

void lockCollection(const std::string& collection)
{
    const gchar* paths[] = {collection.c_str(), nullptr};
    if (GVariant* r = callSecrets(serviceInterface, "Lock", g_variant_new("(^ao)", paths), "(aoo)"))
        g_variant_unref(r);
}

SecretBytes secretOf(std::string_view text) { return SecretBytes(asBytes(text)); }

std::optional<KeychainStatus> statusOf(const Error& e)
{
    const auto* k = e.as<KeychainError>();
    return k ? std::optional(k->status) : std::nullopt;
}

} // namespace

TEST(SecretServiceKeychainTest, ItemsRoundTripThroughTheDefaultKeyring)
{
    REQUIRE_KEYRING();
    SecretServiceKeychain keychain;
    const std::string service = "co.brenvale.pelk.test." + Uuid::random().upper();

    auto found = keychain.find(service, "a");
    ASSERT_OK(found);
    EXPECT_FALSE(found->has_value());
    Status missing = keychain.update(service, "a", {secretOf("x"), {}});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(statusOf(missing.error()), KeychainStatus::noSuchItem);

    // Binary secrets survive whole, NUL and high bytes included.
    const Bytes binary = {0x00, 0xff, 0x10, 0x00, 0x80, 0x7f, 0x00};
    ASSERT_OK(keychain.add(service, "a", {SecretBytes(binary), {}}));
    ASSERT_OK(keychain.add(service, "b", {secretOf("other"), {}}));
    Status duplicate = keychain.add(service, "a", {secretOf("y"), {}});
    ASSERT_FALSE(duplicate.ok());
    EXPECT_EQ(statusOf(duplicate.error()), KeychainStatus::alreadyExists);

    found = keychain.find(service, "a");
    ASSERT_OK(found);
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->value.copyBytes(), binary);
    EXPECT_TRUE((*found)->generic.empty());
    // The quick read by object path finds the same value, and nothing
    // where there is no item.
    auto peeked = keychain.peekValue(service, "a");
    ASSERT_OK(peeked);
    ASSERT_TRUE(peeked->has_value());
    EXPECT_EQ((*peeked)->copyBytes(), binary);
    peeked = keychain.peekValue(service, "c");
    ASSERT_OK(peeked);
    EXPECT_FALSE(peeked->has_value());

    // Marking and reviving: generic attribute and value change together.
    const Bytes generic = toBytes("mark\x01");
    ASSERT_OK(keychain.update(service, "a", {SecretBytes(), generic}));
    found = keychain.find(service, "a");
    ASSERT_OK(found);
    ASSERT_TRUE(found->has_value());
    EXPECT_TRUE((*found)->value.empty());
    EXPECT_EQ((*found)->generic, generic);
    ASSERT_OK(keychain.update(service, "a", {secretOf("back"), {}}));
    found = keychain.find(service, "a");
    ASSERT_OK(found);
    EXPECT_EQ((*found)->value, secretOf("back"));
    EXPECT_TRUE((*found)->generic.empty());

    found = keychain.find(service, "b");
    ASSERT_OK(found);
    EXPECT_EQ((*found)->value, secretOf("other"));
}

// A launch reads the keyring from three threads at once while libsecret
// makes its shared service: the early read of the root key before Qt starts,
// the read ahead of the items the launch needs later, and the drawer's own
// read. Each must get the item that is there, never "none". libsecret is
// made to set its service up afresh every round.
TEST(SecretServiceKeychainTest, TheLaunchsThreadsReadingAtOnceEachFindTheKey)
{
    REQUIRE_KEYRING();
    const std::string service = "co.brenvale.pelk.test." + Uuid::random().upper();
    const SecretBytes key = Crypto::randomKey().value();
    {
        SecretServiceKeychain keychain;
        ASSERT_OK(KeyManager(keychain, service).store(key));
        ASSERT_OK(keychain.add(service, "writer", {secretOf("w"), {}}));
        ASSERT_OK(keychain.add(service, "scratch", {secretOf("s"), {}}));
    }
    constexpr int rounds = 200;
    std::atomic<int> early{0}, ahead{0}, launch{0};
    std::vector<std::string> failures;
    std::mutex failuresLock;
    auto failed = [&](std::string what) {
        std::lock_guard guard(failuresLock);
        failures.push_back(std::move(what));
    };
    for (int round = 0; round < rounds && failures.size() < 5; ++round) {
        secret_service_disconnect();
        std::latch start(3);
        std::thread earlyRead([&] {
            start.arrive_and_wait();
            SecretServiceKeychain::connectAhead();
            SecretServiceKeychain keychain;
            if (KeyManager(keychain, service).rootKeyGuess() == key)
                ++early;
            else
                failed("early read, round " + std::to_string(round));
        });
        std::thread readAhead([&] {
            start.arrive_and_wait();
            SecretServiceKeychain keychain;
            for (const char* account : {"writer", "scratch"}) {
                auto found = keychain.find(service, account);
                if (found && found->has_value())
                    ++ahead;
                else
                    failed(std::string("read ahead of ") + account + ", round " + std::to_string(round) + ": "
                           + (found ? "none" : found.error().description()));
            }
        });
        start.arrive_and_wait();
        SecretServiceKeychain keychain;
        auto read = KeyManager(keychain, service).rootKey();
        if (read && read->has_value() && **read == key)
            ++launch;
        else
            failed("the drawer's read, round " + std::to_string(round) + ": "
                   + (read ? "none" : read.error().description()));
        earlyRead.join();
        readAhead.join();
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " reads failed, the first: " << failures.front();
    EXPECT_EQ(early.load(), rounds);
    EXPECT_EQ(ahead.load(), 2 * rounds);
    EXPECT_EQ(launch.load(), rounds);
}

TEST(SecretServiceKeychainTest, KeyManagerLifecycleOnTheRealKeyring)
{
    REQUIRE_KEYRING();
    SecretServiceKeychain keychain;
    KeyManager manager(keychain, "co.brenvale.pelk.test." + Uuid::random().upper());
    const SecretBytes key = Crypto::randomKey().value();

    ASSERT_OK(manager.deleteRootKey());
    auto read = manager.rootKey();
    ASSERT_OK(read);
    EXPECT_FALSE(read->has_value());
    ASSERT_OK(manager.store(key));
    read = manager.rootKey();
    ASSERT_OK(read);
    ASSERT_TRUE(read->has_value());
    EXPECT_EQ(**read, key);

    ASSERT_OK(manager.setAsideRootKey(key, "aside"));
    ASSERT_OK(manager.deleteRootKey());
    read = manager.rootKey();
    ASSERT_OK(read);
    EXPECT_FALSE(read->has_value());
    auto aside = manager.setAsideKey("aside");
    ASSERT_OK(aside);
    ASSERT_TRUE(aside->has_value());
    EXPECT_EQ(**aside, key);
}

TEST(SecretServiceKeychainTest, LockedOrMissingCollectionIsAnErrorNotAnAbsentItem)
{
    REQUIRE_KEYRING();
    const std::string collection = createCollection("pelk test " + Uuid::random().upper());
    ASSERT_FALSE(collection.empty());
    SecretServiceKeychain keychain = SecretServiceKeychain::atPath(collection);
    const std::string service = "co.brenvale.pelk.test." + Uuid::random().upper();
    ASSERT_OK(keychain.add(service, "a", {secretOf("kept"), {}}));

    lockCollection(collection);
    auto found = keychain.find(service, "a");
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(statusOf(found.error()), KeychainStatus::locked);
    EXPECT_EQ(found.error().description(), "the keyring collection is locked");
    found = keychain.find(service, "never-added");
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(statusOf(found.error()), KeychainStatus::locked);
    Status added = keychain.add(service, "b", {secretOf("x"), {}});
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(statusOf(added.error()), KeychainStatus::locked);

    KeyManager manager(keychain, service, "a");
    auto key = manager.rootKey();
    ASSERT_FALSE(key.ok());
    EXPECT_TRUE(key.error().is<VaultKeyError>(VaultKeyError::Code::keychain));

    SecretServiceKeychain unaliased("pelk-no-such-alias");
    found = unaliased.find(service, "a");
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(statusOf(found.error()), KeychainStatus::noCollection);
    EXPECT_EQ(found.error().description(),
              "the keyring service has no default keyring: it has no collection \"pelk-no-such-alias\"")
        << found.error().description();
    SecretServiceKeychain gone = SecretServiceKeychain::atPath("/org/freedesktop/secrets/collection/pelk_none");
    Status addedNowhere = gone.add(service, "a", {secretOf("x"), {}});
    ASSERT_FALSE(addedNowhere.ok());
    EXPECT_EQ(statusOf(addedNowhere.error()), KeychainStatus::noCollection);
}

// The quick read's secret comes through the transfer session's sealing
// whole at every length around its block size (a whole block gains a block
// of padding). It guesses only from exactly one unlocked item.
TEST(SecretServiceKeychainTest, TheQuickReadGivesEveryLengthWholeAndGuessesFromOneUnlockedItemOnly)
{
    REQUIRE_KEYRING();
    SecretServiceKeychain keychain;
    const std::string service = "co.brenvale.pelk.test." + Uuid::random().upper();
    for (std::size_t length : {1, 15, 16, 32, 100}) {
        SCOPED_TRACE(length);
        Bytes value(length);
        for (std::size_t i = 0; i < length; ++i)
            value[i] = static_cast<std::uint8_t>(i * 37 + length);
        const std::string account = "length " + std::to_string(length);
        ASSERT_OK(keychain.add(service, account, {SecretBytes(value), {}}));
        auto peeked = keychain.peekValue(service, account);
        ASSERT_OK(peeked);
        ASSERT_TRUE(peeked->has_value());
        EXPECT_EQ((*peeked)->copyBytes(), value);
    }

    // The same item in a second keyring: two answers, so no guess; with that
    // keyring locked, the unlocked one answers and nothing asks to unlock.
    const std::string collection = createCollection("pelk test " + Uuid::random().upper());
    ASSERT_FALSE(collection.empty());
    ASSERT_OK(SecretServiceKeychain::atPath(collection).add(service, "length 32", {secretOf("elsewhere"), {}}));
    auto peeked = keychain.peekValue(service, "length 32");
    ASSERT_OK(peeked);
    EXPECT_FALSE(peeked->has_value());
    lockCollection(collection);
    peeked = keychain.peekValue(service, "length 32");
    ASSERT_OK(peeked);
    ASSERT_TRUE(peeked->has_value());
    EXPECT_EQ((*peeked)->size(), 32u);
}

// Only a collection named by its alias can be created: the service chooses
// the object path of a new one. (Creating one through the service asks the
// person in a prompt of the keyring's, which a test cannot answer.)
TEST(SecretServiceKeychainTest, ACollectionNamedByItsPathIsNeverCreated)
{
    Status byPath = SecretServiceKeychain::atPath("/org/freedesktop/secrets/collection/pelk_none").createCollection();
    ASSERT_FALSE(byPath.ok());
    EXPECT_EQ(statusOf(byPath.error()), KeychainStatus::noCollection);
}

// Creating the collection the keychain works in when the service already
// has it under the alias asks nothing and changes nothing: its items stay.
// (gnome-keyring would open a prompt for it, which needs the desktop's
// prompter: the keychain looks for the alias first.)
TEST(SecretServiceKeychainTest, CreatingTheDefaultCollectionThatIsThereKeepsIt)
{
    REQUIRE_KEYRING();
    SecretServiceKeychain keychain;
    const std::string service = "co.brenvale.pelk.test." + Uuid::random().upper();
    ASSERT_OK(keychain.add(service, "a", {secretOf("kept"), {}}));
    ASSERT_OK(keychain.createCollection());
    auto found = keychain.find(service, "a");
    ASSERT_OK(found);
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->value.copyBytes(), secretOf("kept").copyBytes());
}

// Creating a keyring fails as "no default keyring" only where the service's
// prompt was turned down or could not be shown: a daemon gone or a call that
// timed out is the service's failure, and must not offer to create a
// keyring again.
TEST(SecretServiceKeychainTest, OnlyADismissedPromptMeansNoKeyringWhenCreating)
{
    struct Case {
        const char* name;
        GQuark domain;
        int code;
        bool serviceAnswers;
        KeychainStatus expected;
    };
    const GQuark none = 0;
    // clang-format off
    const std::vector<Case> cases = {
        {"dismissed: no object at \"/\"", SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT, true, KeychainStatus::noCollection},
        {"dismissed: nothing and no error", none, 0, true, KeychainStatus::noCollection},
        {"the daemon went away while prompting", none, 0, false, KeychainStatus::noService},
        {"the daemon went away, then the path", SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT, false, KeychainStatus::noService},
        {"no reply in time", G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, true, KeychainStatus::notAnswering},
        {"timed out", G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT, true, KeychainStatus::notAnswering},
        {"a time-out", G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT, true, KeychainStatus::notAnswering},
        {"timed out on the stream", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, true, KeychainStatus::notAnswering},
        {"the name has no owner", G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER, true, KeychainStatus::noService},
        {"no such service", G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, true, KeychainStatus::noService},
        {"the connection closed", G_IO_ERROR, G_IO_ERROR_CLOSED, true, KeychainStatus::noService},
        {"called off", G_IO_ERROR, G_IO_ERROR_CANCELLED, true, KeychainStatus::noService},
        {"locked", SECRET_ERROR, SECRET_ERROR_IS_LOCKED, true, KeychainStatus::locked},
        {"a protocol failure", SECRET_ERROR, SECRET_ERROR_PROTOCOL, true, KeychainStatus::serviceFailed},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GError* error = c.domain ? g_error_new_literal(c.domain, c.code, c.name) : nullptr;
        const KeychainError mapped = SecretServiceErrors::ofCreation(error, c.serviceAnswers);
        EXPECT_EQ(mapped.status, c.expected) << mapped.description();
        if (error)
            g_error_free(error);
    }
}

} // namespace secretServiceKeychainTest
