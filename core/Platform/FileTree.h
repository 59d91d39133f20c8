#pragma once

#include "core/Platform/Error.h"
#include "core/Platform/FileIO.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct stat;

namespace pelk::FileTree {

// The path with "." and ".." resolved lexically and no trailing separator:
// the one spelling under which a folder is compared, recorded and looked up.
std::filesystem::path standardized(const std::filesystem::path& path);

// True when anything stands at `path` itself: a link counts as there, even
// when what it points at is not, and is never followed.
bool existsNoFollow(const std::filesystem::path& path);

// True when `path` itself is a folder, not a link to one.
bool isDirectoryNoFollow(const std::filesystem::path& path);

// What stands at `path` itself (a link is never followed), as the sweeps
// that delete only their own folders see it. A failure to look other than
// "not there" counts as `other`.
enum class Standing { missing, ownDirectory, other };
Standing standing(const std::filesystem::path& path);

// True when `path` itself (not a link's target) is a directory owned by the
// process's real user.
bool isOwnDirectory(const std::filesystem::path& path);
// The same for what `status` (from lstat, fstat or fstatat) describes.
bool isOwnDirectory(const struct stat& status);

// Creates a folder with mode 0700, or accepts an existing one only when it
// is a real folder (not a link) of the current user closed to everyone else;
// anything else there is FileError fileWriteUnknown naming the path.
Status makePrivateDirectory(const std::filesystem::path& path);

// The names in a folder other than "." and "..", hidden ones included, in
// the order the system lists them. Failures are posixError("opendir" or
// "readdir", folder).
Result<std::vector<std::string>> listNames(const std::filesystem::path& folder);

// The same for the folder open at `directoryFd`, which stays open and owned
// by the caller; working from the descriptor, a name swapped for a link
// meanwhile is never followed. `shown` names the folder in errors ("dup",
// "opendir", "readdir").
Result<std::vector<std::string>> listNames(int directoryFd, const std::filesystem::path& shown);

// Opens the folder at `path` for reading its entries, never through a link
// (ELOOP) and never anything but a folder (ENOTDIR). A failure is
// posixError("open", path).
Result<FileIO::Descriptor> openDirectory(const std::filesystem::path& path);
// The same for the entry `name` of the folder open at `directoryFd`; a
// failure is posixError("openat", shown).
Result<FileIO::Descriptor> openDirectoryAt(int directoryFd, const std::string& name,
                                           const std::filesystem::path& shown);

// One entry met by a walk.
struct Entry {
    int directoryFd;                   // the folder that holds it, open
    const std::string& name;           // its name in that folder
    const std::filesystem::path& path; // how errors name it
    const struct stat& status;         // its own, never a link's target's
    int fd;                            // a folder's own descriptor; -1 for anything else
};
using Visitor = std::function<Status(const Entry&)>;

// What a walk does with a folder it cannot open or list, or an entry it
// cannot look at: fail with that error, or leave it out and go on.
enum class Unreadable { fail, skip };

// Visits everything under the folder open at `directoryFd` (which stays the
// caller's), depth first, a folder only after all it holds, so a visitor may
// remove what it is given. Every step works from an open descriptor and no
// link is ever followed: a link is visited as a link. An entry gone before it
// is looked at is skipped. The first failure ends the walk and is returned:
// the visitor's, or the walk's own (listNames's, posixError("fstatat") or
// posixError("openat") naming the entry).
Status walk(int directoryFd, const std::filesystem::path& shown, const Visitor& visit,
            Unreadable unreadable = Unreadable::fail);

// Removes the entry a walk met: a folder (by then empty) or anything else,
// without following a link. An entry already gone is success; a failure is
// posixError("unlinkat", entry.path).
Status removeEntry(const Entry& entry);

// Removes everything inside the folder open at `directoryFd` (it stays) the
// way removeTree does.
Status removeContents(int directoryFd, const std::filesystem::path& shown);

// Removes `path` and everything under it without following a symbolic link
// anywhere: a link is removed as a link, never entered. A missing path is
// success. Stops at the first failure, leaving the rest for a later attempt.
Status removeTree(const std::filesystem::path& path);

} // namespace pelk::FileTree
