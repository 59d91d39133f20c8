/*
 * Writes, opens and re-seals backup snapshots on top of the general archive functions. A snapshot
 * is not sealed with the backup key itself but with a key derived from it and the snapshot's own
 * salt, which the manifest carries. Reading therefore goes from the manifest to the backup key,
 * stored or stretched from a password, and then to the snapshot key. Rewrapping joins both halves:
 * it unpacks with one backup key and writes the same files back with another.
 */
#include "core/Archive/VaultArchive.h"

#include "core/Platform/FileTree.h"

namespace pelk::VaultArchive {

namespace {

// The stored key opens only snapshots of its own generation, salt and rounds;
// anything else is another generation's, and no chunk is read.
KeyChooser storedKeyChooser(const BackupKey& backupKey)
{
    // Holds the backup key by reference, so the key must outlive the chooser.
    return [&backupKey](const Manifest& m) -> Result<SecretBytes> {
        if (!m.isSnapshot())
            return VaultArchiveError::notASnapshot();
        // A manifest without a generation matches no key, not even one of generation 0, though the
        // error then reports 0.
        const bool sameGeneration = m.keyGeneration && *m.keyGeneration == backupKey.generation;
        if (m.salt != backupKey.salt || m.rounds != backupKey.rounds || !sameGeneration)
            return VaultArchiveError::otherGeneration(m.keyGeneration.value_or(0));
        return snapshotKey(backupKey.key, m.snapshotSalt.value_or(Bytes{}));
    };
}

} // namespace

Status writeSnapshot(const std::vector<FileToArchive>& files, ByteView rootKey,
                     std::optional<std::int64_t> schemaVersion, const SnapshotIdentity& identity,
                     const BackupKey& backupKey, std::optional<Date> rewrappedAt, const IsCancelled& isCancelled,
                     const std::filesystem::path& destination)
{
    return writeSnapshot(files, rootKey, schemaVersion, identity, backupKey, rewrappedAt, isCancelled, destination,
                         FileMover::system());
}

Status writeSnapshot(const std::vector<FileToArchive>& files, ByteView rootKey,
                     std::optional<std::int64_t> schemaVersion, const SnapshotIdentity& identity,
                     const BackupKey& backupKey, std::optional<Date> rewrappedAt, const IsCancelled& isCancelled,
                     const std::filesystem::path& destination, const FileMover& mover)
{
    Manifest manifest;
    manifest.format = snapshotFormat;
    manifest.createdAt = identity.createdAt;
    manifest.schemaVersion = schemaVersion;
    manifest.salt = backupKey.salt;
    manifest.rounds = backupKey.rounds;
    manifest.kind = Manifest::Kind::snapshot;
    manifest.snapshotID = identity.id;
    manifest.revision = identity.revision;
    manifest.reason = identity.reason;
    manifest.keyGeneration = backupKey.generation;
    // New for each write, so snapshots under the same backup key are still sealed with different
    // keys, and a rewrapped one does not reuse its former salt.
    PELK_TRY_ASSIGN(manifest.snapshotSalt, random(saltBytes));
    // Left unset for a snapshot that was not rewrapped; createdAt keeps the identity's time in
    // either case.
    if (rewrappedAt)
        manifest.rewrappedAt = rewrappedAt->toMillis();
    PELK_TRY_ASSIGN(const SecretBytes key, snapshotKey(backupKey.key, *manifest.snapshotSalt));
    return write(files, rootKey, manifest, key, isCancelled, destination, mover);
}

Result<Restored> readSnapshot(const std::filesystem::path& snapshot, std::string_view password,
                              const std::filesystem::path& directory, const IsCancelled& isCancelled)
{
    // The password is stretched with the manifest's salt and rounds, so no stored key is needed
    // and the generation is not compared.
    return open(snapshot, directory, createDirectories, isCancelled, [&](const Manifest& m) -> Result<SecretBytes> {
        if (!m.isSnapshot())
            return VaultArchiveError::notASnapshot();
        PELK_TRY_ASSIGN(const SecretBytes backupKey, derive(password, m.salt, m.rounds));
        return snapshotKey(backupKey, m.snapshotSalt.value_or(Bytes{}));
    });
}

Result<Restored> readSnapshot(const std::filesystem::path& snapshot, const BackupKey& backupKey,
                              const std::filesystem::path& directory, const IsCancelled& isCancelled)
{
    return open(snapshot, directory, createDirectories, isCancelled, storedKeyChooser(backupKey));
}

Status rewrapSnapshot(const std::filesystem::path& snapshot, const BackupKey& from, const BackupKey& to,
                      const IsCancelled& isCancelled, const Clock& clock)
{
    // The unpacked copy lies in a private folder on the snapshot's volume,
    // beside it, and is removed whatever happens.
    PELK_TRY_ASSIGN(const ReplacementDirectory replacement,
                    makeReplacementDirectory(snapshot, FileMover::system(), "contents"));
    // The folder's claim lives in `replacement`, which stays in scope to the end, so a sweep finds
    // the folder locked while it is in use.
    const std::filesystem::path& work = replacement.path;

    // Wrapped in a lambda so that each early return inside still reaches the removal below.
    auto body = [&]() -> Status {
        const std::filesystem::path contents = work / "contents";
        // Fails if the snapshot does not belong to `from`, which includes one already rewrapped to
        // a different generation. The snapshot is still untouched then.
        PELK_TRY_ASSIGN(const Restored opened, readSnapshot(snapshot, from, contents, isCancelled));
        const auto identity = opened.manifest.snapshot();
        if (!identity)
            return VaultArchiveError::damaged("it does not say which snapshot it is");
        std::vector<FileToArchive> files;
        // The archived name is carried over as it stands, while the unpacked file is looked up
        // with its UUID in upper case.
        for (const Entry& entry : opened.entries)
            files.push_back({entry.name, contents / canonicalName(entry.name)});
        // The destination is the snapshot just read. It is replaced only once the new archive is
        // complete, so a failure or cancellation before that leaves the old one in place.
        return writeSnapshot(files, opened.rootKey, opened.manifest.schemaVersion, *identity, to, clock.now(),
                             isCancelled, snapshot);
    };
    // Kept aside so that a failed removal does not hide or replace the outcome of the rewrap.
    Status result = body();
    (void)FileTree::removeTree(work);
    return result;
}

} // namespace pelk::VaultArchive
