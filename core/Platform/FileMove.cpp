/*
 * Moves files and folders by rename, either refusing or replacing what stands at the target.
 * withoutReplacing first lets the kernel check and rename in one step, and turns to other calls
 * only when that form seems unsupported. SystemFileMover offers the replacing rename through the
 * FileMover interface as one shared, stateless object.
 */
#include "core/Platform/FileMove.h"

#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace FileMove {

Status withoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return success();
    // EINVAL or ENOSYS can mean that the file system or kernel lacks the flag; other errors, such
    // as EEXIST, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return posixError("rename", to.string());
    struct stat st { };
    if (::lstat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // A plain rename silently replaces an empty folder, so the target is looked at first.
        if (FileTree::existsNoFollow(to))
            return posixError(EEXIST, "rename", to.string());
        return replacing(from, to);
    }
    if (::link(from.c_str(), to.c_str()) != 0)
        return posixError("link", to.string());
    ::unlink(from.c_str());
    return success();
}

Status replacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return posixError("rename", to.string());
    return success();
}

} // namespace FileMove

namespace {

class SystemFileMover final : public FileMover {
public:
    Status replace(const std::filesystem::path& from, const std::filesystem::path& to) const override
    {
        return FileMove::replacing(from, to);
    }

    Status makeDirectory(const std::filesystem::path& path) const override
    {
        if (::mkdir(path.c_str(), 0700) != 0)
            return posixError("mkdir", path.string());
        return success();
    }
};

} // namespace

const FileMover& FileMover::system()
{
    static const SystemFileMover mover;
    return mover;
}

} // namespace pelk
