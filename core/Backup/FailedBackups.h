#pragma once

#include "core/Platform/Error.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace pelk {

// The backups that failed, one a backup folder, each until a backup there
// succeeds. Kept on pelk's own side (a file in its data folder), never on
// the backup disk: a disk that failed may take no write, and a failure
// kept only there was gone after a restart. What failed is kept as a kind
// (the application's own names for what went wrong) and the folder, never
// a sentence: it is worded when shown, in the language of that moment.
// Times are milliseconds since 1970. Compact JSON with sorted keys.
struct FailedBackups {
    struct Entry {
        std::int64_t at = 0;
        std::string kind;
        // The folder the backup went to, as the scheduler names it.
        std::string folder;
        // The error's English description, for a kind with no words of
        // its own and for the log.
        std::string detail;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // By folder.
    std::map<std::string, Entry> entries;

    // Never fails: a file that cannot be read or decoded reads as none, and
    // an entry of a shape not understood is passed over.
    static FailedBackups load(const std::filesystem::path& file);
    // Makes the parent folders, then replaces the file crash-safely.
    [[nodiscard]] Status save(const std::filesystem::path& file) const;

    std::string encoded() const;
    static FailedBackups decode(std::string_view text);

    friend bool operator==(const FailedBackups&, const FailedBackups&) = default;
};

} // namespace pelk
