/*
 * Answers a rename or folder creation with the errno a test has set, leaving the disk untouched,
 * and otherwise hands the call to the system's mover.
 */
#include "tests/doubles/FailingFileMover.h"

#include "core/Platform/SystemError.h"

namespace pelk::test {

Status FailingFileMover::replace(const std::filesystem::path& from, const std::filesystem::path& to) const
{
    if (renameFailure)
        return posixError(*renameFailure, "rename", to.string());
    return FileMover::system().replace(from, to);
}

Status FailingFileMover::makeDirectory(const std::filesystem::path& path) const
{
    if (directoryFailure)
        return posixError(*directoryFailure, "mkdir", path.string());
    return FileMover::system().makeDirectory(path);
}

} // namespace pelk::test
