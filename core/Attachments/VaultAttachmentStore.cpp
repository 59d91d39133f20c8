/*
 * Takes attachments in as sealed blobs, opens them again, installs blobs that arrive already
 * sealed, and deletes them. Intake begins a work, seals the plaintext into a partial file in the
 * blob folder and then moves it to the name made from the attachment's id, so the final name
 * appears only once the blob is finished. Reading unwraps the content key with the work's wrapping
 * key and streams the chunks through BlobReader. Raising m_epoch in purge() makes the store refuse
 * works begun before it, and close() also drops the wrapping key, after which no work can begin.
 */
#include "core/Attachments/VaultAttachmentStore.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Attachments/BlobWriter.h"
#include "core/Attachments/VaultAttachmentStore+Internal.h"
#include "core/Model/BackupError.h"
#include "core/Model/DrawerFiles.h"
#include "core/Model/PortableError.h"
#include "core/Platform/PrivateFolders.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Vault/ProcessScratch.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk {

namespace {

// Buffer size of the file loops in prepare() and installSealedBlob(): it bounds their memory and
// how much is read between two cancellation checks.
constexpr std::size_t pieceBytes = 1048576;

// Finishes a work when the operation that admitted it returns, whatever the
// outcome.
struct FinishOnExit {
    // A share of its own, so the work is still alive when the destructor runs.
    std::shared_ptr<AttachmentWork> work;
    ~FinishOnExit()
    {
        if (work)
            work->finish();
    }
};

Error unsafeFileName() { return PortableError::invalid("unsafe attachment file name"); }

} // namespace

// Built with make_shared because works, holds and leases are handed weak_from_this(), which is
// empty unless a shared_ptr owns the store.
std::shared_ptr<VaultAttachmentStore>
VaultAttachmentStore::make(const std::filesystem::path& directory, SourceConnections::Registry connections,
                           SecretBytes wrappingKey, std::shared_ptr<AttachmentKeyring> keyring,
                           std::filesystem::path temporaryRoot, TransferSpace::CapacityProbe capacity)
{
    return std::make_shared<VaultAttachmentStore>(Passkey{}, directory, std::move(connections), std::move(wrappingKey),
                                                  std::move(keyring), std::move(temporaryRoot), std::move(capacity));
}

// m_materialized is derived from m_temporaryRoot, which works only because the header declares
// m_temporaryRoot first: members are initialized in declaration order. The random UUID gives each
// store its own plaintext folder, so purging one store leaves the copies of another store in the
// same process alone.
VaultAttachmentStore::VaultAttachmentStore(Passkey, const std::filesystem::path& directory,
                                           SourceConnections::Registry connections, SecretBytes wrappingKey,
                                           std::shared_ptr<AttachmentKeyring> keyring,
                                           std::filesystem::path temporaryRoot, TransferSpace::CapacityProbe capacity)
    : m_root(directory / DrawerFiles::attachments)
    , m_connections(std::move(connections))
    , m_temporaryRoot(std::move(temporaryRoot))
    , m_materialized(ProcessScratch(m_temporaryRoot).root() / Uuid::random().upper())
    , m_wrappingKey(std::move(wrappingKey))
    , m_keyring(std::move(keyring))
    , m_capacity(std::move(capacity))
{
    // A failure shows when a blob is written there.
    (void)PrivateFolders::make(m_root);
    sweepAbandonedMaterializations(m_temporaryRoot);
    removePartialsOfDeadProcesses();
}

// By now weak references to the store can no longer be locked, so the release action of a lease
// finds no store and does nothing. The folders still go, because purge() removes them itself.
VaultAttachmentStore::~VaultAttachmentStore() { purge(); }

