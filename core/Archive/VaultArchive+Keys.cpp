/*
 * Derives archive keys: PBKDF2 turns a password into a key, and HKDF turns a backup key into a
 * snapshot key. Password derivation first passes through validateKDF, whether the salt and rounds
 * come from a manifest or are new.
 */
#include "core/Archive/VaultArchive.h"

namespace pelk::VaultArchive {

namespace {

// HKDF info for snapshot keys. Changing it makes every existing snapshot
// unreadable.
constexpr std::string_view snapshotKeyLabel = "pelk snapshot v1";
// Stops the build if an edit changes the label's length.
static_assert(snapshotKeyLabel.size() == 16);

constexpr std::uint32_t minimumRounds = 100000;

} // namespace

// Both bounds are inclusive: 100000 rounds pass and 99999 do not. The upper one keeps a manifest
// from demanding endless work.
Status validateKDF(ByteView salt, std::uint32_t count)
{
    if (count < minimumRounds)
        return VaultArchiveError::damaged("it asks for too little key stretching");
    if (count > maximumRounds)
        return VaultArchiveError::unsupportedKDF(count);
    if (salt.size() != saltBytes)
        return VaultArchiveError::damaged("its key stretching salt is not 32 bytes");
    return success();
}

Result<SecretBytes> derive(std::string_view password, ByteView salt, std::uint32_t count)
{
    PELK_TRY(validateKDF(salt, count));
    auto key = Crypto::pbkdf2Sha256(password, salt, count, keyBytes);
    if (!key)
        return VaultArchiveError::damaged("the password could not be stretched");
    return std::move(key).value();
}

// A new salt each time gives the same password a different key. Salt and rounds stay with the key
// because deriving it again needs them.
Result<BackupKey> BackupKey::stretch(std::string_view password, std::int64_t generation)
{
    if (password.empty())
        return VaultArchiveError::emptyPassword();
    PELK_TRY_ASSIGN(Bytes salt, random(saltBytes));
    PELK_TRY_ASSIGN(SecretBytes key, derive(password, salt, VaultArchive::rounds));
    return BackupKey{std::move(key), std::move(salt), VaultArchive::rounds, generation};
}

Result<SecretBytes> snapshotKey(ByteView backupKey, ByteView salt)
{
    return Crypto::hkdfSha256(backupKey, salt, asBytes(snapshotKeyLabel), keyBytes);
}

Result<Bytes> random(std::size_t count) { return Crypto::randomBytes(count); }

} // namespace pelk::VaultArchive
