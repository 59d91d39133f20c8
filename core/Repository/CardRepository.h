#pragma once

#include "core/Attachments/AttachmentKeyring.h"
#include "core/Model/FieldType.h"
#include "core/Model/FieldUsage.h"
#include "core/Model/StashCard.h"
#include "core/Model/TrashedCard.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Vault/VaultMigration.h"
#include "core/Vault/VaultSchema.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pelk {

class Database;
class DatabaseQueue;

// The only code that reads and writes the card tables of a drawer: cards,
// aliases, fields, attachment rows, usage counts and the application's meta
// rows ("seeded", "cardOpened").
//
// Every entry point runs as exactly one read access or one write transaction
// on the drawer's database queue, synchronously, so a change made of several
// statements is atomic and a failure leaves the drawer as it was. Checks that
// need no database (text limits of scratch texts and of `update`) run before
// the transaction. The static operations taking a `Database&` are the
// building blocks; they run inside a transaction the caller already holds.
//
// Identifiers are bound as upper-case UUID text and read in either case;
// times are stored as milliseconds since 1970.
class CardRepository final : public AttachmentKeyring {
public:
    using WrappedKeys = std::unordered_map<Uuid, Bytes>;
    using FieldIDs = std::unordered_set<Uuid>;
    // Turns the stored card into the card to store; may fail, which ends the
    // write without a change.
    using CardTransform = std::function<Result<StashCard>(StashCard stored)>;

    // A card row as read back, with its deletion time (none for a live card).
    struct StoredCard {
        StashCard card;
        std::optional<Date> deletedAt;
    };

    // The live cards and the trash of one moment: read together, a card that
    // moves between them meanwhile is in exactly one of the two.
    struct CardSet {
        std::vector<StashCard> live;      // card order
        std::vector<TrashedCard> trashed; // latest deletion first
    };

    // One field text that sync replaced with another device's text.
    struct OverwrittenValue {
        Uuid field;
        std::string name; // "name" or "value"
        std::string value;
        friend bool operator==(const OverwrittenValue&, const OverwrittenValue&) = default;
    };

    static constexpr std::string_view cardOpenedKey = "cardOpened";
    static constexpr std::size_t cardOpenedLimit = 32;

    // Runs the schema migration on the queue (making pre-migration copies of
    // a drawer that needs them) and returns the repository over it. The queue
    // stays its owner's: the repository never closes it. A failed migration
    // leaves no repository and its error reaches the caller unchanged.
    static Result<std::shared_ptr<CardRepository>> create(std::shared_ptr<DatabaseQueue> queue,
                                                          VaultSchema::Plan schema,
                                                          std::optional<VaultMigration::Options> migration,
                                                          const Clock& clock);

    ~CardRepository() override;
    CardRepository(const CardRepository&) = delete;
    CardRepository& operator=(const CardRepository&) = delete;

    const std::shared_ptr<DatabaseQueue>& queue() const { return m_queue; }
    const std::optional<std::filesystem::path>& migrationCopy() const { return m_migrationCopy; }
    Date migrationDate() const { return m_migrationDate; }

    // Sweeps old pre-migration copies beside a file database (never the copy
    // this repository's migration made); nothing for an in-memory one.
    void confirmOpening();

    // --- Meta and counters (read unless noted) ---
    [[nodiscard]] Result<bool> isEmpty();
    [[nodiscard]] Result<bool> wasCreatedHere();
    [[nodiscard]] Result<bool> hasBeenSeeded();
    [[nodiscard]] Status markSeeded(); // write
    [[nodiscard]] Result<std::int64_t> revision();
    // The total `byteSize` of every attachment row.
    [[nodiscard]] Result<std::int64_t> attachmentBytes();

