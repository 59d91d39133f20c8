#pragma once

#include "app/HUD/State/HUDScreen.h"

#include <QString>

#include <optional>

namespace pelk {

// Where leaving the card screen returns to: the list screen, and the row to
// stand on there (a row's stable id, HUDRow::id).
struct ListOrigin {
    HUDScreen screen = HUDScreen::search;
    std::optional<QString> rowID{};

    friend bool operator==(const ListOrigin&, const ListOrigin&) = default;
};

} // namespace pelk
