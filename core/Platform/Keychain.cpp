/*
 * Words a keyring failure for a reader and supplies the default `peekValue`, which goes through
 * the virtual `find` and so passes on its failures.
 */
#include "core/Platform/Keychain.h"

namespace pelk {

std::string keyringFailureText(KeychainStatus status, const std::string& cause)
{
    // Stands only for a status outside the named ones, such as a number cast to the enum.
    std::string text = "the keyring failed";
    switch (status) {
    case KeychainStatus::noSuchItem:
        text = "the keyring holds no such item";
        break;
    case KeychainStatus::alreadyExists:
        text = "the keyring already holds such an item";
        break;
    case KeychainStatus::noService:
        text = "no keyring could be reached through the Secret Service";
        break;
    case KeychainStatus::notAnswering:
        text = "the keyring service is running but did not answer in time";
        break;
    case KeychainStatus::noCollection:
        text = "the keyring service has no default keyring";
        break;
    case KeychainStatus::locked:
        text = "the keyring collection is locked";
        break;
    case KeychainStatus::unreadableSecret:
        text = "the secret could not be loaded from the keyring";
        break;
    case KeychainStatus::serviceFailed:
        text = "the Secret Service failed";
        break;
    case KeychainStatus::notPermitted:
        text = "pelk may not use its keyring items";
        break;
    }
    // With cause "no reply", `locked` reads "the keyring collection is locked: no reply"; an empty
    // cause adds no colon.
    return cause.empty() ? text : text + ": " + cause;
}

Result<std::optional<SecretBytes>> Keychain::peekValue(const std::string& service, const std::string& account)
{
    PELK_TRY_ASSIGN(std::optional<KeychainItem> item, find(service, account));
    // No item is a success holding an empty optional; a failure of `find` has already returned
    // above.
    if (!item)
        return std::optional<SecretBytes>();
    return std::optional<SecretBytes>(std::move(item->value));
}

} // namespace pelk
