#include "core/Platform/Keychain.h"

namespace pelk {

std::string keyringFailureText(std::int32_t status, const std::string& cause)
{
    std::string text;
    switch (status) {
    case KeychainStatus::itemNotFound:
        text = "the keyring holds no such item";
        break;
    case KeychainStatus::duplicateItem:
        text = "the keyring already holds such an item";
        break;
    case KeychainStatus::notAvailable:
        text = "no keyring could be reached through the Secret Service";
        break;
    case KeychainStatus::interactionNotAllowed:
        text = "the keyring collection is locked";
        break;
    case KeychainStatus::decode:
        text = "the secret could not be loaded from the keyring";
        break;
    case KeychainStatus::internal:
        text = "the Secret Service failed";
        break;
    case KeychainStatus::missingEntitlement:
        text = "pelk may not use its keyring items";
        break;
    default:
        // Only a keyring of another kind (or a test's) raises other codes;
        // the code is then all there is to tell.
        text = "the keyring failed with code " + std::to_string(status);
        break;
    }
    return cause.empty() ? text : text + ": " + cause;
}

} // namespace pelk
