/*
 * Writes card rows with their aliases, fields and attachments on a connection the caller holds. An
 * insert takes the next card and favourite positions once and counts up from there, while a
 * rewrite updates the card's row, then its aliases if they differ, then deletes and upserts its
 * fields. Nothing here begins a transaction: a failure returns at once and leaves earlier
 * statements in place, so the caller's transaction has to undo them. The remaining functions
 * gather the attachment identifiers of a set of cards and check a scratch text against the limits
 * for cards.
 */
#include "core/Repository/CardRepository.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Database/Database.h"
#include "core/Model/VaultTextLimits.h"
#include "core/Platform/ChunkedAEAD.h"
#include "core/Platform/Unicode.h"
#include "core/Repository/CardRepositoryRows.h"
#include "core/Repository/CardRepositorySql.h"
#include "core/Repository/VaultDataError.h"

#include <algorithm>

namespace pelk {

namespace Sql = CardRepositorySql;

namespace {

// Card identifiers bound into one IN list. Far below SQLite's limit on
// bound parameters (32,766, and lower in older builds), so purging a
// trash of any size works.
constexpr std::size_t cardIDsPerStatement = 500;

// A null answer starts the numbering at 0. Any other answer is passed on unchanged, so the step
// past the largest stored position has to happen in the SQL.
Result<std::int64_t> nextPosition(Database& db, std::string_view sql, const Arguments& arguments = {})
{
    PELK_TRY_ASSIGN(const DatabaseValue value, db.scalarWith(sql, arguments));
    return value.isNull() ? 0 : value.int64();
}

DatabaseValue optionalID(const std::optional<Uuid>& id)
{
    // Upper case is also how attachment rows store their own identifier, so the reference matches
    // it as plain text.
    if (id)
        return id->upper();
    return nullptr;
}

// Canonically equivalent texts count as the same alias.
bool sameAliases(const std::vector<std::string>& stored, const std::vector<std::string>& wanted)
{
    // Order counts as well: {a, b} and {b, a} differ, because each alias is stored with its index.
    if (stored.size() != wanted.size())
        return false;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Comparing bytes first spares the normalisation for equal texts. An "é" stored as one
        // code point still matches an "e" followed by a combining accent.
        if (stored[i] != wanted[i] && Unicode::nfc(stored[i]) != Unicode::nfc(wanted[i]))
            return false;
    }
    return true;
}

} // namespace

Result<std::int64_t> CardRepository::nextCardPosition(Database& db) { return nextPosition(db, Sql::nextCardPosition); }

Result<std::int64_t> CardRepository::nextFavoritePosition(Database& db)
{
    return nextPosition(db, Sql::nextFavoritePosition);
}

Result<std::int64_t> CardRepository::nextScratchPosition(Database& db, const Uuid& cardID)
{
    // Works for any card, not just the scratch card: attachments are appended and moved to other
    // cards through it too.
    return nextPosition(db, Sql::nextItemPosition, {cardID.upper()});
}

Status CardRepository::insert(const StashCard& card, const WrappedKeys& wrappedKeys, Database& db, const Clock& clock)
{
    // The span views the caller's card without copying it. With no favourite position passed,
    // insertCards reads the first one from the tables.
    return insertCards(std::span<const StashCard>(&card, 1), wrappedKeys, db, clock);
}

