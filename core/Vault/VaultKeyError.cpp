/*
 * Builds the error for a failed keychain call and words each key failure; failures to reach the
 * keychain share the text made by keyringFailureText.
 */
#include "core/Vault/VaultKeyError.h"

#include "core/Platform/Keychain.h"

namespace pelk {

VaultKeyError VaultKeyError::keychain(KeychainStatus status, std::string message)
{
    VaultKeyError e(Code::keychain);
    e.status = status;
    e.message = std::move(message);
    return e;
}

std::string VaultKeyError::description() const
{
    switch (code) {
    case Code::keychain:
        return keyringFailureText(status, message);
    case Code::missingEntitlement:
        // No status is stored for this case, so notPermitted is supplied here.
        return keyringFailureText(KeychainStatus::notPermitted, {});
    case Code::malformedKey:
        return "the stored root key is not 32 bytes";
    }
    return "keyring error";
}

} // namespace pelk
