/*
 * Converts attachment content keys between two sealed forms by opening under one key and sealing
 * under the other. Export and import share one helper with the key and additional data pairs
 * swapped, so each reverses the other for the same attachment ID. Digest lookups go to a callback
 * given at construction.
 */
#include "core/Sync/SyncAttachmentKeys.h"

#include "core/Platform/Crypto.h"

#include <algorithm>
#include <cstring>

namespace pelk {

static_assert(SyncContentKeys::bindingLabel.size() == 24);

SyncContentKeys::SyncContentKeys(SecretBytes wrapping, const SyncKeys& keys, Digest digest)
    : m_wrapping(std::move(wrapping)), m_group(keys.attachment()), m_digest(std::move(digest))
{
}

Bytes SyncContentKeys::binding(const Uuid& attachmentID)
{
    // 40 bytes: label at 0 to 23, UUID at 24 to 39. Changing either part keeps existing group
    // boxes from opening.
    Bytes aad(bindingLabel.size() + 16);
    std::memcpy(aad.data(), bindingLabel.data(), bindingLabel.size());
    std::memcpy(aad.data() + bindingLabel.size(), attachmentID.bytes().data(), 16);
    return aad;
}

namespace {

// Opens under one key and seals under the other; the plain key is wiped
// when it goes out of scope.
Result<Bytes> reseal(ByteView box, ByteView fromKey, ByteView fromAad, ByteView toKey, ByteView toAad)
{
    PELK_TRY_ASSIGN(Bytes opened, Crypto::open(fromKey, box, fromAad));
    const SecretBytes plain{ByteView(opened)};
    std::fill(opened.begin(), opened.end(), std::uint8_t{0});
    return Crypto::seal(toKey, plain.view(), toAad);
}

} // namespace

Result<Bytes> SyncContentKeys::exportKey(ByteView wrapped, const Uuid& attachmentID) const
{
    // Only the group side is bound to the attachment; the local wrapping uses empty additional
    // data.
    return reseal(wrapped, m_wrapping, {}, m_group, binding(attachmentID));
}

Result<Bytes> SyncContentKeys::importKey(ByteView sealed, const Uuid& attachmentID) const
{
    return reseal(sealed, m_group, binding(attachmentID), m_wrapping, {});
}

Result<Bytes> SyncContentKeys::blobDigest(const Uuid& attachmentID) const
{
    // Calling an empty std::function would throw, so a missing source becomes an error result.
    if (!m_digest)
        return GenericError("no blob digest source");
    return m_digest(attachmentID);
}

} // namespace pelk
