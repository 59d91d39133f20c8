#pragma once

#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"
#include "core/Sync/SyncKeys.h"

#include <functional>
#include <string_view>

namespace pelk {

// How the register store re-seals attachment content keys between this
// drawer's own wrapping and the group's form, and learns a blob's digest.
class SyncAttachmentKeys {
public:
    virtual ~SyncAttachmentKeys() = default;
    // A locally wrapped content key to the group-sealed form.
    virtual Result<Bytes> exportKey(ByteView wrapped, const Uuid& attachmentID) const = 0;
    // A group-sealed content key to this drawer's wrapped form.
    virtual Result<Bytes> importKey(ByteView sealed, const Uuid& attachmentID) const = 0;
    // The digest of the attachment's sealed blob.
    virtual Result<Bytes> blobDigest(const Uuid& attachmentID) const = 0;
};

// Content keys in the group travel sealed under the group's attachment key
// and bound to their attachment, so a key copied into another attachment's
// register does not open there. The plain key only lives between the two
// sealing steps.
class SyncContentKeys final : public SyncAttachmentKeys {
public:
    // 24 bytes; followed in the additional data by the UUID's 16 bytes.
    static constexpr std::string_view bindingLabel = "pelk.sync.content-key.v1";

    using Digest = std::function<Result<Bytes>(const Uuid& attachmentID)>;

    SyncContentKeys(SecretBytes wrapping, const SyncKeys& keys, Digest digest);

    Result<Bytes> exportKey(ByteView wrapped, const Uuid& attachmentID) const override;
    Result<Bytes> importKey(ByteView sealed, const Uuid& attachmentID) const override;
    Result<Bytes> blobDigest(const Uuid& attachmentID) const override;

    // The additional data of a group box: the label, then the UUID's bytes.
    static Bytes binding(const Uuid& attachmentID);

private:
    SecretBytes m_wrapping;
    SecretBytes m_group;
    Digest m_digest;
};

} // namespace pelk
