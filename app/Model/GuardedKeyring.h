#pragma once

#include "app/Model/ConnectionUse.h"

#include "core/Attachments/AttachmentKeyring.h"

#include <memory>

namespace pelk {

// The attachment store's way into the card database, through the gate of
// the connection: once a lock has begun to close it, every call fails with
// `BackupError::cancelled()` instead of touching a database being shut.
class GuardedKeyring final : public AttachmentKeyring {
public:
    GuardedKeyring(std::shared_ptr<AttachmentKeyring> base, std::shared_ptr<ConnectionUse> use);

    Result<std::optional<Bytes>> wrappedKey(const Uuid& attachmentID) override;
    Result<std::optional<std::int64_t>> attachmentByteSize(const Uuid& attachmentID) override;

private:
    std::shared_ptr<AttachmentKeyring> m_base;
    std::shared_ptr<ConnectionUse> m_use;
};

} // namespace pelk