void VaultAttachmentStore::sweepAbandonedMaterializations(const std::filesystem::path& temporaryRoot)
{
    constexpr std::string_view prefix = ProcessScratch::rootPrefix;
    // A root that cannot be listed counts as empty, so the sweep does nothing instead of failing.
    for (const std::string& name : FileTree::listNames(temporaryRoot).valueOr({})) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (name.rfind(prefix, 0) != 0)
            continue;
        // "pelk-portable-<UUID>" and the like are no process folders.
        const auto pid = attachment_store::readProcessID(std::string_view(name).substr(prefix.size()));
        // A name that yields no process id is left alone, and so is the folder of a process that
        // is still there, whose plaintext may be in use.
        if (pid && attachment_store::processIsGone(*pid))
            (void)FileTree::removeTree(temporaryRoot / name);
    }
}

// Reads the names that temporaryBlobPath() builds: the partial prefix, the process id, a hyphen
// and a UUID. Only the process id decides whether the file goes.
void VaultAttachmentStore::removePartialsOfDeadProcesses()
{
    for (const std::string& name : FileTree::listNames(m_root).valueOr({})) {
        std::string_view rest = name;
        if (!rest.starts_with(DurableFile::partialPrefix))
            continue;
        rest.remove_prefix(DurableFile::partialPrefix.size());
        std::vector<std::string_view> pieces;
        // Splits at hyphens and drops empty pieces: "4711-AB--CD" gives "4711", "AB" and "CD".
        while (!rest.empty()) {
            const auto hyphen = rest.find('-');
            const std::string_view piece = rest.substr(0, hyphen);
            if (!piece.empty())
                pieces.push_back(piece);
            // The last piece has no hyphen after it. Without the npos case, hyphen + 1 would wrap
            // to 0, rest would stay the same and the loop would never end.
            rest = hyphen == std::string_view::npos ? std::string_view() : rest.substr(hyphen + 1);
        }
        // A process id with nothing after it is not a name temporaryBlobPath() makes, so the file
        // is kept.
        if (pieces.size() < 2)
            continue;
        // The writer may still be running, this process included.
        const auto pid = attachment_store::readProcessID(pieces[0]);
        if (pid && attachment_store::processIsGone(*pid)) {
            std::error_code removal;
            std::filesystem::remove(m_root / name, removal);
        }
    }
}

// Partials lie in the blob folder itself, so publishing is a move within one directory. The
// process id lets removePartialsOfDeadProcesses() judge the file later, and the UUID keeps
// simultaneous intakes apart.
std::filesystem::path VaultAttachmentStore::temporaryBlobPath() const
{
    return m_root
           / (std::string(DurableFile::partialPrefix) + attachment_store::processIDText() + "-"
              + Uuid::random().upper());
}

std::filesystem::path VaultAttachmentStore::blobPath(const Uuid& attachmentID) const
{
    return m_root / attachmentID.upper();
}

// Unwraps with the key the work carries, not with m_wrappingKey, so the store lock is not needed
// here. An attachment without a wrapped key fails with missingKey.
Result<SecretBytes> VaultAttachmentStore::contentKey(AttachmentWork& work, const Uuid& attachmentID)
{
    if (work.isCancelled())
        return BackupError::cancelled();
    PELK_TRY_ASSIGN(std::optional<Bytes> wrapped, m_keyring->wrappedKey(attachmentID));
    if (!wrapped)
        return AttachmentStoreError::missingKey(attachmentID);
    return attachment_store::unwrapKey(*wrapped, work.wrappingKey());
}

// MARK: intake

