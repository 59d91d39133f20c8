/*
 * Opens the repository on a migrated drawer and carries out each change as one write on its
 * database queue. Writes that may touch favourites mostly go through writeFavorites, which hands
 * them the next free favourite position and learns from them which rows they changed, so that the
 * favourites held in memory can follow. Other writes go straight to the queue and do their work
 * through the static building blocks or single statements. Counts and cards produced inside a
 * write are captured by reference and returned only once the write has succeeded.
 */
#include "core/Repository/CardRepository.h"

#include "core/Attachments/AttachmentKeyring.h"
#include "core/Database/Database.h"
#include "core/Database/DatabaseQueue.h"
#include "core/Model/VaultTextLimits.h"
#include "core/Repository/CardOpenedRecord.h"
#include "core/Repository/CardRepositoryRows.h"
#include "core/Repository/CardRepositorySql.h"
#include "core/Repository/VaultDataError.h"
#include "core/Vault/PreMigration.h"

#include <algorithm>

namespace pelk {

namespace Sql = CardRepositorySql;

// Touches no database: migration and cache setup are done in create beforehand. The favourites
// memo and the read-ahead start out empty, and the clock is held by reference.
CardRepository::CardRepository(std::shared_ptr<DatabaseQueue> queue, std::optional<std::filesystem::path> migrationCopy,
                               Date migrationDate, const Clock& clock)
    : m_queue(std::move(queue))
    , m_favorites(std::make_unique<FavoriteMemo>())
    , m_readAhead(std::make_unique<ReadAhead>())
    , m_migrationCopy(std::move(migrationCopy))
    , m_migrationDate(migrationDate)
    , m_clock(clock)
{
}

CardRepository::~CardRepository() = default;

Result<std::shared_ptr<CardRepository>> CardRepository::create(std::shared_ptr<DatabaseQueue> queue,
                                                               VaultSchema::Plan schema,
                                                               std::optional<VaultMigration::Options> migration,
                                                               const Clock& clock)
{
    // Without options from the caller, the run is dated by the clock and has an empty checkpoint.
    VaultMigration::Options options =
        migration ? std::move(*migration) : VaultMigration::Options{.now = clock.now(), .checkpoint = {}};
    const Date migrationDate = options.now;
    // Has to succeed before anything else is built, so no repository ever stands on a drawer whose
    // migration failed.
    PELK_TRY_ASSIGN(auto copy, VaultMigration::run(*queue, schema, options));
    // The full load reads the field and attachment tables through their card
    // index, in no page order; with SQLite's default 2 MiB page cache a large
    // drawer then decrypts most pages again for every row it reads. Pages
    // are only allocated as they are used.
    PELK_TRY(queue->inDatabase([](Database& db) { return db.execute(Sql::pageCache); }));
    // The constructor is private, which std::make_shared could not reach, so the object is created
    // with new here.
    return std::shared_ptr<CardRepository>(new CardRepository(std::move(queue), std::move(copy), migrationDate, clock));
}

void CardRepository::confirmOpening()
{
    // An empty path and ":memory:" both name databases without a lasting file, so there is no
    // folder to sweep.
    const auto& path = m_queue->path();
    if (path.empty() || path == ":memory:")
        return;
    VaultRetention::sweepMigrations(path.parent_path(), m_migrationDate, m_migrationCopy);
}

// --- Entry points that write ---

Status CardRepository::markSeeded()
{
    // The time is stored as the decimal text of its milliseconds.
    return m_queue->write(
        [&](Database& db) { return db.execute(Sql::upsertMeta, "seeded", std::to_string(m_clock.now().toMillis())); });
}

Status CardRepository::insert(const StashCard& card, const WrappedKeys& wrappedKeys)
{
    return writeFavorites([&](Database& db, std::int64_t next, FavoriteRows& touched) -> Status {
        // Naming the card with all its fields covers every favourite the insertion can add, so no
        // single field needs listing.
        touched = {.card = card.id, .withFields = true, .fields = {}};
        return insertCards(std::span<const StashCard>(&card, 1), wrappedKeys, db, m_clock, next);
    });
}

Status CardRepository::insert(const std::vector<StashCard>& cards, const WrappedKeys& wrappedKeys)
{
    // Does not use the memo: insertCards reads the first free favourite position from the tables.
    // The memo is tied to a drawer revision, so it is not relied on once the drawer has moved past
    // it.
    return m_queue->write([&](Database& db) { return insertCards(cards, wrappedKeys, db, m_clock); });
}

Result<std::int64_t> CardRepository::update(const StashCard& card, const std::optional<FieldIDs>& deletingFieldIDs)
{
    // The static write checks no text limits itself, so both forms of update have to do it before
    // calling it.
    PELK_TRY(VaultTextLimits::validate(card));
    // Kept outside the lambda because writeFavorites reports only a status, not the row count.
    std::int64_t changed = 0;
    const Status written = writeFavorites([&](Database& db, std::int64_t next, FavoriteRows& touched) -> Status {
        touched = {.card = card.id, .withFields = true, .fields = {}};
        // Deleted fields are no longer found through the card, so write adds them to
        // touched.fields by identifier.
        PELK_TRY_ASSIGN(changed, write(card, deletingFieldIDs, db, m_clock, next, &touched.fields));
        return success();
    });
    if (!written)
        return written.error();
    return changed;
}

Result<StashCard> CardRepository::update(const Uuid& merging, const std::optional<FieldIDs>& deletingFieldIDs,
                                         const CardTransform& transform)
{
    std::optional<StashCard> updated;
    const Status written = writeFavorites([&](Database& db, std::int64_t next, FavoriteRows& touched) -> Status {
        // Reading within the write transaction keeps any other write from slipping in between the
        // read and the rewrite.
        PELK_TRY_ASSIGN(auto stored, storedCard(db, merging));
        if (!stored)
            return VaultDataError::missingCard(merging);
        // Only the card is handed over; its deletion time is left out. An error from the transform
        // returns before any statement has changed a row.
        PELK_TRY_ASSIGN(StashCard card, transform(std::move(stored->card)));
        // The limits are checked on the result, since the transform may have produced new texts.
        PELK_TRY(VaultTextLimits::validate(card));
        // Uses the identifier of the transformed card, which is also the one write binds.
        touched = {.card = card.id, .withFields = true, .fields = {}};
        PELK_TRY(write(card, deletingFieldIDs, db, m_clock, next, &touched.fields));
        updated = std::move(card);
        return success();
    });
    if (!written)
        return written.error();
    // Holds a card whenever the write succeeded, because the body sets it just before reporting
    // success.
    return std::move(*updated);
}

Result<std::int64_t> CardRepository::setFavorite(bool isFavorite, const Uuid& cardID)
{
    std::int64_t changed = 0;
    const Status written = writeFavorites([&](Database& db, std::int64_t next, FavoriteRows& touched) -> Status {
        // withFields stays false, as only the card's own row changes and its fields keep their
        // places.
        touched.card = cardID;
        // The next position is bound even when the flag is being cleared or was already set; the
        // statement decides whether to use it.
        PELK_TRY(
            db.execute(Sql::setCardFavorite, isFavorite, isFavorite, next, m_clock.now().toMillis(), cardID.upper()));
        changed = db.changes();
        return success();
    });
    if (!written)
        return written.error();
    return changed;
}

Result<std::int64_t> CardRepository::setFieldFavorite(bool isFavorite, const Uuid& fieldID)
{
    std::int64_t changed = 0;
    const Status written = writeFavorites([&](Database& db, std::int64_t next, FavoriteRows& touched) -> Status {
        // Only the field is known here, not its card, so the card is left unset.
        touched.fields = {fieldID};
        PELK_TRY(
            db.execute(Sql::setFieldFavorite, isFavorite, isFavorite, next, m_clock.now().toMillis(), fieldID.upper()));
        changed = db.changes();
        return success();
    });
    if (!written)
        return written.error();
    return changed;
}

Status CardRepository::setPositions(const std::vector<Uuid>& cardIDs)
{
    if (cardIDs.empty())
        return success();
    // One time for the whole reordering, so all renumbered rows carry the same one.
    const std::int64_t now = m_clock.now().toMillis();
    // With A, B, C, D stored and {C, A} listed, C gets 0 and A gets 1, then B gets 2 and D gets 3.
    return m_queue->write([&](Database& db) -> Status {
        std::unordered_set<Uuid> listed;
        for (std::size_t i = 0; i < cardIDs.size(); ++i) {
            listed.insert(cardIDs[i]);
            PELK_TRY(db.execute(Sql::setCardPosition, i, now, cardIDs[i].upper()));
        }
        // The rest follow in their old order; they are bound by their stored
        // text so a row written in another letter case is still found.
        std::vector<std::string> rest;
        // The listed rows already have new positions by now. That does no harm, as they are
        // filtered out and the others still stand in their old order among themselves.
        PELK_TRY(db.query(Sql::selectCardOrder, [&](Row& row) {
            std::string text = row.text(0);
            auto id = Uuid::parse(text);
            // A row whose identifier cannot be parsed is kept in the rest, so it is renumbered too
            // and cannot share a position with a listed card.
            if (!id || !listed.contains(*id))
                rest.push_back(std::move(text));
        }));
        // Starts at the length of the list, counting repeated identifiers: {C, C} gives C first 0
        // and then 1, and the rest begin at 2.
        std::int64_t position = static_cast<std::int64_t>(cardIDs.size());
        for (const auto& text : rest)
            PELK_TRY(db.execute(Sql::setCardPosition, position++, now, text));
        return success();
    });
}

Status CardRepository::setFavoritePositions(const std::vector<Uuid>& ids)
{
    if (ids.empty())
        return success();
    const std::int64_t now = m_clock.now().toMillis();
    return m_queue->write([&](Database& db) -> Status {
        // Collects the complete order before writing any of it. With favourites X, Y, Z and {Z}
        // listed, it becomes Z, X, Y and they get 0, 1 and 2.
        std::vector<std::string> order;
        std::unordered_set<Uuid> listed;
        for (const auto& id : ids) {
            listed.insert(id);
            order.push_back(id.upper());
        }
        PELK_TRY(db.query(Sql::selectFavorites, [&](Row& row) {
            std::string text = row.text(0);
            auto id = Uuid::parse(text);
            if (!id || !listed.contains(*id))
                order.push_back(std::move(text));
        }));
        for (std::size_t i = 0; i < order.size(); ++i) {
            // The list does not say whether an identifier belongs to a card or a field, so both
            // tables are tried with the same number. This keeps the numbering shared between them.
            PELK_TRY(db.execute(Sql::setCardFavoritePosition, i, now, order[i]));
            PELK_TRY(db.execute(Sql::setFieldFavoritePosition, i, now, order[i]));
        }
        return success();
    });
}

Result<std::int64_t> CardRepository::trash(const Uuid& cardID)
{
    const std::int64_t now = m_clock.now().toMillis();
    return m_queue->write([&](Database& db) -> Result<std::int64_t> {
        // The same moment is bound for both times, so they cannot differ.
        PELK_TRY(db.execute(Sql::trashCard, now, now, cardID.upper()));
        return db.changes();
    });
}

Result<std::int64_t> CardRepository::restore(const Uuid& cardID)
{
    return m_queue->write([&](Database& db) -> Result<std::int64_t> {
        PELK_TRY(db.execute(Sql::restoreCard, m_clock.now().toMillis(), cardID.upper()));
        return db.changes();
    });
}

Result<std::vector<Uuid>> CardRepository::purge(const Uuid& cardID)
{
    return m_queue->write([&](Database& db) -> Result<std::vector<Uuid>> {
        const std::string id = cardID.upper();
        // Has to come before the deletion: the attachment rows go with the card, and afterwards
        // nothing would tell the caller which blobs to delete.
        PELK_TRY_ASSIGN(auto attachments, attachmentIDs(db, {id}));
        PELK_TRY(db.execute(Sql::deleteCard, id));
        return attachments;
    });
}

Result<std::vector<Uuid>> CardRepository::purgeTrashed()
{
    return m_queue->write([&](Database& db) -> Result<std::vector<Uuid>> {
        std::vector<std::string> trashed;
        // Stored texts are kept as they are, so attachmentIDs also finds cards written in another
        // letter case.
        PELK_TRY(db.query(Sql::selectTrashedIDs, [&](Row& row) { trashed.push_back(row.text(0)); }));
        if (trashed.empty())
            return std::vector<Uuid>();
        PELK_TRY_ASSIGN(auto attachments, attachmentIDs(db, trashed));
        // Runs in the same transaction as the selection above, so no card can enter the trash in
        // between and lose its attachments unreported.
        PELK_TRY(db.execute(Sql::deleteTrashed));
        return attachments;
    });
}

// Going through writeFavorites with false, instead of straight to the queue, is what lets the memo
// survive this write. The position it is given goes unused.
Status CardRepository::recordUse(const Uuid& fieldID, std::optional<Date> at)
{
    const std::int64_t when = at.value_or(m_clock.now()).toMillis();
    // A copy changes no favourite: the memo of them stays good.
    return writeFavorites(
        [&](Database& db, std::int64_t, FavoriteRows&) {
            return CardRepositoryRows::keptExecute(db, Sql::recordUse, fieldID.upper(), when);
        },
        false);
}

Status CardRepository::recordCardOpened(const Uuid& cardID, std::optional<Date> at)
{
    const std::int64_t when = at.value_or(m_clock.now()).toMillis();
    return m_queue->write([&](Database& db) -> Status {
        // All openings share one meta row, so recording one means reading, changing and rewriting
        // the whole record within a single transaction.
        PELK_TRY_ASSIGN(const auto text, db.scalarText(Sql::selectMeta, cardOpenedKey));
        CardOpenedRecord::Entries entries;
        if (text) {
            // A record that cannot be decoded counts as empty and is replaced by the new one, so
            // it never blocks recording.
            if (auto decoded = CardOpenedRecord::decode(*text))
                entries = std::move(*decoded);
        }
        // Added before the lookup below, so the card just opened is also tested for being live. A
        // card opened again has its earlier time overwritten.
        entries[cardID.upper()] = when;

        // Only the record's own few cards are looked up: reading every live
        // card's id made each opening cost a pass over the whole drawer.
        std::unordered_set<std::string> live;
        for (const auto& entry : entries) {
            PELK_TRY_ASSIGN(const auto found, db.scalarInt64(Sql::selectCardIsLive, entry.first));
            if (found)
                live.insert(entry.first);
        }
        // Only the pruned record is stored, with the limit of 32 applied each time, which also
        // keeps the lookups above few.
        const auto kept = CardOpenedRecord::prune(entries, live, cardOpenedLimit);
        return db.execute(Sql::upsertCardOpened, cardOpenedKey, CardOpenedRecord::encode(kept));
    });
}

Status CardRepository::recordBlobDigest(ByteView digest, const Uuid& attachmentID)
{
    return m_queue->write(
        [&](Database& db) { return db.execute(Sql::updateBlobDigest, digest, attachmentID.upper()); });
}

Status CardRepository::forgetOverwritten(const Uuid& fieldID, std::string_view name)
{
    // The sync tables keep identifiers in lower case.
    return m_queue->write([&](Database& db) { return db.execute(Sql::deleteOverwritten, fieldID.lower(), name); });
}

Status CardRepository::append(const KeptAttachment& attachment, const Uuid& toCardID)
{
    return m_queue->write([&](Database& db) -> Status {
        // Read inside the transaction that uses it, so two appends cannot be given the same
        // position.
        PELK_TRY_ASSIGN(const std::int64_t position, nextScratchPosition(db, toCardID));
        return insert(attachment, toCardID, position, db, m_clock);
    });
}

Status CardRepository::move(const Uuid& attachmentID, const Uuid& toCardID)
{
    return m_queue->write([&](Database& db) -> Status {
        // The position comes from the target card, so the attachment lands behind the items
        // already there.
        PELK_TRY_ASSIGN(const std::int64_t position, nextScratchPosition(db, toCardID));
        PELK_TRY(db.execute(Sql::moveAttachment, toCardID.upper(), position, m_clock.now().toMillis(),
                            attachmentID.upper()));
        // No row changed means the attachment is not stored, which is reported with the same error
        // as a missing key.
        if (db.changes() == 0)
            return AttachmentStoreError::missingKey(attachmentID);
        return success();
    });
}

Result<std::int64_t> CardRepository::remove(const Uuid& attachmentID)
{
    return m_queue->write([&](Database& db) -> Result<std::int64_t> {
        const std::string id = attachmentID.upper();
        // Fields that name this attachment as their source let go of it first, so none is left
        // pointing to a deleted row.
        PELK_TRY(db.execute(Sql::clearSourceAttachment, id));
        PELK_TRY(db.execute(Sql::deleteAttachment, id));
        // Counts the deleted attachment rows only; the fields cleared by the statement before are
        // not included.
        return db.changes();
    });
}

Status CardRepository::insertScratchText(const StashField& field)
{
    PELK_TRY(validateScratchText(field.value, m_clock));
    return m_queue->write([&](Database& db) -> Status {
        const Uuid& scratch = StashCard::scratchID();
        // The new text goes past the existing items, fields and attachments alike, and since the
        // highest position shows on top, it appears first.
        PELK_TRY_ASSIGN(const std::int64_t position, nextScratchPosition(db, scratch));
        const std::int64_t now = m_clock.now().toMillis();
        return db.execute(Sql::insertScratchText, field.id.upper(), scratch.upper(), field.name, field.value,
                          rawValue(field.type), position, now, now);
    });
}

Status CardRepository::updateScratchText(const Uuid& id, const std::string& value, FieldType type)
{
    PELK_TRY(validateScratchText(value, m_clock));
    return m_queue->write([&](Database& db) -> Status {
        // The scratch card's identifier is bound as well, so a text of an ordinary card is not
        // changed through this method.
        PELK_TRY(db.execute(Sql::updateScratchText, value, rawValue(type), m_clock.now().toMillis(), id.upper(),
                            StashCard::scratchID().upper()));
        if (db.changes() == 0)
            return VaultDataError::missingScratchItem(id);
        return success();
    });
}

Result<std::int64_t> CardRepository::removeScratchText(const Uuid& id)
{
    return m_queue->write([&](Database& db) -> Result<std::int64_t> {
        // In contrast to an update, a text that is not there is no error here and gives a count of
        // 0.
        PELK_TRY(db.execute(Sql::deleteScratchText, id.upper(), StashCard::scratchID().upper()));
        return db.changes();
    });
}

Status CardRepository::setScratchOrder(const std::vector<Uuid>& ids)
{
    if (ids.empty())
        return success();
    return m_queue->write([&](Database& db) -> Status {
        const std::int64_t now = m_clock.now().toMillis();
        const std::string scratch = StashCard::scratchID().upper();
        // Positions run downwards from here: three identifiers get 2, 1 and 0.
        const std::int64_t n = static_cast<std::int64_t>(ids.size());
        for (std::int64_t i = 0; i < n; ++i) {
            const std::string id = ids[static_cast<std::size_t>(i)].upper();
            // The first identifier gets the highest position: it shows on top.
            PELK_TRY(db.execute(Sql::setScratchFieldPosition, n - 1 - i, now, id, scratch));
            // Fields and attachments of the scratch card share one order, so each identifier is
            // tried in both tables and the one that does not hold it is left unchanged.
            PELK_TRY(db.execute(Sql::setScratchAttachmentPosition, n - 1 - i, now, id, scratch));
        }
        return success();
    });
}

} // namespace pelk
