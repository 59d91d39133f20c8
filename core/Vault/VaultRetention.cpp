/*
 * Keeps records of drawers that a restore moved aside, and deletes such a drawer and its key once
 * the restored one has proved itself. record() writes a small JSON file beside the drawer, with
 * the set-aside folder's name and the fingerprints of the old and the restored root key. sweep()
 * goes through those files, unless a restore journal is present, and hands each to sweepEntry.
 * That checks the record against the drawer, the keys and the open connections, then removes
 * folder, key and record in that order, so a later sweep can take up one that stopped between
 * them.
 */
#include "core/Vault/VaultRetention.h"

#include "core/Platform/BookkeepingFile.h"
#include "core/Vault/RestoreIntent.h"

#include "core/Database/SourceConnections.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/Json.h"
#include "core/Platform/ScopeExit.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/UseLock.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pelk::VaultRetention {

namespace {

namespace fs = std::filesystem;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What one record file holds. encode and decode must use the same nine field names, and decode
// wants all of them.
struct Record {
    std::string vault;
    std::string account;
    std::string name;
    std::string suffix;
    double created = 0;
    std::int64_t fingerprintVersion = 0;
    // Fingerprints, not keys: previousKey belongs to the set-aside drawer, restoredKey to the one
    // that took its place.
    std::string previousKey;
    std::string restoredKey;
    // Set once the drawer in use has been seen to hold the restored key; the sweep does not ask
    // for that proof again.
    bool confirmed = false;