Result<KeptAttachment> VaultAttachmentStore::keep(ByteView data, const std::string& fileName,
                                                  const ContentType& contentType, const std::string& title)
{
    // Checked before a work begins, so a bad name costs neither an admission nor a file.
    if (!AttachmentFileName::isValid(fileName))
        return unsafeFileName();
    PELK_TRY_ASSIGN(std::shared_ptr<AttachmentWork> work, beginWork(AttachmentWork::Kind::intake));
    // From here on every return finishes the work, which deletes the paths still registered for
    // it. The result of publishStep() is built before this runs, so a published blob is no longer
    // among them.
    FinishOnExit finishing{work};

    PELK_TRY_ASSIGN(const SecretBytes key, Crypto::randomKey());
    StashAttachment attachment;
    attachment.title = title;
    attachment.fileName = fileName;
    attachment.contentType = contentType;
    attachment.byteSize = static_cast<std::int64_t>(data.size());

    const std::filesystem::path temporary = temporaryBlobPath();
    std::optional<BlobWriter> writer;
    // The path is registered before the file is created, both under one lock. A purge therefore
    // comes either first, and this step is refused, or afterwards, and finds the path to delete.
    PELK_TRY(protect(*work, [&]() -> Status {
        m_workPaths[work->id()].insert(temporary);
        PELK_TRY_ASSIGN(BlobWriter created, BlobWriter::create(temporary, key));
        writer.emplace(std::move(created));
        return success();
    }));
    PELK_TRY(writer->append(data));
    PELK_TRY(writer->finish());
    PELK_TRY_ASSIGN(Bytes wrapped, attachment_store::wrapKey(key, work->wrappingKey()));
    return publishStep(PreparedAttachment{KeptAttachment{attachment, std::move(wrapped)}, temporary, work});
}

Result<KeptAttachment> VaultAttachmentStore::keep(const PendingAttachment& pending, const std::string& title)
{
    PELK_TRY_ASSIGN(std::shared_ptr<AttachmentWork> work, beginWork(AttachmentWork::Kind::intake));
    // prepare() leaves the work open for its caller, which here is this function.
    FinishOnExit finishing{work};
    PELK_TRY_ASSIGN(PreparedAttachment prepared, prepare(pending, title, *work, {}));
    return publishStep(prepared);
}

// Seals the file into a partial and returns it unpublished. The partial stays registered with the
// work until publishStep() moves it; if the work ends first, the partial is deleted and a later
// publish is refused.
Result<PreparedAttachment> VaultAttachmentStore::prepare(const PendingAttachment& pending, const std::string& title,
                                                         AttachmentWork& work, const AttachmentProgress& progress)
{
    if (!AttachmentFileName::isValid(pending.fileName))
        return unsafeFileName();
    const std::int64_t expected = pending.byteSize;
    // A size of exactly singleBytes is still accepted; a negative one is refused with the same
    // error.
    if (expected < 0 || expected > AttachmentLimits::singleBytes)
        return ChunkedBlobError::tooLarge();
    // The blob adds its header and a tag per chunk of at most 1 MiB; the
    // allowance is never smaller than that.
    const std::int64_t allowance = expected + expected / 65536 + 32;
    // For 1048576 expected bytes the allowance is 1048576 + 16 + 32 = 1048624; for an empty file
    // it is 32.
    if (m_capacity)
        PELK_TRY(TransferSpace::require(allowance, m_root, m_capacity));
    else
        PELK_TRY(TransferSpace::require(allowance, m_root));

    PELK_TRY_ASSIGN(const SecretBytes key, Crypto::randomKey());
    const std::filesystem::path temporary = temporaryBlobPath();
    std::optional<BlobWriter> writer;
    PELK_TRY(protect(work, [&]() -> Status {
        m_workPaths[work.id()].insert(temporary);
        PELK_TRY_ASSIGN(BlobWriter created, BlobWriter::create(temporary, key));
        writer.emplace(std::move(created));
        return success();
    }));

    const FileIO::Descriptor source(::open(pending.sourceURL.c_str(), O_RDONLY | O_CLOEXEC));
    // The partial already exists at this point; it is registered, so it goes when the work ends.
    if (!source.valid())
        return posixError("open", pending.sourceURL.string());

    Bytes piece(pieceBytes);
    for (;;) {
        PELK_TRY_ASSIGN(const std::size_t count,
                        FileIO::readUpTo(source.get(), piece.data(), piece.size(), pending.sourceURL));
        if (count == 0)
            break;
        if (work.isCancelled())
            return BackupError::cancelled();
        // Tested before the piece is sealed, so the blob never outgrows the space asked for above.
        // With 1500000 expected and 1048576 sealed, a piece of 451424 bytes still fits and one of
        // 451425 fails.
        if (writer->byteSize() + static_cast<std::int64_t>(count) > expected)
            return AttachmentStoreError::sourceGrew();
        PELK_TRY(writer->append(ByteView(piece.data(), count)));
        if (progress)
            progress(writer->byteSize());
    }
    // Covers a cancellation during the last piece, and an empty source, for which the loop never
    // asks.
    if (work.isCancelled())
        return BackupError::cancelled();
    PELK_TRY(writer->finish());

    StashAttachment attachment;
    attachment.title = title;
    attachment.fileName = pending.fileName;
    attachment.contentType = pending.contentType;
    // What was actually read: a file that shrank is taken in as it is now.
    attachment.byteSize = writer->byteSize();
    PELK_TRY_ASSIGN(Bytes wrapped, attachment_store::wrapKey(key, work.wrappingKey()));
    // The result shares the work, which keeps it alive until the caller publishes.
    return PreparedAttachment{KeptAttachment{attachment, std::move(wrapped)}, temporary, work.shared_from_this()};
}

