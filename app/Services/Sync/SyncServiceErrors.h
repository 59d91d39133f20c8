#pragma once

#include "core/Platform/Error.h"

#include <string>

namespace pelk {

class Strings;

// The work queue did not start an interactive job in time (a round stuck on
// a silent folder). Its description is the localised text, written in the
// language of `strings` when the error is made.
struct SyncFolderNotResponding final : ErrorInfo {
    explicit SyncFolderNotResponding(const Strings& strings);
    std::string description() const override;

private:
    std::string m_sentence;
};

// A folder set-up refuses: inside a place the system keeps for itself, or
// not writable. Its description is the localised text, written in the
// language of `strings` when the error is made.
struct SyncLocationError final : ErrorInfo {
    enum class Code { forbidden, notWritable };
    Code code;
    SyncLocationError(Code c, const Strings& strings);
    std::string description() const override;

private:
    std::string m_sentence;
};

} // namespace pelk
