#pragma once

#include "core/Platform/Error.h"

#include <filesystem>

namespace pelk {

namespace FileMove {

// Renames `from` to `to` and fails rather than replace anything at `to`,
// a dangling link included: the failure is posixError("rename", to) with
// EEXIST. On a file system without the no-replace flag a file is hard-linked
// to `to` and unlinked from `from` (the link fails on an existing target
// just the same; its failure is posixError("link", to)), and a folder, which
// cannot be linked, is renamed once nothing stands at `to`: only safe where
// the caller alone moves that folder.
[[nodiscard]] Status withoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` over `to` in one step, replacing what is there. The failure
// is posixError("rename", to), errno kept (EXDEV across file systems).
[[nodiscard]] Status replacing(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace FileMove

// The steps that put a finished file in place, behind an interface so a test
// can bring about what one volume cannot: a rename across file systems, a
// folder that cannot be made beside the target.
class FileMover {
public:
    virtual ~FileMover() = default;

    // FileMove::replacing.
    [[nodiscard]] virtual Status replace(const std::filesystem::path& from, const std::filesystem::path& to) const = 0;
    // Makes the folder `path` with mode 0700; a failure is
    // posixError("mkdir", path).
    [[nodiscard]] virtual Status makeDirectory(const std::filesystem::path& path) const = 0;

    // The file system itself.
    static const FileMover& system();
};

} // namespace pelk
