#pragma once

#include "core/Platform/Error.h"

#include <string>

namespace pelk {

// The work queue did not start an interactive job in time (a round stuck on
// a silent folder). Its description is the localised text.
struct SyncFolderNotResponding final : ErrorInfo {
    std::string description() const override;
};

// A folder set-up refuses: inside a place the system keeps for itself, or
// not writable. Its description is the localised text.
struct SyncLocationError final : ErrorInfo {
    enum class Code { forbidden, notWritable };
    Code code;
    explicit SyncLocationError(Code c) : code(c) {}
    std::string description() const override;
};

} // namespace pelk
