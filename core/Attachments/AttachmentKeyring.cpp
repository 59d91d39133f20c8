/*
 * Supplies the fallback size lookup for keyrings that do not override it, and the wording of the
 * attachment store's errors.
 */
#include "core/Attachments/AttachmentKeyring.h"

namespace pelk {

Result<std::optional<std::int64_t>> AttachmentKeyring::attachmentByteSize(const Uuid&)
{
    // A successful result holding no size, so callers don't see a failure.
    return std::optional<std::int64_t>();
}

std::string AttachmentStoreError::description() const
{
    switch (code) {
    case Code::missingKey:
        return "no content key recorded for attachment " + attachmentID.upper();
    case Code::sourceGrew:
        return "the source file grew during attachment intake";
    case Code::closed:
        return "the vault is closed";
    }
    return "attachment store error";
}

} // namespace pelk
