#pragma once

#include "core/Model/StashAttachment.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelk {

// An attachment the store has taken in: its metadata and its content key
// wrapped under the drawer's attachment key, both for the attachment row.
struct KeptAttachment {
    StashAttachment attachment{};
    Bytes wrappedKey{};

    friend bool operator==(const KeptAttachment&, const KeptAttachment&) = default;
};

// The store's narrow view of the drawer database, so the attachment store
// and the card repository need not know each other. Implemented by the card
// repository and by the application's guarding keyring, which refuses every
// call with `BackupError::cancelled()` once the connection is closing; such
// a refusal reaches the store's caller unchanged.
class AttachmentKeyring {
public:
    virtual ~AttachmentKeyring() = default;

    // The wrapped content key of an attachment; none when the database has
    // no row for it.
    [[nodiscard]] virtual Result<std::optional<Bytes>> wrappedKey(const Uuid& attachmentID) = 0;

    // The recorded plain size of an attachment; none when unknown. Keyrings
    // that cannot tell keep this default, and blobs are then proved intact
    // without comparing sizes.
    [[nodiscard]] virtual Result<std::optional<std::int64_t>> attachmentByteSize(const Uuid& attachmentID);
};

// The attachment store's own failures.
struct AttachmentStoreError final : ErrorInfo {
    enum class Code { missingKey, sourceGrew, closed };
    Code code;
    Uuid attachmentID; // missingKey

    explicit AttachmentStoreError(Code c, Uuid id = {}) : code(c), attachmentID(id) { }

    static AttachmentStoreError missingKey(const Uuid& id) { return AttachmentStoreError(Code::missingKey, id); }
    static AttachmentStoreError sourceGrew() { return AttachmentStoreError(Code::sourceGrew); }
    static AttachmentStoreError closed() { return AttachmentStoreError(Code::closed); }

    std::string description() const override;
};

} // namespace pelk
