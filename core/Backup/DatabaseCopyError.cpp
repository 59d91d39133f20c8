/*
 * Maps each failure code to a fixed text. The final return covers a value outside the enumerators,
 * since the switch has no default.
 */
#include "core/Backup/DatabaseCopyError.h"

namespace pelk {

std::string DatabaseCopyError::description() const
{
    switch (code) {
    case Code::cancelled:
        return "the copy was cancelled";
    case Code::restoring:
        return "a restore is in progress";
    case Code::keptRestarting:
        return "the database copy kept starting over";
    case Code::leftAWriteAheadLog:
        return "the database copy left a write-ahead log behind";
    }
    return "the database copy failed";
}

} // namespace pelk
