/*
 * Copies sealed attachment blobs between the local blob store and the group's device folders, and
 * removes those no longer wanted. Local blobs are looked up by attachment id, those in device
 * folders by digest; a download gets its pairs of both from the database. It tries the listed
 * devices in turn until one copy installs. When it finds every wanted blob already held, it leaves
 * the wanted list and the folders' identities in the engine, so that the next call can return
 * without looking at a single blob.
 */
#include "core/Platform/Base64.h"
#include "core/Platform/DurableFile.h"
#include "core/Platform/FileIO.h"
#include "core/Platform/FileMove.h"
#include "core/Platform/FileTree.h"
#include "core/Platform/SystemError.h"
#include "core/Sync/SyncEngine+Steps.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace pelk {

namespace {

std::optional<Bytes> hexDigest(const std::string& name)
{
    Bytes out;
    // 64 hex digits stand for a 32-byte digest; a name of 62 digits is turned away before any
    // decoding.
    if (name.size() != 64 || !hexDecode(name, out))
        return std::nullopt;
    return out;
}

} // namespace

// True without copying when the device folder already has a file under this digest's path, whose
// content is not read again; false when the local store has no sealed blob for the id. Otherwise
// the answer is that of the copy.
Result<bool> SyncEngineSteps::ensureUploaded(const Uuid& id, ByteView digest, const Uuid& device)
{
    const std::filesystem::path blob = blobURL(device, digest);
    if (FileTree::existsNoFollow(blob))
        return true;
    const auto sealed = m_engine.m_parts.blobs->sealedBlob(id);
    if (!sealed)
        return false;
    const std::filesystem::path folder = blob.parent_path();
    PELK_TRY(ownFolder(m_engine.folder(), folder));

    SyncReads::CopyOptions options;
    options.digest = Bytes(digest.begin(), digest.end());
    options.maximumBytes = SyncEngine::maximumBlobBytes();
    options.stallSeconds = m_engine.timings().copyStall;
    options.sliceSeconds = m_engine.timings().copySlice;
    // The order matters: the data is synchronized before the file gets its final name, so a crash
    // cannot leave that name on unwritten content, which the existence check above would then take
    // for a finished upload.
    options.finish = [blob, folder](const std::filesystem::path& partial) -> Status {
        FileIO::Descriptor fd(::open(partial.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!fd.valid())
            return posixError("open", partial.string());
        PELK_TRY(DurableFile::synchronize(fd.get(), partial));
        PELK_TRY(fd.close(partial));
        // Never over a blob that appeared meanwhile.
        PELK_TRY(FileMove::withoutReplacing(partial, blob));
        // The new name lives in the directory, so it needs a synchronization of its own to last
        // through a crash.
        return DurableFile::synchronizeDirectory(folder);
    };
    // The random part keeps two attempts from sharing a partial file, and staying in the target
    // folder keeps the final move within one directory.
    const std::filesystem::path partial = folder / (std::string(DurableFile::partialPrefix) + Uuid::random().upper());
    return m_engine.m_parts.reads->boundedCopy(*sealed, partial, blob, options, [this] { return stopped(); });
}

Status SyncEngineSteps::download(SyncRoundReport& report, const std::function<bool()>& isCancelled)
{
    SyncDatabase& database = *m_engine.m_parts.database;
    // On every way out: arrived blobs raise the revision once, so the
    // application reloads.
    struct Arrival {
        SyncDatabase& database;
        SyncRoundReport& report;
        ~Arrival()
        {
            if (report.downloaded >= 1)
                (void)database.noteArrivedBlobs();
        }
    };
    const Arrival arrival{database, report};
    auto cancelled = [&] { return isCancelled && isCancelled(); };

    PELK_TRY_ASSIGN(const std::vector<Uuid> listed, devices());
    PELK_TRY_ASSIGN(const auto wanted, database.attachmentDigests());
    auto& held = m_engine.m_heldBlobs;
    // Both must match: the same ids and digests wanted, and each remembered folder with the
    // identity it had when its blobs were last seen.
    if (held && held->wanted == wanted) {
        const bool still = std::all_of(held->folders.begin(), held->folders.end(), [](const auto& folder) {
            return SyncFileMemory::identifyFolder(folder.first) == folder.second;
        });
        if (still)
            return success();
    }
    // Dropped before the search, so that a cancelled return below cannot leave an outdated memory
    // behind.
    held.reset();

    // Each folder is looked at before the blob that led to it is looked at
    // again, so a blob that went meanwhile shows in the folder's times.
    const std::int64_t lookedAt = SyncFileMemory::fileClock();
    // Once reset, this stays empty for the rest of the loop: one missing blob or one doubtful
    // folder is enough to make the next call search again.
    std::optional<SyncEngine::HeldBlobs> found = SyncEngine::HeldBlobs{};
    SyncBlobs& blobs = *m_engine.m_parts.blobs;
    for (const auto& want : wanted) {
        if (const auto sealed = blobs.sealedBlob(want.id)) {
            if (found && !found->folders.contains(sealed->parent_path())) {
                const auto folder = SyncFileMemory::identifyFolder(sealed->parent_path());
                // A folder changed too recently is not remembered, as a further change might not
                // show in its times.
                if (folder && SyncFileMemory::agedBefore(*folder, lookedAt) && blobs.sealedBlob(want.id))
                    found->folders[sealed->parent_path()] = *folder;
                else
                    found.reset();
            }
            continue;
        }
        found.reset();
        // Cancelling counts as success; blobs installed so far stay in the report, and `arrival`
        // still announces them.
        if (cancelled())
            return success();
        bool installed = false;
        for (const Uuid& device : listed) {
            const std::filesystem::path candidate = blobURL(device, want.digest);
            if (!FileTree::existsNoFollow(candidate))
                continue;
            if (cancelled())
                return success();
            m_engine.m_parts.reads->requestDownload(candidate);
            auto scratch = m_engine.m_parts.scratch->url("sync-blob");
            if (!scratch)
                continue;
            SyncReads::CopyOptions options;
            options.maximumBytes = SyncEngine::maximumBlobBytes();
            options.stallSeconds = m_engine.timings().copyStall;
            options.sliceSeconds = m_engine.timings().copySlice;
            // A failed copy or install only moves on to the next device, which may hold a good
            // copy of the same digest.
            if (!m_engine.m_parts.reads->boundedCopy(candidate, *scratch, candidate, options, isCancelled))
                continue;
            const Status install = blobs.installSealedBlob(*scratch, want.id, want.digest, isCancelled);
            std::error_code ignored;
            std::filesystem::remove(*scratch, ignored);
            if (install) {
                report.downloaded += 1;
                installed = true;
                break;
            }
        }
        // Counted once per attachment, however many devices were tried. With three wanted, one
        // held, one installed and one found nowhere, the report gains one downloaded and one
        // pending.
        if (!installed)
            report.downloadsPending += 1;
    }
    if (found) {
        found->wanted = wanted;
        held = std::move(found);
    }
    return success();
}

// Removes from this device's folder the blobs whose digest is not in `live`. An empty set
// therefore removes every file with a digest name.
void SyncEngineSteps::collectBlobs(const Uuid& device, const std::set<Bytes>& live)
{
    const std::filesystem::path blobs = deviceFolder(device) / "blobs";
    auto entries = FileTree::listNames(blobs);
    if (!entries)
        return;
    for (const std::string& entry : *entries) {
        auto names = FileTree::listNames(blobs / entry);
        if (!names)
            continue;
        for (const std::string& name : *names) {
            if (name.starts_with('.'))
                continue;
            const auto digest = hexDigest(name);
            // A file whose name is not a digest is left in place, since nothing here can tell what
            // it belongs to.
            if (!digest || live.contains(*digest))
                continue;
            // A file that cannot be removed does not stop the others; a later call comes across it
            // again.
            std::error_code ignored;
            std::filesystem::remove(blobs / entry / name, ignored);
        }
    }
}

void SyncEngineSteps::forgetDeletedBlobs()
{
    auto deleted = m_engine.m_parts.database->deletedAttachments();
    if (!deleted)
        return;
    for (const Uuid& id : *deleted) {
        if (m_engine.m_parts.blobs->sealedBlob(id))
            m_engine.m_parts.blobs->forget(id);
    }
}

} // namespace pelk
