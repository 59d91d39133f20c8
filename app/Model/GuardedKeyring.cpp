/*
 * Passes each keyring read on to the base keyring only after the connection's gate has let it in.
 * A refused entry turns into a cancelled error and the base is not called.
 */
#include "app/Model/GuardedKeyring.h"

#include "core/Model/BackupError.h"

namespace pelk {

GuardedKeyring::GuardedKeyring(std::shared_ptr<AttachmentKeyring> base, std::shared_ptr<ConnectionUse> use)
    : m_base(std::move(base)), m_use(std::move(use))
{
}

Result<std::optional<Bytes>> GuardedKeyring::wrappedKey(const Uuid& attachmentID)
{
    // Held in a local until the function returns, so that it covers the base call. As a mere
    // temporary in the test it would be gone before the read.
    auto pass = m_use->enter();
    if (!pass)
        return BackupError::cancelled();
    return m_base->wrappedKey(attachmentID);
}

Result<std::optional<std::int64_t>> GuardedKeyring::attachmentByteSize(const Uuid& attachmentID)
{
    auto pass = m_use->enter();
    if (!pass)
        return BackupError::cancelled();
    return m_base->attachmentByteSize(attachmentID);
}

} // namespace pelk
