/*
 * Writes sealed archives, opens them again, and clears the working folders that interrupted writes
 * leave behind. A write checks the names, hashes the sources, seals everything into a partial
 * file, flushes it and only then moves it over the destination. Opening reads the manifest, asks
 * for a key and streams chunks through an Unsealer, removing what was unpacked if a chunk or the
 * final check fails. Writers and sweeps meet at a lock on the record inside each replacement
 * folder: while a writer holds it, sweeps leave that folder alone.
 */
#include "core/Archive/VaultArchive.h"
#include "core/Archive/ArchiveWriting.h"

#include "core/Model/BackupError.h"
#include "core/Model/PortableError.h"
#include "core/Platform/BookkeepingFile.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/Json.h"
#include "core/Platform/ScopeExit.h"
#include "core/Platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::VaultArchive {

namespace {

// A bare name such as "a.bin" has an empty parent path, which cannot be opened as a folder, so "."
// stands in for it.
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
    // For "a.bin" this gives ".a.bin.partial-" and a random UUID, so parallel copies to the same
    // destination do not meet.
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
        // The flush has to come before the rename: otherwise a crash could leave the destination's
        // name on contents that never reached the disk.
        PELK_TRY(target.synchronize());
        PELK_TRY(target.close());
        // The copy lies beside the destination, on its volume.
        PELK_TRY(FileMove::replacing(copy, to));
        // From here the copy has become the destination, so the cleanup below must not run.
        // Removing the source is best effort, since the new file is already in place.
        renamed = true;
        ::unlink(from.c_str());
        return success();
    };
    // Running the steps in a lambda gives their early returns one common exit, where an unfinished
    // copy is removed.
    Status result = body();
    if (!renamed)
        ::unlink(copy.c_str());
    return result;
}

} // namespace

