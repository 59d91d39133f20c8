#include "core/Backup/BackupJobs.h"

#include "core/Backup/BackupIndex.h"
#include "core/Model/BackupError.h"

namespace pelk {

namespace {

BackupIndex::Generation entryOf(const VaultArchive::BackupKey& key)
{
    return {.generation = key.generation, .salt = key.salt, .rounds = key.rounds};
}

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
        index.writerID = Uuid::parse(folder.directory().filename().string()).value_or(Uuid::random());
        index.generations = {entryOf(key)};
        index.currentGeneration = key.generation;
        return index.save(folder.index());
    }
    BackupIndex index = std::move(*loaded);
    const bool replacesOther = replacing && replacing->generation != key.generation;
    if (knows(index, key) && key.generation == index.currentGeneration) {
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
    if (key.generation < index.currentGeneration)
        return BackupError::olderGeneration(key.generation, index.currentGeneration);
    std::erase_if(index.generations,
                  [&](const BackupIndex::Generation& entry) { return entry.generation == key.generation; });
    index.generations.push_back(entryOf(key));
    if (replacesOther)
        index.rewrapping = BackupIndex::Rewrap{.from = replacing->generation, .to = key.generation, .done = {}};
    index.currentGeneration = key.generation;
    return index.save(folder.index());
}

} // namespace pelk
