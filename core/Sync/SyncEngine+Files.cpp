/*
 * Creates folders below the group folder one level at a time, refusing symbolic links, and reads
 * sync files through a memory of what each path last held. Both remembered lookups note the time
 * and the file's identity before reading and answer from memory when that identity still fits.
 * Otherwise they read the file and keep the result only if it stood still meanwhile; if not, the
 * path is forgotten and a later call reads it again.
 */
#include "core/Platform/SystemError.h"
#include "core/Sync/SyncEngine+Steps.h"
#include "core/Sync/SyncFile.h"

#include <cerrno>

#include <sys/stat.h>

namespace pelk {

namespace {

// The read gave the whole file as it stood before and after: it may stand
// for that file until the file's identity changes.
bool readWhileStill(const SyncReads::Answer& answer, const std::optional<SyncFileMemory::Identity>& before,
                    std::int64_t readAt, const std::filesystem::path& url)
{
    // A byte count unlike the size in the identity means the read did not get the whole file, so
    // it must not be kept.
    return answer && answer.started && before && static_cast<std::int64_t>(answer.bytes->size()) == before->size
           && SyncFileMemory::agedBefore(*before, readAt) && SyncFileMemory::identify(url) == before;
}

} // namespace

Status SyncEngineSteps::ownFolder(const std::filesystem::path& groupFolder, const std::filesystem::path& folder)
{
    const std::filesystem::path below = folder.lexically_relative(groupFolder);
    // `/h/x` against the group folder `/g` gives `../h/x`, and paths that cannot be related give
    // an empty one; both are refused before any folder is made.
    if (below.empty() || *below.begin() == "..")
        return SyncWriteError(SyncWriteError::Code::linkInFolder, folder.string(), 0, 0);
    std::filesystem::path path = groupFolder;
    for (const auto& part : below) {
        if (part == ".")
            continue;
        path /= part;
        struct stat status { };
        // `lstat` sees a link as itself, so one that points to a folder still fails the directory
        // test below.
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT)
                return posixError("lstat", path.string());
            // Another process may make the folder first, so `EEXIST` passes and the second `lstat`
            // tells what stands there.
            if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
                return posixError("mkdir", path.string());
            if (::lstat(path.c_str(), &status) != 0)
                return posixError("lstat", path.string());
        }
        if (!S_ISDIR(status.st_mode))
            return SyncWriteError(SyncWriteError::Code::linkInFolder, path.string(), 0, 0);
    }
    return success();
}

Status SyncEngineSteps::ownFolderOf(const std::filesystem::path& url) const
{
    return ownFolder(m_engine.folder(), url.parent_path());
}

SyncReads::Answer SyncEngineSteps::rememberedRead(const std::filesystem::path& url, double timeout, std::size_t limit,
                                                  const std::function<bool()>& isCancelled)
{
    SyncFileMemory& memory = m_engine.m_files;
    const std::int64_t readAt = SyncFileMemory::fileClock();
    const auto before = SyncFileMemory::identify(url);
    if (before) {
        // Kept bytes larger than this caller's limit are passed over, so the read below applies
        // the limit.
        if (auto bytes = memory.bytes(url, *before); bytes && bytes->size() <= limit) {
            SyncReads::Answer answer;
            answer.outcome = SyncReads::Outcome::bytes;
            answer.bytes = std::move(bytes);
            return answer;
        }
    }
    SyncReads::Answer answer = m_engine.m_parts.reads->read(url, timeout, limit, isCancelled);
    if (readWhileStill(answer, before, readAt, url))
        memory.keepBytes(url, *before, answer.bytes);
    else
        memory.forget(url);
    return answer;
}

std::optional<Bytes> SyncEngineSteps::ownFileDigest(const std::filesystem::path& url)
{
    SyncFileMemory& memory = m_engine.m_files;
    const std::int64_t readAt = SyncFileMemory::fileClock();
    const auto before = SyncFileMemory::identify(url);
    if (before) {
        if (auto digest = memory.digest(url, *before))
            return digest;
    }
    const auto answer = readFile(url, m_engine.timings().readTimeout, SyncReads::fileLimit);
    if (answer.outcome == SyncReads::Outcome::absent) {
        memory.forget(url);
        return std::nullopt;
    }
    // A file that arrived but is refused differs from what was written.
    Bytes digest = Bytes(1, 0);
    if (answer) {
        if (auto digested = SyncFile::digest(answer.view()))
            digest = std::move(*digested);
    }
    if (readWhileStill(answer, before, readAt, url))
        memory.keepDigest(url, *before, digest);
    else
        memory.forget(url);
    return digest;
}

} // namespace pelk