// Creates a uniquely named folder next to the given path, with a record in it that names the file
// to be written there. The locked descriptor is returned with the path, because the lock has to
// outlive this call: it is what tells a sweep that the writer is still at work.
Result<ReplacementDirectory> makeReplacementDirectory(const std::filesystem::path& near, const FileMover& mover,
                                                      const std::string& file)
{
    const std::string name = std::string(replacementPrefix) + Uuid::random().upper();
    const std::filesystem::path directory = folderOf(near) / name;
    PELK_TRY(mover.makeDirectory(directory));
    // Set only once the record is complete, so each earlier return after this point removes the
    // folder again. The guard comes after makeDirectory, so a folder that could not be made is not
    // touched.
    bool kept = false;
    const ScopeExit removeUnkept([&] {
        if (!kept)
            (void)FileTree::removeTree(directory);
    });
    PELK_TRY_ASSIGN(const FileIO::Descriptor folder, FileTree::openDirectory(directory));
    const std::filesystem::path record = directory / replacementRecord;
    // The record is created relative to the opened folder, not through the path again. O_EXCL and
    // O_NOFOLLOW make this fail if anything, even a link, already has the name.
    auto claim =
        std::make_shared<FileIO::Descriptor>(::openat(folder.get(), std::string(replacementRecord).c_str(),
                                                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!claim->valid())
        return posixError("openat", record.string());
    // Taken before the record says anything: a sweep that locks it first
    // finds it empty and leaves it, and this writer gives the folder up.
    if (::flock(claim->get(), LOCK_EX | LOCK_NB) != 0)
        return posixError("flock", record.string());
    // For a destination "a.bin" the record is an object whose "file" is "a.bin". recordedFile
    // reads it back during a sweep to learn which file may be deleted.
    PELK_TRY(FileIO::writeAll(claim->get(), asBytes(dumpJson(Json{{"file", file}})), record));
    kept = true;
    return ReplacementDirectory{directory, std::move(claim)};
}

namespace {

// The name a record gives its file, when it is one plain entry of the
// folder other than the record.
std::optional<std::string> recordedFile(const std::string& text)
{
    Result<Json> json = parseJson(text);
    if (!json || !json->is_object())
        return std::nullopt;
    const auto file = json->find("file");
    if (file == json->end() || !file->is_string())
        return std::nullopt;
    std::string name = file->get<std::string>();
    // The name is passed to unlinkat, so it must stay inside the folder: a slash or ".." could
    // lead out of it, and a NUL would cut the name short, turning "a\0b" into "a". The record
    // itself is refused because it has to be deleted last.
    if (name.empty() || name == "." || name == ".." || name == replacementRecord || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        return std::nullopt;
    return name;
}

// Removes one leftover folder in a fixed order: lock the record, delete the file it names, confirm
// that only the record remains, then delete the record and the folder. Any doubt on the way
// returns early. As the record goes last, a sweep that stops midway can be taken up by a later
// one.
void sweepReplacementDirectory(int parentFd, const std::string& name, const std::filesystem::path& shown)
{
    Result<FileIO::Descriptor> folder = FileTree::openDirectoryAt(parentFd, name, shown);
    struct stat status { };
    // Ownership is checked on the opened descriptor, and the steps below go through the same
    // descriptor, so they concern the very folder that was checked.
    if (!folder || ::fstat(folder->get(), &status) != 0 || !FileTree::isOwnDirectory(status))
        return;
    // Holding the record's lock is the proof that its writer is gone; a
    // record that is missing, a link, someone else's or unreadable leaves the
    // folder as it is.
    const FileIO::Descriptor record = BookkeepingFile::openLocked(folder->get(), replacementRecord);
    if (!record.valid())
        return;
    const std::optional<std::string> text = BookkeepingFile::readText(record.get());
    const std::optional<std::string> file = text ? recordedFile(*text) : std::nullopt;
    if (!file)
        return;
    struct stat written { };
    // A missing file is a normal case, as the writer may have died before creating it or after
    // moving it into place. Only ENOENT counts as missing. A link or a folder under that name is
    // not a regular file and ends the sweep here.
    if (::fstatat(folder->get(), file->c_str(), &written, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(written.st_mode) || ::unlinkat(folder->get(), file->c_str(), 0) != 0)
            return;
    } else if (errno != ENOENT) {
        return;
    }
    // Anything else in the folder is not pelk's: the folder then stays.
    const Result<std::vector<std::string>> rest = FileTree::listNames(folder->get(), shown);
    if (!rest || rest->size() != 1 || rest->front() != replacementRecord)
        return;
    // The record must go first, because AT_REMOVEDIR refuses a folder that still has entries.
    if (::unlinkat(folder->get(), std::string(replacementRecord).c_str(), 0) == 0)
        (void)::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

} // namespace

// Best effort: a folder that cannot be opened or listed is left as it is, and nothing is reported,
// so callers go on with their own work.
void sweepReplacementDirectories(const std::filesystem::path& folder)
{
    // The folder is the one the user chose, reached as its path is; inside
    // it nothing is followed.
    const FileIO::Descriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid())
        return;
    for (const std::string& name : FileTree::listNames(parent.get(), folder).valueOr({})) {
        // The name must be the prefix followed by a valid UUID, the form makeReplacementDirectory
        // gives. A folder that merely starts with the prefix is not touched.
        if (name.starts_with(replacementPrefix) && Uuid::parse(std::string_view(name).substr(replacementPrefix.size())))
            sweepReplacementDirectory(parent.get(), name, folder / name);
    }
}

Result<PartialFile> partialFile(const std::filesystem::path& destination)
{
    return partialFile(destination, FileMover::system());
}

// Chooses where the archive is built and creates that file empty. A file in a fresh replacement
// folder is preferred; the hidden sibling is the fallback when the folder cannot be made or the
// file cannot be created in it. The caller has to remove both file and folder, and must keep the
// result alive while writing, since it carries the lock.
Result<PartialFile> partialFile(const std::filesystem::path& destination, const FileMover& mover)
{
    // What killed writers left here goes first.
    sweepReplacementDirectories(folderOf(destination));
    std::vector<PartialFile> candidates;
    if (auto directory = makeReplacementDirectory(destination, mover, destination.filename().string()))
        candidates.push_back({directory->path / destination.filename(), directory->path, directory->claim});
    // This candidate has no folder and no record, so sweeps do not see it. Its stale remains are
    // cleared by the removal in the loop below.
    candidates.push_back({folderOf(destination) / partialName(destination), std::nullopt, nullptr});

    for (const PartialFile& candidate : candidates) {
        // A stale partial file from a crash is replaced.
        (void)FileTree::removeTree(candidate.file);
        // Mode 0600 keeps the file to its owner from the start. The handle is dropped at once;
        // writeSealed opens the file again by its path.
        if (FileHandle::createExclusive(candidate.file, 0600).ok())
            return candidate;
        if (candidate.directory)
            (void)FileTree::removeTree(*candidate.directory);
    }
    return VaultArchiveError::cannotWrite(destination);
}

Result<std::int64_t> size(const std::filesystem::path& url)
{
    // stat follows links, so a link to a regular file counts with the size of its target.
    struct stat st { };
    if (::stat(url.c_str(), &st) != 0)
        return posixError("stat", url.string());
    // Only a regular file has a byte size to archive.
    if (!S_ISREG(st.st_mode))
        return VaultArchiveError::cannotRead(url);
    return static_cast<std::int64_t>(st.st_size);
}

// Returns the SHA-256 of the file in hex. Reading piece by piece keeps memory use constant for
// large files and lets a cancellation take effect between pieces. An empty file gives the hash of
// no bytes.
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

// Reads each source twice. The first pass collects sizes and digests, because the payload that
// lists them is sealed ahead of the contents; the second pass streams the contents in the same
// order. No marker is written between files, so the listed order and sizes are what tells them
// apart.
Status write(const std::vector<FileToArchive>& files, ByteView rootKey, const Manifest& manifest, ByteView key,
             const IsCancelled& isCancelled, const std::filesystem::path& destination, const FileMover& mover)
{
    if (isCancelled())
        return BackupError::cancelled();
    if (!manifest.schemaVersion || manifest.isPortable())
        return VaultArchiveError::damaged("legacy archive schema is absent");
    std::vector<std::string> names;
    for (const FileToArchive& file : files) {
        // Checked one by one first, so the error can give the offending name; validate then judges
        // the list as a whole.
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
    // This text holds the root key in Base64, so both ways out below wipe it, whether or not the
    // write succeeded.
    std::string payloadText = payload.encoded();
    // The reader refuses a manifest or payload past these sizes; writing one
    // would report success for an archive nobody can open.
    if (manifestBytes.size() > maximumManifestBytes || payloadText.size() > maximumPayloadBytes) {
        secureWipe(payloadText.data(), payloadText.size());
        return VaultArchiveError::cannotWrite(destination);
    }

    auto fill = [&](Sealer& sealer) -> Status {
        // The length goes first so that the end of the JSON and the start of the first file can be
        // found. A payload of 300 bytes is announced as 00 00 01 2C.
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
                // Returning here is enough to undo the write, as writeSealed deletes the partial
                // file when the fill fails.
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

// Frames one archive and puts it in place; the caller supplies the sealed contents through fill.
// checkPartial may be empty, and otherwise runs before anything is written. An error from either
// leaves the destination as it was.
Status writeSealed(const std::filesystem::path& destination, const FileMover& mover, std::uint16_t headerFormat,
                   const Bytes& manifestBytes, ByteView key, const IsCancelled& isCancelled,
                   const std::function<Status(const PartialFile&)>& checkPartial,
                   const std::function<Status(Sealer&)>& fill)
{
    PELK_TRY_ASSIGN(const PartialFile partial, partialFile(destination, mover));
    std::optional<FileHandle> output;
    // Becomes true before the last folder flush. If that flush fails, the caller gets an error
    // although the new archive already stands at the destination.
    bool placed = false;
    auto body = [&]() -> Status {
        if (checkPartial)
            PELK_TRY(checkPartial(partial));
        PELK_TRY_ASSIGN(output, FileHandle::openForWriting(partial.file));
        Bytes header(magic.begin(), magic.end());
        // The header is the magic, two bytes of format, four bytes of manifest length and the
        // manifest, numbers with the high byte first: format 1 is written 00 01. It is not sealed,
        // which lets inspect read the manifest without a key.
        header.push_back(static_cast<std::uint8_t>(headerFormat >> 8));
        header.push_back(static_cast<std::uint8_t>(headerFormat & 0xFF));
        appendBigEndian32(header, static_cast<std::uint32_t>(manifestBytes.size()));
        header.insert(header.end(), manifestBytes.begin(), manifestBytes.end());
        PELK_TRY(output->write(header));

        // Created only after the header is written, because the sealed data follows it in the same
        // output. The sealer gets the same manifest bytes that the header holds.
        PELK_TRY_ASSIGN(Sealer sealer, Sealer::create(key, manifestBytes, *output));
        PELK_TRY(fill(sealer));
        if (isCancelled())
            return BackupError::cancelled();
        PELK_TRY(sealer.finish());
        PELK_TRY(output->synchronize());
        PELK_TRY(output->close());
        // The last point at which cancelling still keeps the previous archive; after the move it
        // has been replaced.
        if (isCancelled())
            return BackupError::cancelled();

        if (Status moved = mover.replace(partial.file, destination); !moved) {
            // EXDEV means that the two paths lie on different volumes, the one failure a copy can
            // get round. Any other error ends the write.
            if (posixCode(moved.error()) != EXDEV)
                return VaultArchiveError::cannotWrite(destination);
            if (!moveAcrossVolumes(partial.file, destination).ok() || !DurableFile::synchronizeFile(destination).ok())
                return VaultArchiveError::cannotWrite(destination);
        }
        placed = true;
        // The rename itself survives a crash only once the folder that holds the name has been
        // flushed.
        return DurableFile::synchronizeDirectory(folderOf(destination));
    };

    // Cleanup runs for success and failure alike. The partial value, and with it the lock, lives
    // until the function returns, so a sweep cannot take the folder while it is being removed.
    Status result = body();
    if (output)
        (void)output->close();
    if (!placed)
        ::unlink(partial.file.c_str());
    if (partial.directory)
        (void)FileTree::removeTree(*partial.directory);
    return result;
}

// Reads no further than the manifest and uses no key, so the result is what the archive claims
// about itself, not something a key has confirmed.
Result<Manifest> inspect(const std::filesystem::path& archive)
{
    PELK_TRY_ASSIGN(FileHandle file, FileHandle::openForReading(archive));
    PELK_TRY_ASSIGN(ManifestRead header, readManifest(file));
    return std::move(header.manifest);
}

// The caller decides through callbacks how the folder is made and which key fits the manifest.
// Chunks are handed to the unsealer as they are read, so files may already be on disk before the
// archive proves complete; that is why a failure has to undo them.
Result<Restored> open(const std::filesystem::path& archive, const std::filesystem::path& directory,
                      const CreateDirectory& createDirectory, const IsCancelled& isCancelled, const KeyChooser& key)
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
        // Files go first, then folders in reverse order of creation, so a nested folder goes
        // before its parent. rmdir removes only empty folders, so one that holds anything else
        // stays.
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
    // An import from a folder clears what killed exports left there.
    sweepReplacementDirectories(folderOf(archive));
    // The chooser turns away snapshots and portable archives with errors of their own before the
    // slow password derivation starts. Salt and rounds come from the manifest, as the key can only
    // be derived again with the values used for writing.
    return open(archive, directory, createDirectory, isCancelled, [&](const Manifest& m) -> Result<SecretBytes> {
        if (m.isSnapshot())
            return VaultArchiveError::isSnapshot();
        if (m.isPortable())
            return PortableError::invalid("use the portable importer");
        return derive(password, m.salt, m.rounds);
    });
}

} // namespace pelk::VaultArchive