Result<KeptAttachment> VaultAttachmentStore::publish(const PreparedAttachment& prepared)
{
    return publishStep(prepared);
}

// Moves the partial to its final name and flushes the folder in one protected step, so no purge
// can fall between the acceptance check and the move.
Result<KeptAttachment> VaultAttachmentStore::publishStep(const PreparedAttachment& prepared)
{
    if (!prepared.work)
        return BackupError::cancelled();
    AttachmentWork& work = *prepared.work;
    const Status published = protect(work, [&]() -> Status {
        // Never over an existing blob: a second publish, or an id that is
        // already taken, fails instead of replacing sealed bytes.
        PELK_TRY(FileMove::withoutReplacing(prepared.temporary, blobPath(prepared.kept.attachment.id)));
        // The blob keeps its final name even if this flush fails; without a
        // row naming it, the next reconciliation removes it.
        PELK_TRY(DurableFile::synchronizeDirectory(m_root));
        // Reached only after both steps succeed. If the move fails, the partial stays registered
        // and is deleted with the work; if only the flush fails, the registered name no longer
        // exists and the moved blob is untouched.
        m_workPaths[work.id()].erase(prepared.temporary);
        return success();
    });
    if (!published)
        return published.error();
    return prepared.kept;
}

// MARK: reading

Result<Bytes> VaultAttachmentStore::decryptedData(const StashAttachment& attachment)
{
    // The whole plaintext is held in memory, so the recorded size is limited before any work
    // begins.
    if (attachment.byteSize > AttachmentLimits::thumbnailBytes)
        return ChunkedBlobError::tooLarge(AttachmentLimits::thumbnailBytes);
    PELK_TRY_ASSIGN(std::shared_ptr<AttachmentWork> work, beginWork(AttachmentWork::Kind::plaintext));
    FinishOnExit finishing{work};
    PELK_TRY_ASSIGN(const SecretBytes key, contentKey(*work, attachment.id));

    Bytes plaintext;
    // A negative size cast to size_t would ask for an enormous reservation.
    if (attachment.byteSize > 0)
        plaintext.reserve(static_cast<std::size_t>(attachment.byteSize));
    const auto read = BlobReader::read(
        blobPath(attachment.id), key, attachment.byteSize, [&work] { return work->isCancelled(); },
        [&plaintext](ByteView chunk) -> Status {
            plaintext.insert(plaintext.end(), chunk.begin(), chunk.end());
            return success();
        },
        BlobDigest::skip);
    // Chunks collected before a failure are dropped with the local buffer; the caller gets all of
    // the plaintext or none.
    if (!read)
        return read.error();
    return plaintext;
}

