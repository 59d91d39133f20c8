#include "core/Vault/VaultKeyError.h"

namespace pelk {

VaultKeyError VaultKeyError::keychain(std::int32_t status, std::string message)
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
        return "keychain error " + std::to_string(status) + ": " + (message.empty() ? std::string("unknown") : message);
    case Code::missingEntitlement:
        return "the application signature is missing its keychain entitlement";
    case Code::malformedKey:
        return "the stored root key is not 32 bytes";
    }
    return "keychain error";
}

} // namespace pelk
