/*
 * Reads a drawer database into a PortableDocument and a side map of wrapped content keys. Cards
 * are loaded first; then the fields, attachments and aliases of each card come through three
 * prepared statements that are run again per card. Favourite cards and fields are gathered with
 * their positions on the way and become one ordered list only after the last card. A row whose own
 * id does not parse, or a field of unknown type, ends the capture with an error. Attachments leave
 * here with the default content state and no digest; PortableExporter::create settles both.
 */
#include "core/Portable/PortableExporter.h"

#include "core/Attachments/AttachmentLimits.h"
#include "core/Database/Database.h"
#include "core/Model/PortableError.h"
#include "core/Model/PortableLimits.h"
#include "core/Model/StashCard.h"
#include "core/Portable/PortableText.h"

#include <algorithm>
#include <unordered_set>

namespace pelk {

namespace {

// Fields and attachments sit in separate tables but are ordered here as one list, highest position
// first, the newer row first on a tie. A field at 2 between attachments at 3 and 1 comes out as 3,
// 2, 1. Both halves use ?1, so a single bound card id serves them.
constexpr std::string_view scratchOrderSql =
    "SELECT id, position, createdAt FROM field WHERE cardId = ?1\n"
    "UNION ALL SELECT id, position, createdAt FROM attachment WHERE cardId = ?1\n"
    "ORDER BY position DESC, createdAt DESC";

// Gives a failed parse an error value, so that PELK_TRY_ASSIGN inside a row callback can stop the
// query with it.
Result<Uuid> databaseUUID(std::string_view text)
{
    const auto id = Uuid::parse(text);
    if (!id)
        return PortableError::invalid("database UUID");
    return *id;
}

// A favourite with its stored position, which serves the sort only and does not reach the
// document.
struct Collected {
    std::optional<std::int64_t> position;
    PortableDocument::Favorite favorite;
};

} // namespace

Result<PortableExporter::Capture> PortableExporter::capture(Database& db, const std::function<std::int64_t()>& now)
{
    Capture result;
    PortableDocument& document = result.document;

    struct CardRow {
        Uuid id;
        std::string title;
        std::optional<std::string> subtitle;
        bool isFavorite = false;
        std::optional<std::int64_t> favoritePosition;
        std::int64_t createdAt = 0;
        std::int64_t updatedAt = 0;
        std::optional<std::int64_t> deletedAt;
    };
    std::vector<CardRow> rows;
    // There is no filter on deletedAt here or in the statements below, so trashed rows are
    // captured beside live ones. The id breaks ties between equal positions and keeps the order
    // repeatable.
    PELK_TRY(db.query("SELECT * FROM card ORDER BY position, id", [&](Row& row) -> Status {
        // Asked before the row is added, so exactly the limit is accepted: with a limit of 3, the
        // fourth row fails.
        if (static_cast<std::int64_t>(rows.size()) == PortableLimits::records)
            return PortableError::limit("card count");
        PELK_TRY_ASSIGN(const Uuid id, databaseUUID(row.text("id")));
        rows.push_back({id, PortableText::wellFormed(row.text("title")),
                        PortableText::optionalWellFormed(row.optionalText("subtitle")), row.boolean("isFavorite"),
                        row.optionalInt64("favoritePosition"), row.int64("createdAt"), row.int64("updatedAt"),
                        row.optionalInt64("deletedAt")});
        return success();
    }));

    PELK_TRY_ASSIGN(Statement fieldQuery, db.prepare("SELECT * FROM field WHERE cardId = ? ORDER BY position, id"));
    PELK_TRY_ASSIGN(Statement attachmentQuery,
                    db.prepare("SELECT * FROM attachment WHERE cardId = ? ORDER BY position, id"));
    PELK_TRY_ASSIGN(Statement aliasQuery, db.prepare("SELECT alias FROM cardAlias WHERE cardId = ? ORDER BY position"));

    std::vector<Collected> favorites;
    document.cards.reserve(rows.size());
    for (CardRow& row : rows) {
        PortableDocument::Card card;
        card.id = row.id;
        // The statements match cardId against the upper-case text of the id.
        const std::string cardID = row.id.upper();

        PELK_TRY(fieldQuery.query(cardID, [&](Row& r) -> Status {
            PortableDocument::Field f;
            PELK_TRY_ASSIGN(f.id, databaseUUID(r.text("id")));
            const std::string type = r.text("type");
            const auto parsed = parseFieldType(type);
            // Refusing the export keeps a type this build does not know from being silently turned
            // into another one.
            if (!parsed)
                return PortableError::newer("unknown field type " + std::string(type));
            f.type = *parsed;
            // Unlike the row's own id, a source that does not parse only leaves the field without
            // one.
            if (const auto source = r.optionalText("sourceAttachmentId"))
                f.sourceAttachmentId = Uuid::parse(*source);
            f.name = PortableText::wellFormed(r.text("name"));
            f.value = PortableText::wellFormed(r.text("value"));
            f.isSensitive = r.boolean("isSensitive");
            f.isFavorite = r.boolean("isFavorite");
            f.createdAt = r.int64("createdAt");
            f.updatedAt = r.int64("updatedAt");
            f.deletedAt = r.optionalInt64("deletedAt");
            if (f.isFavorite)
                favorites.push_back({r.optionalInt64("favoritePosition"), {"field", f.id}});
            card.fields.push_back(std::move(f));
            return success();
        }));

        // An attachment that gets no entry in wrappedKeys is still captured; readPlaintext later
        // answers missingKey for it, which puts it among the exporter's failures.
        PELK_TRY(attachmentQuery.query(cardID, [&](Row& r) -> Status {
            PortableDocument::Attachment a;
            PELK_TRY_ASSIGN(a.id, databaseUUID(r.text("id")));
            // An empty key is no key: the row cannot be opened either way.
            if (auto wrapped = r.optionalBlob("wrappedKey"); wrapped && !wrapped->empty())
                result.wrappedKeys.emplace(a.id, std::move(*wrapped));
            a.title = PortableText::wellFormed(r.text("title"));
            a.fileName = AttachmentFileName::safeComponent(r.text("fileName"));
            a.contentType = PortableText::wellFormed(r.text("contentType"));
            a.byteSize = r.int64("byteSize");
            a.createdAt = r.int64("createdAt");
            a.updatedAt = r.int64("updatedAt");
            a.deletedAt = r.optionalInt64("deletedAt");
            card.attachments.push_back(std::move(a));
            return success();
        }));

        // A source outside the card would not survive the import.
        for (PortableDocument::Field& f : card.fields) {
            // This has to wait until the attachments are read, since the fields come first. A
            // field of one card that names an attachment of another loses the reference but is
            // itself kept.
            if (f.sourceAttachmentId
                && std::none_of(card.attachments.begin(), card.attachments.end(),
                                [&](const PortableDocument::Attachment& a) { return a.id == *f.sourceAttachmentId; }))
                f.sourceAttachmentId.reset();
        }

        PELK_TRY(
            aliasQuery.query(cardID, [&](Row& r) { card.aliases.push_back(PortableText::wellFormed(r.textView(0))); }));

        card.title = std::move(row.title);
        card.subtitle = std::move(row.subtitle);
        card.isFavorite = row.isFavorite;
        card.createdAt = row.createdAt;
        card.updatedAt = row.updatedAt;
        card.deletedAt = row.deletedAt;
        // The card joins after its own fields, and the stable sort keeps that order: an
        // unpositioned card follows its unpositioned favourite fields.
        if (card.isFavorite)
            favorites.push_back({row.favoritePosition, {"card", card.id}});
        document.cards.push_back(std::move(card));
    }

    PELK_TRY(db.query("SELECT * FROM fieldUsage ORDER BY fieldId", [&](Row& r) -> Status {
        PortableDocument::Usage u;
        PELK_TRY_ASSIGN(u.fieldId, databaseUUID(r.text("fieldId")));
        u.count = r.int64("count");
        u.lastUsed = r.int64("lastUsed");
        document.fieldUsage.push_back(u);
        return success();
    }));

    // Positioned favourites first, by position; equal positions and the
    // unpositioned keep the order they were met in.
    std::stable_sort(favorites.begin(), favorites.end(), [](const Collected& a, const Collected& b) {
        // Positions none, 3, 1, none, 3 become 1, 3, 3, none, none.
        if (a.position && b.position)
            return *a.position < *b.position;
        // Two unpositioned entries must compare false both ways, or the ordering std::stable_sort
        // relies on would be broken.
        return a.position.has_value() && !b.position.has_value();
    });
    for (Collected& c : favorites)
        document.favoriteOrder.push_back(std::move(c.favorite));

    const auto scratch = std::find_if(document.cards.begin(), document.cards.end(),
                                      [](const PortableDocument::Card& c) { return c.id == StashCard::scratchID(); });
    // With only fields or only attachments, the one list already carries the order by position, so
    // scratchOrder stays unset. It is needed only when the two kinds can interleave.
    if (scratch != document.cards.end() && !scratch->fields.empty() && !scratch->attachments.empty()) {
        std::vector<Uuid> order;
        PELK_TRY(db.query(scratchOrderSql, scratch->id.upper(), [&](Row& r) -> Status {
            PELK_TRY_ASSIGN(const Uuid id, databaseUUID(r.textView(0)));
            order.push_back(id);
            return success();
        }));
        document.scratchOrder = std::move(order);
    }

    document.exportedAt = now();
    return result;
}

} // namespace pelk
