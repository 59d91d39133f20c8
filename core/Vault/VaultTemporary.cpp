#include "core/Vault/VaultTemporary.h"

#include "core/Database/SourceConnections.h"
#include "core/Platform/PrivateFolders.h"
#include "core/Platform/BookkeepingFile.h"

#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace fs = std::filesystem;

namespace {

// The drawer path written into records and compared by sweeps.
std::string recordVaultPath(const fs::path& vault) { return SourceConnections::standardizedPath(vault); }

std::string recordName(const std::string& workName)
{
    return std::string(VaultTemporary::recordPrefix) + workName + std::string(BookkeepingFile::extension);
}

// The record's content when `fd` is a regular file of ours, 1 to 4,095 bytes
// long, holding a work record; otherwise nothing.
struct WorkRecord {
    std::string vault;
    std::string name;
};

std::optional<WorkRecord> readWorkRecord(int fd)
{
    const std::optional<std::string> text = BookkeepingFile::readText(fd);
    if (!text)
        return std::nullopt;
    Result<Json> json = parseJson(*text);
    if (!json || !json->is_object())
        return std::nullopt;
    const auto vault = json->find("vault");
    const auto name = json->find("name");
    if (vault == json->end() || name == json->end() || !vault->is_string() || !name->is_string())
        return std::nullopt;
    return WorkRecord{vault->get<std::string>(), name->get<std::string>()};
}

void sweepWorkEntry(const fs::path& parent, const std::string& entryName, const std::string& vaultPath)
{
    const fs::path recordPath = parent / entryName;
    // Holding the lock ourselves is the proof that the owner is gone.
    const FileIO::Descriptor fd = BookkeepingFile::openLocked(recordPath);
    if (!fd.valid())
        return;
    const std::optional<WorkRecord> record = readWorkRecord(fd.get());
    const bool acceptable = record && record->vault == vaultPath && entryName == recordName(record->name)
                            && VaultTemporary::isValidName(record->name);
    if (acceptable) {
        const fs::path work = parent / record->name;
        const FileTree::Standing standing = FileTree::standing(work);
        const bool ours = standing == FileTree::Standing::ownDirectory;
        const bool absent = standing == FileTree::Standing::missing;
        if ((ours && FileTree::removeTree(work).ok()) || absent)
            ::unlink(recordPath.c_str());
    }
}

} // namespace

Result<VaultTemporary> VaultTemporary::create(const fs::path& vault, const fs::path& parent, const std::string& prefix)
{
    VaultTemporary work;
    const std::string name = prefix + Uuid::random().upper();
    work.m_directory = parent / name;
    work.m_recordURL = parent / recordName(name);

    PELK_TRY(PrivateFolders::make(work.m_directory));

    FileIO::Descriptor fd(::open(work.m_recordURL.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // A sweep may hold the new record's lock for a moment: the empty
        // record it then leaves is one no sweep would ever remove.
        if (fd.valid())
            (void)::unlink(work.m_recordURL.c_str());
        fd.reset();
        // Without a record no sweep would ever find the directory, so it
        // must not outlive this failure. It is new and empty: rmdir needs no
        // descriptor, which may be what ran out.
        (void)::rmdir(work.m_directory.c_str());
        work.m_directory.clear();
        return FileError(FileError::Code::fileWriteUnknown);
    }
    work.m_descriptor = std::move(fd);

    const std::string text = dumpJson(Json{{"vault", recordVaultPath(vault)}, {"name", name}});
    Status written = FileIO::writeAll(work.m_descriptor.get(), asBytes(text), work.m_recordURL);
    if (written)
        written = DurableFile::synchronize(work.m_descriptor.get());
    if (written)
        written = DurableFile::synchronizeDirectory(parent);
    if (!written) {
        work.discard();
        return std::move(written).error();
    }
    return work;
}

VaultTemporary::VaultTemporary(VaultTemporary&& other) noexcept
    : m_directory(std::move(other.m_directory))
    , m_recordURL(std::move(other.m_recordURL))
    , m_descriptor(std::move(other.m_descriptor))
{
}

VaultTemporary& VaultTemporary::operator=(VaultTemporary&& other) noexcept
{
    if (this != &other) {
        discard();
        m_directory = std::move(other.m_directory);
        m_recordURL = std::move(other.m_recordURL);
        m_descriptor = std::move(other.m_descriptor);
    }
    return *this;
}

VaultTemporary::~VaultTemporary() { discard(); }

void VaultTemporary::discard()
{
    if (!m_descriptor.valid())
        return;
    if (!FileTree::removeTree(m_directory)) {
        // The record stays, now unlocked, so the next sweep finishes the job.
        abandon();
        return;
    }
    ::unlink(m_recordURL.c_str());
    abandon();
}

void VaultTemporary::abandon() { m_descriptor.reset(); }

bool VaultTemporary::isValidName(const std::string& name)
{
    for (const std::string_view prefix : {std::string_view(restorePrefix), std::string_view(portablePrefix)}) {
        if (name.starts_with(prefix))
            return Uuid::parse(std::string_view(name).substr(prefix.size())).has_value();
    }
    return false;
}

std::vector<fs::path> VaultTemporary::defaultParents(const fs::path& vault, const fs::path& temporaryRoot)
{
    return {FileTree::standardized(vault).parent_path(), temporaryRoot};
}

void VaultTemporary::sweep(const fs::path& vault, const std::vector<fs::path>& parents)
{
    const std::string vaultPath = recordVaultPath(vault);
    for (const fs::path& parent : parents) {
        for (const std::string& name : FileTree::listNames(parent).valueOr({})) {
            if (name.starts_with(recordPrefix))
                sweepWorkEntry(parent, name, vaultPath);
        }
    }
}

} // namespace pelk
