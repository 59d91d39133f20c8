#pragma once

#include "core/Platform/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// A remembered folder the user chose: its path with links resolved and the
// identity (device and inode) it had then. Kept as a small JSON record, so
// a caller can store it anywhere bytes go. A folder replaced at the same
// path keeps resolving, marked stale, so the caller can record the new
// identity; a folder that is gone does not resolve.
struct FolderBookmark {
    std::filesystem::path path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    enum class Standing { current, stale };
    struct Resolved {
        std::filesystem::path path; // links resolved
        Standing standing = Standing::current;
    };

    // The bookmark of the folder at `folder` (a link to one is followed). A
    // path that is not a folder is a PosixError (ENOTDIR).
    [[nodiscard]] static Result<FolderBookmark> make(const std::filesystem::path& folder);

    // The stored record; none for anything that is not one (garbage, a
    // relative path, missing or negative numbers).
    static std::optional<FolderBookmark> decode(std::string_view record);
    std::string encoded() const;

    // Where the bookmark leads now: none when its path no longer leads to a
    // folder; stale when the folder there is another one.
    std::optional<Resolved> resolve() const;

    friend bool operator==(const FolderBookmark&, const FolderBookmark&) = default;
};

} // namespace pelk