    // --- Loading (read) ---
    // Live cards in card order.
    [[nodiscard]] Result<std::vector<StashCard>> loadCards();
    // Trashed cards, latest deletion first; equal times keep card order.
    [[nodiscard]] Result<std::vector<TrashedCard>> loadTrashed();
    // Both of the above in one read access, from one pass over the cards.
    [[nodiscard]] Result<CardSet> loadCardsAndTrash();
    // What opening a drawer shows, in one read access: the cards and the
    // trash as `loadCardsAndTrash`, and the favourite order as
    // `loadFavoriteOrder` taken from the same card and field rows rather
    // than from two more passes over both tables.
    struct DrawerLoad {
        CardSet cards;
        std::unordered_map<Uuid, std::int64_t> favoriteOrder;
    };
    [[nodiscard]] Result<DrawerLoad> loadCardsTrashAndFavorites();
    // Reads what `loadCardsTrashAndFavorites` answers now and keeps it with
    // the drawer's revision, so that an opening can read the cards on a
    // thread of its own before the store asks for them. The next call of
    // `loadCardsTrashAndFavorites` takes what was kept while the drawer is
    // still at that revision and reads again otherwise; either way it is
    // kept no longer. Any thread; a failure keeps nothing.
    [[nodiscard]] Status readAhead();
    [[nodiscard]] Result<std::unordered_map<Uuid, FieldUsage>> loadUsage();
    // Card and field identifiers to their place among the favourites.
    [[nodiscard]] Result<std::unordered_map<Uuid, std::int64_t>> loadFavoriteOrder();
    // The scratch card's fields and attachments, top first.
    [[nodiscard]] Result<std::vector<Uuid>> loadScratchOrder();
    // Card to its last opening; an unreadable record reads as empty.
    [[nodiscard]] Result<std::unordered_map<Uuid, Date>> loadCardOpened();
    // Field texts sync overwrote at or after `since`, oldest first; entries
    // that cannot be read back are skipped.
    [[nodiscard]] Result<std::vector<OverwrittenValue>> overwrittenFieldValues(Date since);
    [[nodiscard]] Result<std::unordered_set<Uuid>> attachmentIDs();
    [[nodiscard]] Result<std::unordered_map<Uuid, std::optional<Bytes>>> attachmentDigests();
    // Oldest first.
    [[nodiscard]] Result<std::vector<Uuid>> attachmentsWithoutDigest();

    // AttachmentKeyring: none when there is no such row.
    [[nodiscard]] Result<std::optional<Bytes>> wrappedKey(const Uuid& attachmentID) override;
    [[nodiscard]] Result<std::optional<std::int64_t>> attachmentByteSize(const Uuid& attachmentID) override;

    // --- Writing (each one write transaction) ---
    // Appends the card(s) at the end of the card list; the list form stores
    // all or none. An attachment without an entry in `wrappedKeys` fails with
    // `AttachmentStoreError::missingKey`.
    [[nodiscard]] Status insert(const StashCard& card, const WrappedKeys& wrappedKeys = {});
    [[nodiscard]] Status insert(const std::vector<StashCard>& cards, const WrappedKeys& wrappedKeys);
    // Rewrites a card's own columns, aliases and fields (never its
    // attachments); deletes the fields in `deletingFieldIDs`, or when absent
    // every stored field the card no longer holds. Returns the number of card
    // rows changed: 0 when the card is not stored.
    [[nodiscard]] Result<std::int64_t> update(const StashCard& card,
                                              const std::optional<FieldIDs>& deletingFieldIDs = std::nullopt);
    // Reads the stored card (live or trashed), transforms it and rewrites it,
    // all in one write; `VaultDataError::missingCard` when it is not stored.
    [[nodiscard]] Result<StashCard> update(const Uuid& merging, const std::optional<FieldIDs>& deletingFieldIDs,
                                           const CardTransform& transform);

    // The favourite flag; a new favourite goes last in the shared numbering
    // of cards and fields, an existing one keeps its place. Return the number
    // of rows changed (0 for an identifier that is not stored).
    [[nodiscard]] Result<std::int64_t> setFavorite(bool isFavorite, const Uuid& cardID);
    [[nodiscard]] Result<std::int64_t> setFieldFavorite(bool isFavorite, const Uuid& fieldID);
    // Listed cards first, in order, then every other card in its old order.
    [[nodiscard]] Status setPositions(const std::vector<Uuid>& cardIDs);
    // Listed cards and fields first, then the other favourites in order.
    [[nodiscard]] Status setFavoritePositions(const std::vector<Uuid>& ids);

