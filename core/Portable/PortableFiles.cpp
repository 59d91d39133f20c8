/*
 * Creates the missing folders first and then tightens only the last one, so parents keep their own
 * mode and a failed step returns its error.
 */
#include "core/Portable/PortableFiles.h"

#include "core/Platform/SystemError.h"

#include <sys/stat.h>

namespace pelk::PortableFiles {

Status makeOwnerOnlyDirectory(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        return posixError(error.value(), "mkdir", path.string());
    if (::chmod(path.c_str(), 0700) != 0)
        return posixError("chmod", path.string());
    return success();
}

} // namespace pelk::PortableFiles
