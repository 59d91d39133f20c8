#pragma once

#include "core/Platform/Error.h"

#include <filesystem>

namespace pelk {

// Why a folder pelk needs could not be made or used, in terms a person can
// act on: which folder, and what stands in the way. Texts built on it name
// folders, never a system call or an error number.
struct FolderProblem {
    enum class Kind {
        cannotWrite,  // the folder is there, and this user may not write in it
        cannotCreate, // the folder is missing, and this user may not write in `holder`
        readOnlyDisk, // the folder is, or would be, on a disk mounted read-only
        diskFull,     // no space (or quota) left for it
        notAFolder,   // a file, or something else that is not a folder, stands in its place
        link,         // a link stands in its place; pelk does not follow links to its private folders
        otherOwner,   // the folder belongs to another user
        openToOthers, // the folder is this user's, and other users may reach into it
        unknown,      // none of these: the log has the system's own words
    };
    Kind kind = Kind::unknown;
    std::filesystem::path folder; // the folder pelk needs
    std::filesystem::path holder; // cannotCreate: the nearest folder above it that exists

    // The problem behind `error`, a failure to make or use `folder` (or a
    // folder inside it, when the error names one): read from the error's
    // POSIX code, else from what stands at the path.
    static FolderProblem of(const Error& error, const std::filesystem::path& folder);

private:
    static FolderProblem classified(const Error& error, const std::filesystem::path& folder);
};

} // namespace pelk
