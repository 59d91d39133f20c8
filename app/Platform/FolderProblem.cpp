#include "app/Platform/FolderProblem.h"

#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pelk {

namespace {

// The folder the error is about: the path the failing call named when it
// lies in `folder`, else `folder` itself.
fs::path namedFolder(const Error& error, const fs::path& folder)
{
    std::string named;
    if (const auto* posix = error.find<PosixError>())
        named = posix->path;
    else if (const auto* file = error.find<FileError>())
        named = file->path;
    if (named.empty())
        return folder;
    const fs::path path = fs::path(named).lexically_normal();
    const fs::path base = folder.lexically_normal();
    const fs::path inside = path.lexically_relative(base);
    if (path == base || (!inside.empty() && *inside.begin() != ".."))
        return path;
    return folder;
}

// What stands at `path`, for failures that carry no code of their own.
FolderProblem::Kind kindAt(const fs::path& path)
{
    struct stat st { };
    if (::lstat(path.c_str(), &st) != 0)
        return FolderProblem::Kind::unknown;
    if (S_ISLNK(st.st_mode))
        return FolderProblem::Kind::link;
    if (!S_ISDIR(st.st_mode))
        return FolderProblem::Kind::notAFolder;
    if (st.st_uid != ::getuid())
        return FolderProblem::Kind::otherOwner;
    if ((st.st_mode & 077) != 0)
        return FolderProblem::Kind::openToOthers;
    return FolderProblem::Kind::unknown;
}

fs::path nearestExisting(fs::path path)
{
    while (path.has_relative_path() && !FileTree::existsNoFollow(path))
        path = path.parent_path();
    return path;
}

} // namespace

FolderProblem FolderProblem::of(const Error& error, const fs::path& folder)
{
    FolderProblem problem = classified(error, folder);
    // Only a folder to create is named before it exists; any other problem
    // names the place that is there to look at.
    if (problem.kind != Kind::cannotCreate && !FileTree::existsNoFollow(problem.folder))
        problem.folder = nearestExisting(problem.folder);
    return problem;
}

FolderProblem FolderProblem::classified(const Error& error, const fs::path& folder)
{
    FolderProblem problem;
    problem.folder = namedFolder(error, folder);
    const auto* posix = error.find<PosixError>();
    switch (posix ? posix->code : 0) {
    case EACCES:
    case EPERM:
        if (FileTree::isDirectoryNoFollow(problem.folder)) {
            problem.kind = Kind::cannotWrite;
        } else {
            problem.kind = Kind::cannotCreate;
            problem.holder = nearestExisting(problem.folder.parent_path());
        }
        return problem;
    case EROFS:
        problem.kind = Kind::readOnlyDisk;
        return problem;
    case ENOSPC:
    case EDQUOT:
        problem.kind = Kind::diskFull;
        return problem;
    case ENOTDIR:
    case EEXIST: {
        // What is in the way may be above the folder pelk needs: name the
        // first thing on the way down that is no folder.
        const fs::path existing = nearestExisting(problem.folder);
        if (!existing.empty() && !FileTree::isDirectoryNoFollow(existing))
            problem.folder = existing;
        problem.kind = kindAt(problem.folder) == Kind::link ? Kind::link : Kind::notAFolder;
        return problem;
    }
    case ELOOP:
        problem.kind = Kind::link;
        return problem;
    default:
        problem.kind = kindAt(problem.folder);
        return problem;
    }
}

} // namespace pelk
