#include "core/Attachments/VaultAttachmentStore.h"

#include "core/Archive/VaultArchiveError.h"
#include "core/Attachments/AttachmentLimits.h"
#include "core/Attachments/VaultAttachmentStore+Internal.h"
#include "core/Model/BackupError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/ProcessScratch.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace {

Error cannotWriteCopy(const std::filesystem::path& copy, Error cause)
{
    return Error(VaultArchiveError::cannotWrite(copy), std::move(cause));
}

} // namespace

// MARK: leases

Result<std::shared_ptr<AttachmentLease>> VaultAttachmentStore::lease(const StashAttachment& attachment,
                                                                     AttachmentPurpose purpose, AttachmentWork& work,
                                                                     const AttachmentProgress& progress)
{
    return leaseIn(attachment, purpose, work, progress);
}

Result<std::shared_ptr<AttachmentLease>> VaultAttachmentStore::lease(const StashAttachment& attachment,
                                                                     AttachmentPurpose purpose)
{
    PELK_TRY_ASSIGN(std::shared_ptr<AttachmentWork> work, beginWork(AttachmentWork::Kind::plaintext));
    // The lease outlives its work: its folder was taken out of the work's
    // paths before the lease was returned.
    auto leased = leaseIn(attachment, purpose, *work, {});
    work->finish();
    return leased;
}

Status VaultAttachmentStore::makeLeaseDirectory(const std::filesystem::path& directory)
{
    // Decrypted bytes go only below the per-user temporary root, and only
    // into folders of this user that nobody else can enter, list or replace.
    PELK_TRY(ProcessScratch(m_temporaryRoot).ensureRoot());
    PELK_TRY(FileTree::makePrivateDirectory(m_materialized));
    return FileTree::makePrivateDirectory(directory);
}

Result<std::shared_ptr<AttachmentLease>> VaultAttachmentStore::leaseIn(const StashAttachment& attachment,
                                                                       AttachmentPurpose purpose, AttachmentWork& work,
                                                                       const AttachmentProgress& progress)
{
    if (work.kind() != AttachmentWork::Kind::plaintext)
        return BackupError::cancelled();
    PELK_TRY_ASSIGN(const SecretBytes key, contentKey(work, attachment.id));

    const std::filesystem::path directory = m_materialized / Uuid::random().upper();
    const std::filesystem::path copy = directory / AttachmentFileName::safeComponent(attachment.fileName);
    const std::weak_ptr<VaultAttachmentStore> weakStore = weak_from_this();
    auto made = std::make_shared<AttachmentLease>(copy, purpose, [weakStore](AttachmentLease& lease) {
        if (const auto store = weakStore.lock())
            store->discard(lease);
    });

    FileIO::Descriptor fd;
    // Every failure from here on closes the copy and releases the lease,
    // which deletes its folder; ending the work would delete it as well.
    const auto fail = [&](Error error) -> Error {
        fd.reset();
        made->release();
        return error;
    };

    const Status created = protect(work, [&]() -> Status {
        m_leases[made.get()] = made;
        m_workPaths[work.id()].insert(directory);
        PELK_TRY(makeLeaseDirectory(directory));
        auto opened = FileIO::createExclusive(copy, 0600, FileIO::ExactMode::bestEffort);
        if (!opened)
            return cannotWriteCopy(copy, std::move(opened).error());
        fd = std::move(opened).value();
        return success();
    });
    if (!created)
        return fail(created.error());

    std::int64_t written = 0;
    const auto read = BlobReader::read(
        blobPath(attachment.id), key, attachment.byteSize, [&work] { return work.isCancelled(); },
        [&](ByteView chunk) -> Status {
            if (work.isCancelled())
                return BackupError::cancelled();
            PELK_TRY(FileIO::writeAll(fd.get(), chunk, copy));
            if (work.isCancelled())
                return BackupError::cancelled();
            written += static_cast<std::int64_t>(chunk.size());
            if (progress)
                progress(written);
            return success();
        },
        BlobDigest::skip);
    if (!read)
        return fail(read.error());
    if (Status closed = fd.close(copy); !closed)
        return fail(std::move(closed).error());

    const Status kept = protect(work, [&]() -> Status {
        m_workPaths[work.id()].erase(directory);
        return success();
    });
    if (!kept)
        return fail(kept.error());
    return made;
}

void VaultAttachmentStore::discard(AttachmentLease& lease)
{
    // Dropped after the lock is released.
    std::shared_ptr<AttachmentLease> entry;
    {
        std::lock_guard guard(m_lock);
        if (auto it = m_leases.find(&lease); it != m_leases.end()) {
            entry = std::move(it->second);
            m_leases.erase(it);
        }
    }
    (void)FileTree::removeTree(lease.url().parent_path());
}

