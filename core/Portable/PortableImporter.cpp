/*
 * Rebuilds a portable archive as a new drawer in a staging folder, with its own random root key
 * and new attachment ids. prepare sets up the folder and the keys, then Import::run reads the
 * archive through callbacks: the document must come first, as it fixes the id mapping and opens
 * the database, and each attachment is then written as a blob between begin and finish. Rows go in
 * after the reading ends, because attachment rows need the wrapped keys gathered on the way. The
 * checked, closed database, the root key and the temporary folder pass to a StagedRestore; a
 * returned failure removes the folder instead.
 */
#include "core/Portable/PortableImporter.h"

#include "core/Archive/VaultArchive.h"
#include "core/Attachments/BlobWriter.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Database/SourceConnections.h"
#include "core/Model/BackupError.h"
#include "core/Model/DrawerFiles.h"
#include "core/Model/PortableError.h"
#include "core/Platform/Crypto.h"
#include "core/Platform/FileTree.h"
#include "core/Portable/PortableArchiveReader.h"
#include "core/Portable/PortableFiles.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/Vault.h"
#include "core/Vault/VaultSchema.h"
#include "core/Vault/VaultTemporary.h"

#include <map>
#include <unordered_map>

namespace pelk::PortableImporter {

namespace fs = std::filesystem;

namespace {

// Encrypts a content key under the wrapping key, giving the bytes an attachment row stores as
// wrappedKey. The length must be exactly nonce, key and tag together, so a result of another size
// is refused before it reaches a row.
Result<Bytes> seal(ByteView contentKey, const SecretBytes& wrapping)
{
    auto sealed = Crypto::seal(wrapping, contentKey);
    if (!sealed || sealed->size() != Crypto::nonceSize + contentKey.size() + Crypto::tagSize)
        return PortableError::invalid("unable to encode attachment ciphertext");
    return std::move(sealed).value();
}

// The working state of one import; everything in it goes with the call.
struct Import {
    const Vault& vault;
    fs::path staging;
    SecretBytes rootKey;
    SecretBytes wrapping;
    // Both refer to locals of prepare, which replaces empty callbacks with do-nothing ones, so the
    // methods here call them without a check.
    const IsCancelled& isCancelled;
    const Progress& progress;
    const std::set<Uuid>& avoiding;
    const Seams& seams;

    // From an attachment's id in the document to its new id in the staged drawer. onDocument fills
    // it whole before the first blob is begun.
    std::unordered_map<Uuid, Uuid> mapping;
    // Sealed content keys under the document's ids, not the new ones. Only attachments whose
    // content arrived have an entry.
    std::unordered_map<Uuid, Bytes> wrapped;
    struct Sink {
        Uuid id;
        BlobWriter writer;
    };
    // Set from begin to finish; append and finish fail when it is empty.
    std::optional<Sink> active;
    // Bytes of the attachments already finished; the one being written is added only when progress
    // is reported.
    std::int64_t finished = 0;
    std::int64_t total = 0;
    // Null until onDocument has opened the staged database, and null again once run has closed it.
    std::shared_ptr<DatabaseQueue> queue;

    // Prepares everything the later callbacks rely on: checks the space, assigns the new ids, then
    // creates the folders and the database. The space check comes first so that a full volume is
    // refused before anything is written.
    Status onDocument(const PortableDocument& document)
    {
        const std::int64_t present = document.presentBytes();
        const auto count = static_cast<std::int64_t>(document.attachments().size());
        // Content, one byte more per 65536 of it, a fixed 256 MiB, and 32 bytes per attachment.
        // For 1048576 bytes in 2 attachments that is 1048576 + 16 + 268435456 + 64 = 269484112.
        const std::int64_t needed = present + present / 65536 + 268435456 + 32 * count;
        PELK_TRY(TransferSpace::require(needed, staging, seams.capacity));

        total = present;
        progress(0, total);

        std::set<Uuid> taken = document.allIDs();
        taken.insert(avoiding.begin(), avoiding.end());
        for (const PortableDocument::Card& card : document.cards) {
            for (const PortableDocument::Attachment& a : card.attachments) {
                Uuid fresh = seams.newID();
                while (taken.count(fresh))
                    fresh = seams.newID();
                // Each new id joins the taken ones, so two attachments of this import cannot share
                // one either.
                taken.insert(fresh);
                mapping[a.id] = fresh;
            }
        }

        PELK_TRY(PortableFiles::makeOwnerOnlyDirectory(staging));
        PELK_TRY(PortableFiles::makeOwnerOnlyDirectory(staging / std::string(DrawerFiles::attachments)));
        PELK_TRY_ASSIGN(queue, Vault::openDatabase(staging / std::string(DrawerFiles::database), rootKey));
        // Only the baseline: the staged rows are written in its shape.
        const std::shared_ptr<const Clock> clock(std::shared_ptr<const Clock>(), &vault.clock());
        return VaultSchema::migrator(clock).migrate(*queue);
    }

