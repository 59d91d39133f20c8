#include "app/Platform/AppPaths.h"

#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/Log.h"
#include "core/Platform/SystemError.h"

#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pelk {

namespace {

constexpr const char* appFolder = "pelk";

fs::path location(QStandardPaths::StandardLocation which)
{
    return fs::path(QStandardPaths::writableLocation(which).toStdString());
}

// Creates `path` and the folders above it that are missing; the ones made
// here get `mode`.
Status makeFolders(const fs::path& path, mode_t mode)
{
    if (path.empty() || FileTree::existsNoFollow(path))
        return success();
    PELK_TRY(makeFolders(path.parent_path(), mode));
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return posixError("mkdir", path.string());
    return success();
}

// Makes `path` private when it is this user's own folder and only open to
// others too (a home copied with other modes, `chmod -R go+rX`): others
// could read but never write there, so what it holds is as pelk left it. A
// folder others may write in is left for makePrivateDirectory to refuse.
Status tighten(const fs::path& path)
{
    FileIO::Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return success();
    struct stat st { };
    if (::fstat(fd.get(), &st) != 0 || !FileTree::isOwnDirectory(st) || (st.st_mode & 077) == 0
        || (st.st_mode & 022) != 0)
        return success();
    const mode_t tightened = st.st_mode & 0700;
    if (::fchmod(fd.get(), tightened) != 0)
        return posixError("chmod", path.string());
    char modes[32];
    std::snprintf(modes, sizeof modes, "%04o to %04o", static_cast<unsigned>(st.st_mode & 07777),
                  static_cast<unsigned>(tightened));
    logLine("the folder " + path.string() + " was open to other users; its mode changed from " + modes);
    return success();
}

// A private folder of pelk's, made when missing, and one this user can
// write in.
Status makePrivate(const fs::path& path)
{
    PELK_TRY(FileTree::makePrivateDirectory(path));
    if (::access(path.c_str(), W_OK | X_OK) != 0)
        return posixError("access", path.string());
    return success();
}

} // namespace

AppPaths AppPaths::under(const fs::path& dataHome, const fs::path& configHome, const fs::path& cacheHome)
{
    AppPaths paths;
    paths.data = dataHome / appFolder;
    paths.drawer = paths.data / "pelk";
    paths.config = configHome / appFolder;
    paths.temporaryRoot = cacheHome / appFolder / "tmp";
    return paths;
}

AppPaths AppPaths::standard()
{
    return under(location(QStandardPaths::GenericDataLocation), location(QStandardPaths::GenericConfigLocation),
                 location(QStandardPaths::GenericCacheLocation));
}

Status AppPaths::prepare() const
{
    // The base folders are the user's and get the usual mode; ours are
    // private from the start.
    PELK_TRY(makeFolders(data.parent_path(), 0755));
    PELK_TRY(tighten(data));
    PELK_TRY(makePrivate(data));
    PELK_TRY(makeFolders(config, 0700));
    PELK_TRY(makeFolders(temporaryRoot.parent_path().parent_path(), 0755));
    PELK_TRY(makePrivate(temporaryRoot.parent_path()));
    return makePrivate(temporaryRoot);
}

} // namespace pelk
