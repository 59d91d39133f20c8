/*
 * Turns a card into an editable draft and back. The constructor flattens the aliases into one line
 * of keywords; card() splits that line again, trims the names, drops blank fields and settles the
 * types. content() gives the part of a draft that counts for comparison, and focusOrder() the
 * order in which the focus moves. detachFromDeletedCard() cuts the ties to a card that is gone, so
 * that saving makes a new one.
 */
#include "app/HUD/EditDraft.h"

#include "core/Platform/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace pelk {

namespace {

// Spaces and tabs: the Unicode space separators and U+0009.
bool isSpaceOrTab(UChar32 c)
{
    // The tab is tested by itself because Unicode classes it as a control character; no-break and
    // ideographic spaces are space separators.
    return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
}

// Spaces, tabs and every kind of line break.
bool isSpaceOrBreak(UChar32 c)
{
    // U+000A to U+000D are line feed, vertical tab, form feed and carriage return; U+0085 is next
    // line. All are control characters, which the separator types below don't cover.
    if (isSpaceOrTab(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85)
        return true;
    const auto type = u_charType(c);
    return type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// `text` without the code points that `drop` matches at either end. ICU's
// UTF-8 stepping macros cast in the C style.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
std::string_view trimmed(std::string_view text, bool (*drop)(UChar32))
{
    // The result is a view into `text`, so the caller's string has to outlive it.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // A negative code point marks ill-formed UTF-8. Trimming stops there and keeps the bytes.
        if (c < 0 || !drop(c))
            break;
        start = next;
    }
    std::int32_t end = length;
    // For text made up of dropped characters alone, start has already reached the end, so this
    // loop doesn't run and the result is empty.
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !drop(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}
#pragma GCC diagnostic pop

std::string join(const std::vector<std::string>& pieces, std::string_view separator)
{
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out += separator;
        out += pieces[i];
    }
    return out;
}

} // namespace

EditDraft::EditDraft(const StashCard& card)
    : cardID(card.id)
    , title(card.title)
    , keywords(join(card.aliases, ", "))
    , subtitle(card.subtitle)
    , isFavorite(card.isFavorite)
    , attachments(card.attachments)
    , createdAt(card.createdAt)
{
    // A card's types were chosen before, so they are marked as settled and card() won't guess them
    // anew.
    fields.reserve(card.fields.size());
    for (const StashField& field : card.fields)
        fields.push_back(DraftField{.id = field.id,
                                    .name = field.name,
                                    .value = field.value,
                                    .type = field.type,
                                    .isSensitive = field.isSensitive,
                                    .isFavorite = field.isFavorite,
                                    .sourceAttachmentID = field.sourceAttachmentID,
                                    .typeIsSettled = true});
}

// Leaves out ids, focus and saved attachments, so a change to those alone gives equal content.
EditDraft::Content EditDraft::content() const
{
    Content out{.title = title, .keywords = keywords, .isFavorite = isFavorite};
    out.rows.reserve(fields.size());
    for (const DraftField& field : fields)
        out.rows.push_back(Content::Row{.name = field.name,
                                        .value = field.value,
                                        .type = field.type,
                                        .isSensitive = field.isSensitive,
                                        .isFavorite = field.isFavorite});
    // `files` stays unset without waiting files; with some, each is represented by its source URL.
    if (!pendingAttachments.empty()) {
        out.files.emplace();
        for (const PendingAttachment& file : pendingAttachments)
            out.files->push_back(file.sourceURL);
    }
    return out;
}

// Titles and field names lose spaces and tabs at both ends, while field values are kept exactly as
// typed.
StashCard EditDraft::card(const Clock& clock, const TypeGuess& guess) const
{
    StashCard out;
    out.id = cardID.value_or(Uuid::random());
    out.title = std::string(trimmed(title, isSpaceOrTab));
    out.subtitle = subtitle;
    out.isFavorite = isFavorite;
    // Aliases may hold commas and spaces themselves: splitting a line the
    // user never touched would cut them apart.
    if (openedCard && Unicode::canonicallyEquivalent(keywords, join(openedCard->aliases, ", ")))
        out.aliases = openedCard->aliases;
    else
        out.aliases = split(keywords);
    for (const DraftField& field : fields) {
        // A field with a blank value is dropped even when it has a name: "Phone" with a value of
        // one space and a line break is not saved.
        if (trimmed(field.value, isSpaceOrBreak).empty())
            continue;
        // The guess is asked only for an unsettled field still typed as text; another type counts
        // as a choice and stays.
        const bool keepsType = field.typeIsSettled || field.type != FieldType::text;
        out.fields.push_back(StashField{.id = field.id,
                                        .name = std::string(trimmed(field.name, isSpaceOrTab)),
                                        .value = field.value,
                                        .type = keepsType ? field.type : guess(field.name, field.value),
                                        .isSensitive = field.isSensitive,
                                        .isFavorite = field.isFavorite,
                                        .sourceAttachmentID = field.sourceAttachmentID});
    }
    out.attachments = attachments;
    // A new card is stamped now; an existing one keeps its creation time, or gets the present time
    // if it has none.
    out.createdAt = cardID ? createdAt.value_or(clock.now()) : clock.now();
    return out;
}

FieldType EditDraft::keepText(std::string_view, std::string_view)
{
    return FieldType::text;
}

std::vector<EditFocus> EditDraft::focusOrder() const
{
    std::vector<EditFocus> order{EditFocus::title(), EditFocus::keywords()};
    // Title and keywords, two stops per field, one per attachment: 3 fields and 1 attachment make
    // 2 + 6 + 1 = 9.
    order.reserve(2 + 2 * fields.size() + attachments.size());
    for (const DraftField& field : fields) {
        order.push_back(EditFocus::fieldName(field.id));
        order.push_back(EditFocus::fieldValue(field.id));
    }
    for (const StashAttachment& attachment : attachments)
        order.push_back(EditFocus::attachment(attachment.id));
    return order;
}

void EditDraft::detachFromDeletedCard()
{
    // Maps old field ids to new ones, so the focus can follow its field after the ids have
    // changed.
    std::unordered_map<Uuid, Uuid> renamed;
    for (DraftField& field : fields) {
        const Uuid fresh = Uuid::random();
        renamed.emplace(field.id, fresh);
        field.id = fresh;
        // The attachments went with the deleted card.
        field.sourceAttachmentID.reset();
    }
    switch (focus.kind()) {
    case EditFocus::Kind::title:
    case EditFocus::Kind::keywords:
        break;
    case EditFocus::Kind::fieldName:
    case EditFocus::Kind::fieldValue: {
        const auto found = renamed.find(focus.id());
        if (found == renamed.end())
            focus = EditFocus::title();
        else if (focus.kind() == EditFocus::Kind::fieldName)
            focus = EditFocus::fieldName(found->second);
        else
            focus = EditFocus::fieldValue(found->second);
        break;
    }
    case EditFocus::Kind::attachment:
        // The attachments are cleared below, so a focus on one of them would point at nothing.
        focus = EditFocus::title();
        break;
    }
    // With no card id, card() assigns a fresh id and creation time.
    cardID.reset();
    openedFieldIDs.clear();
    openedCard.reset();
    attachments.clear();
}

// Cuts at the ASCII, fullwidth, ideographic and halfwidth ideographic commas and drops empty
// pieces: "a, b,,c" gives a, b and c.
std::vector<std::string> EditDraft::split(std::string_view keywords)
{
    static constexpr std::array<std::string_view, 4> separators = {",", "\uFF0C", "\u3001", "\uFF64"};
    std::vector<std::string> aliases;
    auto keep = [&aliases](std::string_view piece) {
        const std::string_view alias = trimmed(piece, isSpaceOrTab);
        if (!alias.empty())
            aliases.emplace_back(alias);
    };
    // Pieces are spans of the text between separator characters; a
    // character is a grapheme cluster, so a comma carrying a combining mark
    // is part of a piece.
    std::size_t pieceStart = 0;
    for (const std::string_view character : Unicode::characters(keywords)) {
        if (std::find(separators.begin(), separators.end(), character) == separators.end())
            continue;
        // The offset is a pointer difference, so the characters must be views into `keywords`
        // itself. For "a,b" the comma is at 1, the piece is "a" and the next starts at 2.
        const auto at = static_cast<std::size_t>(character.data() - keywords.data());
        keep(keywords.substr(pieceStart, at - pieceStart));
        pieceStart = at + character.size();
    }
    // The last piece has no separator after it and would be lost without this call.
    keep(keywords.substr(pieceStart));
    return aliases;
}

} // namespace pelk
