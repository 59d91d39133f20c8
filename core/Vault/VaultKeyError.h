#pragma once

#include "core/Platform/Error.h"

#include <cstdint>
#include <string>

namespace pelk {

enum class KeychainStatus : std::int32_t; // core/Platform/Keychain.h

// The failures of the keychain items behind a drawer's root key and the
// application's other secrets.
struct VaultKeyError final : ErrorInfo {
    enum class Code {
        keychain,           // the keychain answered with a failure status
        missingEntitlement, // the process may not reach its keychain items
        malformedKey,       // the stored root key is not 32 bytes
    };
    Code code;
    KeychainStatus status{}; // keychain
    std::string message;     // keychain: libsecret's or GLib's text for the failure; empty when it has none

    explicit VaultKeyError(Code c) : code(c) { }

    static VaultKeyError keychain(KeychainStatus status, std::string message = {});
    static VaultKeyError missingEntitlement() { return VaultKeyError(Code::missingEntitlement); }
    static VaultKeyError malformedKey() { return VaultKeyError(Code::malformedKey); }

    std::string description() const override;
};

} // namespace pelk
