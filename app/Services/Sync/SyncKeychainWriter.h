#pragma once

#include "core/Sync/SyncWriterRecord.h"
#include "core/Vault/KeyManager.h"

namespace pelk {

// This device's writer record in one group, kept as JSON in a keyring item.
class SyncKeychainWriter final : public SyncWriterStorage {
public:
    explicit SyncKeychainWriter(KeyManager keys) : m_keys(std::move(keys)) {}

    Result<std::optional<SyncWriterRecord>> load() override;
    Status save(const SyncWriterRecord& record) override;

private:
    KeyManager m_keys;
};

} // namespace pelk
