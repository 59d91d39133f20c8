/*
 * Reads, writes and marks deleted one keychain item, and derives purpose keys from a root key.
 * Storing a key runs through store, storeData and writeItem, so its length is checked first, the
 * entitlement second, and the keychain is touched last. Reading runs through rootKey and
 * storedData, with the length checked after the read. The set-aside methods take the same paths on
 * a second manager with a longer account name. Keychain failures leave through keyFailure, except
 * in rootKeyGuess, which turns them into no value.
 */
#include "core/Vault/KeyManager.h"

#include "core/Platform/Crypto.h"

namespace pelk {

namespace {

// Fixed texts: every stored drawer's keys and keychain items depend on them.
constexpr std::string_view draftStashLabel = "pelk.draft-stash.v1";
constexpr std::string_view databaseLabel = "pelk.database.v1";
constexpr std::string_view attachmentWrappingLabel = "pelk.attachment-wrapping.v1";
constexpr std::string_view archiveLabel = "pelk.archive.v1";
constexpr std::string_view restoreCleanupFingerprintLabel = "pelk.restore-cleanup-fingerprint.v1";
constexpr std::string_view deletedMarker = "pelk.deleted.v1";

// An edit that changes the length of a text stops the build here; one that keeps the length does
// not.
static_assert(draftStashLabel.size() == 19);
static_assert(databaseLabel.size() == 16);
static_assert(attachmentWrappingLabel.size() == 27);
static_assert(archiveLabel.size() == 15);
static_assert(restoreCleanupFingerprintLabel.size() == 35);
static_assert(deletedMarker.size() == 15);

// A keychain failure as the key manager reports it.
Error keyFailure(const Error& error)
{
    // A refusal by the keychain becomes the same error as a manager without an access group, so
    // callers handle both alike. Other statuses keep their code and message.
    if (const auto* k = error.as<KeychainError>()) {
        if (k->status == KeychainStatus::notPermitted)
            return VaultKeyError::missingEntitlement();
        return VaultKeyError::keychain(k->status, k->message);
    }
    return VaultKeyError::keychain(KeychainStatus::serviceFailed, error.description());
}

// Success gives no value, which is unequal to every status, so a caller can test for one failure
// without testing for success first. An error of another type counts as serviceFailed and so is
// never taken for a missing item, which would lead to an add.
std::optional<KeychainStatus> statusOf(const Status& status)
{
    if (status.ok())
        return std::nullopt;
    const auto* k = status.error().as<KeychainError>();
    return k ? k->status : KeychainStatus::serviceFailed;
}

} // namespace

std::string_view label(VaultKeyPurpose purpose)
{
    // There is no default case, so a compiler can warn when a new purpose has no label.
    switch (purpose) {
    case VaultKeyPurpose::draftStash:
        return draftStashLabel;
    case VaultKeyPurpose::database:
        return databaseLabel;
    case VaultKeyPurpose::attachmentWrapping:
        return attachmentWrappingLabel;
    case VaultKeyPurpose::archive:
        return archiveLabel;
    case VaultKeyPurpose::restoreCleanupFingerprint:
        return restoreCleanupFingerprintLabel;
    }
    return databaseLabel; // unreachable: every case returns above
}

// Only the address of the keychain is kept, so it must outlive this manager and those that
// setAside makes from it.
KeyManager::KeyManager(Keychain& keychain, std::string service, std::string account,
                       std::optional<std::string> accessGroup)
    : m_keychain(&keychain)
    , m_service(std::move(service))
    , m_account(std::move(account))
    , m_accessGroup(std::move(accessGroup))
{
}

Status KeyManager::requireEntitlement() const
{
    if (!m_accessGroup)
        return VaultKeyError::missingEntitlement();
    return success();
}

Result<std::optional<SecretBytes>> KeyManager::storedData() const
{
    PELK_TRY(requireEntitlement());
    auto found = m_keychain->find(m_service, m_account);
    if (!found)
        return keyFailure(found.error());
    if (!found->has_value())
        return std::optional<SecretBytes>();
    const KeychainItem& item = **found;
    // Without this test a deleted item would come back as a present value of 0 bytes, and rootKey
    // would report malformedKey instead of no key.
    if (Crypto::constantTimeEqual(item.generic, deletionMarker()))
        return std::optional<SecretBytes>();
    return std::optional<SecretBytes>(item.value);
}

Status KeyManager::writeItem(const KeychainItem& item) const
{
    const Status updated = m_keychain->update(m_service, m_account, item);
    if (updated.ok())
        return success();
    // Only a missing item leads on to the add; after another failure the item may exist, so the
    // error goes back to the caller.
    if (statusOf(updated) != KeychainStatus::noSuchItem)
        return keyFailure(updated.error());
    const Status added = m_keychain->add(m_service, m_account, item);
    if (!added)
        return keyFailure(added.error());
    return success();
}

Status KeyManager::storeData(ByteView data) const
{
    PELK_TRY(requireEntitlement());
    // An empty generic attribute also revives an item marked deleted.
    return writeItem(KeychainItem{SecretBytes(data), {}});
}

Result<std::optional<SecretBytes>> KeyManager::rootKey() const
{
    PELK_TRY_ASSIGN(std::optional<SecretBytes> data, storedData());
    if (data && data->size() != keySize)
        return VaultKeyError::malformedKey();
    return data;
}

std::optional<SecretBytes> KeyManager::rootKeyGuess() const
{
    if (!requireEntitlement())
        return std::nullopt;
    Result<std::optional<SecretBytes>> value = m_keychain->peekValue(m_service, m_account);
    // The marker is not looked at here. A deleted item still gives none, because its value is
    // empty and 0 is not 32.
    if (!value || !value->has_value() || (*value)->size() != keySize)
        return std::nullopt;
    return std::move(*value);
}

Status KeyManager::store(const SecretBytes& key) const
{
    // This check has to be here, since storeData takes data of whatever length.
    if (key.size() != keySize)
        return VaultKeyError::malformedKey();
    return storeData(key.view());
}

Status KeyManager::deleteProtectedData() const
{
    PELK_TRY(requireEntitlement());
    // The empty value overwrites the secret in the same update that sets the marker.
    const KeychainItem deleted{SecretBytes(), Bytes(deletionMarker().begin(), deletionMarker().end())};
    Status result = m_keychain->update(m_service, m_account, deleted);
    if (statusOf(result) == KeychainStatus::noSuchItem) {
        result = m_keychain->add(m_service, m_account, deleted);
        // Another writer added the item meanwhile: mark that one instead.
        if (statusOf(result) == KeychainStatus::alreadyExists)
            result = m_keychain->update(m_service, m_account, deleted);
    }
    if (!result)
        return keyFailure(result.error());
    return success();
}

KeyManager KeyManager::setAside(std::string_view suffix) const
{
    // Only the account differs: "vault-root-key" with the suffix "old" becomes
    // "vault-root-key.old". Calling it on the result appends a further suffix.
    return KeyManager(*m_keychain, m_service, m_account + "." + std::string(suffix), m_accessGroup);
}

Status KeyManager::setAsideRootKey(const SecretBytes& key, std::string_view suffix) const
{
    return setAside(suffix).store(key);
}

Result<std::optional<SecretBytes>> KeyManager::setAsideKey(std::string_view suffix) const
{
    return setAside(suffix).rootKey();
}

Status KeyManager::discardSetAsideRootKey(std::string_view suffix) const
{
    return setAside(suffix).deleteProtectedData();
}

Result<SecretBytes> KeyManager::derive(VaultKeyPurpose purpose, const SecretBytes& root)
{
    if (root.size() != keySize)
        return VaultKeyError::malformedKey();
    // The result depends on nothing but root and label, so derived keys need not be stored: the
    // same root gives the same key again.
    return Crypto::hkdfSha256(root.view(), {}, asBytes(label(purpose)), keySize);
}

const std::optional<std::string>& KeyManager::signedGroup()
{
    // The Secret Service has no access groups and no code signatures: every
    // process of the user's session reaches the same items. The application
    // itself is the group, so a running pelk is always entitled; the guard
    // stays for managers built without a group.
    static const std::optional<std::string> group = std::string(defaultService);
    return group;
}

// deleteProtectedData writes these bytes and storedData compares against them, so both must use
// this one source. The view points at a constant and stays valid.
ByteView KeyManager::deletionMarker() { return asBytes(deletedMarker); }

} // namespace pelk
