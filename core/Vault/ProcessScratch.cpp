/*
 * Names short-lived files inside a folder of this process, and checks that folder anew for each
 * name it gives out. ensureRoot handles the temporary root before the process folder, because the
 * second is created inside the first.
 */
#include "core/Vault/ProcessScratch.h"

#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace fs = std::filesystem;

namespace {

// Creates `path` with mode 0700 when missing (its parents with default
// permissions), then insists that it is a private directory of ours.
Status privateDirectory(const fs::path& path)
{
    // Other failures, such as an existing entry, are not reported here: the lstat below decides
    // whether what is there will do.
    if (::mkdir(path.c_str(), 0700) != 0 && errno == ENOENT) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        (void)::mkdir(path.c_str(), 0700);
    }
    struct stat st { };
    // The mask includes the set-id and sticky bits, so mode 01700 is refused just like 0755.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 07777) != 0700)
        return FileError(FileError::Code::fileWriteUnknown, path.string());
    return success();
}

} // namespace

ProcessScratch::ProcessScratch(fs::path temporaryRoot) : m_temporaryRoot(std::move(temporaryRoot)) { }

fs::path ProcessScratch::root() const
{
    return m_temporaryRoot / (std::string(rootPrefix) + std::to_string(::getpid()));
}

Result<fs::path> ProcessScratch::ensureRoot() const
{
    PELK_TRY(privateDirectory(m_temporaryRoot));
    const fs::path scratch = root();
    PELK_TRY(privateDirectory(scratch));
    return scratch;
}

Result<fs::path> ProcessScratch::url(const std::string& name) const
{
    PELK_TRY_ASSIGN(const fs::path scratch, ensureRoot());
    return scratch / (name + "-" + Uuid::random().upper());
}

} // namespace pelk
