/*
 * Builds the failure text, quoting the file name or, without one, giving the ID.
 */
#include "core/Portable/PortableAttachmentFailure.h"

namespace pelk {

std::string PortableAttachmentFailure::description() const
{
    const std::string name = fileName.empty() ? "attachment " + id.upper() : "\"" + fileName + "\"";
    return name + " could not be carried over: " + detail;
}

} // namespace pelk
