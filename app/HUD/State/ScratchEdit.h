#pragma once

#include "app/HUD/State/HUDScreen.h"

#include "core/Platform/Unicode.h"
#include "core/Platform/Uuid.h"

#include <string>

namespace pelk {

// A scratch text being edited on the capture screen. Made when the edit
// begins and dropped when it ends; its members do not change in between.
struct ScratchEdit {
    Uuid fieldID{};                         // the scratch card's field whose text is edited
    std::string original{};                 // that field's value when the edit began
    HUDScreen cameFrom = HUDScreen::search; // where ending the edit returns to

    // The original texts compare by canonical equivalence.
    friend bool operator==(const ScratchEdit& a, const ScratchEdit& b)
    {
        return a.fieldID == b.fieldID && a.cameFrom == b.cameFrom
               && Unicode::canonicallyEquivalent(a.original, b.original);
    }
};

} // namespace pelk
