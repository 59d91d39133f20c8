#include "app/HUD/State/DraftStashItem.h"

#include "app/Model/Store.h"

#include <algorithm>

namespace pelk {

EditDraft DraftStashItem::Draft::restored(const Store& store) const
{
    EditDraft draft;
    // A card deleted or moved to the trash meanwhile is gone.
    const SharedCard live = cardID ? store.card(*cardID) : SharedCard();
    if (live)
        draft.cardID = cardID;
    draft.title = title;
    draft.keywords = keywords;
    draft.subtitle = subtitle;
    draft.isFavorite = isFavorite;
    draft.createdAt = createdAt;
    draft.fields = fields;
    draft.openedAs = openedAs;
    draft.capturedFrom = capturedFrom;
    if (live) {
        draft.openedFieldIDs = openedFieldIDs;
        if (openedCard)
            draft.openedCard = openedCard->card();
        draft.attachments = live->attachments;
    }
    if (scratchFieldID) {
        const SharedCard scratch = store.scratch();
        if (scratch && std::any_of(scratch->fields.begin(), scratch->fields.end(), [&](const StashField& field) {
                return field.id == *scratchFieldID;
            }))
            draft.scratchFieldID = scratchFieldID;
    }
    if (cardID && !live)
        draft.detachFromDeletedCard();
    return draft;
}

} // namespace pelk
