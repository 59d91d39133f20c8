/*
 * Prepares the folder for pre-migration database copies, writes a record beside a copy, and later
 * deletes old copies with their records. The sweep walks the records, not the copies, so a copy
 * without one is never considered. It handles each record under its lock: check the record, unlink
 * the copy, flush the folder, unlink the record. A step that fails skips to the next entry.
 */
#include "core/Vault/PreMigration.h"

#include "core/Platform/BookkeepingFile.h"
#include "core/Platform/FileTree.h"
#include "core/Vault/RestoreIntent.h"

#include "core/Platform/Bytes.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/Json.h"
#include "core/Platform/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelk::VaultRetention {

namespace {

namespace fs = std::filesystem;

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexOrHyphen(char c) { return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-'; }

// The stat data must come from a call that does not follow links, or a link would be judged by its
// target.
bool isOwnRegularFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::getuid(); }

struct PreMigrationRecord {
    std::string name;
    // Taken from Date::toReference; the sweep subtracts it from the same measure of now and
    // compares the difference in seconds.
    double created = 0;
    bool succeeded = false;
};

// Gives no record for text that is not a JSON object, or when a key is missing or has another
// type: "succeeded": 1 is refused because a number is not a boolean. Further keys are ignored.
std::optional<PreMigrationRecord> decodeRecord(std::string_view text)
{
    auto parsed = parseJson(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const Json& j = parsed.value();
    auto name = j.find("name");
    auto created = j.find("created");
    auto succeeded = j.find("succeeded");
    if (name == j.end() || !name->is_string() || created == j.end() || !created->is_number() || succeeded == j.end()
        || !succeeded->is_boolean())
        return std::nullopt;
    return PreMigrationRecord{name->get<std::string>(), created->get<double>(), succeeded->get<bool>()};
}

// Reads a record under an exclusive lock of its own file, so two sweeps never
// work on one record at once. The descriptor stays open (and locked) while
// the entry is handled; no record when it is not acceptable.
class LockedRecord {
public:
    LockedRecord(int directoryFd, const std::string& name) : m_fd(BookkeepingFile::openLocked(directoryFd, name))
    {
        if (!m_fd.valid())
            return;
        if (const std::optional<std::string> text = BookkeepingFile::readText(m_fd.get()))
            m_record = decodeRecord(*text);
    }
    // Not copyable, so one object holds the descriptor, and with it the lock, until its scope
    // ends.
    LockedRecord(const LockedRecord&) = delete;
    LockedRecord& operator=(const LockedRecord&) = delete;

    const std::optional<PreMigrationRecord>& record() const { return m_record; }

private:
    FileIO::Descriptor m_fd;
    std::optional<PreMigrationRecord> m_record;
};

} // namespace

bool isMigrationCopyName(std::string_view name)
{
    constexpr std::string_view prefix = "schema";
    constexpr std::string_view suffix = migrationCopyExtension;
    if (!name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    // The prefix has no dot, so it cannot overlap the suffix. A name that passed both tests has at
    // least 6 + 7 = 13 characters and the subtraction cannot wrap; "schema.sqlite" leaves an empty
    // rest, which fails at the first digits call.
    std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Cuts the leading run of digits off rest and tells whether there was one. From "3-17-" and an
    // identifier, the first call leaves "-17-" and the identifier.
    auto digits = [&rest]() {
        std::size_t n = 0;
        while (n < rest.size() && isDecimalDigit(rest[n]))
            ++n;
        rest.remove_prefix(n);
        return n > 0;
    };
    if (!digits() || rest.empty() || rest.front() != '-')
        return false;
    rest.remove_prefix(1);
    if (!digits() || rest.empty() || rest.front() != '-')
        return false;
    rest.remove_prefix(1);
    if (rest.size() != 36)
        return false;
    // These characters include neither a slash nor a dot, so an accepted name always stays inside
    // its folder.
    for (char c : rest) {
        if (!isHexOrHyphen(c))
            return false;
    }
    return true;
}

Status prepareMigrationDirectory(const std::filesystem::path& directory)
{
    struct stat st { };
    // lstat describes the entry itself, so a link is not judged by the directory it points to.
    if (::lstat(directory.c_str(), &st) == 0) {
        if (FileTree::isOwnDirectory(st))
            return success();
        return FileError(FileError::Code::fileWriteNoPermission);
    }
    // Only a missing entry may be created. When lstat fails otherwise, nothing is known about what
    // is there, and the call ends with EIO.
    if (errno != ENOENT)
        return PosixError(EIO);
    if (::mkdir(directory.c_str(), 0700) != 0)
        return posixError("mkdir", directory.string());
    // A bare relative name has an empty parent path, which cannot be opened for the flush; "."
    // names the same folder.
    const fs::path parent = directory.parent_path().empty() ? fs::path(".") : directory.parent_path();
    return DurableFile::synchronizeDirectory(parent);
}

Status recordMigration(const std::filesystem::path& copy, Date created, bool succeeded)
{
    // Only the file name is stored, so the record still matches after the whole drawer has moved.
    Json record = {
        {"name", copy.filename().string()},
        {"created", created.toReference()},
        {"succeeded", succeeded},
    };
    const std::string text = dumpJson(record);
    fs::path target = copy;
    target += BookkeepingFile::extension;
    return DurableFile::write(asBytes(text), target);
}

void sweepMigrations(const std::filesystem::path& vault, Date now,
                     const std::optional<std::filesystem::path>& excluding)
{
    // A journal that cannot be named may still be there: sweep nothing.
    const Result<fs::path> journal = RestoreIntent::location(vault);
    if (!journal || FileTree::existsNoFollow(*journal))
        return;
    const fs::path directory = vault / migrationDirectoryName;
    const Result<FileIO::Descriptor> opened = FileTree::openDirectory(directory);
    if (!opened)
        return;
    const int directoryFd = opened->get();
    struct stat dirStat { };
    // The check is made on the opened descriptor, which the unlinkat calls use too, so they act on
    // the very directory that was checked.
    if (::fstat(directoryFd, &dirStat) != 0 || !FileTree::isOwnDirectory(dirStat))
        return;
    // Both sides of the later comparison are standardized, so different spellings of one path
    // still match.
    const std::optional<fs::path> spared =
        excluding ? std::optional<fs::path>(FileTree::standardized(*excluding)) : std::nullopt;

    for (const std::string& entry : FileTree::listNames(directoryFd, directory).valueOr({})) {
        // A copy's record is the copy's name with the record extension.
        std::string_view copy = entry;
        if (!copy.ends_with(BookkeepingFile::extension))
            continue;
        copy.remove_suffix(BookkeepingFile::extension.size());
        if (!copy.ends_with(migrationCopyExtension))
            continue;
        LockedRecord locked(directoryFd, entry);
        const auto& record = locked.record();
        // An age of exactly 1209600 seconds goes on to removal, while 1209599 is kept. A creation
        // time after now gives a negative age and is kept as well.
        if (!record || !record->succeeded || now.toReference() - record->created < migrationRetention)
            continue;
        const std::string copyName(copy);
        // The name inside the record must be that of the file beside it, so a record can never
        // cause another file to be deleted.
        if (copyName != record->name || !isMigrationCopyName(record->name))
            continue;
        if (spared && FileTree::standardized(directory / record->name) == *spared)
            continue;

        struct stat copyStat { };
        if (::fstatat(directoryFd, copyName.c_str(), &copyStat, AT_SYMLINK_NOFOLLOW) == 0) {
            // A link, a folder or another user's file under the copy's name stays, and its record
            // with it.
            if (!isOwnRegularFile(copyStat) || ::unlinkat(directoryFd, copyName.c_str(), 0) != 0)
                continue;
        }
        // The copy is gone before its record, so a crash in between leaves a
        // record that the next sweep finishes.
        if (!DurableFile::synchronizeDirectory(directory).ok())
            continue;
        if (::unlinkat(directoryFd, entry.c_str(), 0) != 0)
            continue;
        (void)DurableFile::synchronizeDirectory(directory);
    }
}

} // namespace pelk::VaultRetention
