#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/Uuid.h"

namespace pelk {

// The attachment store's own failures. `missingKey` is also raised by the
// card repository for an attachment row it cannot record or move.
struct AttachmentStoreError final : ErrorInfo {
    enum class Code { missingKey, sourceGrew, closed };
    Code code;
    Uuid id; // missingKey

    explicit AttachmentStoreError(Code c) : code(c) {}
    static AttachmentStoreError missingKey(Uuid id)
    {
        AttachmentStoreError e(Code::missingKey);
        e.id = id;
        return e;
    }
    static AttachmentStoreError sourceGrew() { return AttachmentStoreError(Code::sourceGrew); }
    static AttachmentStoreError closed() { return AttachmentStoreError(Code::closed); }

    std::string description() const override;
};

} // namespace pelk
