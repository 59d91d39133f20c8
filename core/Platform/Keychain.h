#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelk {

// Failure statuses of the keychain. The numbers are what callers compare and
// what stored reports hold; no text a person reads shows them (see
// keyringFailureText).
namespace KeychainStatus {
constexpr std::int32_t itemNotFound = -25300;
constexpr std::int32_t duplicateItem = -25299;
constexpr std::int32_t notAvailable = -25291;          // no keyring service or collection to use
constexpr std::int32_t interactionNotAllowed = -25308; // the keyring is locked
constexpr std::int32_t decode = -26275;                // a secret that cannot be loaded
constexpr std::int32_t internal = -26276;
constexpr std::int32_t missingEntitlement = -34018;
} // namespace KeychainStatus

// What a keyring failure of `status` means, in the Secret Service's terms,
// followed by its cause (libsecret's or GLib's message) when there is one.
std::string keyringFailureText(std::int32_t status, const std::string& cause);

// A keychain call's failure: its status and the keyring's own message for it
// (empty when there is none).
struct KeychainError final : ErrorInfo {
    std::int32_t status = 0;
    std::string message;

    explicit KeychainError(std::int32_t s, std::string m = {}) : status(s), message(std::move(m)) {}
    // The status alone, for failures we find ourselves rather than libsecret.
    static KeychainError withStatus(std::int32_t status) { return KeychainError(status); }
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
    // KeychainStatus::itemNotFound when there is none.
    [[nodiscard]] virtual Status update(const std::string& service, const std::string& account,
                                        const KeychainItem& item) = 0;
    // Adds a new item; fails with KeychainStatus::duplicateItem when one exists.
    [[nodiscard]] virtual Status add(const std::string& service, const std::string& account,
                                     const KeychainItem& item) = 0;
};

} // namespace pelk
