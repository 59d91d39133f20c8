/*
 * Walks and deletes folder trees, treating a link as an entry of its own. walk lists a folder
 * through its open descriptor, examines each name relative to it, and goes into a subfolder before
 * handing that subfolder to the visitor. removeTree deals with a missing path or a non-folder
 * itself; for a folder it runs removeContents, a walk with removeEntry as its visitor, and then
 * removes the emptied folder by its path.
 */
#include "core/Platform/FileTree.h"

#include "core/Platform/SystemError.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelk::FileTree {

namespace fs = std::filesystem;

namespace {

// Shared by openDirectory and openDirectoryAt, so both refuse a link or a non-folder, and neither
// descriptor survives an exec.
constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

fs::path standardized(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    std::string text = normal.string();
    // lexically_normal keeps a trailing separator: "/a/b/../c/" becomes "/a/c/" and is cut here to
    // "/a/c". The size check leaves "/" whole.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(text);
}

bool existsNoFollow(const fs::path& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectoryNoFollow(const fs::path& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Standing standing(const fs::path& path)
{
    struct stat st { };
    // Only ENOENT counts as missing. A path that runs through a plain file fails with ENOTDIR and
    // is `other`, so it is not mistaken for an absent one.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Standing::missing : Standing::other;
    return isOwnDirectory(st) ? Standing::ownDirectory : Standing::other;
}

bool isOwnDirectory(const fs::path& path) { return standing(path) == Standing::ownDirectory; }

bool isOwnDirectory(const struct stat& status) { return S_ISDIR(status.st_mode) && status.st_uid == ::getuid(); }

Status makePrivateDirectory(const std::filesystem::path& path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return success();
    if (errno != EEXIST)
        return posixError("mkdir", path.string());
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0)
        return posixError("lstat", path.string());
    // One group or other permission bit is enough to refuse the folder: 0700 & 077 is 0, but 0750
    // & 077 is 050.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        return FileError(FileError::Code::fileWriteUnknown, path.string());
    return success();
}

namespace {

// Reads every name from `dir` and closes it.
Result<std::vector<std::string>> readNames(DIR* dir, const fs::path& shown)
{
    // Read the names first: unlinking while iterating may skip entries.
    std::vector<std::string> names;
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    // Saved at once, because closedir may change errno.
    const int readErrno = errno;
    ::closedir(dir);
    if (readErrno != 0)
        return posixError(readErrno, "readdir", shown.string());
    return names;
}

} // namespace

Result<std::vector<std::string>> listNames(const fs::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return posixError("opendir", folder.string());
    return readNames(dir, folder);
}

Result<std::vector<std::string>> listNames(int directoryFd, const fs::path& shown)
{
    // The listing consumes a descriptor of its own.
    FileIO::Descriptor listFd(::dup(directoryFd));
    if (!listFd.valid())
        return posixError("dup", shown.string());
    DIR* dir = ::fdopendir(listFd.get());
    // On this failure `listFd` still owns the duplicate and closes it; only a stream that was made
    // takes it over.
    if (!dir)
        return posixError("opendir", shown.string());
    listFd.release(); // the stream owns it now
    return readNames(dir, shown);
}

Result<FileIO::Descriptor> openDirectory(const fs::path& path)
{
    FileIO::Descriptor fd(::open(path.c_str(), directoryFlags));
    if (!fd.valid())
        return posixError("open", path.string());
    return fd;
}

Result<FileIO::Descriptor> openDirectoryAt(int directoryFd, const std::string& name, const fs::path& shown)
{
    FileIO::Descriptor fd(::openat(directoryFd, name.c_str(), directoryFlags));
    if (!fd.valid())
        return posixError("openat", shown.string());
    return fd;
}

Status walk(int directoryFd, const fs::path& shown, const Visitor& visit, Unreadable unreadable)
{
    const bool skip = unreadable == Unreadable::skip;
    Result<std::vector<std::string>> names = listNames(directoryFd, shown);
    // When skipping, a folder that cannot be listed passes as empty, so the walk of its parent
    // still visits the folder itself. One that cannot be opened, further down, is not visited at
    // all.
    if (!names)
        return skip ? success() : std::move(names).error();
    for (const std::string& name : *names) {
        const fs::path child = shown / name;
        struct stat st { };
        if (::fstatat(directoryFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT || skip)
                continue;
            return posixError("fstatat", child.string());
        }
        if (!S_ISDIR(st.st_mode)) {
            PELK_TRY(visit(Entry{directoryFd, name, child, st, -1}));
            continue;
        }
        Result<FileIO::Descriptor> folder = openDirectoryAt(directoryFd, name, child);
        if (!folder) {
            if (skip)
                continue;
            return std::move(folder).error();
        }
        // `folder` stays open through this recursion, so the walk holds one descriptor for each
        // level of depth.
        PELK_TRY(walk(folder->get(), child, visit, unreadable));
        // `st` was read before the content was visited, so it does not show what the visitor
        // changed inside.
        PELK_TRY(visit(Entry{directoryFd, name, child, st, folder->get()}));
    }
    return success();
}

Status removeEntry(const Entry& entry)
{
    // unlinkat removes a folder only with AT_REMOVEDIR and only when it is empty, which is why
    // walk visits the content first.
    const int flags = S_ISDIR(entry.status.st_mode) ? AT_REMOVEDIR : 0;
    if (::unlinkat(entry.directoryFd, entry.name.c_str(), flags) != 0 && errno != ENOENT)
        return posixError("unlinkat", entry.path.string());
    return success();
}

Status removeContents(int directoryFd, const fs::path& shown) { return walk(directoryFd, shown, removeEntry); }

Status removeTree(const fs::path& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return success();
        return posixError("lstat", path.string());
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return posixError("unlink", path.string());
        return success();
    }
    // Opening refuses links, so a folder swapped for a link since the lstat makes this fail
    // instead of being entered.
    PELK_TRY_ASSIGN(const FileIO::Descriptor fd, openDirectory(path));
    PELK_TRY(removeContents(fd.get(), path));
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT)
        return posixError("rmdir", path.string());
    return success();
}

} // namespace pelk::FileTree
