#pragma once

#include "core/Platform/Keychain.h"

#include <string>

namespace pelk {

// The keychain on the Secret Service (gnome-keyring, KWallet's bridge, ...)
// through libsecret. Items carry one schema with the attributes `service`,
// `account` and `generic` (the generic attribute in lower-case hexadecimal)
// and live in one collection, the user's default keyring unless told
// otherwise. Calls block on D-Bus; any thread may make them.
class SecretServiceKeychain final : public Keychain {
public:
    static constexpr const char* schemaName = "co.brenvale.pelk.GenericPassword";
    // The name a keyring pelk creates shows in the desktop's keyring manager.
    static constexpr const char* collectionLabel = "Default keyring";

    // `collectionAlias` names the collection by its Secret Service alias.
    explicit SecretServiceKeychain(std::string collectionAlias = "default");
    // A collection named by its D-Bus object path (keyrings other than the
    // default one, which some daemons cannot alias).
    static SecretServiceKeychain atPath(std::string collectionPath);
    // Connects to the Secret Service and opens the session its secrets
    // travel in, which every call after it shares, so that the first read
    // does not wait for them. Reads no item; any thread. A failure is met
    // again, and reported, by the call that follows.
    static void connectAhead();
    // Ends every call still waiting for the keyring, and fails every later
    // one (`noService`), for the rest of the process: for a process that is
    // leaving, whose threads must not wait out a keyring that does not
    // answer. Any thread.
    static void callOff();

    Result<std::optional<KeychainItem>> find(const std::string& service, const std::string& account) override;
    Status update(const std::string& service, const std::string& account, const KeychainItem& item) override;
    Status add(const std::string& service, const std::string& account, const KeychainItem& item) override;
    Status createCollection() override;
    // Two calls where `find` makes five: a search of the whole service and
    // the secret, by object path, with no proxy of a collection or item
    // (each would load its properties). None unless exactly one unlocked
    // item matches; locked ones are left shut, so nothing prompts.
    Result<std::optional<SecretBytes>> peekValue(const std::string& service, const std::string& account) override;

private:
    std::string m_collection; // an alias, or an object path when m_isPath
    bool m_isPath = false;
};

} // namespace pelk