    // The same set-aside drawer under the same keys; when the record was
    // written and whether it was confirmed do not matter.
    bool describesSameDrawer(const Record& other) const
    {
        return vault == other.vault && account == other.account && name == other.name && suffix == other.suffix
               && fingerprintVersion == other.fingerprintVersion && previousKey == other.previousKey
               && restoredKey == other.restoredKey;
    }
};

std::string encode(const Record& record)
{
    Json j = Json::object();
    j["vault"] = record.vault;
    j["account"] = record.account;
    j["name"] = record.name;
    j["suffix"] = record.suffix;
    j["created"] = record.created;
    j["fingerprintVersion"] = record.fingerprintVersion;
    j["previousKey"] = record.previousKey;
    j["restoredKey"] = record.restoredKey;
    j["confirmed"] = record.confirmed;
    return dumpJson(j);
}

// Gives a record only when every field is there with the right type. Other text yields nullopt,
// and the sweep then leaves the file and its drawer alone.
std::optional<Record> decode(std::string_view text)
{
    auto parsed = parseJson(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const Json& j = parsed.value();
    Record record;
    for (auto [key, field] : {std::pair{"vault", &record.vault},
                              {"account", &record.account},
                              {"name", &record.name},
                              {"suffix", &record.suffix},
                              {"previousKey", &record.previousKey},
                              {"restoredKey", &record.restoredKey}}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string())
            return std::nullopt;
        *field = it->get<std::string>();
    }
    auto created = j.find("created");
    auto version = j.find("fingerprintVersion");
    auto confirmed = j.find("confirmed");
    if (created == j.end() || !created->is_number() || version == j.end() || !version->is_number_integer()
        || confirmed == j.end() || !confirmed->is_boolean())
        return std::nullopt;
    record.created = created->get<double>();
    // Compared while still unsigned: 9223372036854775808, one past INT64_MAX, would turn negative
    // in the cast below.
    if (version->is_number_unsigned()) {
        // A version too large for a signed count is no version we know.
        if (version->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        record.fingerprintVersion = static_cast<std::int64_t>(version->get<std::uint64_t>());
    } else {
        record.fingerprintVersion = version->get<std::int64_t>();
    }
    record.confirmed = confirmed->get<bool>();
    return record;
}

// The record in the bookkeeping file open on `fd`, when it is acceptable as
// one and decodes.
std::optional<Record> readRecord(int fd)
{
    const std::optional<std::string> text = BookkeepingFile::readText(fd);
    if (!text)
        return std::nullopt;
    return decode(*text);
}

// The drawer as the records name it, with the folder they lie in.
struct Drawer {
    std::string path; // absolute, standardised
    fs::path parent;
    std::string name;
};

// The writer and the sweep both take the path from here, because a record is matched to its drawer
// by comparing this text. "/home/u/Notes" gives the parent "/home/u" and the name "Notes".
Drawer drawerOf(const fs::path& vault)
{
    Drawer drawer;
    drawer.path = SourceConnections::standardizedPath(vault);
    const fs::path standard(drawer.path);
    drawer.parent = standard.parent_path();
    drawer.name = standard.filename().string();
    return drawer;
}

bool isRecordName(std::string_view name) { return name.starts_with(replacedRecordPrefix); }

// Removes the set-aside drawer `name` from the parent folder, provided it is
// still a real folder of the current user, without following a link. The
// use-lock file goes last, so a process that opens the drawer meanwhile finds
// the lock still held.
bool removeDrawerFolder(int parentFd, const fs::path& parent, const std::string& name)
{
    const fs::path shown = parent / name;
    const Result<FileIO::Descriptor> folder = FileTree::openDirectoryAt(parentFd, name, shown);
    if (!folder)
        return false;
    const int folderFd = folder->get();
    struct stat st { };
    if (::fstat(folderFd, &st) != 0 || !FileTree::isOwnDirectory(st))
        return false;
    const Status emptied = FileTree::walk(folderFd, shown, [folderFd](const FileTree::Entry& entry) -> Status {
        // Spares the lock file at the top level only; a file of the same name deeper down goes
        // with the rest.
        if (entry.directoryFd == folderFd && entry.name == useLockFileName)
            return success();
        return FileTree::removeEntry(entry);
    });
    if (!emptied)
        return false;
    if (::unlinkat(folderFd, std::string(useLockFileName).c_str(), 0) != 0 && errno != ENOENT)
        return false;
    // A folder that is not empty cannot be removed, so a file created since the walk keeps it
    // standing, and false makes the caller keep the record for a later sweep.
    return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

// endSweep answers a cancellation; every other outcome, failures included, moves on to the next
// record.
enum class EntryOutcome { next, endSweep };

// Deals with one record: checks it, confirms it if need be, then deletes the set-aside folder, its
// key and the record. A check that fails returns `next` and leaves the record for a later sweep.
EntryOutcome sweepEntry(const Drawer& drawer, int parentFd, const std::string& entry, const KeyManager& keys,
                        const SourceConnections::Registry& registry, const std::string& currentFingerprint,
                        const CancellationTest& isCancelled)
{
    // Another sweep or writer working on this record wins; never wait.
    const FileIO::Descriptor fd = BookkeepingFile::openLocked(parentFd, entry);
    if (!fd.valid())
        return EntryOutcome::next;
    std::optional<Record> record = readRecord(fd.get());
    // The folder name has to be the drawer's name plus the suffix, for example
    // "Notes-replaced-2024-05-06-070809" for "Notes", so a record cannot lead the deletion to some
    // other folder. Fingerprints of another version cannot be compared, so those records are
    // passed over.
    if (!record || record->vault != drawer.path || record->account != keys.account()
        || record->fingerprintVersion != fingerprintVersion || !isReplacedSuffix(record->suffix)
        || record->name != drawer.name + "-" + record->suffix)
        return EntryOutcome::next;

    const fs::path aside = drawer.parent / record->name;
    if (FileTree::standing(aside) == FileTree::Standing::other)
        return EntryOutcome::next;

    if (!record->confirmed) {
        // Until the drawer in use holds the restored key, the restore may
        // still prove bad and the set-aside drawer is the way back.
        if (currentFingerprint.empty() || currentFingerprint != record->restoredKey)
            return EntryOutcome::next;
        // The flag must reach the disk before anything is deleted: from then on a later sweep can
        // finish the work even if the drawer in use has been given another key.
        record->confirmed = true;
        const std::string text = encode(*record);
        if (::lseek(fd.get(), 0, SEEK_SET) != 0 || ::ftruncate(fd.get(), 0) != 0
            || !FileIO::writeAll(fd.get(), asBytes(text), drawer.parent / entry) || !DurableFile::synchronize(fd.get()))
            return EntryOutcome::next;
    }

    auto setAsideKey = keys.setAsideKey(record->suffix);
    if (!setAsideKey)
        return EntryOutcome::next;
    // Looked at again because the folder may have changed since the first look; the steps below
    // rely on this value.
    const FileTree::Standing state = FileTree::standing(aside);
    if (state == FileTree::Standing::other)
        return EntryOutcome::next;
    // Folder and key are both gone, as after a sweep that stopped before its last step, so only
    // the record is left to remove.
    if (state == FileTree::Standing::missing && !setAsideKey->has_value()) {
        if (::unlinkat(parentFd, entry.c_str(), 0) == 0)
            (void)DurableFile::synchronizeDirectory(drawer.parent);
        return EntryOutcome::next;
    }
    // The folder stands without its key: there is nothing to compare with previousKey, so it
    // stays.
    if (!setAsideKey->has_value())
        return EntryOutcome::next;
    // No fingerprint, for whatever reason, matches no record: the drawer stays.
    const std::string setAsideFingerprint = fingerprint(**setAsideKey).valueOr({});
    if (setAsideFingerprint.empty() || setAsideFingerprint != record->previousKey)
        return EntryOutcome::next;

    // Nobody may be connected to the set-aside drawer at this instant, and
    // nobody may connect while it goes.
    auto connections = registry.forFolder(aside);
    if (!connections->closeAndDrain(0))
        return EntryOutcome::next;
    const ScopeExit reopen([&] { connections->reopen(); });

    if (state == FileTree::Standing::ownDirectory) {
        auto use = UseLock::acquire(aside, true);
        if (!use)
            return EntryOutcome::next; // open in some process
        // The last chance to stop: once the removal begins, a cancellation no longer interrupts
        // this record.
        if (isCancelled && isCancelled())
            return EntryOutcome::endSweep;
        if (!removeDrawerFolder(parentFd, drawer.parent, record->name))
            return EntryOutcome::next;
        (void)DurableFile::synchronizeDirectory(drawer.parent);
    } else if (isCancelled && isCancelled()) {
        return EntryOutcome::endSweep;
    }

    // The key goes only after its folder. If this fails the record stays, and the next sweep finds
    // the folder missing and can go on to the key.
    if (!keys.discardSetAsideRootKey(record->suffix))
        return EntryOutcome::next;
    if (::unlinkat(parentFd, entry.c_str(), 0) == 0)
        (void)DurableFile::synchronizeDirectory(drawer.parent);
    return EntryOutcome::next;
}

} // namespace

// Hashes a key derived for this purpose alone, so a record holds neither the root key nor its
// plain hash. The 32 bytes of SHA-256 come out as 64 hex digits. A malformed key gives an empty
// string instead of an error, which the sweep treats as matching nothing.
Result<std::string> fingerprint(const SecretBytes& rootKey)
{
    auto derived = KeyManager::derive(VaultKeyPurpose::restoreCleanupFingerprint, rootKey);
    if (!derived && derived.error().is<VaultKeyError>(VaultKeyError::Code::malformedKey))
        return std::string();
    PELK_TRY(derived);
    PELK_TRY_ASSIGN(const Digest digest, Crypto::sha256(derived->view()));
    return hexEncode(ByteView(digest.data(), digest.size()));
}

bool isReplacedSuffix(std::string_view suffix)
{
    // "replaced-" yyyy "-" MM "-" dd "-" HHmmss
    constexpr std::string_view prefix = replacedSuffixPrefix;
    constexpr std::string_view shape = "dddd-dd-dd-dddddd";
    // The exact length, 9 + 17 = 26 as in "replaced-2024-05-06-070809", keeps every index of the
    // loop inside the suffix. Only the shape is tested, not whether the date exists.
    if (suffix.size() != prefix.size() + shape.size() || !suffix.starts_with(prefix))
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = suffix[prefix.size() + i];
        if (shape[i] == 'd' ? !isDigit(c) : c != shape[i])
            return false;
    }
    return true;
}

// Writes the record that lets sweep() remove `replaced` later. It starts unconfirmed, and a second
// call for the same drawer and keys looks for the first file before adding one.
Status record(const fs::path& vault, const fs::path& replaced, std::string_view suffix, const KeyManager& keys,
              std::string_view previousFingerprint, std::string_view restoredFingerprint, Date now)
{
    const Drawer drawer = drawerOf(vault);
    Record fresh;
    fresh.vault = drawer.path;
    fresh.account = keys.account();
    fs::path replacedName = replaced;
    // A path ending in a separator has no filename: "a/b/" becomes "a/b", which gives "b". The
    // second test ends the loop at the root, whose parent is itself.
    while (!replacedName.has_filename() && replacedName.has_relative_path())
        replacedName = replacedName.parent_path();
    fresh.name = replacedName.filename().string();
    fresh.suffix = std::string(suffix);
    fresh.created = now.toReference();
    fresh.fingerprintVersion = fingerprintVersion;
    fresh.previousKey = std::string(previousFingerprint);
    fresh.restoredKey = std::string(restoredFingerprint);
    fresh.confirmed = false;

    PELK_TRY_ASSIGN(const auto names, FileTree::listNames(drawer.parent));
    for (const std::string& name : names) {
        if (!isRecordName(name))
            continue;
        const fs::path path = drawer.parent / name;
        std::optional<Record> existing;
        {
            const FileIO::Descriptor fd = BookkeepingFile::openForReading(path);
            if (fd.valid())
                existing = readRecord(fd.get());
        }
        // The match ignores `confirmed`, and the file found is flushed but not rewritten, so a
        // confirmation already given is kept.
        if (!existing || !existing->describesSameDrawer(fresh))
            continue;
        // A restore finished a second time after a crash: its record is
        // there already and only has to be made durable.
        FileIO::Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid())
            return posixError("open", path.string());
        PELK_TRY(DurableFile::synchronize(fd.get()));
        return DurableFile::synchronizeDirectory(drawer.parent);
    }

