/*
 * Turns a stashed draft back into an edit draft, copying what the user typed as it stands and
 * checking the card and the scratch field it refers to against the store, since either may have
 * gone in the meantime.
 */
#include "app/HUD/State/DraftStashItem.h"

#include "app/Model/Store.h"

#include <algorithm>

namespace pelk {

EditDraft DraftStashItem::Draft::restored(const Store& store) const
{
    EditDraft edit;
    // A card deleted or moved to the trash meanwhile is gone.
    const SharedCard live = cardID ? store.card(*cardID) : SharedCard();
    if (live)
        edit.cardID = cardID;
    edit.title = title;
    edit.keywords = keywords;
    edit.subtitle = subtitle;
    edit.isFavorite = isFavorite;
    edit.createdAt = createdAt;
    edit.fields = fields;
    edit.openedAs = openedAs;
    edit.capturedFrom = capturedFrom;
    if (live) {
        edit.openedFieldIDs = openedFieldIDs;
        if (openedCard)
            edit.openedCard = openedCard->card();
        edit.attachments = live->attachments;
    }
    if (scratchFieldID) {
        const SharedCard scratch = store.scratch();
        if (scratch && std::any_of(scratch->fields.begin(), scratch->fields.end(), [&](const StashField& field) {
                return field.id == *scratchFieldID;
            }))
            edit.scratchFieldID = scratchFieldID;
    }
    // Comes after the fields are copied, since they are what takes fresh ids; a draft that had no
    // card needs none of it.
    if (cardID && !live)
        edit.detachFromDeletedCard();
    return edit;
}

} // namespace pelk
