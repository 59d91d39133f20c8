/*
 * Holds wrapped keys and byte sizes in two maps by attachment id, under one lock. Both lookups
 * start with begin(), which counts the call, runs the test's hook and reports the set failure, if
 * any; then they lock again and read their own map. An absent id gives an empty optional, not an
 * error.
 */
#include "tests/doubles/MemoryAttachmentKeyring.h"

namespace pelk::test {

Status MemoryAttachmentKeyring::begin()
{
    std::function<void()> hook;
    {
        std::lock_guard guard(m_lock);
        ++m_lookups;
        // Copied out so the hook runs unlocked: it may call remove or failWith, which take m_lock
        // themselves.
        hook = m_onLookup;
    }
    if (hook)
        hook();
    // Locked again after the hook, so a failure the hook sets already fails this lookup.
    std::lock_guard guard(m_lock);
    if (m_failure)
        return *m_failure;
    return success();
}

Result<std::optional<Bytes>> MemoryAttachmentKeyring::wrappedKey(const Uuid& attachmentID)
{
    PELK_TRY(begin());
    std::lock_guard guard(m_lock);
    auto it = m_keys.find(attachmentID);
    if (it == m_keys.end())
        return std::optional<Bytes>();
    return std::optional<Bytes>(it->second);
}

Result<std::optional<std::int64_t>> MemoryAttachmentKeyring::attachmentByteSize(const Uuid& attachmentID)
{
    PELK_TRY(begin());
    std::lock_guard guard(m_lock);
    auto it = m_sizes.find(attachmentID);
    if (it == m_sizes.end())
        return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(it->second);
}

void MemoryAttachmentKeyring::record(const KeptAttachment& kept)
{
    std::lock_guard guard(m_lock);
    m_keys[kept.attachment.id] = kept.wrappedKey;
    m_sizes[kept.attachment.id] = kept.attachment.byteSize;
}

void MemoryAttachmentKeyring::setWrappedKey(const Uuid& id, Bytes wrapped)
{
    std::lock_guard guard(m_lock);
    m_keys[id] = std::move(wrapped);
}

void MemoryAttachmentKeyring::setByteSize(const Uuid& id, std::optional<std::int64_t> size)
{
    std::lock_guard guard(m_lock);
    // Without a size only that entry goes; the key stays, so wrappedKey still finds the id.
    if (size)
        m_sizes[id] = *size;
    else
        m_sizes.erase(id);
}

void MemoryAttachmentKeyring::remove(const Uuid& id)
{
    std::lock_guard guard(m_lock);
    m_keys.erase(id);
    m_sizes.erase(id);
}

void MemoryAttachmentKeyring::failWith(std::optional<Error> error)
{
    std::lock_guard guard(m_lock);
    m_failure = std::move(error);
}

void MemoryAttachmentKeyring::setOnLookup(std::function<void()> hook)
{
    std::lock_guard guard(m_lock);
    m_onLookup = std::move(hook);
}

int MemoryAttachmentKeyring::lookups() const
{
    std::lock_guard guard(m_lock);
    return m_lookups;
}

} // namespace pelk::test
