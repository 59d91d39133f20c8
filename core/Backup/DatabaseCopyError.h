#pragma once

#include "core/Platform/Error.h"

#include <string>

namespace pelk {

// The failures of an online copy of a drawer database, and the cancellation
// of the digest run that precedes a backup.
struct DatabaseCopyError final : ErrorInfo {
    enum class Code {
        cancelled,
        restoring,
        keptRestarting,
        leftAWriteAheadLog,
    };
    Code code;

    explicit DatabaseCopyError(Code c) : code(c) { }
    static DatabaseCopyError cancelled() { return DatabaseCopyError(Code::cancelled); }
    static DatabaseCopyError restoring() { return DatabaseCopyError(Code::restoring); }
    static DatabaseCopyError keptRestarting() { return DatabaseCopyError(Code::keptRestarting); }
    static DatabaseCopyError leftAWriteAheadLog() { return DatabaseCopyError(Code::leftAWriteAheadLog); }

    std::string description() const override;
};

} // namespace pelk
