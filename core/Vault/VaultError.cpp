/*
 * Builds the drawer's errors and turns them into text. Each factory sets the code and fills just
 * the fields that code uses; description() switches on the code and reads those same fields, so a
 * new case needs its factory, fields and text changed together. Paths are printed through
 * pathText, and drawerOfAside works back from a set-aside folder to the drawer it came from.
 * asVaultKeyFailure lifts a key error into this type and lets other errors through.
 */
#include "core/Vault/VaultError.h"

#include "core/Vault/VaultRetention.h"

namespace pelk {

namespace {

// A VaultError built straight from its code has no underlying error, so the optional is tested and
// a fixed text stands in.
std::string underlyingText(const std::optional<Error>& e)
{
    return e ? e->description() : std::string("unknown error");
}

// The path as the file system names it, without a trailing separator, so a
// folder written "a/b/" reads like "a/b".
std::string pathText(const std::filesystem::path& p)
{
    std::string text = p.string();
    // The size test keeps a lone "/" from being cut down to an empty text.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

VaultError VaultError::keyMissingForExistingVault(std::filesystem::path databaseURL)
{
    VaultError e(Code::keyMissingForExistingVault);
    e.url = std::move(databaseURL);
    return e;
}

VaultError VaultError::databaseMissingForExistingVault(std::filesystem::path databaseURL)
{
    VaultError e(Code::databaseMissingForExistingVault);
    e.url = std::move(databaseURL);
    return e;
}

VaultError VaultError::cannotDecrypt(Error underlying)
{
    VaultError e(Code::cannotDecrypt);
    e.underlying = std::move(underlying);
    return e;
}

VaultError VaultError::corrupted(Error underlying)
{
    VaultError e(Code::corrupted);
    e.underlying = std::move(underlying);
    return e;
}

VaultError VaultError::databaseUnavailable(Error underlying)
{
    VaultError e(Code::databaseUnavailable);
    e.underlying = std::move(underlying);
    return e;
}

VaultError VaultError::key(VaultKeyError error)
{
    VaultError e(Code::key);
    e.keyError = std::move(error);
    return e;
}

VaultError VaultError::directoryCreation(std::filesystem::path folder, Error underlying)
{
    VaultError e(Code::directoryCreation);
    e.url = std::move(folder);
    e.underlying = std::move(underlying);
    return e;
}

VaultError VaultError::restoreInterrupted(std::filesystem::path aside)
{
    VaultError e(Code::restoreInterrupted);
    e.url = std::move(aside);
    return e;
}

VaultError VaultError::legacyRestoreAside(std::filesystem::path aside)
{
    VaultError e(Code::legacyRestoreAside);
    e.url = std::move(aside);
    return e;
}

VaultError VaultError::restorePostponed(std::int64_t openConnections)
{
    VaultError e(Code::restorePostponed);
    e.openConnections = openConnections;
    return e;
}

// description() prints `account` in full, so pass the name of the keyring entry that holds the
// key's copy, not the key itself.
VaultError VaultError::restoredKeyNotPutBack(std::string account, Error underlying)
{
    VaultError e(Code::restoredKeyNotPutBack);
    e.account = std::move(account);
    e.underlying = std::move(underlying);
    return e;
}

std::filesystem::path VaultError::drawerOfAside(const std::filesystem::path& aside)
{
    // The trailing separator has to go first: filename() of "a/b-replaced-x/" is empty, and no
    // marker would be found in it.
    const std::filesystem::path trimmed = pathText(aside);
    const std::string name = trimmed.filename().string();
    const std::filesystem::path parent = trimmed.parent_path();
    static constexpr std::string_view marker = VaultRetention::setAsideMarker;
    const std::size_t last = name.rfind(marker);
    // The last marker counts, since a drawer's own name may contain one:
    // "a/n-replaced-1-replaced-2" gives "a/n-replaced-1". A name that begins with its last marker
    // would leave no drawer name, so it gives the parent folder, as a name without a marker does.
    if (last == std::string::npos || last == 0)
        return parent;
    return parent / name.substr(0, last);
}

std::string VaultError::description() const
{
    switch (code) {
    case Code::keyMissingForExistingVault:
        return "the vault at " + pathText(url) + " exists but its key is not in the keyring";
    case Code::databaseMissingForExistingVault:
        // Here url is the path of the database file that is absent, hence "next to".
        return "the drawer next to " + pathText(url) + " has files in it but the database itself is missing";
    case Code::cannotDecrypt:
        return "the vault could not be decrypted: " + underlyingText(underlying);
    case Code::corrupted:
        return "the vault is corrupted: " + underlyingText(underlying);
    case Code::databaseUnavailable:
        return "the database is temporarily unavailable: " + underlyingText(underlying);
    case Code::key:
        return keyError ? keyError->description() : std::string("keyring error");
    case Code::directoryCreation:
        return "cannot create vault directory at " + pathText(url) + ": " + underlyingText(underlying);
    case Code::restoreInterrupted:
        // Both places are named: url is the preserved copy, and the drawer's own path is worked
        // out from it.
        return "restore interrupted; drawer: " + pathText(drawerOfAside(url)) + ", preserved drawer: " + pathText(url);
    case Code::legacyRestoreAside:
        return "the drawer is missing; its preserved copy is at " + pathText(url);
    case Code::restorePostponed:
        return "the restore was put off because " + std::to_string(openConnections)
               + " connection(s) to the drawer were still open; nothing was changed, and it can be tried again";
    case Code::restoredKeyNotPutBack:
        return "the restore was undone but the vault's key could not be put back: " + underlyingText(underlying)
               + ". A copy of it is in the keyring under the account " + account + ".";
    case Code::notOpen:
        return "the vault is not open";
    case Code::openDuringRestore:
        return "the vault has to be closed before an archive can be restored over it";
    case Code::restoreAlreadyUsed:
        return "that unpacked archive has already been used or discarded";
    case Code::restoreInProgress:
        return "a restore is in progress";
    }
    // The switch has no default label, so a compiler can warn about a Code without a text; this
    // line answers for a value outside the enumeration.
    return "vault error";
}

Error asVaultKeyFailure(const Error& error)
{
    // The key error is copied whole into the new VaultError, so its status and message survive and
    // description() still gives the key error's own text.
    if (const auto* keyError = error.as<VaultKeyError>())
        return VaultError::key(*keyError);
    return error;
}

} // namespace pelk
