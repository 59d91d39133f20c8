#pragma once

// File and key helpers shared by the parts of VaultAttachmentStore; not for
// use elsewhere.

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelk::attachment_store {

// The current process as it appears in scratch and partial names.
std::string processIDText();

// Decimal digits with an optional sign that fit 32 bits; none otherwise.
std::optional<std::int32_t> readProcessID(std::string_view text);
// True only when probing the process says it does not exist (ESRCH).
bool processIsGone(std::int32_t pid);

// The content key sealed under the wrapping key: nonce, ciphertext, tag.
Result<Bytes> wrapKey(ByteView contentKey, ByteView wrappingKey);
Result<SecretBytes> unwrapKey(ByteView wrappedKey, ByteView wrappingKey);

} // namespace pelk::attachment_store
