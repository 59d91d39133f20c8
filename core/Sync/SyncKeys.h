#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <string>
#include <string_view>

namespace pelk {

// The four values every device of a sync group derives from the group's key,
// one per use, so that no key serves two purposes: the key of sync files, the
// key that seals attachment content keys between devices, the MAC key of
// key-wrap files, and the key's public name that every sync file header
// carries. HKDF-SHA256 without salt, under fixed versioned labels; a new
// label makes a new, incompatible set.
class SyncKeys {
public:
    static constexpr std::string_view logLabel = "pelk.sync.log.v1";
    static constexpr std::string_view attachmentLabel = "pelk.sync.attachment.v1";
    static constexpr std::string_view wrapMACLabel = "pelk.sync.wrap-mac.v1";
    static constexpr std::string_view keyIDLabel = "pelk.sync.key-id.v1";

    // Fails only when the crypto library does.
    static Result<SyncKeys> derive(ByteView groupKey);

    const SecretBytes& log() const { return m_log; }
    const SecretBytes& attachment() const { return m_attachment; }
    const SecretBytes& wrapMAC() const { return m_wrapMAC; }
    // 16 bytes as 32 lower-case hex digits.
    const std::string& keyID() const { return m_keyID; }

private:
    SyncKeys() = default;
    SecretBytes m_log;
    SecretBytes m_attachment;
    SecretBytes m_wrapMAC;
    std::string m_keyID;
};

} // namespace pelk
