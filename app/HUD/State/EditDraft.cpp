/*
 * Carries a card through editing: a stored card is copied into a draft, its content is compared
 * with an earlier snapshot to find unsaved typing, and a card to save is built from it at the end.
 * Aliases are edited as one line, joined on the way in and split on the way out unless the line
 * was left alone. If the stored card disappears meanwhile, the draft can be turned into one for a
 * new card without losing what was typed.
 */
#include "app/HUD/State/EditDraft.h"

#include "core/Platform/Unicode.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace pelk {

namespace {

// Puts the separator only between pieces, so no pieces give an empty string and one piece comes
// back unchanged.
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
    fields.reserve(card.fields.size());
    // Field ids are kept, so a saved field remains the same field. Marking the types as settled
    // stops card() from guessing again for a stored plain-text field.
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

bool EditDraft::hasUnsavedTyping() const
{
    // A new draft is not compared with openedAs: any text in these places counts, even if it was
    // filled in for the user. A favorite flag or a waiting file alone does not.
    if (isNew())
        return !title.empty() || !keywords.empty()
               || std::any_of(fields.begin(), fields.end(),
                              [](const DraftField& field) { return !field.value.empty(); });
    Content now = content();
    // Clears the files in the copy only. openedAs must have none either, because an absent list
    // never equals a present one and an untouched draft would look changed.
    now.files.reset();
    return !(now == openedAs);
}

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
    if (!pendingAttachments.empty()) {
        out.files.emplace();
        for (const PendingAttachment& file : pendingAttachments)
            out.files->push_back(file.sourceURL);
    }
    return out;
}

StashCard EditDraft::card(const Clock& clock, const TypeGuess& guess) const
{
    // The id is drawn only for a new card: each draw is a call into the
    // system's generator.
    StashCard out{.id = cardID ? *cardID : Uuid::random()};
    out.title = std::string(Unicode::trimmingSpaces(title));
    out.subtitle = subtitle;
    out.isFavorite = isFavorite;
    // Aliases may hold commas and spaces themselves: splitting a line the
    // user never touched would cut them apart.
    if (openedCard && Unicode::canonicallyEquivalent(keywords, join(openedCard->aliases, ", ")))
        out.aliases = openedCard->aliases;
    else
        out.aliases = split(keywords);
    for (const DraftField& field : fields) {
        // The blank test ignores line breaks as well, so a value of only spaces and returns drops
        // the field along with its name. Values that pass are stored untrimmed.
        if (Unicode::trimmingSpacesAndLineBreaks(field.value).empty())
            continue;
        // Only an unsettled text field reaches the guess, which must then be callable: an empty
        // std::function throws.
        const bool keepsType = field.typeIsSettled || field.type != FieldType::text;
        out.fields.push_back(StashField{.id = field.id,
                                        .name = std::string(Unicode::trimmingSpaces(field.name)),
                                        .value = field.value,
                                        .type = keepsType ? field.type : guess(field.name, field.value),
                                        .isSensitive = field.isSensitive,
                                        .isFavorite = field.isFavorite,
                                        .sourceAttachmentID = field.sourceAttachmentID});
    }
    out.attachments = attachments;
    // The argument of value_or is evaluated either way, so the clock is read even when the
    // creation time is known.
    out.createdAt = cardID ? createdAt.value_or(clock.now()) : clock.now();
    return out;
}

// Has the signature of TypeGuess, so it can be passed to card() directly.
FieldType EditDraft::keepText(std::string_view, std::string_view) { return FieldType::text; }

std::vector<EditFocus> EditDraft::focusOrder() const
{
    std::vector<EditFocus> order{EditFocus::title(), EditFocus::keywords()};
    // Two stops for the texts, two per field and one per attachment: three fields and one
    // attachment make 9.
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
    // Maps old field ids to new ones. It has to be filled before the focus is handled, because the
    // focus still holds an old id that no field carries any more.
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
        // A focus on a field the draft no longer has falls back to the title.
        if (found == renamed.end())
            focus = EditFocus::title();
        else if (focus.kind() == EditFocus::Kind::fieldName)
            focus = EditFocus::fieldName(found->second);
        else
            focus = EditFocus::fieldValue(found->second);
        break;
    }
    // The attachments are cleared below, so this focus would point at nothing.
    case EditFocus::Kind::attachment:
        focus = EditFocus::title();
        break;
    }
    // From here isNew() holds: hasUnsavedTyping() follows the rule for new drafts and card() draws
    // a fresh id. With openedCard gone too, the aliases come from split().
    cardID.reset();
    openedFieldIDs.clear();
    openedCard.reset();
    attachments.clear();
}

// For "a, b,,c" the pieces are "a", " b", "" and "c"; trimming and dropping the empty one leaves
// "a", "b" and "c".
std::vector<std::string> EditDraft::split(std::string_view keywords)
{
    static constexpr std::array<std::string_view, 4> separators = {",", "\uFF0C", "\u3001", "\uFF64"};
    std::vector<std::string> aliases;
    auto keep = [&aliases](std::string_view piece) {
        const std::string_view alias = Unicode::trimmingSpaces(piece);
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
        // This subtraction is valid only because each character is a view into the keywords' own
        // memory; iterating over copies would break it.
        const auto at = static_cast<std::size_t>(character.data() - keywords.data());
        keep(keywords.substr(pieceStart, at - pieceStart));
        // Advances by the separator's bytes, not by one: in "a、b" the separator starts at byte 1
        // and takes three, so the next piece starts at 4.
        pieceStart = at + character.size();
    }
    // The text after the last separator has none to close it. Without this call a line with a
    // single alias would give nothing.
    keep(keywords.substr(pieceStart));
    return aliases;
}

} // namespace pelk
