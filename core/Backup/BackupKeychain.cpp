/*
 * Stores the backup keys as one JSON array in the key manager's protected item and reads them
 * back. Loading parses the array, decodes and checks each element, then sorts by generation;
 * saving checks each key before the key manager is called, so both directions enforce the same key
 * length. A save replaces the whole list, so a caller that adds a generation has to load, append
 * and save.
 */
#include "core/Backup/BackupKeychain.h"

#include "core/Backup/BackupJson.h"
#include "core/Platform/Base64.h"
#include "core/Platform/DecodingError.h"
#include "core/Platform/Json.h"

#include <algorithm>

namespace pelk {

namespace {

Result<VaultArchive::BackupKey> decodeKey(const Json& value)
{
    if (!value.is_object())
        return DecodingError::typeMismatch("", "an object");
    VaultArchive::BackupKey key;
    PELK_TRY_ASSIGN(key.generation, JsonMember::required(value, "generation", JsonMember::int64));
    PELK_TRY_ASSIGN(Bytes raw, JsonMember::required(value, "key", JsonMember::base64));
    key.key = SecretBytes(raw);
    // The decoded key now lives in SecretBytes, so the plain buffer is wiped before it is freed.
    secureWipe(raw.data(), raw.size());
    PELK_TRY_ASSIGN(key.rounds, BackupJson::requiredUInt32(value, "rounds"));
    PELK_TRY_ASSIGN(key.salt, JsonMember::required(value, "salt", JsonMember::base64));
    return key;
}

} // namespace

Result<std::vector<VaultArchive::BackupKey>> BackupKeychain::load() const
{
    PELK_TRY_ASSIGN(const std::optional<SecretBytes> stored, m_keys.storedData());
    std::vector<VaultArchive::BackupKey> keys;
    if (!stored)
        return keys;
    Result<Json> parsed = parseJson(asText(stored->view()));
    if (!parsed || !parsed->is_array())
        return VaultKeyError::malformedKey();
    for (const Json& element : *parsed) {
        Result<VaultArchive::BackupKey> key = decodeKey(element);
        // One bad element rejects the whole list. Skipping it would hand back a shorter list, and
        // the next save would make that loss permanent.
        if (!key || key->key.size() != VaultArchive::keyBytes)
            return VaultKeyError::malformedKey();
        keys.push_back(std::move(key).value());
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.generation < b.generation; });
    return keys;
}

Status BackupKeychain::save(const std::vector<VaultArchive::BackupKey>& keys) const
{
    Json list = Json::array();
    for (const VaultArchive::BackupKey& key : keys) {
        if (key.key.size() != VaultArchive::keyBytes)
            return VaultKeyError::malformedKey();
        list.push_back({{"generation", key.generation},
                        {"key", base64Encode(key.key.view())},
                        {"rounds", key.rounds},
                        {"salt", base64Encode(key.salt)}});
    }
    // The serialised text holds the keys in readable Base64, so it is wiped as soon as SecretBytes
    // has been built from it.
    std::string text = dumpJson(list);
    list = Json();
    const SecretBytes data(asBytes(text));
    secureWipe(text.data(), text.size());
    return m_keys.storeData(data.view());
}

Status BackupKeychain::deleteKeys() const { return m_keys.deleteProtectedData(); }

} // namespace pelk