    // Opens the blob for one attachment under a random content key of its own. The blob is named
    // by the new id in upper case, the same text insert writes as the row's id, which is what ties
    // file and row together.
    Status begin(const Uuid& id)
    {
        if (isCancelled())
            return BackupError::cancelled();
        const auto mapped = mapping.find(id);
        if (mapped == mapping.end())
            return PortableError::invalid("attachment ID mapping");
        PELK_TRY_ASSIGN(const SecretBytes contentKey, Crypto::randomKey());
        const fs::path blob = staging / std::string(DrawerFiles::attachments) / mapped->second.upper();
        PELK_TRY_ASSIGN(BlobWriter writer, BlobWriter::create(blob, contentKey));
        active.emplace(Sink{id, std::move(writer)});
        // Kept under the document's id because insert walks the document's attachments and looks
        // the key up by that id.
        PELK_TRY_ASSIGN(wrapped[id], seal(contentKey, wrapping));
        return success();
    }

    Status append(ByteView piece)
    {
        if (isCancelled())
            return BackupError::cancelled();
        if (!active)
            return PortableError::invalid("no active attachment sink");
        PELK_TRY(active->writer.append(piece));
        // With 100 bytes finished and 20 in the current writer this reports 120, so the count
        // carries on across attachments.
        progress(finished + active->writer.byteSize(), total);
        return success();
    }

    Status finish()
    {
        if (!active)
            return PortableError::invalid("no active attachment sink");
        PELK_TRY(active->writer.finish());
        // The size must be taken before the reset below, which destroys the writer.
        finished += active->writer.byteSize();
        active.reset();
        progress(finished, total);
        return success();
    }

