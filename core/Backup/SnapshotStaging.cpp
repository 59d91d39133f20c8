/*
 * Builds a staged drawer from one snapshot in a temporary directory. The snapshot is unpacked, its
 * refs.json read and removed, its database opened and checked, the blobs copied in from the backup
 * folder and proved, and the database's attachments compared with refs.json. A blob that is absent
 * or fails its proof does not end the restore but is listed as unavailable, while a disagreement
 * between database and refs.json does end it. The password and key forms both wrap their unsealing
 * in an Unpack and meet in the shared form, which decides whether to run directly or on the
 * folder's queue.
 */
#include "core/Backup/SnapshotStaging.h"

#include "core/Archive/VaultArchiveError.h"
#include "core/Backup/BackupFiles.h"
#include "core/Backup/BackupFolder.h"
#include "core/Backup/SnapshotRefs.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/BackupError.h"
#include "core/Model/DrawerFiles.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Platform/TransferSpace.h"
#include "core/Platform/Unicode.h"
#include "core/Vault/Vault.h"
#include "core/Vault/VaultSchema.h"
#include "core/Vault/VaultTemporary.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <set>

namespace pelk::SnapshotStaging {

namespace {

// A clone where the file system offers one, else an in-kernel copy. The
// source opens without blocking and only as a regular file.
Status copyFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    PELK_TRY_ASSIGN(FileIO::RegularFile source, FileIO::openRegularFile(from, FileIO::Links::follow));
    PELK_TRY_ASSIGN(FileIO::Descriptor target, FileIO::createExclusive(to, 0600, FileIO::ExactMode::bestEffort));
    // A clone needs both files on one file system that supports it. Any failure falls through to
    // the copies below.
    if (::ioctl(target.get(), FICLONE, source.fd.get()) == 0)
        return success();
    for (;;) {
        // Null offsets make the kernel move both descriptors' own positions, so each turn goes on
        // where the last one ended and the plain copy can take over in mid-file. A call asks for
        // at most 1 GiB: a file of 2.5 GiB takes at least three calls that copy and one that
        // returns 0.
        const ssize_t copied =
            ::copy_file_range(source.fd.get(), nullptr, target.get(), nullptr, std::size_t{1} << 30, 0);
        if (copied == 0)
            return success();
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        // These codes mean that the kernel cannot copy between this pair of files, and the plain
        // copy may still manage it. Others, such as a full disk, end the copy with an error.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return posixError("copy_file_range", to.string());
        break;
    }
    // Neither offered: a plain copy from where the kernel copy stopped.
    std::vector<std::uint8_t> buffer(BackupFiles::chunkBytes);
    for (;;) {
        PELK_TRY_ASSIGN(const std::size_t read, FileIO::readUpTo(source.fd.get(), buffer.data(), buffer.size(), from));
        if (read == 0)
            return success();
        PELK_TRY(FileIO::writeAll(target.get(), ByteView(buffer.data(), read), to));
    }
}

// Uses lstat so that a symbolic link is judged as a link and not as the file it points to. A path
// that cannot be examined gives false.
bool isRegularNoFollow(const std::filesystem::path& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// One attachment row, copied out of the query so that it can be checked after the read has ended.
// Within this namespace the name hides pelk::Row, which is why the query's callback spells that
// one out.
struct Row {
    std::string id;
    std::optional<std::string> fileName;
    std::optional<Bytes> digest;
};

Result<std::shared_ptr<StagedRestore>> stage(const Vault& vault, const std::filesystem::path& snapshot,
                                             const BackupFolder& folder, const IsCancelled& isCancelled,
                                             const Progress& progress, const Unpack& unpack)
{
    PELK_TRY_ASSIGN(VaultTemporary temporary, VaultTemporary::create(vault.directory(), vault.directory().parent_path(),
                                                                     VaultTemporary::restorePrefix));
    // Until the staged restore owns it, the temporary removes the directory
    // on every way out.
    const std::filesystem::path directory = temporary.directory();
    PELK_TRY_ASSIGN(VaultArchive::Restored restored, unpack(snapshot, directory));

    const std::filesystem::path refsURL = directory / SnapshotRefs::fileName;
    // The file came out of the snapshot, so the read is limited in size and refuses a symbolic
    // link in its place.
    PELK_TRY_ASSIGN(const Bytes refsText,
                    FileIO::readRegularFile(refsURL, SnapshotRefs::largestFileBytes, FileIO::Links::refuse));
    PELK_TRY_ASSIGN(const SnapshotRefs refs, SnapshotRefs::decode(asText(refsText)));
    // The record describes the snapshot and is no part of a drawer, so it must not stay in the
    // directory that is handed on.
    if (::unlink(refsURL.c_str()) != 0)
        return posixError("unlink", refsURL.string());

    const std::filesystem::path database = directory / DrawerFiles::database;
    if (!FileTree::existsNoFollow(database))
        return VaultArchiveError::damaged("there is no database in it");
    PELK_TRY_ASSIGN(std::shared_ptr<DatabaseQueue> queue, Vault::openDatabase(database, restored.rootKey));
    // Closes the database on every way out from here. Being declared after the temporary, it is
    // destroyed first, so on a failure the database is closed before its directory is removed.
    struct Closing {
        std::shared_ptr<DatabaseQueue>& queue;
        ~Closing() { (void)queue->close(); }
    } closing{queue};
    // Checked before any blob is copied, so that a database this drawer cannot take costs no
    // copying.
    PELK_TRY(VaultSchema::checkCompatibility(*queue, false, vault.schema().currentVersion));

    std::int64_t total = 0;
    for (const SnapshotRefs::Blob& blob : refs.blobs) {
        // `total` is never negative, so the subtraction cannot overflow, whereas adding first
        // could. With `total` at the maximum less 10, a size of 10 is accepted and one of 11
        // refused.
        if (blob.size < 0 || blob.size > std::numeric_limits<std::int64_t>::max() - total)
            return BackupError::blobUnavailable(blob.id);
        total += blob.size;
    }
    // The whole sum is asked for up front, so that a lack of space shows before the first copy and
    // not halfway through.
    PELK_TRY(TransferSpace::require(total, directory));
    const std::filesystem::path attachments = directory / DrawerFiles::attachments;
    PELK_TRY(FileTree::makePrivateDirectory(attachments));

    // Holds one reason for each id without a usable blob. Assigning again replaces the earlier
    // reason, but an id named in two lists is refused by the count check further down.
    std::map<Uuid, UnavailableAttachment::Reason> reasons;
    for (const Uuid& id : refs.missing)
        reasons[id] = UnavailableAttachment::Reason::missingWhenBackedUp;
    for (const Uuid& id : refs.damaged)
        reasons[id] = UnavailableAttachment::Reason::damagedWhenBackedUp;

    std::int64_t done = 0;
    for (const SnapshotRefs::Blob& blob : refs.blobs) {
        if (isCancelled && isCancelled())
            return BackupError::cancelled();
        // Called before this blob's bytes are added: blobs of 10 and 30 bytes report (0, 40) and
        // then (10, 40). The bytes count even when the blob turns out to be unavailable, so `done`
        // keeps in step with `total`.
        if (progress)
            progress(done, total);
        done += blob.size;
        const std::filesystem::path source = folder.blobURL(blob.id);
        const std::filesystem::path target = attachments / blob.id.upper();
        std::error_code ec;
        // With an error code the lookup does not throw. A lookup that fails also answers false, so
        // the blob then counts as missing.
        if (!std::filesystem::exists(source, ec)) {
            reasons[blob.id] = UnavailableAttachment::Reason::missing;
            continue;
        }
        // The lambda catches the early returns, which would otherwise leave stage and end the
        // restore over one bad blob. Size and digest are taken from the copy and not from the
        // source, so they prove the bytes that the staged drawer will hold.
        Status proved = [&]() -> Status {
            PELK_TRY(copyFile(source, target));
            if (!isRegularNoFollow(target))
                return FileError(FileError::Code::fileReadCorruptFile, target.string());
            PELK_TRY_ASSIGN(const BackupFiles::Streamed read, BackupFiles::stream(target, std::nullopt, isCancelled));
            if (read.size != blob.size || BackupFiles::hex(read.digest) != blob.digest)
                return BackupError::blobUnavailable(blob.id);
            return success();
        }();
        if (!proved) {
            // Being cancelled says nothing about the blob, so it ends the staging. Any other
            // failure, of the copy or of the proof, removes what was written and lets the loop go
            // on.
            if (isCancellation(proved.error()))
                return proved.error();
            (void)FileTree::removeTree(target);
            reasons[blob.id] = UnavailableAttachment::Reason::damaged;
        }
    }

    std::vector<Row> rows;
    std::int64_t cardCount = 0;
    // The callback only copies values out. The checks, which may return errors of their own, run
    // after the read.
    const Status readRows = queue->read([&](Database& db) -> Status {
        PELK_TRY(db.query("SELECT id, fileName, blobDigest FROM attachment", [&](pelk::Row& row) {
            rows.push_back(
                {row.text(0), row.optionalText(1), row.isNull(2) ? std::nullopt : std::optional<Bytes>(row.blob(2))});
        }));
        PELK_TRY_ASSIGN(std::optional<std::int64_t> count,
                        db.scalarInt64("SELECT count(*) FROM card WHERE deletedAt IS NULL"));
        cardCount = count.value_or(0);
        return success();
    });
    if (!readRows)
        return readRows.error();

    std::map<Uuid, std::string> digests;
    for (const SnapshotRefs::Blob& blob : refs.blobs)
        digests[blob.id] = blob.digest;
    std::map<Uuid, std::string> fileNames;
    for (const Row& row : rows) {
        const std::optional<Uuid> id = Uuid::parse(row.id);
        if (!id)
            return BackupError::inconsistentSnapshot("an attachment id is not a UUID");
        // Only rows with a file name are compared with refs.json. The erase makes the last row
        // decide when two rows parse to the same UUID.
        if (row.fileName)
            fileNames[*id] = *row.fileName;
        else
            fileNames.erase(*id);
        if (!digests.empty()) {
            const auto expected = digests.find(*id);
            // A row with no digest fails just as one with a different digest does. Ids that
            // refs.json lists as missing or damaged have no expected digest and pass.
            if (expected != digests.end() && (!row.digest || BackupFiles::hex(*row.digest) != expected->second))
                return BackupError::inconsistentSnapshot("attachment " + id->upper()
                                                         + " has another digest in the database");
        }
    }
    std::set<Uuid> named;
    for (const auto& [id, name] : fileNames)
        named.insert(id);
    const std::set<Uuid> ids = refs.ids();
    // Equal sets alone would not show an id that is listed twice. With A in both `blobs` and
    // `missing` and B in `damaged`, ids() has 2 members but the lists add up to 3, so the snapshot
    // is refused.
    if (named != ids || ids.size() != refs.blobs.size() + refs.missing.size() + refs.damaged.size())
        return BackupError::inconsistentSnapshot("the database and refs.json name different attachments");

    std::vector<UnavailableAttachment> unavailable;
    // Every id in `reasons` comes from refs.json, whose ids were just found equal to the keys of
    // `fileNames`, so this lookup finds a name and adds no empty one.
    for (const auto& [id, reason] : reasons)
        unavailable.push_back({.id = id, .fileName = fileNames[id], .reason = reason});
    std::stable_sort(unavailable.begin(), unavailable.end(),
                     [](const UnavailableAttachment& a, const UnavailableAttachment& b) {
                         // Composed and decomposed forms of the same name, such as an accented
                         // letter as one code point or as two, compare as equal in NFC. The id
                         // then decides, which keeps the order fixed.
                         const std::string left = Unicode::nfc(a.fileName);
                         const std::string right = Unicode::nfc(b.fileName);
                         return left != right ? left < right : a.id.upper() < b.id.upper();
                     });

    return std::make_shared<StagedRestore>(cardCount, Date::fromMillis(restored.manifest.createdAt), directory,
                                           restored.rootKey, std::move(temporary), std::move(unavailable));
}

} // namespace

Result<std::shared_ptr<StagedRestore>> prepareRestoreFromSnapshot(const Vault& vault,
                                                                  const BackupDestination::Registry* destinations,
                                                                  const std::filesystem::path& snapshot,
                                                                  const IsCancelled& isCancelled,
                                                                  const Progress& progress, const Unpack& unpack)
{
    // The writer folder lies two levels above the snapshot: "/b/w/s/file" gives "/b/w".
    const BackupFolder folder = BackupFolder::atWriterDirectory(snapshot.parent_path().parent_path());
    // Without a registry, or with no destination registered for this folder, there is no queue to
    // wait for and the staging runs at once.
    std::shared_ptr<BackupDestination> destination = destinations ? destinations->existing(folder) : nullptr;
    if (!destination)
        return stage(vault, snapshot, folder, isCancelled, progress, unpack);
    return destination->serially([&]() -> Result<std::shared_ptr<StagedRestore>> {
        // Asked again because the wait for the queue may have been long: a restore cancelled
        // meanwhile ends before it unpacks anything.
        if (isCancelled && isCancelled())
            return BackupError::cancelled();
        return stage(vault, snapshot, folder, isCancelled, progress, unpack);
    });
}

namespace {

// The two unsealing forms differ only in what opens the snapshot.
template <class Secret>
Result<std::shared_ptr<StagedRestore>> unsealedWith(const Vault& vault, const BackupDestination::Registry* destinations,
                                                    const std::filesystem::path& snapshot, const Secret& secret,
                                                    const IsCancelled& isCancelled, const Progress& progress)
{
    // The public forms default to an empty function, and calling an empty std::function throws.
    // From here on, unpacking and staging share a poll that can be called without a test.
    const VaultArchive::IsCancelled poll =
        isCancelled ? isCancelled : VaultArchive::IsCancelled(VaultArchive::neverCancelled);
    return prepareRestoreFromSnapshot(vault, destinations, snapshot, poll, progress,
                                      [&](const std::filesystem::path& url, const std::filesystem::path& directory) {
                                          // The type of `secret` decides how the snapshot is
                                          // opened: a string view is a password, a BackupKey is
                                          // the key itself.
                                          return VaultArchive::readSnapshot(url, secret, directory, poll);
                                      });
}

} // namespace

Result<std::shared_ptr<StagedRestore>>
prepareRestoreFromSnapshot(const Vault& vault, const BackupDestination::Registry* destinations,
                           const std::filesystem::path& snapshot, std::string_view password,
                           const IsCancelled& isCancelled, const Progress& progress)
{
    return unsealedWith(vault, destinations, snapshot, password, isCancelled, progress);
}

Result<std::shared_ptr<StagedRestore>>
prepareRestoreFromSnapshot(const Vault& vault, const BackupDestination::Registry* destinations,
                           const std::filesystem::path& snapshot, const VaultArchive::BackupKey& backupKey,
                           const IsCancelled& isCancelled, const Progress& progress)
{
    return unsealedWith(vault, destinations, snapshot, backupKey, isCancelled, progress);
}

} // namespace pelk::SnapshotStaging
