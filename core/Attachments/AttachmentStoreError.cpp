/*
 * Turns an attachment store failure into message text; only the missing-key case reads the id.
 */
#include "core/Attachments/AttachmentStoreError.h"

namespace pelk {

std::string AttachmentStoreError::description() const
{
    switch (code) {
    case Code::missingKey: return "no content key recorded for attachment " + id.upper();
    case Code::sourceGrew: return "the source file grew during attachment intake";
    case Code::closed: return "the vault is closed";
    }
    // Reached only if `code` holds no listed enumerator.
    return "the vault is closed";
}

} // namespace pelk