    const fs::path path =
        drawer.parent
        / (std::string(replacedRecordPrefix) + Uuid::random().upper() + std::string(BookkeepingFile::extension));
    PELK_TRY(DurableFile::write(asBytes(encode(fresh)), path));
    if (::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0)
        return posixError("chmod", path.string());
    return success();
}

// `current` is the root key of the drawer in use, the proof that confirms new records. Nothing is
// reported back; what cannot be done now is left for another sweep.
void sweep(const fs::path& vault, const KeyManager& keys, const SecretBytes& current,
           const SourceConnections::Registry& connections, const CancellationTest& isCancelled)
{
    // A journal that cannot be named may still be there: sweep nothing.
    const Result<fs::path> journalPath = RestoreIntent::location(vault);
    if (!journalPath || FileTree::existsNoFollow(*journalPath))
        return;
    const fs::path& journal = *journalPath;
    const Drawer drawer = drawerOf(vault);
    // The journal is written before anything is moved; flushing the folder
    // first means a journal written just now is seen by the second look.
    if (!DurableFile::synchronizeDirectory(drawer.parent))
        return;
    if (FileTree::existsNoFollow(journal))
        return;

    FileIO::Descriptor parentFd(::open(drawer.parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.valid())
        return;
    const std::vector<std::string> names = FileTree::listNames(drawer.parent).valueOr({});
    // Without a fingerprint the unconfirmed records are skipped, while confirmed ones can still be
    // finished.
    const std::string currentFingerprint = fingerprint(current).valueOr({});
    for (const std::string& name : names) {
        if (!isRecordName(name))
            continue;
        // The journal is looked for again before each record, since a restore may begin during the
        // sweep and its set-aside drawer has to be left alone.
        if ((isCancelled && isCancelled()) || FileTree::existsNoFollow(journal))
            return;
        if (sweepEntry(drawer, parentFd.get(), name, keys, connections, currentFingerprint, isCancelled)
            == EntryOutcome::endSweep)
            return;
    }
}

} // namespace pelk::VaultRetention