    // Return the number of card rows changed (0 for a card that is not stored).
    [[nodiscard]] Result<std::int64_t> trash(const Uuid& cardID);
    [[nodiscard]] Result<std::int64_t> restore(const Uuid& cardID);
    // Delete card rows with everything hanging on them; return the
    // identifiers of the attachments that went, whose blobs are the caller's
    // to delete.
    [[nodiscard]] Result<std::vector<Uuid>> purge(const Uuid& cardID);
    [[nodiscard]] Result<std::vector<Uuid>> purgeTrashed();

    [[nodiscard]] Status recordUse(const Uuid& fieldID, std::optional<Date> at = std::nullopt);
    [[nodiscard]] Status recordCardOpened(const Uuid& cardID, std::optional<Date> at = std::nullopt);
    [[nodiscard]] Status recordBlobDigest(ByteView digest, const Uuid& attachmentID);
    [[nodiscard]] Status forgetOverwritten(const Uuid& fieldID, std::string_view name);

    // Attachment rows. `remove` returns the number of attachment rows
    // deleted: 0 when the attachment is not stored.
    [[nodiscard]] Status append(const KeptAttachment& attachment, const Uuid& toCardID);
    [[nodiscard]] Status move(const Uuid& attachmentID, const Uuid& toCardID);
    [[nodiscard]] Result<std::int64_t> remove(const Uuid& attachmentID);

    // The scratch card's texts; the scratch card's row must exist.
    // `removeScratchText` returns the number of field rows deleted: 0 when
    // the scratch card holds no such text.
    [[nodiscard]] Status insertScratchText(const StashField& field);
    [[nodiscard]] Status updateScratchText(const Uuid& id, const std::string& value, FieldType type);
    [[nodiscard]] Result<std::int64_t> removeScratchText(const Uuid& id);
    [[nodiscard]] Status setScratchOrder(const std::vector<Uuid>& ids);

    // How a read of every card spreads over threads: `threads` in all, the
    // calling one included, the others each reading on a connection of its
    // own at the caller's snapshot (`Database::readSnapshot`), so inside a
    // read transaction; elsewhere, or for tables whose rowids span fewer
    // than `minimumRows` values, the read stays on the caller's connection.
    // The cards read are the same either way.
    struct ReadSpread {
        std::size_t threads = 1;
        std::int64_t minimumRows = 0;

        // What the loading entry points use: the processors this process
        // may run on, four at most.
        static ReadSpread automatic();
    };

    // --- Building blocks on a connection the caller holds ---
    // Every card row with its aliases, fields and attachments, in card order.
    [[nodiscard]] static Result<std::vector<StoredCard>> allCards(Database& db);
    [[nodiscard]] static Result<std::vector<StoredCard>> allCards(Database& db, const ReadSpread& spread);
    // One card, live or trashed, by its id in any letter case.
    [[nodiscard]] static Result<std::optional<StoredCard>> storedCard(Database& db, const Uuid& cardID);
    // The same cards without their deletion times, trashed ones included.
    [[nodiscard]] static Result<std::vector<StashCard>> cards(Database& db);
    [[nodiscard]] static Result<std::int64_t> revision(Database& db);

    [[nodiscard]] static Result<std::int64_t> nextCardPosition(Database& db);
    [[nodiscard]] static Result<std::int64_t> nextFavoritePosition(Database& db);
    // The next item position of a card: its fields and attachments together.
    [[nodiscard]] static Result<std::int64_t> nextScratchPosition(Database& db, const Uuid& cardID);

