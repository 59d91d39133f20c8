#pragma once

#include "core/Platform/Error.h"
#include "core/Vault/VaultKeyError.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pelk {

// The one error type of the drawer: its opening, use lock, restore
// transaction and database copies. The recovery dialog tells the cases apart,
// so each failure is raised as exactly one case.
struct VaultError final : ErrorInfo {
    enum class Code {
        keyMissingForExistingVault,
        databaseMissingForExistingVault,
        cannotDecrypt,
        corrupted,
        databaseUnavailable,
        key,
        directoryCreation,
        restoreInterrupted,
        legacyRestoreAside,
        restorePostponed,
        restoredKeyNotPutBack,
        notOpen,
        openDuringRestore,
        restoreAlreadyUsed,
        restoreInProgress,
    };
    Code code;
    // keyMissingForExistingVault, databaseMissingForExistingVault and, when
    // the drawer gave it, databaseUnavailable: the database file
    // ("vault.sqlite"); directoryCreation: the folder;
    // restoreInterrupted, legacyRestoreAside: the set-aside drawer.
    std::filesystem::path url;
    // cannotDecrypt, corrupted, databaseUnavailable, directoryCreation,
    // restoredKeyNotPutBack.
    std::optional<Error> underlying;
    std::optional<VaultKeyError> keyError; // key
    std::int64_t openConnections = 0;      // restorePostponed
    std::string account;                   // restoredKeyNotPutBack

    explicit VaultError(Code c) : code(c) { }

    static VaultError keyMissingForExistingVault(std::filesystem::path databaseURL);
    static VaultError databaseMissingForExistingVault(std::filesystem::path databaseURL);
    static VaultError cannotDecrypt(Error underlying);
    static VaultError corrupted(Error underlying);
    static VaultError databaseUnavailable(Error underlying);
    static VaultError key(VaultKeyError error);
    static VaultError directoryCreation(std::filesystem::path folder, Error underlying);
    static VaultError restoreInterrupted(std::filesystem::path aside);
    static VaultError legacyRestoreAside(std::filesystem::path aside);
    static VaultError restorePostponed(std::int64_t openConnections);
    static VaultError restoredKeyNotPutBack(std::string account, Error underlying);
    static VaultError notOpen() { return VaultError(Code::notOpen); }
    static VaultError openDuringRestore() { return VaultError(Code::openDuringRestore); }
    static VaultError restoreAlreadyUsed() { return VaultError(Code::restoreAlreadyUsed); }
    static VaultError restoreInProgress() { return VaultError(Code::restoreInProgress); }

    // The drawer a set-aside copy was taken from: the copy's folder joined
    // with its name cut before the last "-replaced-" (the folder itself when
    // the name has none).
    static std::filesystem::path drawerOfAside(const std::filesystem::path& aside);

    std::string description() const override;
};

// Wraps a key failure as the drawer reports it; other errors pass unchanged.
Error asVaultKeyFailure(const Error& error);

} // namespace pelk
