#pragma once

#include <array>

namespace pelk {

// The screens of the panel, in this order. `idle` is no screen: the panel is
// hidden (closing ends there), and the root view draws it as `search`.
enum class HUDScreen {
    idle,
    locked, // the lock screen while the drawer is locked
    search, // the query field over the results, or the default list
    allCards,
    card,    // one card: HUDState::openCardID
    drop,    // files and text brought to the panel: HUDState::pendingDrop
    edit,    // the card editor: HUDState::draft
    capture, // free text for a new card, or a scratch text being edited
    trash,
    templates,
};

inline constexpr std::array<HUDScreen, 10> allHUDScreens = {
    HUDScreen::idle, HUDScreen::locked, HUDScreen::search,  HUDScreen::allCards, HUDScreen::card,
    HUDScreen::drop, HUDScreen::edit,   HUDScreen::capture, HUDScreen::trash,    HUDScreen::templates,
};

} // namespace pelk
