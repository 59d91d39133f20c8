/*
 * Wraps each failure's detail in a sentence that adds its own full stop.
 */
#include "core/Model/PortableError.h"

namespace pelk {

std::string PortableError::description() const
{
    switch (code) {
    case Code::invalid:
        return "Cannot import portable data: " + detail + ". The current drawer has not been changed.";
    case Code::newer:
        return "Update pelk to read this portable archive: " + detail + ". The current drawer has not been changed.";
    case Code::limit:
        return "Portable transfer exceeds the supported limit: " + detail + ". No data has been replaced.";
    }
    // Satisfies the return type for a value outside the enumerators, each of which returns above.
    return "portable error";
}

} // namespace pelk
