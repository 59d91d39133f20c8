#include "core/Archive/VaultArchive.h"
#include "core/Archive/ArchiveWriting.h"

#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::VaultArchive {

namespace {

std::filesystem::path folderOf(const std::filesystem::path& path)
{
    return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

// ".<name>.partial": the hidden sibling a file is written to before it is
// renamed into place.
std::string partialName(const std::filesystem::path& destination)
{
    return "." + destination.filename().string() + ".partial";
}

// The rename could not cross volumes: copy beside the destination, flush,
// and rename there, so the destination is still replaced in one step.
Status moveAcrossVolumes(const std::filesystem::path& from, const std::filesystem::path& to)
{
    const std::filesystem::path copy = folderOf(to) / (partialName(to) + "-" + Uuid::random().upper());
    bool renamed = false;
    auto body = [&]() -> Status {
        PELK_TRY_ASSIGN(FileHandle source, FileHandle::openForReading(from));
        PELK_TRY_ASSIGN(FileHandle target, FileHandle::createExclusive(copy, 0600));
        Bytes piece(chunkBytes);
        for (;;) {
            PELK_TRY_ASSIGN(const std::size_t n, source.read(piece.data(), piece.size()));
            if (n == 0)
                break;
            PELK_TRY(target.write(ByteView(piece).first(n)));
        }
        PELK_TRY(target.synchronize());
        PELK_TRY(target.close());
        // The copy lies beside the destination, on its volume.
        PELK_TRY(FileMove::replacing(copy, to));
        renamed = true;
        ::unlink(from.c_str());
        return success();
    };
    Status result = body();
    if (!renamed)
        ::unlink(copy.c_str());
    return result;
}

} // namespace

Result<std::filesystem::path> makeReplacementDirectory(const std::filesystem::path& near, const FileMover& mover)
{
    const std::filesystem::path directory = folderOf(near) / (".pelk-replace-" + Uuid::random().upper());
    PELK_TRY(mover.makeDirectory(directory));
    return directory;
}

Result<PartialFile> partialFile(const std::filesystem::path& destination)
{
    return partialFile(destination, FileMover::system());
}

Result<PartialFile> partialFile(const std::filesystem::path& destination, const FileMover& mover)
{
    std::vector<PartialFile> candidates;
    if (auto directory = makeReplacementDirectory(destination, mover))
        candidates.push_back({*directory / destination.filename(), *directory});
    candidates.push_back({folderOf(destination) / partialName(destination), std::nullopt});

    for (const PartialFile& candidate : candidates) {
        // A stale partial file from a crash is replaced.
        (void)FileTree::removeTree(candidate.file);
        if (FileHandle::createExclusive(candidate.file, 0600).ok())
            return candidate;
        if (candidate.directory)
            (void)FileTree::removeTree(*candidate.directory);
    }
    return VaultArchiveError::cannotWrite(destination);
}

Result<std::int64_t> size(const std::filesystem::path& url)
{
    struct stat st{};
    if (::stat(url.c_str(), &st) != 0)
        return posixError("stat", url.string());
    // Only a regular file has a byte size to archive.
    if (!S_ISREG(st.st_mode))
        return VaultArchiveError::cannotRead(url);
    return static_cast<std::int64_t>(st.st_size);
}

Result<std::string> digest(const std::filesystem::path& url, const IsCancelled& isCancelled)
{
    PELK_TRY_ASSIGN(FileHandle file, FileHandle::openForReading(url));
    Sha256 hash;
    Bytes piece(chunkBytes);
    for (;;) {
        PELK_TRY_ASSIGN(const std::size_t n, file.read(piece.data(), piece.size()));
        if (n == 0)
            break;
        if (isCancelled())
            return BackupError::cancelled();
        hash.update(piece.data(), n);
    }
    PELK_TRY_ASSIGN(const Digest sum, hash.finish());
    return hexEncode(sum);
}

Status write(const std::vector<FileToArchive>& files, ByteView rootKey, const Manifest& manifest, ByteView key,
             const IsCancelled& isCancelled, const std::filesystem::path& destination)
{
    return write(files, rootKey, manifest, key, isCancelled, destination, FileMover::system());
}

Status write(const std::vector<FileToArchive>& files, ByteView rootKey, const Manifest& manifest, ByteView key,
             const IsCancelled& isCancelled, const std::filesystem::path& destination, const FileMover& mover)
{
    if (isCancelled())
        return BackupError::cancelled();
    if (!manifest.schemaVersion || manifest.isPortable())
        return VaultArchiveError::damaged("legacy archive schema is absent");
    std::vector<std::string> names;
    for (const FileToArchive& file : files) {
        if (!isAllowedName(file.name, manifest))
            return VaultArchiveError::unexpectedContent(file.name);
        names.push_back(file.name);
    }
    PELK_TRY(validate(names, manifest));

    const Bytes manifestBytes = toBytes(manifest.encoded());
    Payload payload{SecretBytes(rootKey), {}};
    for (const FileToArchive& file : files) {
        PELK_TRY_ASSIGN(const std::int64_t fileSize, size(file.url));
        PELK_TRY_ASSIGN(std::string fileDigest, digest(file.url, isCancelled));
        payload.entries.push_back({file.name, fileSize, std::move(fileDigest)});
    }
    std::string payloadText = payload.encoded();
    // The reader refuses a manifest or payload past these sizes; writing one
    // would report success for an archive nobody can open.
    if (manifestBytes.size() > maximumManifestBytes || payloadText.size() > maximumPayloadBytes) {
        secureWipe(payloadText.data(), payloadText.size());
        return VaultArchiveError::cannotWrite(destination);
    }

    auto fill = [&](Sealer& sealer) -> Status {
        Bytes length;
        appendBigEndian32(length, static_cast<std::uint32_t>(payloadText.size()));
        PELK_TRY(sealer.append(length));
        PELK_TRY(sealer.append(asBytes(payloadText)));

        Bytes piece(chunkBytes);
        for (const FileToArchive& file : files) {
            PELK_TRY_ASSIGN(FileHandle input, FileHandle::openForReading(file.url));
            for (;;) {
                PELK_TRY_ASSIGN(const std::size_t n, input.read(piece.data(), piece.size()));
                if (n == 0)
                    break;
                if (isCancelled())
                    return BackupError::cancelled();
                PELK_TRY(sealer.append(ByteView(piece).first(n)));
            }
        }
        return success();
    };
    Status result = writeSealed(destination, mover, static_cast<std::uint16_t>(manifest.format), manifestBytes, key,
                                isCancelled, {}, fill);
    secureWipe(payloadText.data(), payloadText.size());
    return result;
}

Status writeSealed(const std::filesystem::path& destination, const FileMover& mover, std::uint16_t headerFormat,
                   const Bytes& manifestBytes, ByteView key, const IsCancelled& isCancelled,
                   const std::function<Status(const PartialFile&)>& checkPartial,
                   const std::function<Status(Sealer&)>& fill)
{
    PELK_TRY_ASSIGN(const PartialFile partial, partialFile(destination, mover));
    std::optional<FileHandle> output;
    bool placed = false;
    auto body = [&]() -> Status {
        if (checkPartial)
            PELK_TRY(checkPartial(partial));
        PELK_TRY_ASSIGN(output, FileHandle::openForWriting(partial.file));
        Bytes header(magic.begin(), magic.end());
        header.push_back(static_cast<std::uint8_t>(headerFormat >> 8));
        header.push_back(static_cast<std::uint8_t>(headerFormat & 0xFF));
        appendBigEndian32(header, static_cast<std::uint32_t>(manifestBytes.size()));
        header.insert(header.end(), manifestBytes.begin(), manifestBytes.end());
        PELK_TRY(output->write(header));

        PELK_TRY_ASSIGN(Sealer sealer, Sealer::create(key, manifestBytes, *output));
        PELK_TRY(fill(sealer));
        if (isCancelled())
            return BackupError::cancelled();
        PELK_TRY(sealer.finish());
        PELK_TRY(output->synchronize());
        PELK_TRY(output->close());
        if (isCancelled())
            return BackupError::cancelled();

        if (Status moved = mover.replace(partial.file, destination); !moved) {
            if (posixCode(moved.error()) != EXDEV)
                return VaultArchiveError::cannotWrite(destination);
            if (!moveAcrossVolumes(partial.file, destination).ok()
                || !DurableFile::synchronizeFile(destination).ok())
                return VaultArchiveError::cannotWrite(destination);
        }
        placed = true;
        return DurableFile::synchronizeDirectory(folderOf(destination));
    };

    Status result = body();
    if (output)
        (void)output->close();
    if (!placed)
        ::unlink(partial.file.c_str());
    if (partial.directory)
        (void)FileTree::removeTree(*partial.directory);
    return result;
}

Result<Manifest> inspect(const std::filesystem::path& archive)
{
    PELK_TRY_ASSIGN(FileHandle file, FileHandle::openForReading(archive));
    PELK_TRY_ASSIGN(ManifestRead header, readManifest(file));
    return std::move(header.manifest);
}

Result<Restored> open(const std::filesystem::path& archive, const std::filesystem::path& directory,
                      const CreateDirectory& createDirectory, const IsCancelled& isCancelled,
                      const KeyChooser& key)
{
    PELK_TRY_ASSIGN(FileHandle file, FileHandle::openForReading(archive));
    if (isCancelled())
        return BackupError::cancelled();
    PELK_TRY_ASSIGN(ManifestRead header, readManifest(file));
    // The key is chosen before anything is created, so a wrong kind of
    // archive is refused with the destination untouched.
    PELK_TRY_ASSIGN(const SecretBytes chosen, key(header.manifest));
    PELK_TRY(createDirectory(directory));
    PELK_TRY_ASSIGN(Unsealer unsealer, Unsealer::create(chosen, header.manifest, header.bytes, directory));

    auto body = [&]() -> Result<Restored> {
        Bytes record;
        for (;;) {
            PELK_TRY_ASSIGN(const bool more, readChunk(file, record));
            if (!more)
                break;
            if (isCancelled())
                return BackupError::cancelled();
            PELK_TRY(unsealer.consume(record));
        }
        PELK_TRY_ASSIGN(Payload payload, unsealer.finish());
        if (payload.rootKey.size() != keyBytes)
            return VaultArchiveError::damaged("the key in it is not 32 bytes");
        return Restored{std::move(payload.rootKey), std::move(header.manifest), std::move(payload.entries)};
    };

    auto result = body();
    if (!result) {
        // Nothing of a failed opening stays behind: what it unpacked may be
        // partial, and the caller's directory is left as it found it.
        const auto& files = unsealer.createdFiles();
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            ::unlink(it->c_str());
        const auto& folders = unsealer.createdDirectories();
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            ::rmdir(it->c_str());
    }
    return result;
}

Result<Restored> read(const std::filesystem::path& archive, std::string_view password,
                      const std::filesystem::path& directory, const CreateDirectory& createDirectory,
                      const IsCancelled& isCancelled)
{
    return open(archive, directory, createDirectory, isCancelled, [&](const Manifest& m) -> Result<SecretBytes> {
        if (m.isSnapshot())
            return VaultArchiveError::isSnapshot();
        if (m.isPortable())
            return PortableError::invalid("use the portable importer");
        return derive(password, m.salt, m.rounds);
    });
}

} // namespace pelk::VaultArchive