Status CardRepository::insertCards(std::span<const StashCard> cards, const WrappedKeys& wrappedKeys, Database& db,
                                   const Clock& clock, std::optional<std::int64_t> nextFavorite)
{
    if (cards.empty())
        return success();
    // Each card goes after the largest position and takes favourite numbers
    // above the largest one. The maxima are read once: within the
    // transaction they only move by what these inserts hand out, and reading
    // them per card would scan both tables once per card.
    std::int64_t position = 0;
    std::int64_t favorite = 0;
    bool countersRead = false;
    for (const StashCard& card : cards) {
        // Checked before the card's first statement. When a later card of a batch fails here, the
        // rows of the cards before it are already written and go only with the caller's
        // transaction.
        PELK_TRY(VaultTextLimits::validate(card));
        if (!countersRead) {
            PELK_TRY_ASSIGN(position, nextCardPosition(db));
            if (nextFavorite) {
                favorite = *nextFavorite;
            } else {
                PELK_TRY_ASSIGN(favorite, nextFavoritePosition(db));
            }
            countersRead = true;
        }
        // Card and field rows carry the card's own creation time, so a card
        // restored or imported keeps its history.
        const std::int64_t t = card.createdAt.toMillis();
        const std::string cardID = card.id.upper();

        // Cards and fields draw from one counter, and what is no favourite takes no number.
        // Starting at 5, a favourite card gets 5, its two favourite fields 6 and 7, and the next
        // favourite card 8.
        DatabaseValue cardFavorite;
        if (card.isFavorite)
            cardFavorite = favorite++;
        PELK_TRY(CardRepositoryRows::keptExecute(db, Sql::insertCard, cardID, card.title, card.subtitle,
                                                 card.isFavorite, position++, cardFavorite, t, t));

        for (std::size_t i = 0; i < card.aliases.size(); ++i)
            PELK_TRY(CardRepositoryRows::keptExecute(db, Sql::insertAlias, cardID, card.aliases[i], i));

        for (std::size_t i = 0; i < card.fields.size(); ++i) {
            const StashField& field = card.fields[i];
            DatabaseValue fieldFavorite;
            if (field.isFavorite)
                fieldFavorite = favorite++;
            PELK_TRY(CardRepositoryRows::keptExecute(
                db, Sql::insertField, field.id.upper(), cardID, field.name, field.value, rawValue(field.type),
                field.isSensitive, field.isFavorite, optionalID(field.sourceAttachmentID), i, fieldFavorite, t, t));
        }

        for (std::size_t i = 0; i < card.attachments.size(); ++i) {
            const StashAttachment& attachment = card.attachments[i];
            // A row without its wrapped key is never written; the missing key ends the whole
            // insertion instead.
            auto key = wrappedKeys.find(attachment.id);
            if (key == wrappedKeys.end())
                return AttachmentStoreError::missingKey(attachment.id);
            PELK_TRY(insert(KeptAttachment{.attachment = attachment, .wrappedKey = key->second}, card.id,
                            static_cast<std::int64_t>(i), db, clock));
        }
    }
    return success();
}

Status CardRepository::insert(const KeptAttachment& kept, const Uuid& cardID, std::int64_t position, Database& db,
                              const Clock& clock)
{
    // Summed afresh for each attachment, so those inserted earlier in the same batch already count
    // towards the total.
    PELK_TRY_ASSIGN(const auto usedValue, db.scalarInt64(Sql::sumAttachmentBytes));
    const std::int64_t used = usedValue.value_or(0);
    // Subtracting the size from the total limit, instead of adding it to the sum, cannot overflow
    // once the first test has bounded the size. A 4 GiB attachment still fits when exactly 252 GiB
    // of the 256 GiB are used, and fails one byte above that.
    const std::int64_t size = kept.attachment.byteSize;
    // Read as unsigned, a negative size is huge and fails with the rest.
    if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(AttachmentLimits::singleBytes)
        || used > AttachmentLimits::totalBytes - size)
        return ChunkedBlobError::tooLarge();

    // Unlike card and field rows, which carry the card's creation time, an attachment row is dated
    // by the clock.
    const std::int64_t now = clock.now().toMillis();
    const StashAttachment& a = kept.attachment;
    return db.execute(Sql::insertAttachment, a.id.upper(), cardID.upper(), a.title, a.fileName,
                      std::string(a.contentType.identifier()), size, ByteView(kept.wrappedKey), position, now, now);
}

Result<std::int64_t> CardRepository::write(const StashCard& card, const std::optional<FieldIDs>& deletingFieldIDs,
                                           Database& db, const Clock& clock)
{
    // This form reads the first favourite position from the tables and does not report which
    // fields were deleted.
    PELK_TRY_ASSIGN(const std::int64_t favorite, nextFavoritePosition(db));
    return write(card, deletingFieldIDs, db, clock, favorite, nullptr);
}

