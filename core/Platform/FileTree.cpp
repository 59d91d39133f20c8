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

fs::path standardized(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    std::string text = normal.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(text);
}

bool isOwnDirectory(const fs::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

namespace {

// Reads every name from `dir` and closes it.
Result<std::vector<std::string>> readNames(DIR* dir, const fs::path& shown)
{
    // Read the names first: unlinking while iterating may skip entries.
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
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
    const int listFd = ::dup(directoryFd);
    if (listFd < 0)
        return posixError("dup", shown.string());
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        const int saved = errno;
        ::close(listFd);
        return posixError(saved, "opendir", shown.string());
    }
    return readNames(dir, shown);
}

namespace {

// Empties the directory open at `dirFd` (which stays open and owned by the
// caller). Every step works relative to an open descriptor, so a name that is
// swapped for a link while we work is never followed.
Status removeContents(int dirFd, const fs::path& shown)
{
    PELK_TRY_ASSIGN(const std::vector<std::string> names, listNames(dirFd, shown));
    for (const std::string& name : names) {
        const fs::path child = shown / name;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return posixError("fstatat", child.string());
        }
        if (S_ISDIR(st.st_mode)) {
            const int childFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0)
                return posixError("openat", child.string());
            Status inner = removeContents(childFd, child);
            ::close(childFd);
            PELK_TRY(inner);
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                return posixError("unlinkat", child.string());
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            return posixError("unlinkat", child.string());
        }
    }
    return success();
}

} // namespace

Status removeTree(const fs::path& path)
{
    struct stat st {};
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return posixError("open", path.string());
    Status contents = removeContents(fd, path);
    ::close(fd);
    PELK_TRY(contents);
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT)
        return posixError("rmdir", path.string());
    return success();
}

} // namespace pelk::FileTree
