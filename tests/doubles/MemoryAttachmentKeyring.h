#pragma once

#include "core/Attachments/AttachmentKeyring.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace pelk::test {

// The attachment rows a store asks about, in memory. Records what a kept
// attachment would put in its row, can refuse every call with an error (as
// the guarding keyring does once the connection closes), runs a hook inside
// each lookup (to purge or close a store at that moment) and counts lookups.
class MemoryAttachmentKeyring final : public AttachmentKeyring {
public:
    Result<std::optional<Bytes>> wrappedKey(const Uuid& attachmentID) override;
    Result<std::optional<std::int64_t>> attachmentByteSize(const Uuid& attachmentID) override;

    // The row of a kept attachment: its wrapped key and its size.
    void record(const KeptAttachment& kept);
    void setWrappedKey(const Uuid& id, Bytes wrapped);
    void setByteSize(const Uuid& id, std::optional<std::int64_t> size);
    void remove(const Uuid& id);

    // Every later lookup fails with `error` (none: answers again).
    void failWith(std::optional<Error> error);
    // Runs at the start of every lookup, outside the keyring's lock.
    void setOnLookup(std::function<void()> hook);
    int lookups() const;

private:
    mutable std::mutex m_lock;
    std::map<Uuid, Bytes> m_keys;
    std::map<Uuid, std::int64_t> m_sizes;
    std::optional<Error> m_failure;
    std::function<void()> m_onLookup;
    int m_lookups = 0;

    Status begin();
};

} // namespace pelk::test
