#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelk {

// What a keyring call's failure means, in the Secret Service's terms. The
// numbers stay as they were first given, since reports written before may
// hold them; no text a person reads shows them (see keyringFailureText).
enum class KeychainStatus : std::int32_t {
    noSuchItem = -25300,       // the collection holds no item for service and account
    alreadyExists = -25299,    // the collection holds one already
    noService = -25291,        // nothing answers for the Secret Service on the session bus
    notAnswering = -26277,     // the service runs but did not answer a call in time (a number of our own)
    noCollection = -25294,     // the service runs but has no collection under the alias (no default keyring)
    locked = -25308,           // the collection is locked
    unreadableSecret = -26275, // an item whose secret cannot be loaded
    serviceFailed = -26276,    // any other failure of the service
    notPermitted = -34018,     // the process may not reach its items
};

// What a keyring failure of `status` means, in the Secret Service's terms,
// followed by its cause (libsecret's or GLib's message) when there is one.
std::string keyringFailureText(KeychainStatus status, const std::string& cause);

// A keychain call's failure: its status and the keyring's own message for it
// (empty when there is none).
struct KeychainError final : ErrorInfo {
    KeychainStatus status;
    std::string message;

    explicit KeychainError(KeychainStatus s, std::string m = {}) : status(s), message(std::move(m)) { }
    // The status alone, for failures we find ourselves rather than libsecret.
    static KeychainError withStatus(KeychainStatus status) { return KeychainError(status); }
    std::string description() const override { return keyringFailureText(status, message); }
};

// One generic-password item: the secret and the item's generic attribute
// (empty for an ordinary item; callers use it to mark states of their own).
struct KeychainItem {
    SecretBytes value;
    Bytes generic;
};

// Generic-password items identified by a service and an account. Every
// failure is a KeychainError. A locked keyring, or a secret that cannot be
// loaded, is a failure and never "not found": callers create new secrets when
// they find none.
class Keychain {
public:
    virtual ~Keychain() = default;

    // The item, or none when the keyring holds no item for service and account.
    [[nodiscard]] virtual Result<std::optional<KeychainItem>> find(const std::string& service,
                                                                   const std::string& account) = 0;
    // Replaces value and generic attribute of the existing item; fails with
    // KeychainStatus::noSuchItem when there is none.
    [[nodiscard]] virtual Status update(const std::string& service, const std::string& account,
                                        const KeychainItem& item) = 0;
    // Adds a new item; fails with KeychainStatus::alreadyExists when one exists.
    [[nodiscard]] virtual Status add(const std::string& service, const std::string& account,
                                     const KeychainItem& item) = 0;
    // Creates the collection the items live in, where the service has none
    // (KeychainStatus::noCollection); the keyring service itself asks the
    // person for the new keyring's password. A collection already there is
    // kept. It fails as noCollection only when the person turned that
    // question down or it could not be shown; a service that is gone or
    // does not answer fails as it does for any other call.
    [[nodiscard]] virtual Status createCollection() = 0;
    // The item's value alone, read with as few calls as the keyring allows,
    // for a guess that is checked before anything relies on it (a key
    // derived ahead of the drawer's opening): it may read an item `find`
    // would not (another collection's, or one marked as deleted). By
    // default `find`'s value.
    [[nodiscard]] virtual Result<std::optional<SecretBytes>> peekValue(const std::string& service,
                                                                       const std::string& account);
};

} // namespace pelk