Result<std::int64_t> CardRepository::write(const StashCard& card, const std::optional<FieldIDs>& deletingFieldIDs,
                                           Database& db, const Clock& clock, std::int64_t favorite,
                                           std::vector<Uuid>* deleted)
{
    const std::int64_t now = clock.now().toMillis();
    const std::string cardID = card.id.upper();

    // A number is taken for each favourite, whether it was one before or not. With favorite at 7,
    // a favourite card binds 7 and its first favourite field 8.
    DatabaseValue cardFavorite;
    if (card.isFavorite)
        cardFavorite = favorite++;
    PELK_TRY(CardRepositoryRows::keptExecute(db, Sql::updateCard, card.title, card.subtitle, card.isFavorite,
                                             card.isFavorite, cardFavorite, now, cardID));
    // Read right after the update, since the count describes only the latest changing statement
    // and the ones below would replace it.
    const std::int64_t cardRowsChanged = db.changes();

    // Aliases are rewritten only when they changed, so an ordinary edit
    // leaves their rows (and the drawer's revision) alone.
    std::vector<std::string> storedAliases;
    PELK_TRY(CardRepositoryRows::keptQuery(db, Sql::selectAliasesOfCard, cardID,
                                           [&](Row& row) { storedAliases.push_back(row.text(0)); }));
    if (!sameAliases(storedAliases, card.aliases)) {
        PELK_TRY(CardRepositoryRows::keptExecute(db, Sql::deleteAliasesOfCard, cardID));
        for (std::size_t i = 0; i < card.aliases.size(); ++i)
            PELK_TRY(CardRepositoryRows::keptExecute(db, Sql::insertAlias, cardID, card.aliases[i], i));
    }

    std::vector<Uuid> doomed;
    // An empty set deletes nothing, whereas an absent one deletes each stored field the card no
    // longer holds.
    if (deletingFieldIDs) {
        doomed.assign(deletingFieldIDs->begin(), deletingFieldIDs->end());
    } else {
        FieldIDs kept;
        for (const auto& field : card.fields)
            kept.insert(field.id);
        // Identifiers are compared as parsed values, so letter case does not matter. A stored one
        // that cannot be parsed is left where it is.
        PELK_TRY(CardRepositoryRows::keptQuery(db, Sql::selectFieldIDsOfCard, cardID, [&](Row& row) {
            if (auto id = Uuid::parse(row.text(0)); id && !kept.contains(*id))
                doomed.push_back(*id);
        }));
    }
    // Deletion precedes the upserts, so a field that is both listed for deletion and still in the
    // card ends up stored.
    for (const Uuid& id : doomed)
        PELK_TRY(CardRepositoryRows::keptExecute(db, Sql::deleteFieldOfCard, cardID, id.upper()));
    // Holds the requested identifiers, even those that matched no row, and adds to what the
    // caller's list already contains.
    if (deleted)
        deleted->insert(deleted->end(), doomed.begin(), doomed.end());

    for (std::size_t i = 0; i < card.fields.size(); ++i) {
        const StashField& field = card.fields[i];
        DatabaseValue fieldFavorite;
        if (field.isFavorite)
            fieldFavorite = favorite++;
        PELK_TRY(CardRepositoryRows::keptExecute(db, Sql::upsertField, field.id.upper(), cardID, field.name,
                                                 field.value, rawValue(field.type), field.isSensitive, field.isFavorite,
                                                 optionalID(field.sourceAttachmentID), i, fieldFavorite, now, now));
        // The upsert leaves a field of another card alone; writing this card
        // cannot go on as if its field had been stored.
        if (db.changes() == 0)
            return VaultDataError::fieldOfAnotherCard(field.id);
    }
    return cardRowsChanged;
}

Result<std::vector<Uuid>> CardRepository::attachmentIDs(Database& db, const std::vector<std::string>& cardIDs)
{
    std::vector<Uuid> ids;
    // Works in batches: 1,200 cards take three statements with 500, 500 and 200 identifiers. An
    // empty list runs none and gives an empty result.
    for (std::size_t start = 0; start < cardIDs.size(); start += cardIDsPerStatement) {
        const std::size_t count = std::min(cardIDsPerStatement, cardIDs.size() - start);
        std::string sql = Sql::attachmentIDsOfCardsPrefix;
        Arguments arguments;
        arguments.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // The prefix leaves its list open, so three cards add "?,?,?" and the parenthesis
            // below closes it.
            sql += i == 0 ? "?" : ",?";
            // Bound exactly as given, so callers can pass stored texts in whatever letter case the
            // rows have.
            arguments.emplace_back(cardIDs[start + i]);
        }
        sql += ")";
        PELK_TRY(db.queryWith(sql, arguments, [&](Row& row) -> Status {
            if (auto id = Uuid::parse(row.text(0)))
                ids.push_back(*id);
            return success();
        }));
    }
    return ids;
}

Status CardRepository::validateScratchText(const std::string& text, const Clock& clock)
{
    // Only the value matters here. Wrapping it in a card applies the same limits as for a card's
    // field, and the random identifiers merely fill the structure, since the probe is never
    // stored.
    const StashCard probe{
        .id = Uuid::random(),
        .title = {},
        .subtitle = std::nullopt,
        .isFavorite = false,
        .aliases = {},
        .fields = {StashField{
            .id = Uuid::random(),
            .name = {},
            .value = text,
            .type = FieldType::text,
            .isSensitive = false,
            .isFavorite = false,
            .sourceAttachmentID = std::nullopt,
        }},
        .attachments = {},
        .createdAt = clock.now(),
    };
    return VaultTextLimits::validate(probe);
}

} // namespace pelk
