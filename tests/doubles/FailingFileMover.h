#pragma once

#include "core/Platform/FileMove.h"

#include <optional>

namespace pelk::test {

// Brings about what one volume cannot: every rename fails with
// `renameFailure` (EXDEV for a rename across file systems), every folder
// creation with `directoryFailure`. Unset, a step is the file system's own.
class FailingFileMover final : public FileMover {
public:
    std::optional<int> renameFailure;
    std::optional<int> directoryFailure;

    Status replace(const std::filesystem::path& from, const std::filesystem::path& to) const override;
    Status makeDirectory(const std::filesystem::path& path) const override;
};

} // namespace pelk::test