    // Writes the document's rows with positions derived from its lists. Cards go before their
    // aliases, fields and attachments, and usage rows after all fields, so a row follows the one
    // it refers to.
    Status insert(Database& db, const PortableDocument& document)
    {
        std::unordered_map<Uuid, std::int64_t> scratchPositions;
        if (document.scratchOrder) {
            const auto n = static_cast<std::int64_t>(document.scratchOrder->size());
            // Positions run against the list: of three ids the first gets 2 and the last 0. Fields
            // and attachments that are not listed fall back to their index within their card.
            for (std::int64_t j = 0; j < n; ++j)
                scratchPositions[(*document.scratchOrder)[static_cast<std::size_t>(j)]] = n - 1 - j;
        }
        std::unordered_map<Uuid, std::int64_t> favoritePositions;
        // Cards and fields share one numbering: a card first in the list and a field second get 0
        // and 1. An id outside the list gets a null favoritePosition.
        for (std::size_t i = 0; i < document.favoriteOrder.size(); ++i)
            favoritePositions[document.favoriteOrder[i].id] = static_cast<std::int64_t>(i);
        const auto lookup = [](const std::unordered_map<Uuid, std::int64_t>& map,
                               const Uuid& id) -> std::optional<std::int64_t> {
            const auto found = map.find(id);
            return found == map.end() ? std::nullopt : std::optional<std::int64_t>(found->second);
        };

        PELK_TRY_ASSIGN(Statement cardInsert,
                        db.prepare("INSERT INTO card (id,title,subtitle,isFavorite,position,favoritePosition,"
                                   "createdAt,updatedAt,deletedAt) VALUES (?,?,?,?,?,?,?,?,?)"));
        PELK_TRY_ASSIGN(Statement aliasInsert,
                        db.prepare("INSERT INTO cardAlias (cardId,alias,position) VALUES (?,?,?)"));
        PELK_TRY_ASSIGN(Statement fieldInsert,
                        db.prepare("INSERT INTO field (id,cardId,name,value,type,isSensitive,isFavorite,"
                                   "sourceAttachmentId,position,favoritePosition,createdAt,updatedAt,deletedAt) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        PELK_TRY_ASSIGN(
            Statement attachmentInsert,
            db.prepare("INSERT INTO attachment (id,cardId,title,fileName,contentType,byteSize,"
                       "wrappedKey,position,createdAt,updatedAt,deletedAt) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
        PELK_TRY_ASSIGN(Statement usageInsert,
                        db.prepare("INSERT INTO fieldUsage (fieldId,count,lastUsed) VALUES (?,?,?)"));

        for (std::size_t i = 0; i < document.cards.size(); ++i) {
            const PortableDocument::Card& card = document.cards[i];
            const std::string cardID = card.id.upper();
            PELK_TRY(cardInsert.execute(cardID, card.title, card.subtitle, card.isFavorite ? 1 : 0,
                                        static_cast<std::int64_t>(i), lookup(favoritePositions, card.id),
                                        card.createdAt, card.updatedAt, card.deletedAt));
            for (std::size_t j = 0; j < card.aliases.size(); ++j)
                PELK_TRY(aliasInsert.execute(cardID, card.aliases[j], static_cast<std::int64_t>(j)));
            for (std::size_t k = 0; k < card.fields.size(); ++k) {
                const PortableDocument::Field& f = card.fields[k];
                std::optional<std::string> source;
                // The link must follow the attachment to its new id. A source that the mapping
                // does not know leaves the column null rather than failing the import.
                if (f.sourceAttachmentId) {
                    if (const auto mapped = mapping.find(*f.sourceAttachmentId); mapped != mapping.end())
                        source = mapped->second.upper();
                }
                PELK_TRY(fieldInsert.execute(f.id.upper(), cardID, f.name, f.value, std::string(rawValue(f.type)),
                                             f.isSensitive ? 1 : 0, f.isFavorite ? 1 : 0, source,
                                             lookup(scratchPositions, f.id).value_or(static_cast<std::int64_t>(k)),
                                             lookup(favoritePositions, f.id), f.createdAt, f.updatedAt, f.deletedAt));
            }
            for (std::size_t m = 0; m < card.attachments.size(); ++m) {
                const PortableDocument::Attachment& a = card.attachments[m];
                const auto mapped = mapping.find(a.id);
                if (mapped == mapping.end())
                    return PortableError::invalid("attachment ID mapping");
                Bytes key;
                if (const auto found = wrapped.find(a.id); found != wrapped.end()) {
                    key = found->second;
                } else {
                    // Content that did not travel still gets a key, so every
                    // row opens the same way.
                    PELK_TRY_ASSIGN(const SecretBytes unused, Crypto::randomKey());
                    PELK_TRY_ASSIGN(key, seal(unused, wrapping));
                }
                PELK_TRY(attachmentInsert.execute(mapped->second.upper(), cardID, a.title, a.fileName, a.contentType,
                                                  a.byteSize, std::move(key),
                                                  lookup(scratchPositions, a.id).value_or(static_cast<std::int64_t>(m)),
                                                  a.createdAt, a.updatedAt, a.deletedAt));
            }
        }
        for (const PortableDocument::Usage& u : document.fieldUsage)
            PELK_TRY(usageInsert.execute(u.fieldId.upper(), u.count, u.lastUsed));
        // CardRepository::hasBeenSeeded only asks whether this row exists. The upsert also copes
        // with a row that is already there.
        return db.execute(
            "INSERT INTO meta (key,value) VALUES ('seeded','1') ON CONFLICT(key) DO UPDATE SET value='1'");
    }

    // Refuses a staged database that SQLite finds damaged. integrity_check gives the single row
    // "ok" when it finds nothing, and foreign_key_check gives a row per violation, so one such row
    // is enough to fail.
    static Status check(Database& db)
    {
        std::optional<std::string> first;
        PELK_TRY(db.query("PRAGMA integrity_check", [&](Row& row) {
            if (!first)
                first = row.text(0);
        }));
        bool foreignKeyFault = false;
        PELK_TRY(db.query("PRAGMA foreign_key_check", [&](Row&) { foreignKeyFault = true; }));
        // A first row that never came compares unequal to "ok" and fails as well.
        if (first != "ok" || foreignKeyFault)
            return PortableError::invalid("staged database integrity");
        return success();
    }

    // Drives the import from reading to handover. On success the root key and the temporary folder
    // have moved into the result; on an error before that, the folder is still the caller's to
    // discard.
    Result<std::shared_ptr<StagedRestore>> run(const fs::path& archive, std::string_view password,
                                               VaultTemporary& temporary)
    {
        VaultArchive::PortableReadCallbacks callbacks;
        callbacks.onDocument = [this](const PortableDocument& d) { return onDocument(d); };
        callbacks.beginAttachment = [this](const Uuid& id, std::int64_t) { return begin(id); };
        callbacks.appendAttachment = [this](ByteView piece) { return append(piece); };
        callbacks.finishAttachment = [this] { return finish(); };
        PELK_TRY_ASSIGN(const PortableDocument document,
                        VaultArchive::readPortable(archive, password, isCancelled, callbacks));
        // Only onDocument sets the queue, so null means the reader succeeded without delivering a
        // document.
        if (!queue)
            return PortableError::invalid("no document");
        // begin and append do not run for an archive without attachment content, so cancellation
        // is looked at once more before the rows are written.
        if (isCancelled())
            return BackupError::cancelled();
        PELK_TRY(queue->write([&](Database& db) { return insert(db, document); }));
        PELK_TRY(queue->read([](Database& db) { return check(db); }));
        // The database is closed before the folder is handed on, so this import holds no
        // connection to files that the restore may move or discard.
        PELK_TRY(queue->close());
        queue.reset();

        std::vector<UnavailableAttachment> unavailable;
        std::int64_t live = 0;
        std::int64_t trashed = 0;
        std::int64_t attachments = 0;
        for (const PortableDocument::Card& card : document.cards) {
            (card.deletedAt ? trashed : live) += 1;
            for (const PortableDocument::Attachment& a : card.attachments) {
                ++attachments;
                // An attachment whose content was missing still has a row and is counted; it is
                // also reported, under its new id, because that is the id the staged drawer knows.
                if (a.contentState != PortableDocument::missingState)
                    continue;
                const auto mapped = mapping.find(a.id);
                if (mapped == mapping.end())
                    return PortableError::invalid("missing attachment ID mapping");
                unavailable.push_back({mapped->second, a.fileName, UnavailableAttachment::Reason::missingWhenBackedUp});
            }
        }
        return std::make_shared<StagedRestore>(live, Date::fromMillis(document.exportedAt), staging, std::move(rootKey),
                                               std::move(temporary), std::move(unavailable), document.presentBytes(),
                                               trashed, attachments);
    }
};

} // namespace

// Sets up the staging folder and keys, runs the import and cleans up if it fails. An archive given
// as a bare file name has an empty parent path, so the sweep then looks in the current folder.
Result<std::shared_ptr<StagedRestore>> prepare(const Vault& vault, const fs::path& archive, std::string_view password,
                                               const std::set<Uuid>& avoiding, const IsCancelled& isCancelled,
                                               const Progress& progress, const Seams& seams)
{
    const IsCancelled cancelled = isCancelled ? isCancelled : IsCancelled([] { return false; });
    const Progress report = progress ? progress : Progress([](std::int64_t, std::int64_t) {});
    const fs::path directory = vault.directory();
    // An import from a folder clears what killed exports left there.
    VaultArchive::sweepReplacementDirectories(archive.parent_path().empty() ? fs::path(".") : archive.parent_path());

    // Held until prepare returns. When no admission is given, the import ends as cancelled before
    // a staging folder exists.
    const std::shared_ptr<SourceConnections::Admission> admission = vault.connections().forFolder(directory)->admit();
    if (!admission)
        return BackupError::cancelled();

    PELK_TRY_ASSIGN(VaultTemporary temporary,
                    VaultTemporary::create(directory, directory.parent_path(), VaultTemporary::restorePrefix));
    // A copy of the path, since a successful run moves the temporary away.
    const fs::path staging = temporary.directory();
    auto body = [&]() -> Result<std::shared_ptr<StagedRestore>> {
        PELK_TRY_ASSIGN(SecretBytes rootKey, Crypto::randomKey());
        // Derived before the root key is moved into the Import below.
        PELK_TRY_ASSIGN(SecretBytes wrapping, KeyManager::derive(VaultKeyPurpose::attachmentWrapping, rootKey));
        Import import{
            vault, staging, std::move(rootKey), std::move(wrapping), cancelled, report, avoiding, seams, {}, {}, {}, 0,
            0,     {}};
        auto staged = import.run(archive, password, temporary);
        // A failure after onDocument leaves the database open; it is closed here, and the first
        // error is the one returned.
        if (!staged && import.queue)
            (void)import.queue->close();
        return staged;
    };
    // The Import, with any half-written blob writer, is destroyed when body returns, which puts
    // the removal of the tree after the release of what was using it.
    auto staged = body();
    if (!staged) {
        (void)FileTree::removeTree(staging);
        temporary.discard();
    }
    return staged;
}

} // namespace pelk::PortableImporter
