#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/KeyManager.h"

#include <string_view>

namespace pelk {

// This computer's writer id: the name of its writer folder in every destination.
namespace BackupWriter {

inline constexpr std::string_view account = "backup-writer-id";

// The stored id, made and stored on first use. A stored value that is not
// 16 bytes is VaultKeyError::malformedKey; keychain failures pass through.
[[nodiscard]] Result<Uuid> id(const KeyManager& keys);

} // namespace BackupWriter

} // namespace pelk
