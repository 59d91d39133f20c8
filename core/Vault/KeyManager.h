#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Keychain.h"
#include "core/Vault/VaultKeyError.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// What a key derived from the root key is for; each purpose has its own
// HKDF label, so no purpose ever uses the root key itself.
enum class VaultKeyPurpose {
    draftStash,
    database,
    attachmentWrapping,
    archive, // reserved: nothing derives it
    restoreCleanupFingerprint,
};

// The HKDF info text of a purpose. These texts bind every stored drawer's
// keys: they must never change.
std::string_view label(VaultKeyPurpose purpose);

// One secret in one generic-password keychain item, identified by service
// and account: the drawer's root key, or another secret of the application
// under an account made of the drawer account and a suffix.
//
// An item is absent, live (the secret, empty generic attribute) or deleted
// (empty value, the deletion marker as generic attribute). Nothing here
// removes an item: deleting marks it, storing revives it.
//
// Holds no lock and no mutable state; calls may come from any thread as far
// as the keychain allows.
class KeyManager {
public:
    static constexpr std::string_view defaultService = "co.brenvale.pelk";
    static constexpr std::string_view defaultAccount = "vault-root-key";
    static constexpr bool isRelease = true;
    static constexpr std::size_t keySize = 32;

    // `accessGroup` is the keychain access group the process is entitled to;
    // without one every keychain operation fails with missingEntitlement
    // before it reaches the keychain.
    explicit KeyManager(Keychain& keychain, std::string service = std::string(defaultService),
                        std::string account = std::string(defaultAccount),
                        std::optional<std::string> accessGroup = signedGroup());

    const std::string& account() const { return m_account; }

    // The item's value; none for an absent or deleted item.
    [[nodiscard]] Result<std::optional<SecretBytes>> storedData() const;
    // Writes the value, making the item live (adding it when absent).
    [[nodiscard]] Status storeData(ByteView data) const;
    // The 32-byte key held by the item, or none; any other length is
    // malformedKey.
    [[nodiscard]] Result<std::optional<SecretBytes>> rootKey() const;
    // The root key as the keychain's quickest read gives it, for a guess
    // checked before use (`Keychain::peekValue`); none where it is not a key.
    [[nodiscard]] std::optional<SecretBytes> rootKeyGuess() const;
    // Stores a 32-byte key; a key of another length is malformedKey and
    // nothing is written.
    [[nodiscard]] Status store(const SecretBytes& key) const;
    [[nodiscard]] Status deleteRootKey() const { return deleteProtectedData(); }
    // Marks the item deleted (adding a deleted item when absent).
    [[nodiscard]] Status deleteProtectedData() const;

    // The item under `account() + "." + suffix`.
    [[nodiscard]] Status setAsideRootKey(const SecretBytes& key, std::string_view suffix) const;
    [[nodiscard]] Result<std::optional<SecretBytes>> setAsideKey(std::string_view suffix) const;
    [[nodiscard]] Status discardSetAsideRootKey(std::string_view suffix) const;
    KeyManager setAside(std::string_view suffix) const;

    // HKDF-SHA256 of the 32-byte root key, empty salt, the purpose's label as
    // info, 32 bytes out. A root of another length is malformedKey.
    [[nodiscard]] static Result<SecretBytes> derive(VaultKeyPurpose purpose, const SecretBytes& root);

    // The process's access group, computed once.
    static const std::optional<std::string>& signedGroup();
    // The generic attribute of a deleted item (15 ASCII bytes).
    static ByteView deletionMarker();

private:
    Status requireEntitlement() const;
    Status writeItem(const KeychainItem& item) const;

    Keychain* m_keychain;
    std::string m_service;
    std::string m_account;
    std::optional<std::string> m_accessGroup;
};

} // namespace pelk
