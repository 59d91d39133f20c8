/*
 * Carries out edits on cards: making, saving, removing a field, trashing, putting back and
 * deleting for good. Card operations write through the repository first and touch the lists in
 * memory only once `storeWrote` accepts the result, so a failed write leaves the lists as they
 * were. Saving a card already in the live list runs a three-way merge of the edit, the card as the
 * editor opened it and the card as stored. Deleting for good also hands the removed attachment ids
 * to `forget`.
 */
#include "app/Model/Store.h"

#include "app/Model/StoreError.h"
#include "app/Model/StoreLists.h"

#include "core/Repository/CardRepository.h"

namespace pelk {

namespace {

using FieldMap = std::unordered_map<Uuid, const StashField*>;

// The map points into `fields`: the vector must outlive it and must not grow or be reordered while
// the map is in use.
FieldMap fieldsByID(const std::vector<StashField>& fields)
{
    FieldMap map;
    map.reserve(fields.size());
    for (const auto& field : fields)
        map.emplace(field.id, &field); // the first field with an id wins
    return map;
}

// What the user left alone (the edit still equals what the editor opened)
// follows the stored card; what the user changed wins.
template <class T> const T& untouchedValue(const T& edit, const T& opened, const T& live)
{
    // Opened "A", stored "B": an edit still "A" gives "B", while an edit "C" gives "C", though
    // both sides changed.
    return edit == opened ? live : edit;
}

StashField mergedField(const StashField& edit, const StashField& opened, const StashField& live)
{
    return StashField{
        .id = live.id,
        .name = untouchedValue(edit.name, opened.name, live.name),
        .value = untouchedValue(edit.value, opened.value, live.value),
        .type = untouchedValue(edit.type, opened.type, live.type),
        .isSensitive = untouchedValue(edit.isSensitive, opened.isSensitive, live.isSensitive),
        .isFavorite = untouchedValue(edit.isFavorite, opened.isFavorite, live.isFavorite),
        .sourceAttachmentID =
            untouchedValue(edit.sourceAttachmentID, opened.sourceAttachmentID, live.sourceAttachmentID),
    };
}

} // namespace

StashCard Store::untouched(const StashCard& edit, const StashCard& opened, const StashCard& live)
{
    // Starts from the edit, so members not assigned below keep the edit's values.
    StashCard merged = edit;
    merged.title = untouchedValue(edit.title, opened.title, live.title);
    merged.subtitle = untouchedValue(edit.subtitle, opened.subtitle, live.subtitle);
    merged.isFavorite = untouchedValue(edit.isFavorite, opened.isFavorite, live.isFavorite);
    merged.aliases = untouchedValue(edit.aliases, opened.aliases, live.aliases);

    const FieldMap openedFields = fieldsByID(opened.fields);
    const FieldMap liveFields = fieldsByID(live.fields);

    std::vector<StashField> fields;
    fields.reserve(edit.fields.size());
    for (const auto& field : edit.fields) {
        const auto wasOpened = openedFields.find(field.id);
        if (wasOpened == openedFields.end()) {
            fields.push_back(field); // added by the user
            continue;
        }
        // A field gone from the stored card stays gone, even when the user changed it in the
        // editor.
        const auto stored = liveFields.find(field.id);
        if (stored == liveFields.end())
            continue; // removed elsewhere since the editor opened
        fields.push_back(mergedField(field, *wasOpened->second, *stored->second));
    }
    // Points into `fields`, which is therefore copied and not moved when the user's order is taken
    // below.
    const FieldMap mergedFields = fieldsByID(fields);

    // Did the user reorder? Not when the edit lists the opened fields it
    // kept, in their opened order, followed by the fields it added.
    const FieldMap editFields = fieldsByID(edit.fields);
    // Opened A, B, C: an edit of A, C, N gives A, C, N here and counts as not reordered; an edit
    // of C, A is compared with A, C and does.
    std::vector<Uuid> keptThenAdded;
    keptThenAdded.reserve(edit.fields.size());
    for (const auto& field : opened.fields) {
        if (editFields.contains(field.id))
            keptThenAdded.push_back(field.id);
    }
    for (const auto& field : edit.fields) {
        if (!openedFields.contains(field.id))
            keptThenAdded.push_back(field.id);
    }
    // The sizes differ when the edit repeats the id of an opened field; testing this first keeps
    // the index below within `keptThenAdded`.
    bool reordered = keptThenAdded.size() != edit.fields.size();
    for (std::size_t i = 0; !reordered && i < edit.fields.size(); ++i)
        reordered = edit.fields[i].id != keptThenAdded[i];

    std::vector<StashField> ordered;
    ordered.reserve(fields.size() + live.fields.size());
    // Opened as A, B, stored as B, X, A and edited to A, B, N, the card ends up as B, X, A, N.
    if (!reordered) {
        // The stored order, with the user's fields in their stored places.
        for (const auto& field : live.fields) {
            if (const auto m = mergedFields.find(field.id); m != mergedFields.end())
                ordered.push_back(*m->second);
            else if (!openedFields.contains(field.id))
                ordered.push_back(field); // added elsewhere
        }
        for (const auto& field : fields) {
            if (!liveFields.contains(field.id))
                ordered.push_back(field);
        }
    } else {
        // The user's order, then whatever arrived elsewhere meanwhile.
        ordered = fields;
        // A stored field that was opened but is not in the edit was removed by the user, so it is
        // not brought back.
        for (const auto& field : live.fields) {
            if (!openedFields.contains(field.id) && !mergedFields.contains(field.id))
                ordered.push_back(field);
        }
    }
    merged.fields = std::move(ordered);
    // Attachments come from the stored card alone; those in the edit are ignored.
    merged.attachments = live.attachments;
    return merged;
}

SharedCard Store::createCard(const std::string& title)
{
    StashCard card{.id = Uuid::random(), .title = title, .createdAt = now()};
    if (!m_repository || !storeWrote(m_repository->insert(card), "make a card"))
        return nullptr;
    appendLiveCard(std::move(card));
    return m_liveCards->back();
}

bool Store::save(const StashCard& edited, const std::optional<FieldIDs>& openedFieldIDs,
                 const std::optional<StashCard>& opened, bool mustExist)
{
    const auto index = liveIndexOf(edited.id);
    if (!index) {
        // With `mustExist`, a card no longer in the live list is refused instead of being inserted
        // again as new.
        if (mustExist || !m_repository || !storeWrote(m_repository->insert(edited), "save a new card"))
            return false;
        appendLiveCard(edited);
    } else {
        const SharedCard held = (*m_liveCards)[*index];
        const StashCard& base = opened ? *opened : *held;
        FieldIDs deleted;
        // What remains in `deleted` are the opened fields the edit lacks: opened A, B, C and
        // edited A, C, N leave B.
        if (openedFieldIDs) {
            deleted = *openedFieldIDs;
        } else {
            for (const auto& field : base.fields)
                deleted.insert(field.id);
        }
        for (const auto& field : edited.fields)
            deleted.erase(field.id);
        if (!m_repository)
            return false;
        // The merge runs inside the write, on the card as stored then: a
        // sync that changed it after the editor opened is merged, not lost.
        auto saved = m_repository->update(
            edited.id, deleted, [&](StashCard live) -> Result<StashCard> { return untouched(edited, base, live); });
        if (!storeWrote(saved, "save a card"))
            return false;
        replaceLiveCard(*index, std::move(*saved));
    }
    reloadFavoriteOrder();
    return true;
}

bool Store::removeField(const Uuid& fieldID, const Uuid& cardID)
{
    if (cardID == StashCard::scratchID())
        return removeScratchText(fieldID);
    const auto index = liveIndexOf(cardID);
    if (!index || !(*m_liveCards)[*index]->field(fieldID) || !m_repository)
        return false;
    // Erases from the stored card rather than the held one, so changes made elsewhere to the rest
    // of the card survive.
    auto saved = m_repository->update(cardID, FieldIDs{fieldID}, [&](StashCard stored) -> Result<StashCard> {
        std::erase_if(stored.fields, [&](const StashField& field) { return field.id == fieldID; });
        return stored;
    });
    if (!storeWrote(saved, "remove a field"))
        return false;
    replaceLiveCard(*index, std::move(*saved));
    reloadFavoriteOrder();
    return true;
}

bool Store::deleteCard(const Uuid& cardID)
{
    if (cardID == StashCard::scratchID())
        return false;
    const SharedCard held = card(cardID);
    if (!held || !m_repository)
        return false;
    // A count of 0 means no card was moved, and both lists then stay as they are.
    const auto changed = m_repository->trash(cardID);
    if (!storeWrote(changed, "move a card to the trash") || *changed == 0)
        return false;
    setLiveCards(StoreLists::removing(m_liveCards, cardID));
    // `held` still keeps the card after its removal from the live list; the trash gets a copy, at
    // the front.
    setTrashed(StoreLists::inserting(m_trashed, 0, TrashedCard{.card = *held, .deletedAt = now()}));
    return true;
}

bool Store::restore(const Uuid& cardID)
{
    if (!StoreLists::indexOf(m_trashed, cardID) || !m_repository)
        return false;
    const auto changed = m_repository->restore(cardID);
    if (!storeWrote(changed, "put a card back from the trash") || *changed == 0)
        return false;
    setTrashed(StoreLists::removing(m_trashed, cardID));
    // Read back whole, so the card takes its stored place in the card order.
    auto live = m_repository->loadCards();
    if (!storeWrote(live, "read the cards back after putting one back"))
        return false;
    setLiveCards(StoreLists::sharing(std::move(*live)));
    return true;
}

bool Store::purge(const Uuid& cardID)
{
    if (!m_repository)
        return false;
    // Yields the ids of the attachments that went with the card, which `forget` needs after the
    // write.
    auto removed = m_repository->purge(cardID);
    if (!storeWrote(removed, "delete a card for good"))
        return false;
    // Callers purge cards in the trash; the live list is left alone.
    setTrashed(StoreLists::removing(m_trashed, cardID));
    forget(*removed);
    return true;
}

bool Store::emptyTrash()
{
    if (!m_repository)
        return false;
    auto removed = m_repository->purgeTrashed();
    if (!storeWrote(removed, "empty the trash"))
        return false;
    // The list is emptied before `forget` announces the ids, so observers of that signal no longer
    // find the cards in it.
    setTrashed(StoreLists::empty<TrashedCard>());
    forget(*removed);
    return true;
}

} // namespace pelk
