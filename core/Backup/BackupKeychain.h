#pragma once

#include "core/Archive/VaultArchive.h"
#include "core/Platform/Error.h"
#include "core/Vault/KeyManager.h"

#include <string_view>
#include <vector>

namespace pelk {

// The stretched backup keys of every generation still in use, in one
// keychain item, so automatic backups and re-sealing need no password. The
// password itself is never stored.
class BackupKeychain {
public:
    // The suffix of the item's account after the drawer's key account.
    static constexpr std::string_view accountSuffix = ".backup-keys";

    explicit BackupKeychain(KeyManager keys) : m_keys(std::move(keys)) { }

    // Ascending by generation, equal generations in stored order; empty when
    // nothing (or a deleted item) is stored. Undecodable data, or a key that
    // is not 32 bytes, is VaultKeyError::malformedKey.
    [[nodiscard]] Result<std::vector<VaultArchive::BackupKey>> load() const;
    // Replaces the stored list. A key that is not 32 bytes is malformedKey
    // and nothing is written: no password could ever derive it again.
    [[nodiscard]] Status save(const std::vector<VaultArchive::BackupKey>& keys) const;
    // Marks the item deleted, so `load` answers an empty list.
    [[nodiscard]] Status deleteKeys() const;

private:
    KeyManager m_keys;
};

} // namespace pelk
