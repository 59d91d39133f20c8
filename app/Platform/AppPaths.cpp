#include "app/Platform/AppPaths.h"

#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"

#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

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
    PELK_TRY(FileTree::makePrivateDirectory(data));
    PELK_TRY(makeFolders(config, 0700));
    PELK_TRY(makeFolders(temporaryRoot.parent_path().parent_path(), 0755));
    PELK_TRY(FileTree::makePrivateDirectory(temporaryRoot.parent_path()));
    return FileTree::makePrivateDirectory(temporaryRoot);
}

} // namespace pelk