    [[nodiscard]] static Status insert(const StashCard& card, const WrappedKeys& wrappedKeys, Database& db,
                                       const Clock& clock);
    // Returns the number of card rows the card's own update changed.
    [[nodiscard]] static Result<std::int64_t>
    write(const StashCard& card, const std::optional<FieldIDs>& deletingFieldIDs, Database& db, const Clock& clock);
    // The same, handing out favourite positions from `favorite` on and
    // adding the fields it deleted to `deleted`.
    [[nodiscard]] static Result<std::int64_t> write(const StashCard& card,
                                                    const std::optional<FieldIDs>& deletingFieldIDs, Database& db,
                                                    const Clock& clock, std::int64_t favorite,
                                                    std::vector<Uuid>* deleted);
    // One attachment row after the 4 GiB and 256 GiB checks
    // (`ChunkedBlobError::tooLarge`).
    [[nodiscard]] static Status insert(const KeptAttachment& attachment, const Uuid& cardID, std::int64_t position,
                                       Database& db, const Clock& clock);
    // Attachment identifiers of the cards with these stored identifier texts,
    // in the order the database yields them; unreadable ones are skipped.
    [[nodiscard]] static Result<std::vector<Uuid>> attachmentIDs(Database& db, const std::vector<std::string>& cardIDs);
    // A scratch text within the text limits, checked as a throwaway card.
    [[nodiscard]] static Status validateScratchText(const std::string& text, const Clock& clock);

private:
    // The favourite positions of both tables and the drawer's revision
    // they hold at (none: to be read from the tables again).
    struct FavoriteMemo {
        std::mutex lock;
        std::optional<std::int64_t> revision;
        std::unordered_map<Uuid, std::int64_t> order;
    };
    // The rows one write may have changed among the favourites, read back
    // once it is done: a card (with every field it holds, or not) and single
    // fields, the deleted ones included.
    struct FavoriteRows {
        std::optional<Uuid> card;
        bool withFields = false;
        std::vector<Uuid> fields;
    };
    // A write that hands out favourite positions: `body` gets the next free
    // one and names the rows it changed, and the memo of the favourites
    // follows what it wrote once it committed. Without `handsOut`, a write
    // that changes no favourite (the next position it gets is 0) keeps the
    // memo all the same.
    Status writeFavorites(const std::function<Status(Database&, std::int64_t next, FavoriteRows&)>& body,
                          bool handsOut = true);
    // Inside a transaction: the next favourite position, from the memo while
    // the drawer holds what it was taken from, else from the tables (and
    // remembered).
    Result<std::int64_t> nextFavorite(Database& db, std::int64_t revision);
    // Every favourite position of both tables; `canonical` learns whether
    // every identifier is stored in the writers' form.
    static Result<std::unordered_map<Uuid, std::int64_t>> scanFavorites(Database& db, bool* canonical);

    // The card insertion for each card in order, stopping at the first failure.
    // `nextFavorite`: the first favourite position to hand out, when known.
    static Status insertCards(std::span<const StashCard> cards, const WrappedKeys& wrappedKeys, Database& db,
                              const Clock& clock, std::optional<std::int64_t> nextFavorite = std::nullopt);

    CardRepository(std::shared_ptr<DatabaseQueue> queue, std::optional<std::filesystem::path> migrationCopy,
                   Date migrationDate, const Clock& clock);

    // One read of the card and field rows as `loadCardsTrashAndFavorites`
    // answers it; `at` learns the revision it was read at (none when the
    // drawer has none).
    Result<DrawerLoad> readCardsTrashAndFavorites(std::optional<std::int64_t>* at);

    // What `readAhead` kept and the revision it was read at.
    struct ReadAhead {
        std::mutex lock;
        std::optional<std::pair<std::int64_t, DrawerLoad>> kept;
    };

    std::shared_ptr<DatabaseQueue> m_queue;
    std::unique_ptr<FavoriteMemo> m_favorites;
    std::unique_ptr<ReadAhead> m_readAhead;
    std::optional<std::filesystem::path> m_migrationCopy;
    Date m_migrationDate;
    const Clock& m_clock; // outlives the repository
};

} // namespace pelk
