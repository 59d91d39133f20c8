/*
 * Keeps a backup folder's index of key generations in step with the keys in use. A new key is
 * adopted as current, snapshots sealed with the old one are re-sealed, and old generations are
 * dropped once no snapshot needs them. The calls are meant to follow in that order: adopt, rewrap,
 * canRetire, retire. They share the index file, whose rewrapping entry marks a change of key that
 * has not finished and makes canRetire answer no.
 */
#include "core/Backup/BackupJobs.h"

#include "core/Archive/VaultArchiveError.h"
#include "core/Backup/BackupIndex.h"
#include "core/Platform/Crypto.h"
#include "core/Model/BackupError.h"

namespace pelk {

namespace {

// Only the generation number, salt and rounds enter the index.
BackupIndex::Generation entryOf(const VaultArchive::BackupKey& key)
{
    return {.generation = key.generation, .salt = key.salt, .rounds = key.rounds};
}

// Compares entries built from generation, salt and rounds instead of the number alone, since
// adoptOnQueue() has to replace an entry whose number is the same but whose parameters changed.
bool knows(const BackupIndex& index, const VaultArchive::BackupKey& key)
{
    const BackupIndex::Generation entry = entryOf(key);
    for (const BackupIndex::Generation& known : index.generations)
        if (known == entry)
            return true;
    return false;
}

} // namespace

Status BackupJobs::adopt(const VaultArchive::BackupKey& key, const std::optional<VaultArchive::BackupKey>& replacing)
{
    return m_destination->serially([&]() -> Status {
        if (!m_destination->isAvailable())
            return BackupCloudFiles::Failure::disconnected();
        PELK_TRY(m_destination->folder().prepare());
        // The inner method checks neither availability nor the folder layout, so both steps must
        // come first.
        return adoptOnQueue(key, replacing);
    });
}

Status BackupJobs::adoptOnQueue(const VaultArchive::BackupKey& key,
                                const std::optional<VaultArchive::BackupKey>& replacing)
{
    const BackupFolder& folder = m_destination->folder();
    PELK_TRY_ASSIGN(std::optional<BackupIndex> loaded, BackupIndex::load(folder.index()));
    if (!loaded) {
        BackupIndex index;
        index.format = 1;
        // A folder named by a UUID passes that id on to the index; with any other name the writer
        // gets a random one.
        index.writerID = Uuid::parse(folder.directory().filename().string()).value_or(Uuid::random());
        index.generations = {entryOf(key)};
        index.currentGeneration = key.generation;
        return index.save(folder.index());
    }
    BackupIndex index = std::move(*loaded);
    // Naming the same generation as the replaced one is not a change of key and starts no re-wrap.
    const bool replacesOther = replacing && replacing->generation != key.generation;
    if (knows(index, key) && key.generation == index.currentGeneration) {
        // Adopting the current key again is normally a no-op, also while a re-wrap is already
        // noted. Otherwise the snapshots are searched for one still sealed with the old
        // generation. The first match is enough to note the re-wrap, and snapshots whose manifest
        // cannot be read are passed over.
        if (!replacesOther || index.rewrapping)
            return success();
        PELK_TRY_ASSIGN(std::vector<std::filesystem::path> snapshots, folder.checkedSnapshotFiles());
        for (const std::filesystem::path& snapshot : snapshots) {
            Result<VaultArchive::Manifest> manifest = VaultArchive::inspect(snapshot);
            if (manifest && manifest->keyGeneration == replacing->generation) {
                index.rewrapping = BackupIndex::Rewrap{.from = replacing->generation, .to = key.generation, .done = {}};
                return index.save(folder.index());
            }
        }
        return success();
    }
    // The current generation never steps back: with 5 current, key 3 is refused. Key 5 with
    // another salt gets past this test and replaces its entry below.
    if (key.generation < index.currentGeneration)
        return BackupError::olderGeneration(key.generation, index.currentGeneration);
    // Removing the old entry first keeps a single entry for this generation.
    std::erase_if(index.generations,
                  [&](const BackupIndex::Generation& entry) { return entry.generation == key.generation; });
    index.generations.push_back(entryOf(key));
    if (replacesOther)
        index.rewrapping = BackupIndex::Rewrap{.from = replacing->generation, .to = key.generation, .done = {}};
    index.currentGeneration = key.generation;
    // The new entry, the re-wrap mark and the current number go out in one save, so the new key is
    // not written as current without its mark.
    return index.save(folder.index());
}

} // namespace pelk

