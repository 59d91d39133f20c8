#pragma once

namespace pelk {

// The panel's screens, in this order.
enum class HUDScreen {
    idle,      // no screen: the panel is hidden (closing ends here); drawn as search
    locked,    // the lock screen while the drawer is locked
    search,    // the query with its results, or the default list for an empty query
    allCards,  // every card
    card,      // one card's fields and attachments
    drop,      // files and text brought to the panel, waiting to be saved
    edit,      // the card editor
    capture,   // free text for a new card, or a scratch text being edited
    trash,     // the trashed cards
    templates, // the card templates
};

} // namespace pelk