Result<Digest> VaultAttachmentStore::verifiedBlobDigest(const Uuid& attachmentID)
{
    // An intake work: a plaintext purge must not stop a proof that yields no
    // plaintext.
    PELK_TRY_ASSIGN(std::shared_ptr<AttachmentWork> work, beginWork(AttachmentWork::Kind::intake));
    FinishOnExit finishing{work};
    // Fetched directly and not through contentKey(), because verifiedDigest() takes the wrapped
    // key and unwraps it itself.
    PELK_TRY_ASSIGN(std::optional<Bytes> wrapped, m_keyring->wrappedKey(attachmentID));
    if (!wrapped)
        return AttachmentStoreError::missingKey(attachmentID);
    PELK_TRY_ASSIGN(std::optional<std::int64_t> size, m_keyring->attachmentByteSize(attachmentID));
    return verifiedDigest(blobPath(attachmentID), *wrapped, work->wrappingKey(), size,
                          [&work] { return work->isCancelled(); });
}

Result<Digest> VaultAttachmentStore::verifiedDigest(const std::filesystem::path& blob, ByteView wrappedKey,
                                                    ByteView wrapping, std::optional<std::int64_t> expectedSize,
                                                    const BlobReader::CancellationPoll& isCancelled)
{
    PELK_TRY_ASSIGN(const SecretBytes key, attachment_store::unwrapKey(wrappedKey, wrapping));
    // An empty poll is replaced by one that never cancels.
    const BlobReader::CancellationPoll poll = isCancelled ? isCancelled : [] { return false; };
    // The sink throws the plaintext away, since opening the chunks is the check. BlobDigest::skip
    // is not passed here, because the digest is the result.
    PELK_TRY_ASSIGN(BlobReadResult read,
                    BlobReader::read(blob, key, expectedSize, poll, [](ByteView) -> Status { return success(); }));
    return read.digest;
}

// MARK: sync

std::optional<std::filesystem::path> VaultAttachmentStore::sealedBlob(const Uuid& attachmentID)
{
    // Takes neither a lock nor a work, so the answer holds only for the moment: forget() may
    // delete the blob right after.
    const std::filesystem::path path = blobPath(attachmentID);
    struct stat st { };
    // Only a regular file is handed out: a link would be uploaded through.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return path;
}

Status VaultAttachmentStore::installSealedBlob(const std::filesystem::path& source, const Uuid& attachmentID,
                                               ByteView digest)
{
    return installSealedBlob(source, attachmentID, digest, {});
}

