/*
 * Runs HKDF-SHA256 four times over one group key, changing only label and length, to get three
 * secret keys and one public hex name.
 */
#include "core/Sync/SyncKeys.h"

#include "core/Platform/Crypto.h"

namespace pelk {

namespace {

constexpr std::size_t keyIDBytes = 16;

Result<SecretBytes> expand(ByteView groupKey, std::string_view label, std::size_t length)
{
    // No salt: HKDF's extract step then uses a block of zeros.
    return Crypto::hkdfSha256(groupKey, {}, asBytes(label), length);
}

} // namespace

Result<SyncKeys> SyncKeys::derive(ByteView groupKey)
{
    SyncKeys keys;
    // Each failing step returns at once, so a caller gets all four values or an error, never a
    // partly filled set.
    PELK_TRY_ASSIGN(keys.m_log, expand(groupKey, logLabel, Crypto::keySize));
    PELK_TRY_ASSIGN(keys.m_attachment, expand(groupKey, attachmentLabel, Crypto::keySize));
    PELK_TRY_ASSIGN(keys.m_wrapMAC, expand(groupKey, wrapMACLabel, Crypto::keySize));
    PELK_TRY_ASSIGN(const SecretBytes id, expand(groupKey, keyIDLabel, keyIDBytes));
    keys.m_keyID = hexEncode(id.view());
    return keys;
}

} // namespace pelk