namespace pelk {

namespace {

// Archive and cipher failures that make one snapshot impossible to re-seal;
// anything else (a read or write failure of the disk) stops the re-wrap.
bool cannotBeResealed(const Error& error)
{
    if (error.is<CryptoError>())
        return true;
    const VaultArchiveError* archive = error.as<VaultArchiveError>();
    if (!archive)
        return false;
    // The listed codes stop the whole re-wrap. A code added to the enum later falls into the
    // default, where the snapshot is recorded as unreadable and skipped.
    switch (archive->code) {
    case VaultArchiveError::Code::cannotRead:
    case VaultArchiveError::Code::cannotWrite:
    case VaultArchiveError::Code::emptyPassword:
    case VaultArchiveError::Code::isSnapshot:
        return false;
    default:
        return true;
    }
}

} // namespace

// Gives true when the pass is complete, false when cancelled, and an error when the disk or the
// index fails. Calling it again is fine: snapshots already re-sealed carry the new generation and
// are passed over.
Result<bool> BackupJobs::rewrap(const VaultArchive::BackupKey& from, const VaultArchive::BackupKey& to,
                                const IsCancelled& isCancelled)
{
    return m_destination->serially([&]() -> Result<bool> {
        const BackupFolder& folder = m_destination->folder();
        PELK_TRY_ASSIGN(std::optional<BackupIndex> loaded, BackupIndex::load(folder.index()));
        if (!loaded)
            return true;
        BackupIndex index = std::move(*loaded);
        VerificationLedger ledger = VerificationLedger::load(m_destination->ledgerURL());
        const IsCancelled poll = isCancelled ? isCancelled : IsCancelled(VaultArchive::neverCancelled);

        auto run = [&]() -> Result<bool> {
            PELK_TRY_ASSIGN(const std::vector<std::filesystem::path> snapshots, folder.checkedSnapshotFiles());
            for (const std::filesystem::path& snapshot : snapshots) {
                if (poll())
                    return false;
                // The lambda keeps a failure within this one snapshot, so the code after it can
                // decide between going on, stopping and failing.
                Status handled = [&]() -> Status {
                    PELK_TRY_ASSIGN(const VaultArchive::Manifest manifest, VaultArchive::inspect(snapshot));
                    if (manifest.keyGeneration != from.generation)
                        return success();
                    PELK_TRY(VaultArchive::rewrapSnapshot(snapshot, from, to, poll, *m_services.clock));
                    if (manifest.snapshotID && index.rewrapping)
                        index.rewrapping->done.push_back(*manifest.snapshotID);
                    // Saved after each snapshot, so the progress noted so far outlives an
                    // interruption.
                    return index.save(folder.index());
                }();
                if (handled)
                    continue;
                if (isCancellation(handled.error()))
                    return false;
                if (!cannotBeResealed(handled.error()))
                    return handled.error();
                if (const auto identity = BackupFiles::identity(snapshot))
                    ledger.snapshots[snapshot.filename().string()] = {.size = identity->size,
                                                                      .modified = identity->modified,
                                                                      .verifiedAt = std::nullopt,
                                                                      .readable = false,
                                                                      .failure = handled.error().description()};
            }
            // The mark also goes when some snapshots could not be re-sealed. The old key is still
            // held, because canRetire() reads the manifests itself and finds the old generation
            // there.
            index.rewrapping.reset();
            PELK_TRY(index.save(folder.index()));
            return true;
        };
        Result<bool> finished = run();
        (void)ledger.save(m_destination->ledgerURL());
        return finished;
    });
}

Result<bool> BackupJobs::canRetire(const std::set<std::int64_t>& generations, const VaultArchive::BackupKey& current)
{
    return m_destination->serially([&]() -> Result<bool> {
        if (!m_destination->isAvailable())
            return BackupCloudFiles::Failure::disconnected();
        const BackupFolder& folder = m_destination->folder();
        PELK_TRY_ASSIGN(std::optional<BackupIndex> index, BackupIndex::load(folder.index()));
        // The given key must be the current one, with the same parameters as in the index, and no
        // re-wrap may be open.
        if (!index || index->currentGeneration != current.generation || !knows(*index, current) || index->rewrapping)
            return false;
        PELK_TRY_ASSIGN(const std::vector<std::filesystem::path> snapshots, folder.checkedSnapshotFiles());
        for (const std::filesystem::path& snapshot : snapshots) {
            PELK_TRY_ASSIGN(const VaultArchive::Manifest manifest, VaultArchive::inspect(snapshot));
            // A snapshot without a generation cannot be tied to a key that stays, so it counts as
            // a no. A manifest that cannot be read ends in an error, not in a yes.
            if (!manifest.keyGeneration || generations.count(*manifest.keyGeneration) != 0)
                return false;
        }
        return true;
    });
}

// Does not look at the snapshots, so canRetire() has to have said yes for the same generations
// first.
Status BackupJobs::retire(const std::set<std::int64_t>& generations)
{
    return m_destination->serially([&]() -> Status {
        const BackupFolder& folder = m_destination->folder();
        PELK_TRY_ASSIGN(std::optional<BackupIndex> index, BackupIndex::load(folder.index()));
        if (!index)
            return success();
        // The current generation stays even if it is named. From 3, 4 and 5 with 5 current,
        // retiring 4 and 5 leaves 3 and 5.
        std::erase_if(index->generations, [&](const BackupIndex::Generation& entry) {
            return entry.generation != index->currentGeneration && generations.count(entry.generation) != 0;
        });
        return index->save(folder.index());
    });
}

} // namespace pelk