Status VaultAttachmentStore::installSealedBlob(const std::filesystem::path& source, const Uuid& attachmentID,
                                               ByteView digest, const CancellationPoll& isCancelled)
{
    const std::filesystem::path destination = blobPath(attachmentID);
    // A blob that is already there is kept and counts as success, so repeating an installation
    // changes nothing; the digest is not consulted.
    if (FileTree::existsNoFollow(destination))
        return success();

    const std::filesystem::path temporary = temporaryBlobPath();
    auto created = FileIO::createExclusive(temporary, 0600, FileIO::ExactMode::bestEffort);
    if (!created)
        return FileError(FileError::Code::fileWriteUnknown);
    FileIO::Descriptor output = std::move(created).value();
    bool moved = false;
    // No work knows this partial, so this guard deletes it on each early return. It refers to
    // moved and does not copy it, and so sees the value at exit.
    struct RemoveUnlessMoved {
        const std::filesystem::path& path;
        const bool& moved;
        ~RemoveUnlessMoved()
        {
            if (!moved)
                ::unlink(path.c_str());
        }
    } cleanup{temporary, moved};

    const FileIO::Descriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.valid())
        return posixError("open", source.string());

    Sha256 hash;
    Bytes piece(pieceBytes);
    for (;;) {
        PELK_TRY_ASSIGN(const std::size_t count, FileIO::readUpTo(input.get(), piece.data(), piece.size(), source));
        if (count == 0)
            break;
        if (isCancelled && isCancelled())
            return BackupError::cancelled();
        const ByteView bytes(piece.data(), count);
        // Hashes the same buffer that is written, so the digest describes the copy even if the
        // source changes during the loop.
        hash.update(bytes);
        PELK_TRY(FileIO::writeAll(output.get(), bytes, temporary));
    }
    PELK_TRY_ASSIGN(const Digest actual, hash.finish());
    // Compared before the move, so bytes that do not match never get the final name. A digest of
    // another length is refused first, and constantTimeEqual sees only equal lengths.
    if (digest.size() != actual.size() || !Crypto::constantTimeEqual(actual, digest))
        return ChunkedBlobError::invalid();
    // The order matters: the content is flushed before the move gives it its final name, and the
    // folder after it, so that a crash should not leave that name on unwritten bytes.
    PELK_TRY(DurableFile::synchronize(output.get()));
    PELK_TRY(output.close(temporary));
    PELK_TRY(FileMove::withoutReplacing(temporary, destination));
    // Set as soon as the move succeeds, since the temporary name is then free; a failing folder
    // flush leaves the installed blob in place.
    moved = true;
    PELK_TRY(DurableFile::synchronizeDirectory(m_root));
    std::lock_guard guard(m_lock);
    // Lets isMissing() answer correctly at once, without waiting for the next reconcile() or
    // refreshMissing().
    m_missing.erase(attachmentID);
    return success();
}

// MARK: deletion and purges

void VaultAttachmentStore::forget(const Uuid& attachmentID)
{
    {
        // The holds are checked and the id deferred under one lock, so update(), which walks
        // m_deferred under the same lock, cannot miss it.
        std::lock_guard guard(m_lock);
        m_missing.erase(attachmentID);
        for (const auto& [token, coverage] : m_holds) {
            if (coverage.covers(attachmentID)) {
                // One covering hold is enough to keep the blob. update() deletes it once no
                // remaining hold covers it.
                m_deferred.insert(attachmentID);
                return;
            }
        }
    }
    // A blob that is already gone is no error, and other failures are ignored: a file left behind
    // is removed by reconcile() once its id is no longer known.
    std::error_code ec;
    std::filesystem::remove(blobPath(attachmentID), ec);
}

void VaultAttachmentStore::purge()
{
    std::vector<std::shared_ptr<AttachmentLease>> taken;
    {
        std::lock_guard guard(m_lock);
        // A work begun at epoch 0 is refused by acceptsLocked() once this makes it 1. Works begun
        // later carry the new number, so the store stays usable after a purge.
        ++m_epoch;
        // The leases are moved out so they can be released after the lock is dropped.
        for (auto& [identity, lease] : m_leases)
            taken.push_back(std::move(lease));
        m_leases.clear();
        // Files are deleted while the lock is held, so a protected step cannot create another one
        // in between.
        const auto paths = std::exchange(m_workPaths, {});
        m_workKinds.clear();
        for (const auto& [id, set] : paths) {
            for (const auto& path : set)
                (void)FileTree::removeTree(path);
        }
        (void)FileTree::removeTree(m_materialized);
    }
    // A release action takes the store lock again.
    for (const auto& lease : taken)
        lease->release();
}

void VaultAttachmentStore::close()
{
    {
        std::lock_guard guard(m_lock);
        // beginWork() tests the key under this lock, so no work can begin between here and the
        // purge.
        m_wrappingKey.reset();
        // Deferred deletions are dropped, not carried out: the next
        // reconciliation removes those blobs as orphans.
        m_holds.clear();
        m_deferred.clear();
    }
    // Called outside the block because purge() takes m_lock itself, and a std::mutex must not be
    // locked twice by one thread.
    purge();
}

} // namespace pelk
