#pragma once

#include "core/Platform/Error.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pelk {

// Why a restore that got as far as replacing the drawer did not end with
// the new drawer open.
struct RestoreError final : ErrorInfo {
    enum class Code {
        // The new drawer is in place but does not open; the old one lies at
        // `replaced` when it was kept.
        committedButNotOpened,
        // The replacement failed and the old drawer is back.
        rolledBack,
    };
    Code code;
    std::optional<std::filesystem::path> replaced;
    // What kept the new drawer from opening.
    std::optional<Error> underlying;

    static RestoreError committedButNotOpened(std::optional<std::filesystem::path> replaced, Error underlying)
    {
        RestoreError e(Code::committedButNotOpened);
        e.replaced = std::move(replaced);
        e.underlying = std::move(underlying);
        return e;
    }
    static RestoreError rolledBack() { return RestoreError(Code::rolledBack); }

    std::string description() const override;

private:
    explicit RestoreError(Code c) : code(c) {}
};

} // namespace pelk