void VaultAttachmentStore::purgePlaintext()
{
    std::vector<std::shared_ptr<AttachmentLease>> taken;
    {
        std::lock_guard guard(m_lock);
        ++m_plaintextEpoch;
        for (auto& [identity, lease] : m_leases)
            taken.push_back(std::move(lease));
        m_leases.clear();
        for (auto it = m_workPaths.begin(); it != m_workPaths.end();) {
            const auto kind = m_workKinds.find(it->first);
            if (kind == m_workKinds.end() || kind->second != AttachmentWork::Kind::plaintext) {
                ++it;
                continue;
            }
            for (const auto& path : it->second)
                (void)FileTree::removeTree(path);
            m_workKinds.erase(kind);
            it = m_workPaths.erase(it);
        }
        (void)FileTree::removeTree(m_materialized);
    }
    // Their folders are gone; releasing only clears what is left of them.
    for (const auto& lease : taken)
        lease->release();
}

// MARK: holds

std::shared_ptr<AttachmentHold> VaultAttachmentStore::holdAll()
{
    auto hold = std::make_shared<AttachmentHold>(AttachmentHold::Passkey{}, weak_from_this());
    std::lock_guard guard(m_lock);
    m_holds[hold->token()] = AttachmentHold::Coverage{};
    return hold;
}

void VaultAttachmentStore::update(const AttachmentHold& hold, std::optional<AttachmentHold::Coverage> coverage)
{
    std::vector<Uuid> released;
    FileIO::Descriptor directory;
    {
        std::lock_guard guard(m_lock);
        auto entry = m_holds.find(hold.token());
        if (entry == m_holds.end())
            return;
        if (coverage)
            entry->second = std::move(*coverage);
        else
            m_holds.erase(entry);

        for (auto it = m_deferred.begin(); it != m_deferred.end();) {
            bool covered = false;
            for (const auto& [token, held] : m_holds)
                covered = covered || held.covers(*it);
            if (covered) {
                ++it;
                continue;
            }
            released.push_back(*it);
            it = m_deferred.erase(it);
        }
        if (released.empty())
            return;
        // Opened under the lock so the deletions below act on the folder the
        // store knows, even if the path is swapped meanwhile.
        directory.reset(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    // When the folder cannot be opened the deletions are dropped: the next
    // reconciliation removes those blobs as orphans.
    if (!directory.valid())
        return;
    for (const Uuid& id : released)
        (void)::unlinkat(directory.get(), id.upper().c_str(), 0);
}

// MARK: reconciliation

std::set<Uuid> VaultAttachmentStore::storedBlobs(const std::set<Uuid>& knownIDs, bool removeOrphans,
                                                 std::vector<Uuid>* orphans)
{
    // Every name that reads as a UUID, grouped by the id it names: another
    // letter case names the same attachment.
    std::map<Uuid, std::vector<std::string>> listed;
    for (std::string& name : FileTree::listNames(m_root).valueOr({})) {
        if (const auto id = Uuid::parse(name))
            listed[*id].push_back(std::move(name));
    }

    std::set<Uuid> stored;
    bool renamed = false;
    for (const auto& [id, names] : listed) {
        if (!knownIDs.count(id)) {
            if (removeOrphans) {
                // By the names found, not the expected one: a file named in
                // lower case would otherwise survive its removal.
                for (const auto& name : names) {
                    std::error_code removal;
                    std::filesystem::remove(m_root / name, removal);
                }
                orphans->push_back(id);
            }
            continue;
        }
        const std::string proper = id.upper();
        if (std::find(names.begin(), names.end(), proper) != names.end() || FileTree::existsNoFollow(m_root / proper)) {
            stored.insert(id);
            continue;
        }
        // Reads and deletions use the upper-case name; on a case-sensitive
        // volume a blob under another spelling is unreachable until it is
        // given its proper name. If that fails it counts as missing.
        if (FileMove::withoutReplacing(m_root / names.front(), m_root / proper)) {
            stored.insert(id);
            renamed = true;
        }
    }
    if (renamed)
        (void)DurableFile::synchronizeDirectory(m_root);
    return stored;
}

AttachmentReconciliation VaultAttachmentStore::reconcile(const std::set<Uuid>& knownIDs)
{
    AttachmentReconciliation result;
    const std::set<Uuid> stored = storedBlobs(knownIDs, true, &result.orphanedBlobs);
    std::set<Uuid> missing;
    for (const Uuid& id : knownIDs) {
        if (!stored.count(id)) {
            result.missingBlobs.push_back(id);
            missing.insert(id);
        }
    }
    std::lock_guard guard(m_lock);
    m_missing = std::move(missing);
    return result;
}

std::vector<Uuid> VaultAttachmentStore::refreshMissing(const std::set<Uuid>& knownIDs)
{
    const std::set<Uuid> stored = storedBlobs(knownIDs, false, nullptr);
    std::vector<Uuid> result;
    std::set<Uuid> missing;
    for (const Uuid& id : knownIDs) {
        if (!stored.count(id)) {
            result.push_back(id);
            missing.insert(id);
        }
    }
    std::lock_guard guard(m_lock);
    m_missing = std::move(missing);
    return result;
}

bool VaultAttachmentStore::isMissing(const Uuid& attachmentID)
{
    std::lock_guard guard(m_lock);
    return m_missing.count(attachmentID) != 0;
}

} // namespace pelk
