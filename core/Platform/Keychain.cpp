#include "core/Platform/Keychain.h"

namespace pelk {

KeychainError KeychainError::withStatus(std::int32_t status)
{
    switch (status) {
    case KeychainStatus::itemNotFound:
        return KeychainError(status, "The specified item could not be found in the keychain.");
    case KeychainStatus::duplicateItem:
        return KeychainError(status, "The specified item already exists in the keychain.");
    case KeychainStatus::notAvailable:
        return KeychainError(status, "No keychain is available.");
    case KeychainStatus::interactionNotAllowed:
        return KeychainError(status, "The keyring is locked.");
    case KeychainStatus::decode:
        return KeychainError(status, "The secret could not be loaded from the keyring.");
    case KeychainStatus::internal:
        return KeychainError(status, "An internal error occurred.");
    case KeychainStatus::missingEntitlement:
        return KeychainError(status, "A required entitlement isn't present.");
    default:
        return KeychainError(status);
    }
}

std::string KeychainError::description() const
{
    return "keychain error " + std::to_string(status) + ": " + (message.empty() ? std::string("unknown") : message);
}

} // namespace pelk
