#pragma once

#include "core/Sync/SyncWriterRecord.h"
#include "core/Vault/KeyManager.h"

#include <optional>

namespace pelk {

// This device's writer record in one group, kept as JSON in a keyring item.
// A keyring read is a bus round trip of milliseconds (hundreds on a loaded
// machine), so the record is read once and then answered from memory: only
// this object writes the item while it lives (the engine of one session
// owns it). A failed save forgets the memory, so the next load asks again.
class SyncKeychainWriter final : public SyncWriterStorage {
public:
    explicit SyncKeychainWriter(KeyManager keys) : m_keys(std::move(keys)) { }

    Result<std::optional<SyncWriterRecord>> load() override;
    Status save(const SyncWriterRecord& record) override;

private:
    KeyManager m_keys;
    std::optional<std::optional<SyncWriterRecord>> m_remembered;
};

} // namespace pelk
