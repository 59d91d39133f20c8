/*
 * Reads the writer id from the key manager, or makes a random one on first use.
 */
#include "core/Backup/BackupWriter.h"

#include <algorithm>
#include <array>

namespace pelk::BackupWriter {

Result<Uuid> id(const KeyManager& keys)
{
    PELK_TRY_ASSIGN(const std::optional<SecretBytes> stored, keys.storedData());
    if (!stored) {
        const Uuid made = Uuid::random();
        // Stored before it is returned: an id that failed to persist would differ on the next
        // call.
        PELK_TRY(keys.storeData(ByteView(made.bytes().data(), made.bytes().size())));
        return made;
    }
    std::array<std::uint8_t, 16> bytes{};
    if (stored->size() != bytes.size())
        return VaultKeyError::malformedKey();
    std::copy_n(stored->data(), bytes.size(), bytes.begin());
    return Uuid(bytes);
}

} // namespace pelk::BackupWriter
