/*
 * Collects the missing folders by walking from the path up to its nearest existing ancestor, then
 * creates them in reverse, parents before children. The first failure ends the work, and folders
 * made by then stay on disk and in `made`.
 */
#include "core/Platform/PrivateFolders.h"

#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"

#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace pelk::PrivateFolders {

namespace fs = std::filesystem;

Status make(const std::filesystem::path& path, std::vector<std::filesystem::path>* made)
{
    std::vector<fs::path> missing;
    for (fs::path p = path.lexically_normal(); !p.empty(); p = p.parent_path()) {
        // A trailing slash leaves a path without a filename: "/a/b/" is passed over and the walk
        // goes on with "/a/b", so no folder is listed twice.
        if (p.has_filename() || p == p.root_path()) {
            struct stat st { };
            if (::stat(p.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode))
                    return posixError(ENOTDIR, "mkdir", p.string());
                break;
            }
            missing.push_back(p);
        }
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0) {
            if (errno == EEXIST && FileTree::isDirectoryNoFollow(*it))
                continue; // made by someone else meanwhile
            return posixError("mkdir", it->string());
        }
        // mkdir's mode passes through the umask, which may take from the
        // owner too.
        if (::chmod(it->c_str(), 0700) != 0)
            return posixError("chmod", it->string());
        // Reached only for folders this call created, so one that someone else made is not listed.
        if (made)
            made->push_back(*it);
    }
    return success();
}

} // namespace pelk::PrivateFolders
